#include "editor/settings/ProjectRestore.h"

#include "editor/EngineTiming.h"
#include "editor/dispatch/DisplayTexts.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitPorts.h"
#include "editor/programs/ProgramStore.h"
#include "editor/settings/SettingsPublisher.h"
#include "editor/settings/SettingsTrees.h"
#include "editor/soft/SoftRows.h"
#include "model/ModelCatalogue.h"
#include "model/ProgramLists.h"
#include "presets/Identifiers.h"

#include <utility>

// The restore road: saved settings and snapshots, reconnecting, recalling and re-sending.
// Message thread only.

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

// The heading after a snapshot: the algorithm's name where the model knows it, else the
// model's own idle heading, so it never reads "ALGORITHM -1".
juce::String headingAfterSnapshot (const SessionState& s)
{
    const auto modelName = s.currentModelName();
    if (s.isSoftRowModel())
    {
        const auto name = softRowAlgorithmNames()[s.softAlgorithmChoice - 1];
        return name.isEmpty() ? modelName + " READY" : modelName + " " + name.toUpperCase();
    }

    int first = 0, last = -1;
    switch (s.model)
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
    if (s.algorithm >= first && s.algorithm <= last)
        return s.algorithmName (s.algorithm);
    return modelName + " READY";
}
} // namespace

ProjectRestore::ProjectRestore (SessionState& session, DisplayTexts& texts, ProgramStore& programs,
                                SoftRows& softRowParts, UnitPorts& ports, ActivityState& activities,
                                const OutgoingQueue& queue, const RequestTracker& tracker,
                                const UserLibraryHooks& library, SettingsPublisher& publisher, pcmIo::Clock& clockToUse,
                                Root& sessionRoot)
    : state (session), displayTexts (texts), programStore (programs), softRows (softRowParts), unitPorts (ports),
      activityState (activities), outgoing (queue), requests (tracker), userLibrary (library), settings (publisher),
      clock (clockToUse), root (sessionRoot)
{
}

//==============================================================================
void ProjectRestore::restoreSnapshot (const juce::ValueTree& tree)
{
    auto content = settingsTrees::readSnapshot (tree);
    if (!content)
        return; // wrong type, no children or not one valid PARAM: nothing changes

    displayTexts.clear();
    for (const auto& shown : content->displays)
        displayTexts.store (shown.key, shown.raw, shown.tempo, shown.text);

    // The restored page stays when the restored set has it.
    state.page = tree.hasProperty (ids::page) ? tree.getProperty (ids::page).toString() : juce::String ("Time");
    state.installParameters (std::move (content->definitions));
    state.values = std::move (content->values);
    softRows.adoptCurrentKey(); // the restored Soft Row values are the restored program's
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
    state.softAlgorithmChoice = state.machineAlgorithm[(size_t) (state.machineChoice - 1)];

    root.parameterSnapshotRestored (headingAfterSnapshot (state));

    // The PCM 92/96 rows are those of the machine and algorithm: the page must be one of that
    // list, or no row would show.
    if (state.isSoftRowModel())
    {
        const auto shown = state.page;
        state.refreshPagesFromParameters();
        if (state.page != shown)
            root.restoredPagesChanged();
    }
}

//==============================================================================
void ProjectRestore::restoreUserLibrary (const juce::ValueTree& tree)
{
    if (unitPorts.hasSelectedInput() && userLibrary.globalInput)
        userLibrary.globalInput (unitPorts.selectedInputIdentifier());

    const auto presets = tree.getChildWithName (ids::userPresets);
    if (!presets.isValid() || !userLibrary.restore)
        return;
    if (userLibrary.state && presets.isEquivalentTo (userLibrary.state()))
        return; // the same library: leave it (and its file) alone
    userLibrary.restore (presets.createCopy());
}

void ProjectRestore::restoreSettings (const juce::ValueTree& tree)
{
    if (!tree.hasType (ids::midiSettings))
        return;
    settings.flush(); // what changed before the restore is the host's before this replaces it

    // A copy first: tree may be the saved settings' own, which this replaces.
    const auto restored = tree.createCopy();
    const auto restoring = settings.restoring();
    const auto applying = settings.applyingFromHost();

    root.closeUnitConnection();
    // Never changed in place: it shares the copy above.
    settings.replace (restored);

    // The ID is clamped into the new model's list first, so the one switch loads its preset database.
    state.pcm70Firmware = firmwareFrom (restored);
    const int newModel = modelFrom (restored);
    state.deviceIdChoice = deviceIdChoiceFrom (restored, newModel);
    root.switchToSavedModel (newModel);

    const bool hasProgram = restored.hasProperty (ids::bankNumber) && restored.hasProperty (ids::preset);
    if (hasProgram)
    {
        const int bankItems = juce::jmax (1, programLists::bankItems (state.model).size());
        state.bank = juce::jlimit (0, bankItems - 1, readInt (restored, ids::bankNumber, 0));

        state.preset = readInt (restored, ids::preset, 0);
        root.showRestoredProgramSelection(); // clamps it into the bank's list

        if (!root.showStoredProgram (state.bank, state.preset))
        {
            const int storedAlgorithm = readInt (restored, ids::algorithm, -1);
            if (storedAlgorithm >= 0 && storedAlgorithm <= lastStoredAlgorithm (state.model))
            {
                pcm91::EffectDump dump;
                dump.bank = state.bank;
                dump.preset = state.preset;
                dump.algorithm = storedAlgorithm;
                root.showProgramData (dump);
            }
        }
    }

    settings.keepPendingSnapshot (restored);
    restoreSnapshot (settings.pendingSnapshot());

    root.listPorts();
    restoreUserLibrary (restored);
    connectForSaved (restored, hasProgram);
}

// Connects to the saved ports and, with a saved program, recalls it and arms the project
// restore; otherwise schedules the next attempt while the saved ports stay closed.
void ProjectRestore::connectForSaved (const juce::ValueTree& savedTree, bool recallSavedProgram)
{
    const bool namesPort = savedTree.hasProperty (ids::inputId) || savedTree.hasProperty (ids::inputName);
    if (!namesPort && !readBool (savedTree, ids::connected, false))
    {
        scheduleReconnect (savedTree);
        return;
    }

    if (!unitPorts.hasSelectedInput() || !unitPorts.hasSelectedOutput())
    {
        scheduleReconnect (savedTree);
        // Said only when an attempt is really coming.
        if (unitPorts.isReconnectScheduled())
            root.updateStatus ("Saved MIDI port is unavailable - automatic reconnect pending");
        else if (!namesPort)
            root.updateStatus ("MIDI CONNECTION FAILED - select MIDI IN and OUT");
        return;
    }

    root.openSelectedPorts();

    if (recallSavedProgram && unitPorts.isInputOpen() && unitPorts.isOutputOpen())
    {
        root.endActivity (Activity::initialRead, ActivityEnd::superseded);
        root.recallProgramOnUnit();

        // A snapshot with values is what the unit gets: it wins over a stored dump the recall
        // may have shown, and the read-back is not needed. One without values (a fresh
        // editor's) would only blank the program: the read-back of the recall fills it instead.
        if (settingsTrees::snapshotCarriesValues (settings.pendingSnapshot()))
        {
            restoreSnapshot (settings.pendingSnapshot());
            root.endActivity (Activity::readBack, ActivityEnd::superseded);
        }

        settings.dropHeldHostValues();                  // anything still held belongs to a restore that was given up
        activityState.begin (Activity::projectRestore); // around the recall's read-back, when it runs
        activityState.restore.notBeforeMs = clock.nowMs() + projectRestoreDelayMs;
    }

    scheduleReconnect (savedTree);
}

void ProjectRestore::scheduleReconnect (const juce::ValueTree& tree)
{
    const bool portsSaved = tree.hasProperty (ids::inputId) || tree.hasProperty (ids::inputName);
    if (unitPorts.scheduleReconnect (clock.nowMs(), portsSaved) == UnitPorts::Reconnect::givenUp)
        root.updateStatus ("Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry");
}

void ProjectRestore::retrySavedConnection()
{
    // The attempt works from the state as it is now (model, program, edits, a port the user
    // picked meanwhile), not from the tree restored before, so it rolls nothing back.
    settings.flush();
    {
        const auto restoring = settings.restoring();
        const auto applying = settings.applyingFromHost();

        // Most attempts find the saved ports still missing: they list the ports from the port
        // properties alone and schedule the next attempt. The whole state is worked out (and the
        // saved settings replaced by it) only for an attempt that can connect.
        const auto ports = settings.portProperties();
        root.listPortsFor (ports);
        if (!unitPorts.hasSelectedInput() || !unitPorts.hasSelectedOutput())
        {
            connectForSaved (ports, true); // the next attempt, or the end of them
        }
        else
        {
            const auto current = settings.buildTree();
            root.closeUnitConnection();
            settings.replace (current.createCopy());
            settings.keepPendingSnapshot (current);

            root.listPorts();
            connectForSaved (current, true);
        }
    }

    // What changed while the attempt was scheduled goes out now, unless it is still held
    // back (another attempt scheduled, or the project restore armed, which publishes itself).
    settings.changed();
}

void ProjectRestore::reportUnreadableHostState()
{
    if (!startedUp)
    {
        unreadableHostStateWaiting = true;
        return;
    }
    const juce::String text ("Project state could not be read - settings left as they were");
    unitPorts.log (text);
    root.updateStatus (text);
}

//==============================================================================
// Timer steps

void ProjectRestore::startUp()
{
    startedUp = true;

    // Held values are replayed (not held again) and published before the restore.
    const bool wasPending = activityState.isRunning (Activity::projectRestore);
    const auto pendingRestore = activityState.restore;
    activityState.remove (Activity::projectRestore);
    settings.replayHeldHostValues();
    settings.publish();

    if (settings.tree().hasType (ids::midiSettings))
    {
        restoreSettings (settings.tree()); // which copies it first
    }
    else if (wasPending)
    {
        activityState.begin (Activity::projectRestore);
        activityState.restore = pendingRestore;
    }

    if (std::exchange (unreadableHostStateWaiting, false))
        reportUnreadableHostState();
}

void ProjectRestore::step (double now)
{
    // The re-send starts afresh, so it also waits for the answer to a request already sent (or its
    // deadline and back-off): it must not go out while the unit may still be answering.
    if (!activityState.isRunning (Activity::projectRestore) || now < activityState.restore.notBeforeMs
        || activityState.isRunning (Activity::readBack) || outgoing.holdsRecall() || !requests.isSettled (now))
        return;

    root.endActivity (Activity::projectRestore, ActivityEnd::completed);
    if (settingsTrees::snapshotCarriesValues (settings.pendingSnapshot())) // else the read-back's values stay
        restoreSnapshot (settings.pendingSnapshot());
    settings.replayHeldHostValues(); // nothing is pending now: recorded here, re-sent with the rest below
    root.resendStateToUnit();
    settings.changed();
}

} // namespace zelvano
