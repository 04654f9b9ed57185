// Factory preset sync: recalls every factory program of a PCM 70 to PCM 91 in turn, reads its
// dump back and keeps it in the preset database.

#include "editor/EditorEngine.h"
#include "editor/EngineReadBack.h"
#include "editor/EngineTiming.h"
#include "model/ModelCatalogue.h"

namespace zelvano
{

namespace
{
// Counts from the dump request, not from the recall, so the wait before the request does not
// shorten it.
constexpr double syncRequestTimeoutMs = 5000.0;
// Counts the first try too: retries 0, 1 and 2 make three recalls of one program.
constexpr int syncTriesPerProgram = 3;
} // namespace

// Sets up the walk and queues the first recall; after that stepFactorySync drives it by its due
// time and deadline. Both ports must be open, and a refused start returns before any of the resets
// below.
void EditorEngine::startFactoryPresetSync()
{
    if (isSoftRowModel())
    {
        updateStatus ("This model does not support factory preset sync");
        return;
    }

    if (! isInputOpen() || ! isOutputOpen())
    {
        connectMidi();
        if (! isInputOpen() || ! isOutputOpen())
        {
            updateStatus ("SYNC NOT STARTED - select both MIDI ports and try again");
            return;
        }
    }

    // Every stored program stays until its replacement arrives, and learnt parameter lists stay
    // (synced dumps do not learn them again), so a sync that does not finish loses nothing.
    syncSkippedKeys.clear();
    // Fixed here so that the periodic saves name the model, choice and firmware the walk began
    // with, whatever is selected by then.
    syncTarget = { model, deviceIdChoice, pcm70Firmware };
    lastPcm70SyncDump.reset();

    // A pending first read or project restore would mix the user's program into the walk; the
    // host values held for that restore must not be replayed by a later one.
    initialReadDeadlineMs = 0.0;
    projectRestorePending = false;
    heldAutomation.clear();

    if (isPcm70())
    {
        displayRefreshPending = false;
        readyPending = false;
        pendingLocal.clear();
        resetDuplexGuard();
        requestHoldUntilMs = 0.0;
    }

    syncActive = true;
    syncIndex = 0;
    syncRetries = 0;
    syncProgress = 0.0;
    ui->setProgress ("STARTING SYNC...", syncProgress);

    readBackState = 0;
    readBackDeadlineMs = 0.0;
    specSettleDeadlineMs = 0.0;
    specRequestDueMs = 0.0;
    specRequestAlgorithm = -1;

    // Comes before the first recall is queued; clearing later would throw that recall away.
    outgoing.clear();
    resetRequestTracker();

    ui->setSyncButtonEnabled (false);
    beginFactorySyncPreset();
}

// Recalls the program at syncIndex and leaves the dump request to stepFactorySync. A retry calls
// it again with the same index, so it must not reset syncRetries.
void EditorEngine::beginFactorySyncPreset()
{
    const int count = factoryPresetCount();
    if (! syncActive || syncIndex >= count)
        return;

    // Counts the program being read, so the first of 200 shows 1 / 200 and 0.5%. The check above
    // keeps count over zero here.
    syncProgress = (double) (syncIndex + 1) / (double) count;
    ui->setProgress (juce::String (syncIndex + 1) + " / " + juce::String (count) + " ("
                         + juce::String (syncProgress * 100.0, 1) + "%)",
                     syncProgress);

    if (isPcm70())
    {
        // Bank and slot become one program number: bank 2, slot 3 gives 2 * 10 + 50 + 3 = 73.
        const auto slot = pcm70::factorySlot (syncIndex, (pcm70::Firmware) pcm70Firmware);
        if (! slot)
            return;
        resetRequestTracker();
        // The request is timed from the moment this program change leaves (send loop).
        queueMessage (juce::MidiMessage::programChange (juce::jlimit (1, 16, deviceIdChoice),
                                                        slot->bank * 10 + 50 + slot->slot));
        // With both times at zero stepFactorySync neither asks nor times out, so the walk rests
        // until a due time is set.
        syncRequestOutstanding = false;
        syncRequestDueMs = 0.0;
        syncDeadlineMs = 0.0;
        updateStatus ("SYNC PCM70 " + juce::String (syncIndex + 1) + " / " + juce::String (count) + " - P"
                      + juce::String (slot->bank) + "." + juce::String (slot->slot));
        return;
    }

    // The index is split by 50: index 123 is bank 2, program 23.
    const int bankNumber = syncIndex / 50;
    const int program = syncIndex % 50;
    queueMessage (makePresetRecallMessage (currentProductCode(), deviceByte(), bankNumber, program));
    syncRequestOutstanding = false;
    syncRequestDueMs = clock.nowMs() + engineTiming::syncRequestDelayMs;
    syncDeadlineMs = 0.0;
    updateStatus ("SYNC " + currentModelName() + " FACTORY PRESETS " + juce::String (syncIndex + 1) + " / "
                  + juce::String (count) + "   P" + juce::String (bankNumber) + " / " + twoDigits (program));
}

// Works in two stages on the time passed in: at the due time it asks for the dump and starts the
// deadline, and once the deadline passes it recalls the program again, skips it or stops. A zero
// time means not armed.
void EditorEngine::stepFactorySync (double now)
{
    reportPostedDatabaseSaves();
    if (! syncActive)
        return;

    if (syncRequestDueMs > 0.0 && now >= syncRequestDueMs)
    {
        syncRequestDueMs = 0.0;
        if (! syncRequestOutstanding)
        {
            // The PCM 70 request takes a channel from 0, the program change one from 1: choice 5
            // goes out as 4 here. The other models are asked by bank and program number.
            if (isPcm70())
                queueMessage (pcm91::makePCM70EffectRequest ((juce::uint8) (juce::jlimit (1, 16, deviceIdChoice) - 1),
                                                             true, 50));
            else
                queueMessage (pcm91::makeDataRequest (currentProductCode(), deviceByte(), pcm91::typeEffectDump,
                                                      { { (juce::uint8) (syncIndex / 50), (juce::uint8) (syncIndex % 50),
                                                          0, 0, 0 } }));
            syncRequestOutstanding = true;
            syncDeadlineMs = now + syncRequestTimeoutMs;
        }
    }

    if (! syncRequestOutstanding || syncDeadlineMs <= 0.0 || now < syncDeadlineMs)
        return;

    syncRequestOutstanding = false;
    syncDeadlineMs = 0.0;

    // A silent PCM 70 ends the whole sync on the third timeout, while the other models lose just
    // the one program.
    if (isPcm70())
    {
        resetRequestTracker();
        outgoing.clear();
        // Tested before the count goes up: timeouts with syncRetries at 0 and 1 try again, the one
        // at 2 stops.
        if (syncRetries >= syncTriesPerProgram - 1)
        {
            stopFactorySyncState();
            recallPreset();
            updateStatus ("PCM70 SYNC STOPPED at " + juce::String (syncIndex + 1) + "/"
                          + juce::String (factoryPresetCount())
                          + " - no new sound received. Check PGM CHANGE = FIX, channel and MIDI OUT.");
            return;
        }
        ++syncRetries;
        beginFactorySyncPreset();
        return;
    }

    ++syncRetries;
    if (syncRetries < syncTriesPerProgram)
    {
        beginFactorySyncPreset();
        return;
    }

    syncSkippedKeys.push_back (syncIndex);
    advanceFactorySync();
}

// Moves to the next program with a fresh set of tries, or finishes the sync after the last one.
void EditorEngine::advanceFactorySync()
{
    if (! syncActive)
        return;

    const int count = factoryPresetCount();
    ++syncIndex;
    syncRetries = 0;
    if (syncIndex % 10 == 0 && syncIndex < count) // the end of the sync saves at once, below
        postFactoryDatabaseSave (syncTarget);

    syncProgress = count < 1 ? 0.0 : juce::jlimit (0.0, 1.0, (double) syncIndex / (double) count);

    if (syncIndex < count)
    {
        beginFactorySyncPreset();
        return;
    }

    const bool saved = stopFactorySyncState();
    specSettleDeadlineMs = 0.0;
    specRequestDueMs = 0.0;
    specRequestAlgorithm = -1;
    receivedSpecs.clear();
    outgoing.clear();
    resetRequestTracker();

    syncProgress = 1.0;
    ui->setProgress (juce::String (count) + " / " + juce::String (count) + " (100%)", syncProgress);

    // Each program was either stored or skipped; a skipped one keeps the copy an earlier sync stored.
    const int skipped = (int) syncSkippedKeys.size();
    const int stored = count - skipped;
    syncSkippedKeys.clear();

    // Comes after outgoing is cleared, so that nothing the recall queues is thrown away.
    recallPreset();
    if (! saved)
    {
        updateStatus ("SYNC COMPLETE - " + juce::String (stored) + " " + currentModelName()
                      + " factory presets read, but the preset database could not be saved - see the connection log");
        return;
    }
    updateStatus ("SYNC COMPLETE - " + juce::String (stored) + " " + currentModelName() + " factory presets saved"
                  + (skipped > 0 ? ", " + juce::String (skipped) + " skipped (no dump received)" : juce::String()));
}

} // namespace zelvano
