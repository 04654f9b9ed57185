// Factory preset sync: recalls every factory program of a PCM 70 to PCM 91 in turn, reads its
// dump back and keeps it in the preset database.

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"
#include "model/ModelCatalogue.h"

namespace zelvano
{

namespace
{
constexpr double syncRequestTimeoutMs = 5000.0;
constexpr int syncTriesPerProgram = 3;
} // namespace

void EditorEngine::startFactoryPresetSync()
{
    if (state.isSoftRowModel())
    {
        updateStatus ("This model does not support factory preset sync");
        return;
    }

    if (!isInputOpen() || !isOutputOpen())
    {
        connectMidi();
        if (!isInputOpen() || !isOutputOpen())
        {
            updateStatus ("SYNC NOT STARTED - select both MIDI ports and try again");
            return;
        }
    }

    // Every stored program stays until its replacement arrives, and learnt parameter lists stay
    // (synced dumps do not learn them again), so a sync that does not finish loses nothing.
    syncCompletionStatus.reset();
    syncWalk.start ({ state.model, state.deviceIdChoice, state.pcm70Firmware });

    // A pending first read or project restore would mix the user's program into the walk; the
    // host values held for that restore must not be replayed by a later one.
    endActivity (Activity::initialRead, ActivityEnd::superseded);
    endActivity (Activity::projectRestore, ActivityEnd::superseded);
    hostAutomation.dropHeld();

    if (state.isPcm70())
    {
        events.cancelDisplayRefresh();
        readyPending = false;
        localEdits.clear();
        resetDuplexGuard();
        requests.releaseHold();
    }

    // A read in progress ends before the sync takes its place.
    endReads (ActivityEnd::superseded);
    activityState.begin (Activity::factorySync);
    ui->setProgress ("STARTING SYNC...", syncWalk.progress());

    outgoing.clear();
    resetRequestTracker();

    ui->setSyncButtonEnabled (false);
    beginFactorySyncPreset();
}

void EditorEngine::beginFactorySyncPreset()
{
    const int count = state.factoryPresetCount();
    if (!isSyncing() || syncWalk.isDone (count))
        return;

    const int syncIndex = syncWalk.index();
    syncWalk.showProgram (count);
    ui->setProgress (juce::String (syncIndex + 1) + " / " + juce::String (count) + " ("
                         + juce::String (syncWalk.progress() * 100.0, 1) + "%)",
                     syncWalk.progress());

    if (state.isPcm70())
    {
        const auto slot = pcm70::factorySlot (syncIndex, (pcm70::Firmware) state.pcm70Firmware);
        if (!slot)
            return;
        resetRequestTracker();
        // The request is timed from the moment this program change leaves (send loop).
        queueMessage (OutgoingMessage::programChange (juce::jlimit (1, 16, state.deviceIdChoice),
                                                      slot->bank * 10 + 50 + slot->slot));
        activityState.sync.requestOutstanding = false;
        activityState.sync.requestDueMs = 0.0;
        activityState.sync.deadlineMs = 0.0;
        updateStatus ("SYNC PCM70 " + juce::String (syncIndex + 1) + " / " + juce::String (count) + " - P"
                      + juce::String (slot->bank) + "." + juce::String (slot->slot));
        return;
    }

    const int bankNumber = syncIndex / 50;
    const int program = syncIndex % 50;
    queueMessage (OutgoingMessage::presetRecall (state.currentProductCode(), state.deviceByte(), bankNumber, program));
    activityState.sync.requestOutstanding = false;
    activityState.sync.requestDueMs = clock.nowMs() + engineTiming::syncRequestDelayMs;
    activityState.sync.deadlineMs = 0.0;
    updateStatus ("SYNC " + state.currentModelName() + " FACTORY PRESETS " + juce::String (syncIndex + 1) + " / "
                  + juce::String (count) + "   P" + juce::String (bankNumber) + " / "
                  + ModelCatalogue::twoDigits (program));
}

void EditorEngine::stepFactorySync (double now)
{
    reportPostedDatabaseSaves();
    if (!isSyncing())
        return;

    if (activityState.sync.requestDueMs > 0.0 && now >= activityState.sync.requestDueMs)
    {
        activityState.sync.requestDueMs = 0.0;
        if (!activityState.sync.requestOutstanding)
        {
            if (state.isPcm70())
                queueMessage (OutgoingMessage::pcm70Request (
                    (juce::uint8) (juce::jlimit (1, 16, state.deviceIdChoice) - 1), true, 50));
            else
                queueMessage (OutgoingMessage::request (
                    state.currentProductCode(), state.deviceByte(), pcm91::typeEffectDump,
                    { { (juce::uint8) (syncWalk.index() / 50), (juce::uint8) (syncWalk.index() % 50), 0, 0, 0 } }));
            activityState.sync.requestOutstanding = true;
            activityState.sync.deadlineMs = now + syncRequestTimeoutMs;
        }
    }

    if (!activityState.sync.requestOutstanding || activityState.sync.deadlineMs <= 0.0
        || now < activityState.sync.deadlineMs)
        return;

    activityState.sync.requestOutstanding = false;
    activityState.sync.deadlineMs = 0.0;

    if (state.isPcm70())
    {
        resetRequestTracker();
        outgoing.clear();
        if (!syncWalk.nextTry (syncTriesPerProgram))
        {
            endActivity (Activity::factorySync, ActivityEnd::timedOut);
            return;
        }
        beginFactorySyncPreset();
        return;
    }

    if (syncWalk.nextTry (syncTriesPerProgram))
    {
        beginFactorySyncPreset();
        return;
    }

    syncWalk.skip();
    advanceFactorySync();
}

void EditorEngine::advanceFactorySync()
{
    if (!isSyncing())
        return;

    const int count = state.factoryPresetCount();
    if (syncWalk.advance (count)) // the end of the sync saves at once, below
        postFactoryDatabaseSave (syncWalk.fileToFill());

    if (!syncWalk.isDone (count))
    {
        beginFactorySyncPreset();
        return;
    }

    endActivity (Activity::factorySync, ActivityEnd::completed);
}

} // namespace zelvano
