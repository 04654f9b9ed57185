#include "editor/ui/MainComponent.h"

namespace zelvano
{

// The engine's calls back into the window: what to show. The widgets' handlers only ask the
// engine (MainComponent.cpp).

//==============================================================================
// EditorEngine::Ui

void MainComponent::showStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void MainComponent::setStateText (const juce::String& text)
{
    stateLabel.setText (text, juce::dontSendNotification);
}

void MainComponent::setSyncButtonEnabled (bool enabled)
{
    syncButton.setEnabled (enabled && !isSoftRowModel());
}

void MainComponent::setProgress (const juce::String& text, double fraction)
{
    progress = fraction;
    progressText = text;
    progressBar.setTextToDisplay (text);
}

void MainComponent::setAlgorithmTitle (const juce::String& text)
{
    algorithmTitle.setText (text, juce::dontSendNotification);
}

void MainComponent::parameterSetChanged()
{
    mirrorEngineSelection();
    rebuildTabs();
    rebuildParameters();
}

void MainComponent::valuesChanged()
{
    for (auto* row : rows)
        row->setRawValue (engine.rowValueFor (row->getDefinition()));
}

void MainComponent::programSelectionChanged()
{
    mirrorEngineSelection();
    populatePresetCombo();
    writeHeaderValues();
}

void MainComponent::midiDevicesChanged()
{
    auto fill = [] (juce::ComboBox& combo, const juce::Array<juce::MidiDeviceInfo>& devices, int selected,
                    const juce::String& kind)
    {
        // With ports listed an empty box asks for a choice; with none it says none was found.
        combo.setTextWhenNothingSelected (devices.isEmpty() ? "No MIDI " + kind + " port found"
                                                            : "Select a MIDI " + kind + " port");
        combo.setTextWhenNoChoicesAvailable ("No MIDI " + kind + " port found");
        combo.clear (juce::dontSendNotification);
        for (int i = 0; i < devices.size(); ++i)
            combo.addItem (devices.getReference (i).name, i + 1);
        if (juce::isPositiveAndBelow (selected, devices.size()))
            combo.setSelectedItemIndex (selected, juce::dontSendNotification);
    };
    fill (midiInCombo, engine.getInputDevices(), engine.getSelectedInputIndex(), "input");
    fill (midiOutCombo, engine.getOutputDevices(), engine.getSelectedOutputIndex(), "output");
}

void MainComponent::valueChanged (int kind, int type, int offset, int value)
{
    for (auto* row : rows)
        if (addresses (row->getDefinition(), kind, type, offset))
            row->setRawValue (value);
}

void MainComponent::tempoModeChanged (int type, int offset, bool tempo)
{
    for (auto* row : rows)
        if (addresses (row->getDefinition(), kindSysEx, type, offset))
            row->setTempoMode (tempo);
}

void MainComponent::displayTextChanged (int type, int offset, const juce::String& text)
{
    for (auto* row : rows)
        if (addresses (row->getDefinition(), kindSysEx, type, offset))
            row->setDisplayText (text);
}

void MainComponent::controlNameChanged (int offset, const juce::String& name)
{
    for (auto* row : rows)
        if (addresses (row->getDefinition(), kindCustomControl, 0, offset))
            row->setName (name);
}

void MainComponent::modelConfigured()
{
    modelCombo.setSelectedId (engine.getModel(), juce::dontSendNotification);
    firmwareCombo.setSelectedId (engine.getPcm70Firmware() == 2 ? 2 : 3, juce::dontSendNotification);
    machineSelectionChanged();
    fillDeviceIdCombo();
    showModelWidgets();
    populateBankCombo();
    populatePresetCombo();
    writeHeaderValues();
    rebuildTabs();
    rebuildParameters();
}

void MainComponent::setChannelText (const juce::String& text)
{
    channelValue.setText (text, juce::dontSendNotification);
}

void MainComponent::machineSelectionChanged()
{
    machineCombo.setSelectedId (juce::jlimit (1, 4, engine.getMachineChoice()), juce::dontSendNotification);
    if (algorithmCombo.indexOfItemId (engine.getSoftAlgorithmChoice()) >= 0)
        algorithmCombo.setSelectedId (engine.getSoftAlgorithmChoice(), juce::dontSendNotification);
}

void MainComponent::displayContextsChanged (const PageContexts& contexts)
{
    if (isSoftRowModel())
        return; // soft rows keep the contexts they have
    for (auto* row : rows)
        row->setDisplayContext (contexts.forPage (row->getDefinition().page));
}

} // namespace zelvano
