// The tick: its steps in order and the send loop that hands the queue's front to the unit.

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"

#include <utility>

namespace zelvano
{
using namespace engineTiming;

namespace
{
constexpr double requestTimeoutMs = 1500.0;
constexpr double dumpRequestTimeoutMs = 5000.0;
constexpr double unansweredBackoffMs = 250.0;
constexpr double pcm70ProgramSettleMs = 750.0;
} // namespace

//==============================================================================
void EditorEngine::tick()
{
    if (!firstTickDone)
    {
        oneTimeStartup();
        if (std::exchange (unreadableHostStateWaiting, false))
            reportUnreadableHostState();
    }

    drainIncomingMidi();

    const auto now = clock.nowMs();
    retryProjectMidiConnection (now);

    // Waits, among other things, for a recall still in the queue to leave before re-sending the state.
    stepProjectRestore (now);

    stepInitialRead (now);
    stepFactorySync (now);
    stepReadBack (now);
    stepSpecLoad (now);
    stepDisplayRefresh (now);
    stepDatabaseRetry (now);

    const bool maySend = stepRequestTracking (now);
    if (!maySend || stepSend (now)) // a held request ends the tick's sending
        stepReady();

    // Once a tick, after its work: every change the tick (and the time since the last one) made,
    // in one tree.
    flushMidiSettings();
}

bool EditorEngine::hasTickWork() const
{
    // The settings' one publish of a tick waits for that tick.
    if (!firstTickDone || receiveQueue.size() > 0 || unitPorts.isReconnectScheduled() || savedSettings.isPublishDue())
        return true;
    // Every activity waits for a time or an answer that a tick looks for.
    if (activityState.main != Activity::idle || activityState.step != Activity::idle)
        return true;
    if (events.isDisplayRefreshPending() || requests.isAwaiting() || requests.readsStopDue()
        || programStore.hasPostedWork() || syncCompletionStatus.has_value() || databaseRetryDueMs > 0.0)
        return true;
    // A queue waits for an open output (connecting is a command, which wakes the timer).
    if (!outgoing.empty() && isOutputOpen())
        return true;
    // "READY" is due on the next tick; while reads are stopped it waits for a command.
    return readyPending && outgoing.empty() && !requests.hasGivenUp();
}

void EditorEngine::stepInitialRead (double now)
{
    if (!isRunning (Activity::initialRead) || activityState.initialRead.dueMs > now)
        return;

    endActivity (Activity::initialRead, ActivityEnd::completed);
    if (!isInputOpen() || !isOutputOpen())
        return;
    if (state.isSoftRowModel())
    {
        // Nothing is read from these: the status keeps its Soft Row text and the indicator goes idle.
        requestCurrentEffect (true);
        ui->setStateText ("READY");
        return;
    }
    logMidiConnection ("Queuing initial hardware read");
    requestCurrentEffect (true);
    updateStatus ("DIRECT MIDI IN / OUT: OPEN - READING HARDWARE");
}

void EditorEngine::stepDisplayRefresh (double now)
{
    if (events.isDisplayRefreshPending() && !isProjectRestorePending() && !isSyncing() && !isReadingBack()
        && isInputOpen() && isOutputOpen() && !requests.requestsHeld (now))
    {
        events.cancelDisplayRefresh();
        requestAllParameterDisplays (false);
    }
}

bool EditorEngine::stepRequestTracking (double now)
{
    const bool maySend = requests.check (now, unansweredBackoffMs);
    if (requests.readsStopDue())
        carryOutReadsStop();
    return maySend;
}

void EditorEngine::carryOutReadsStop()
{
    requests.markReadsStopped();
    outgoing.clear();
    localEdits.clear();
    endReads (ActivityEnd::readsStopped);
    endActivity (Activity::factorySync, ActivityEnd::readsStopped);

    updateStatus ("MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then Connect or Resend");
}

bool EditorEngine::stepSend (double now)
{
    if (!isOutputOpen() || outgoing.empty() || !requests.gapElapsed (now, minimumSendGapMs))
        return true;

    const auto entry = outgoing.front();
    const bool request = entry.isRequest();

    if (request && (duplexGuard.ignoreUntilMs.load() > now || requests.requestsHeld (now)))
        return false;

    if (entry.kind == OutgoingMessage::Kind::request)
    {
        const bool dump = entry.what == pcm91::typeEffectDump;
        requests.await (entry.what, entry.first, entry.second, now + (dump ? dumpRequestTimeoutMs : requestTimeoutMs));

        // The sync's own time-out runs from here, not from when the request joined the queue
        // behind the recall's echo window.
        if (isSyncing() && activityState.sync.requestOutstanding && !state.isPcm70() && dump
            && syncWalk.reads (entry.first, entry.second))
            activityState.sync.deadlineMs = now + dumpRequestTimeoutMs;

        if (entry.what == pcm91::typeParameterDisplay)
        {
            const int key = entry.first * 256 + entry.second;
            auto value = state.values.find (key);
            auto tempo = state.tempoFlags.find (key);
            pendingDisplayRequest = { events.displayTexts().generation(), key,
                                      value != state.values.end() ? value->second : -1,
                                      tempo != state.tempoFlags.end() && tempo->second };
        }
    }
    else if (entry.kind == OutgoingMessage::Kind::pcm70Request && isSyncing() && entry.what == 0x60)
    {
        // The PCM 70 answers its current-program request with program number 50.
        requests.await (pcm91::typeEffectDump, 0, 50, now + dumpRequestTimeoutMs);
        activityState.sync.requestOutstanding = true;
        activityState.sync.deadlineMs = now + dumpRequestTimeoutMs;
    }

    const bool recall = entry.isRecall();
    if (!request)
    {
        const double window = recall ? (state.isPcm70() ? pcm70RecallEchoWindowMs : recallEchoWindowMs) : echoWindowMs;
        raiseDuplexGuard (now + window);
        if (recall && isProjectRestorePending())
            activityState.restore.notBeforeMs = now + projectRestoreDelayMs;
    }

    unitPorts.send (entry.message, outputLeadMs);
    outgoing.popFront();

    if (state.isPcm70() && entry.message.isProgramChange())
    {
        if (isSyncing())
            activityState.sync.requestDueMs = now + pcm70ProgramSettleMs;
        else if (activityState.readBack.step == 1)
            activityState.readBack.deadlineMs = now + pcm70ProgramSettleMs;
    }

    requests.sent (now);
    return true;
}

void EditorEngine::stepReady()
{
    if (readyPending && outgoing.empty() && !requests.isAwaiting() && !requests.hasGivenUp()
        && !events.isDisplayRefreshPending() && activity() == Activity::idle)
    {
        readyPending = false;
        updateStatus ("READY");
    }
}

} // namespace zelvano
