/*
 * Carries the user's choices into the engine and the engine's reports back into the widgets. The
 * bank, model, firmware and device ID handlers update the engine and what depends on the choice
 * before they publish the settings, while the preset handler ends in a recall and the machine and
 * algorithm handlers just pass the choice on. In the other direction labels and combos are set
 * without notification, so a report does not return as a user's choice. Reports about a single
 * parameter reach the rows through rowMatches().
 */
#include "editor/ui/MainComponent.h"

// The handlers behind the widgets, and the engine's calls back into the window.

using namespace zelvano;

void MainComponent::bankChanged ()
{
    // Must come before engine.bank changes: the snapshot is of the preset being left, and the
    // engine has to be still pointing at it.
    if (isSoftRowModel ())
        engine.saveCurrentSoftPresetSnapshot ();
    // No selection gives index -1, which counts as the first bank. The preset list is refilled
    // only after this, since it belongs to the bank.
    engine.bank = juce::jmax (0, bankCombo.getSelectedItemIndex ());
    populatePresetCombo ();
    engine.publishMidiSettings ();
    bankValue.setText (isSoftRowModel () ? juce::String (engine.currentMidiBankNumber ()) : bankCombo.getText (),
                       juce::dontSendNotification);
}

void MainComponent::modelChanged ()
{
    configureModel (modelCombo.getSelectedId ());
    engine.publishMidiSettings ();
}

void MainComponent::machineChanged ()
{
    engine.selectSoftMachine (machineCombo.getSelectedId ());
}

void MainComponent::algorithmChanged ()
{
    engine.selectSoftAlgorithm (algorithmCombo.getSelectedId ());
}

void MainComponent::presetChanged ()
{
    // Saved while engine.preset still names the preset being left.
    if (isSoftRowModel ())
        engine.saveCurrentSoftPresetSnapshot ();
    engine.preset = juce::jmax (0, presetCombo.getSelectedItemIndex ());
    // Pads to a fixed width: program 7 reads "007" on a soft-row model and "07" on the others.
    // Longer numbers are not cut.
    programValue.setText (juce::String (engine.preset).paddedLeft ('0', isSoftRowModel () ? 3 : 2),
                          juce::dontSendNotification);
    // Takes no argument, so engine.preset has to be set by now.
    engine.recallPreset ();
}

void MainComponent::firmwareChanged ()
{
    // Every ID other than 2, including 0 for no selection, counts as firmware 3.
    engine.pcm70Firmware = firmwareCombo.getSelectedId () == 2 ? 2 : 3;
    configureModel (engine.model);
    engine.publishMidiSettings ();
}

void MainComponent::deviceIdChanged ()
{
    // Kept because the next line overwrites it and the soft-row branch below still needs the old
    // choice.
    const int previousChoice = engine.deviceIdChoice;
    engine.deviceIdChoice = deviceIdCombo.getSelectedId ();

    // A sync or read under the old ID would file its answers under the wrong database.
    engine.stopFactorySyncState ();
    engine.clearOutgoing ();
    engine.resetRequestTracker ();

    if (!isSoftRowModel ())
    {
        // Item IDs are one above the device ID, hence the id - 1 in the message: item 1 is
        // reported as Device ID 0.
        const int id = deviceIdCombo.getSelectedId ();
        configureModel (engine.model);
        updateStatus (engine.currentModelName () + " Device ID " + juce::String (id - 1) + " database loaded");
    }
    else
    {
        engine.softBaseChannelChanged (previousChoice); // rebuilds the profile and the CH value
    }

    // Only now: the saved state must hold this device's bank, program and parameters, not the last one's.
    engine.publishMidiSettings ();
}

//==============================================================================
// EditorEngine::Ui

void MainComponent::showStatus (const juce::String &text)
{
    updateStatus (text);
}

void MainComponent::setStateText (const juce::String &text)
{
    stateLabel.setText (text, juce::dontSendNotification);
}

void MainComponent::setSyncButtonEnabled (bool enabled)
{
    // A request to enable is ignored on a soft-row model; a request to disable always works.
    syncButton.setEnabled (enabled && !isSoftRowModel ());
}

void MainComponent::setProgress (const juce::String &text, double fraction)
{
    // Held between 0 and 1 because a ProgressBar shows an endless animation for values outside
    // that range.
    syncProgress = juce::jlimit (0.0, 1.0, fraction);
    progressText = text;
    progressBar.setTextToDisplay (text);
}

void MainComponent::setAlgorithmTitle (const juce::String &text)
{
    algorithmTitle.setText (text, juce::dontSendNotification);
}

void MainComponent::parameterSetChanged ()
{
    // Comes first, so the rows rebuilt below meet combos that already agree with the engine.
    mirrorEngineSelection ();
    if (isSoftRowModel ())
    {
        // Soft rows follow the machine and algorithm combos; the page stays when it still exists.
        rebuildSoftModelProfile (false);
        return;
    }
    rebuildTabs ();
    rebuildParameters ();
}

void MainComponent::valuesChanged ()
{
    // Refreshes the existing rows in place, so tabs and page stay as they are.
    for (auto *row : rows)
        row->setRawValue (rowValueFor (row->getDefinition ()));
}

void MainComponent::programSelectionChanged ()
{
    mirrorEngineSelection ();
    populatePresetCombo ();
    writeHeaderValues ();
}

void MainComponent::midiDevicesChanged ()
{
    auto fill = [] (juce::ComboBox &combo, const juce::Array<juce::MidiDeviceInfo> &devices, int selected)
    {
        combo.clear (juce::dontSendNotification);
        for (int i = 0; i < devices.size (); ++i)
            combo.addItem (devices.getReference (i).name, i + 1);
        // An index outside the list, such as -1 or 2 with two devices, leaves the combo empty
        // after the clear() above.
        if (juce::isPositiveAndBelow (selected, devices.size ()))
            combo.setSelectedItemIndex (selected, juce::dontSendNotification);
    };
    fill (midiInCombo, engine.inputDevices, engine.selectedInputIndex);
    fill (midiOutCombo, engine.outputDevices, engine.selectedOutputIndex);
}

namespace
{
bool rowMatches (const ParamDef &def, int kind, int type, int offset)
{
    if (def.kind != kind || def.offset != offset)
        return false;
    // Custom controls and keywords are told apart by kind and offset alone, which is why
    // rowsSetName() can pass 0 as the type. Every other kind must match in type too.
    return kind == kindCustomControl || kind == kindKeyword || def.type == type;
}
} // namespace

void MainComponent::rowsShowValue (int kind, int type, int offset, int value)
{
    // No early exit: several rows may show the same parameter, and each has to follow.
    for (auto *row : rows)
        if (rowMatches (row->getDefinition (), kind, type, offset))
            row->setRawValue (value);
}

void MainComponent::rowsSetTempoMode (int type, int offset, bool tempo)
{
    for (auto *row : rows)
        if (rowMatches (row->getDefinition (), kindSysEx, type, offset))
            row->setTempoMode (tempo);
}

void MainComponent::rowsSetDisplayText (int type, int offset, const juce::String &text)
{
    for (auto *row : rows)
        if (rowMatches (row->getDefinition (), kindSysEx, type, offset))
            row->setDisplayText (text);
}

void MainComponent::rowsSetName (int offset, const juce::String &name)
{
    for (auto *row : rows)
        if (rowMatches (row->getDefinition (), kindCustomControl, 0, offset))
            row->setName (name);
}

bool MainComponent::switchModel (int newModel)
{
    // Set without notification, so modelChanged() does not run as well: the model is configured
    // once, by the call below, and nothing is published from here.
    modelCombo.setSelectedId (newModel, juce::dontSendNotification);
    firmwareCombo.setSelectedId (engine.pcm70Firmware == 2 ? 2 : 3, juce::dontSendNotification);
    configureModel (newModel);
    return true;
}

void MainComponent::setChannelText (const juce::String &text)
{
    channelValue.setText (text, juce::dontSendNotification);
}

void MainComponent::machineSelectionChanged ()
{
    machineCombo.setSelectedId (juce::jlimit (1, 4, engine.machineChoice), juce::dontSendNotification);
    // An algorithm missing from the list leaves the combo as it was; setting an unknown ID would
    // clear its selection.
    if (algorithmCombo.indexOfItemId (engine.softAlgorithmChoice) >= 0)
        algorithmCombo.setSelectedId (engine.softAlgorithmChoice, juce::dontSendNotification);
}

void MainComponent::displayContextsChanged ()
{
    if (isSoftRowModel ())
        return; // soft rows keep the contexts they have
    for (auto *row : rows)
        row->setDisplayContext (engine.displayContextForPage (row->getDefinition ().page));
}
