// Factory preset sync: recalls every factory program of a PCM 70 to PCM 91 in turn, reads its
// dump back and keeps it in the preset database.

#include "editor/programs/FactorySync.h"
#include "editor/EngineTiming.h"
#include "model/ModelCatalogue.h"

namespace zelvano
{

namespace
{
constexpr double syncRequestTimeoutMs = 5000.0;
constexpr int syncTriesPerProgram = 3;
} // namespace

FactorySync::FactorySync (const SessionState& session, ActivityState& activityState, OutgoingQueue& queue,
                          const UnitPorts& ports, DatabaseSaves& databaseSaves, pcmIo::Clock& clockToUse,
                          Root& rootToTell)
    : state (session), activity (activityState), outgoing (queue), unitPorts (ports), saves (databaseSaves),
      clock (clockToUse), root (rootToTell)
{
}

void FactorySync::start()
{
    if (state.isSoftRowModel())
    {
        root.updateStatus ("This model does not support factory preset sync");
        return;
    }

    if (!unitPorts.isInputOpen() || !unitPorts.isOutputOpen())
    {
        root.connectMidi();
        if (!unitPorts.isInputOpen() || !unitPorts.isOutputOpen())
        {
            root.updateStatus ("SYNC NOT STARTED - select both MIDI ports and try again");
            return;
        }
    }

    // Every stored program stays until its replacement arrives, and learnt parameter lists stay
    // (synced dumps do not learn them again), so a sync that does not finish loses nothing.
    saves.forgetSyncSave();
    syncWalk.start ({ state.model, state.deviceIdChoice, state.pcm70Firmware });

    // A pending first read or project restore would mix the user's program into the walk; the
    // host values held for that restore must not be replayed by a later one.
    root.endActivity (Activity::initialRead, ActivityEnd::superseded);
    root.endActivity (Activity::projectRestore, ActivityEnd::superseded);
    root.dropHeldHostValues();

    if (state.isPcm70())
    {
        root.pcm70SyncStarting();
    }

    // A read in progress ends before the sync takes its place.
    root.endActivity (Activity::readBack, ActivityEnd::superseded);
    root.endActivity (Activity::specLoad, ActivityEnd::superseded);
    activity.begin (Activity::factorySync);
    root.showSyncProgress ("STARTING SYNC...", syncWalk.progress());

    outgoing.clear();
    root.resetRequestTracker (false);

    root.syncRunningChanged (true);
    beginPreset();
}

void FactorySync::beginPreset()
{
    const int count = state.factoryPresetCount();
    if (!isSyncing() || syncWalk.isDone (count))
        return;

    const int syncIndex = syncWalk.index();
    syncWalk.showProgram (count);
    root.showSyncProgress (juce::String (syncIndex + 1) + " / " + juce::String (count) + " ("
                               + juce::String (syncWalk.progress() * 100.0, 1) + "%)",
                           syncWalk.progress());

    if (state.isPcm70())
    {
        const auto slot = pcm70::factorySlot (syncIndex, (pcm70::Firmware) state.pcm70Firmware);
        if (!slot)
            return;
        root.resetRequestTracker (false);
        // The request is timed from the moment this program change leaves (send loop).
        outgoing.append (OutgoingMessage::programChange (juce::jlimit (1, 16, state.deviceIdChoice),
                                                         slot->bank * 10 + 50 + slot->slot));
        activity.sync.requestOutstanding = false;
        activity.sync.requestDueMs = 0.0;
        activity.sync.deadlineMs = 0.0;
        root.updateStatus ("SYNC PCM70 " + juce::String (syncIndex + 1) + " / " + juce::String (count) + " - P"
                           + juce::String (slot->bank) + "." + juce::String (slot->slot));
        return;
    }

    const int bankNumber = syncIndex / 50;
    const int program = syncIndex % 50;
    outgoing.append (
        OutgoingMessage::presetRecall (state.currentProductCode(), state.deviceByte(), bankNumber, program));
    activity.sync.requestOutstanding = false;
    activity.sync.requestDueMs = clock.nowMs() + engineTiming::syncRequestDelayMs;
    activity.sync.deadlineMs = 0.0;
    root.updateStatus ("SYNC " + state.currentModelName() + " FACTORY PRESETS " + juce::String (syncIndex + 1) + " / "
                       + juce::String (count) + "   P" + juce::String (bankNumber) + " / "
                       + ModelCatalogue::twoDigits (program));
}

void FactorySync::step (double now)
{
    if (!isSyncing())
        return;

    if (activity.sync.requestDueMs > 0.0 && now >= activity.sync.requestDueMs)
    {
        activity.sync.requestDueMs = 0.0;
        if (!activity.sync.requestOutstanding)
        {
            if (state.isPcm70())
                outgoing.append (OutgoingMessage::pcm70Request (
                    (juce::uint8) (juce::jlimit (1, 16, state.deviceIdChoice) - 1), true, 50));
            else
                outgoing.append (OutgoingMessage::request (
                    state.currentProductCode(), state.deviceByte(), pcm91::typeEffectDump,
                    { { (juce::uint8) (syncWalk.index() / 50), (juce::uint8) (syncWalk.index() % 50), 0, 0, 0 } }));
            activity.sync.requestOutstanding = true;
            activity.sync.deadlineMs = now + syncRequestTimeoutMs;
        }
    }

    if (!activity.sync.requestOutstanding || activity.sync.deadlineMs <= 0.0 || now < activity.sync.deadlineMs)
        return;

    activity.sync.requestOutstanding = false;
    activity.sync.deadlineMs = 0.0;

    if (state.isPcm70())
    {
        root.resetRequestTracker (false);
        outgoing.clear();
        if (!syncWalk.nextTry (syncTriesPerProgram))
        {
            root.endActivity (Activity::factorySync, ActivityEnd::timedOut);
            return;
        }
        beginPreset();
        return;
    }

    if (syncWalk.nextTry (syncTriesPerProgram))
    {
        beginPreset();
        return;
    }

    syncWalk.skip();
    advance();
}

void FactorySync::advance()
{
    if (!isSyncing())
        return;

    const int count = state.factoryPresetCount();
    if (syncWalk.advance (count)) // the end of the sync saves at once, below
        saves.post (syncWalk.fileToFill());

    if (!syncWalk.isDone (count))
    {
        beginPreset();
        return;
    }

    root.endActivity (Activity::factorySync, ActivityEnd::completed);
}

// What the sync read is saved to the file of the model and Device ID it was reading for (even
// when the selection has just changed): up to nine programs are read since the last periodic save.
// The save is written on the writer thread like the periodic ones (on a busy disk a save on the
// message thread was the longest tick of a sync); a failure is reported on a later tick.
bool FactorySync::end (ActivityEnd reason)
{
    activity.remove (Activity::factorySync);
    root.syncRunningChanged (false);
    saves.post (syncWalk.fileToFill());

    switch (reason)
    {
    case ActivityEnd::superseded:
        root.showSyncProgress ("SYNC STOPPED - PRESET SELECTED", syncWalk.progress());
        break;

    case ActivityEnd::localEdit:
        root.showSyncProgress ("SYNC STOPPED - PARAMETER EDITED", syncWalk.progress());
        break;

    case ActivityEnd::completed:
    {
        const int count = state.factoryPresetCount();
        outgoing.clear();
        root.resetRequestTracker (false);

        syncWalk.complete();
        root.showSyncProgress (juce::String (count) + " / " + juce::String (count) + " (100%)", syncWalk.progress());

        // Each program was either stored or skipped; a skipped one keeps the copy an earlier sync stored.
        const int skipped = syncWalk.skippedCount();
        const int stored = count - skipped;

        root.recallPreset(); // recalls and reads back the user's program
        DatabaseSaves::SyncCompletionTexts texts{
            "SYNC COMPLETE - " + juce::String (stored) + " " + state.currentModelName() + " factory presets saved"
                + (skipped > 0 ? ", " + juce::String (skipped) + " skipped (no dump received)" : juce::String()),
            "SYNC COMPLETE - " + juce::String (stored) + " " + state.currentModelName()
                + " factory presets read, but the preset database could not be saved - see the connection log"
        };
        saves.awaitSyncSave (std::move (texts));
        saves.reportPosted(); // shows it now if the write is already done
        break;
    }

    case ActivityEnd::timedOut: // the PCM 70 did not change program three times
        root.recallPreset();
        root.updateStatus ("PCM70 SYNC STOPPED at " + juce::String (syncWalk.index() + 1) + "/"
                           + juce::String (state.factoryPresetCount())
                           + " - no new sound received. Check PGM CHANGE = FIX, channel and MIDI OUT.");
        break;

    case ActivityEnd::readsStopped:
    case ActivityEnd::userStop:
    case ActivityEnd::reconnect:
    case ActivityEnd::modelChange:
        break;
    }
    return true;
}

} // namespace zelvano
