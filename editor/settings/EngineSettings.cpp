#include "editor/EditorEngine.h"

#include "presets/Identifiers.h"
#include "editor/settings/SettingsTrees.h"
#include "model/AutomationIds.h"
#include "model/ProgramLists.h"

#include <utility>

// The MIDI_SETTINGS and PARAMETER_STATE trees, the restore road (reconnect, recall,
// re-send) and the editor's side of host automation. Message thread only.

#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
using settingsTrees::readBool;
using settingsTrees::readInt;
constexpr int defaultModel = modelPCM91;
constexpr int lastSoftAlgorithm = 11;

int modelFrom (const juce::ValueTree& tree)
{
    return juce::jlimit ((int) modelPCM70, (int) modelPCM96, readInt (tree, ids::model, defaultModel));
}

int firmwareFrom (const juce::ValueTree& tree)
{
    return readInt (tree, ids::pcm70Firmware, pcm70::firmware3) == pcm70::firmware2 ? pcm70::firmware2
                                                                                    : pcm70::firmware3;
}

// Selected id of the Device ID combo for a stored "deviceId" (the item index).
int deviceIdChoiceFrom (const juce::ValueTree& tree, int model)
{
    const int items = juce::jmax (1, programLists::deviceIdItems (model).size());
    return juce::jlimit (0, items - 1, readInt (tree, ids::deviceId, 0)) + 1;
}

// The last algorithm a PCM 90/91 dump may carry for a stored "algorithm"; -1 elsewhere.
int lastStoredAlgorithm (int model)
{
    if (model == modelPCM90)
        return 4;
    if (model == modelPCM91)
        return 14;
    return -1;
}

void replaceChild (juce::ValueTree& tree, const juce::Identifier& type, const juce::ValueTree& replacement)
{
    for (auto old = tree.getChildWithName (type); old.isValid(); old = tree.getChildWithName (type))
        tree.removeChild (old, nullptr);
    tree.appendChild (replacement, nullptr);
}

// The heading after a snapshot: the algorithm's name where the model knows it, else the
// model's own idle heading, so it never reads "ALGORITHM -1".
juce::String headingAfterSnapshot (const EditorEngine& e)
{
    const auto modelName = e.currentModelName();
    if (e.isSoftRowModel())
    {
        const auto name = softRowAlgorithmNames()[e.getSoftAlgorithmChoice() - 1];
        return name.isEmpty() ? modelName + " READY" : modelName + " " + name.toUpperCase();
    }

    int first = 0, last = -1;
    switch (e.getModel())
    {
    case modelPCM70:
        first = 4;
        last = 14;
        break;
    case modelPCM80:
    case modelPCM81:
        last = pcm80Names().size() - 1;
        break;
    case modelPCM90:
        last = 4;
        break;
    case modelPCM91:
        last = pcm90Names().size() - 1;
        break;
    default:
        break;
    }
    if (e.getAlgorithm() >= first && e.getAlgorithm() <= last)
        return e.algorithmName (e.getAlgorithm());
    return modelName + " READY";
}

// The properties of the last MIDI_SETTINGS with the ports now selected: the saved ports as a
// publish writes them.
juce::ValueTree settingsProperties (const EditorEngine& e)
{
    juce::ValueTree tree (ids::midiSettings);
    if (e.getMidiSettings().hasType (ids::midiSettings))
        tree.copyPropertiesFrom (e.getMidiSettings(), nullptr);

    if (e.hasSelectedInput())
    {
        const auto& input = e.getInputDevices().getReference (e.getSelectedInputIndex());
        tree.setProperty (ids::inputId, input.identifier, nullptr);
        tree.setProperty (ids::inputName, input.name, nullptr);
    }
    if (e.hasSelectedOutput())
    {
        const auto& output = e.getOutputDevices().getReference (e.getSelectedOutputIndex());
        tree.setProperty (ids::outputId, output.identifier, nullptr);
        tree.setProperty (ids::outputName, output.name, nullptr);
    }
    return tree;
}

// MIDI_SETTINGS as a publish writes it, from the last one: its properties and the children that
// are not made afresh (the snapshot always is, the library when the session has one) are copied.
juce::ValueTree buildSettingsTree (const EditorEngine& e)
{
    const auto& last = e.getMidiSettings();
    auto library = e.getUserLibraryHooks().state ? e.getUserLibraryHooks().state() : juce::ValueTree();
    auto tree = settingsProperties (e);
    if (last.hasType (ids::midiSettings))
        for (const auto& child : last)
            if (!child.hasType (ids::parameterState) && !(library.isValid() && child.hasType (ids::userPresets)))
                tree.appendChild (child.createCopy(), nullptr);

    replaceChild (tree, ids::parameterState, e.captureParameterSnapshot());

    if (library.isValid()) // a tree of its own already
        replaceChild (tree, ids::userPresets, library);

    tree.setProperty (ids::bankNumber, e.getBank(), nullptr);
    tree.setProperty (ids::preset, e.getPreset(), nullptr);
    tree.setProperty (ids::algorithm, e.getAlgorithm(), nullptr);
    tree.setProperty (ids::model, e.getModel(), nullptr);
    tree.setProperty (ids::pcm70Firmware, e.getPcm70Firmware(), nullptr);
    tree.setProperty (ids::deviceId, e.getDeviceIdChoice() < 2 ? 0 : e.getDeviceIdChoice() - 1, nullptr);
    tree.setProperty (ids::connected, e.isInputOpen() && e.isOutputOpen(), nullptr);
    return tree;
}
} // namespace

//==============================================================================
juce::ValueTree EditorEngine::captureParameterSnapshot() const
{
    juce::ValueTree snapshot (ids::parameterState);
    snapshot.setProperty (ids::algorithm, state.algorithm, nullptr);
    snapshot.setProperty (ids::page, state.page, nullptr);
    snapshot.setProperty (ids::machine, state.machineChoice, nullptr);
    for (int n = 0; n < 4; ++n)
    {
        snapshot.setProperty (ids::keywordSlot (n), state.keywords[(size_t) n], nullptr);
        snapshot.setProperty (ids::machineAlgorithmSlot (n), state.machineAlgorithm[(size_t) n], nullptr);
    }

    for (const auto& definition : state.definitions)
        snapshot.appendChild (
            settingsTrees::makeParam (definition, state.values, state.tempoFlags, events.displayTexts().entries()),
            nullptr);
    return snapshot;
}

void EditorEngine::restoreParameterSnapshot (const juce::ValueTree& tree)
{
    auto content = settingsTrees::readSnapshot (tree);
    if (!content)
        return; // wrong type, no children or not one valid PARAM: nothing changes

    clearDisplayCache();
    for (const auto& shown : content->displays)
        events.displayTexts().store (shown.key, shown.raw, shown.tempo, shown.text);

    state.definitions = std::move (content->definitions);
    state.values = std::move (content->values);
    adoptCurrentSoftPresetKey(); // the restored Soft Row values are the restored program's
    state.tempoFlags = std::move (content->tempoFlags);

    state.algorithm = juce::jlimit (-1, 127, readInt (tree, ids::algorithm, state.algorithm));

    if (state.algorithm >= 0)
    {
        std::vector<ParamDef> algorithmRows;
        for (const auto& definition : state.definitions)
            if (definition.kind == kindSysEx)
                algorithmRows.push_back (definition);
        if (!algorithmRows.empty())
            programStore.learn (state.algorithm, std::move (algorithmRows));
    }

    for (int n = 0; n < 4; ++n)
    {
        state.keywords[(size_t) n] = readInt (tree, ids::keywordSlot (n), 0);
        state.machineAlgorithm[(size_t) n] =
            juce::jlimit (1, lastSoftAlgorithm, readInt (tree, ids::machineAlgorithmSlot (n), 1));
    }

    state.machineChoice = juce::jlimit (1, 4, readInt (tree, ids::machine, 1));
    state.page = tree.hasProperty (ids::page) ? tree.getProperty (ids::page).toString() : juce::String ("Time");
    state.softAlgorithmChoice = state.machineAlgorithm[(size_t) (state.machineChoice - 1)];

    state.refreshPagesFromParameters();
    refreshDisplayContexts();
    ui->machineSelectionChanged();
    ui->setAlgorithmTitle (headingAfterSnapshot (*this));
    ui->parameterSetChanged();

    // The PCM 92/96 rows are those of the machine and algorithm: the page must be one of that
    // list, or no row would show.
    if (state.isSoftRowModel())
    {
        const auto shown = state.page;
        state.refreshPagesFromParameters();
        if (state.page != shown)
            ui->parameterSetChanged();
    }
}

//==============================================================================
bool EditorEngine::settingsMayPublish()
{
    if (!savedSettings.mayPublish() || isProjectRestorePending())
        return false;
    // A scheduled reconnect attempt holds the tree back, unless the ports opened meanwhile
    // (Connect pressed), when the attempt has nothing left to do.
    return !unitPorts.isReconnectScheduled() || (isInputOpen() && isOutputOpen());
}

void EditorEngine::publishMidiSettings()
{
    if (!settingsMayPublish())
        return;

    savedSettings.clearPublishDue();
    savedSettings.replace (buildSettingsTree (*this));
    hostAutomation.publishSettings (savedSettings.tree());
}

void EditorEngine::settingsChanged()
{
    if (settingsMayPublish())
        savedSettings.markPublishDue();
}

void EditorEngine::flushMidiSettings()
{
    // Publishing is held back only by a restore or a reconnect attempt, and both flush first: a
    // publish due here goes out with what the host would have seen at the last change.
    if (savedSettings.isPublishDue())
        publishMidiSettings();
    savedSettings.clearPublishDue();
}

void EditorEngine::restoreUserPresetLibrary (const juce::ValueTree& tree)
{
    if (hasSelectedInput() && userLibrary.globalInput)
        userLibrary.globalInput (unitPorts.selectedInputIdentifier());

    const auto presets = tree.getChildWithName (ids::userPresets);
    if (!presets.isValid() || !userLibrary.restore)
        return;
    if (userLibrary.state && presets.isEquivalentTo (userLibrary.state()))
        return; // the same library: leave it (and its file) alone
    userLibrary.restore (presets.createCopy());
}

void EditorEngine::restoreMidiSettings (const juce::ValueTree& tree)
{
    if (!tree.hasType (ids::midiSettings))
        return;
    flushMidiSettings(); // what changed before the restore is the host's before this replaces it

    // A copy first: tree may be the saved settings' own, which this replaces.
    const auto saved = tree.createCopy();
    const auto restoring = savedSettings.restoring();
    const auto applying = hostAutomation.applyingFromHost();

    closeMidiConnection();
    // Never changed in place: it shares the copy above.
    savedSettings.replace (saved);

    // The ID is clamped into the new model's list first, so the one switch loads its preset database.
    state.pcm70Firmware = firmwareFrom (saved);
    const int newModel = modelFrom (saved);
    state.deviceIdChoice = deviceIdChoiceFrom (saved, newModel);
    configureModel (newModel);

    const bool hasProgram = saved.hasProperty (ids::bankNumber) && saved.hasProperty (ids::preset);
    if (hasProgram)
    {
        const int bankItems = juce::jmax (1, programLists::bankItems (state.model).size());
        state.bank = juce::jlimit (0, bankItems - 1, readInt (saved, ids::bankNumber, 0));

        state.preset = readInt (saved, ids::preset, 0);
        showProgramSelection(); // clamps it into the bank's list

        if (!applyStoredPreset (state.bank, state.preset))
        {
            const int storedAlgorithm = readInt (saved, ids::algorithm, -1);
            if (storedAlgorithm >= 0 && storedAlgorithm <= lastStoredAlgorithm (state.model))
            {
                pcm91::EffectDump dump;
                dump.bank = state.bank;
                dump.preset = state.preset;
                dump.algorithm = storedAlgorithm;
                applyEffectData (dump);
            }
        }
    }

    savedSettings.keepPendingSnapshot (saved);
    restoreParameterSnapshot (savedSettings.pendingSnapshot());

    refreshMidiDevices();
    restoreUserPresetLibrary (saved);
    connectForSavedSettings (saved, hasProgram);
}

// Connects to the saved ports and, with a saved program, recalls it and arms the project
// restore; otherwise schedules the next attempt while the saved ports stay closed.
void EditorEngine::connectForSavedSettings (const juce::ValueTree& saved, bool recallSavedProgram)
{
    const bool namesPort = saved.hasProperty (ids::inputId) || saved.hasProperty (ids::inputName);
    if (!namesPort && !readBool (saved, ids::connected, false))
    {
        scheduleProjectReconnect (saved);
        return;
    }

    if (!hasSelectedInput() || !hasSelectedOutput())
    {
        scheduleProjectReconnect (saved);
        // Said only when an attempt is really coming.
        if (unitPorts.isReconnectScheduled())
            updateStatus ("Saved MIDI port is unavailable - automatic reconnect pending");
        else if (!namesPort)
            updateStatus ("MIDI CONNECTION FAILED - select MIDI IN and OUT");
        return;
    }

    connectMidi();

    if (recallSavedProgram && isInputOpen() && isOutputOpen())
    {
        endActivity (Activity::initialRead, ActivityEnd::superseded);
        recallPreset();

        // A snapshot with values is what the unit gets: it wins over a stored dump the recall
        // may have shown, and the read-back is not needed. One without values (a fresh
        // editor's) would only blank the program: the read-back of the recall fills it instead.
        if (settingsTrees::snapshotCarriesValues (savedSettings.pendingSnapshot()))
        {
            restoreParameterSnapshot (savedSettings.pendingSnapshot());
            endActivity (Activity::readBack, ActivityEnd::superseded);
        }

        hostAutomation.dropHeld();                      // anything still held belongs to a restore that was given up
        activityState.begin (Activity::projectRestore); // around the recall's read-back, when it runs
        activityState.restore.notBeforeMs = clock.nowMs() + projectRestoreDelayMs;
    }

    scheduleProjectReconnect (saved);
}

void EditorEngine::retrySavedMidiConnection()
{
    // The attempt works from the state as it is now (model, program, edits, a port the user
    // picked meanwhile), not from the tree restored before, so it rolls nothing back.
    flushMidiSettings();
    {
        const auto restoring = savedSettings.restoring();
        const auto applying = hostAutomation.applyingFromHost();

        // Most attempts find the saved ports still missing: they list the ports from the port
        // properties alone and schedule the next attempt. The whole state is worked out (and the
        // saved settings replaced by it) only for an attempt that can connect.
        const auto ports = settingsProperties (*this);
        refreshMidiDevicesFor (ports);
        if (!hasSelectedInput() || !hasSelectedOutput())
        {
            connectForSavedSettings (ports, true); // the next attempt, or the end of them
        }
        else
        {
            const auto current = buildSettingsTree (*this);
            closeMidiConnection();
            savedSettings.replace (current.createCopy());
            savedSettings.keepPendingSnapshot (current);

            refreshMidiDevices();
            connectForSavedSettings (current, true);
        }
    }

    // What changed while the attempt was scheduled goes out now, unless it is still held
    // back (another attempt scheduled, or the project restore armed, which publishes itself).
    settingsChanged();
}

//==============================================================================
juce::String EditorEngine::automationIdFor (const ParamDef& definition) const
{
    return pcmAutomation::automationIdFor (state.model, state.algorithm, state.machineAlgorithm, definition);
}

void EditorEngine::publishAutomationValue (const ParamDef& definition, int value, bool gesture)
{
    if (hostAutomation.publishesEdits()) // the id is worked out only for a host that takes it
        hostAutomation.publishEdit (automationIdFor (definition), definition, value, gesture);
}

void EditorEngine::applyAutomationValue (const juce::String& id, int value)
{
    if (isProjectRestorePending())
    {
        hostAutomation.hold (id, value); // the newest value per id wins
        return;
    }

    const int index = automationIndex.find (
        id, state.definitions, { state.definitions.revision(), state.model, state.algorithm, state.machineAlgorithm });
    if (index < 0)
        return; // a parameter of another model, algorithm or machine

    const auto definition = state.definitions.all()[(size_t) index]; // sendParameter may rebuild the list
    const int v = juce::jlimit (definition.min, juce::jmax (definition.min, definition.max), value);

    const auto applying = hostAutomation.applyingFromHost();
    ui->rowsShowValue (definition.kind, definition.type, definition.offset, v);
    sendParameter (definition, v);
}

//==============================================================================
// Timer steps

void EditorEngine::replayHeldAutomation()
{
    const auto held = hostAutomation.takeHeld();
    const auto replaying = hostAutomation.replayingHeld();
    for (const auto& [id, value] : held) // ascending id order
        applyAutomationValue (id, value);
}

void EditorEngine::oneTimeStartup()
{
    firstTickDone = true;

    // Held values are replayed (not held again) and published before the restore.
    const bool wasPending = isProjectRestorePending();
    const auto pendingRestore = activityState.restore;
    activityState.remove (Activity::projectRestore);
    replayHeldAutomation();
    publishMidiSettings();

    if (savedSettings.tree().hasType (ids::midiSettings))
    {
        restoreMidiSettings (savedSettings.tree()); // which copies it first
    }
    else if (wasPending)
    {
        activityState.begin (Activity::projectRestore);
        activityState.restore = pendingRestore;
    }
}

void EditorEngine::stepProjectRestore (double now)
{
    // The re-send starts afresh, so it also waits for the answer to a request already sent (or its
    // deadline and back-off): it must not go out while the unit may still be answering.
    if (!isProjectRestorePending() || now < activityState.restore.notBeforeMs || isReadingBack()
        || outgoing.holdsRecall() || !requests.isSettled (now))
        return;

    endActivity (Activity::projectRestore, ActivityEnd::completed);
    if (settingsTrees::snapshotCarriesValues (savedSettings.pendingSnapshot())) // else the read-back's values stay
        restoreParameterSnapshot (savedSettings.pendingSnapshot());
    replayHeldAutomation(); // nothing is pending now: recorded here, re-sent with the rest below
    resendCurrentState();
    settingsChanged();
}

} // namespace zelvano
