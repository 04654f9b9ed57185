#include <utility>
#include "editor/EditorEngine.h"

#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
// Each tick's drain stops at a quarter of the 8 ms tick. The work budget is an estimate (about
// microseconds on a desktop machine: a parameter value a few, a PCM 91 program dump close to a
// hundred), so a flood drains the same way whatever the clock does; the clock's own reading stops a
// tick whose messages cost more than estimated. What is left waits in the queue for the next tick.
constexpr double drainBudgetMs = 2.0;
constexpr double drainWorkBudget = 2000.0;
double estimatedWork (const juce::MidiMessage& message)
{
    return 4.0 + message.getRawDataSize() / 25.0;
}
constexpr double echoWindowMs = 250.0;
constexpr double requestTimeoutMs = 1500.0;
constexpr double dumpRequestTimeoutMs = 5000.0;
constexpr double unansweredBackoffMs = 250.0;
constexpr double localEditHoldMs = 600.0;
constexpr double pendingLocalLifetimeMs = 15000.0;
constexpr double pcm70ProgramSettleMs = 750.0;

std::optional<pcm91::Header> headerOf (const juce::MidiMessage& message)
{
    return message.isSysEx() ? pcm91::parseHeader (message) : std::nullopt;
}

bool isDataRequest (const juce::MidiMessage& message)
{
    auto header = headerOf (message);
    return header && header->type == pcm91::typeRequest;
}

bool isRecallMessage (const juce::MidiMessage& message)
{
    if (message.isProgramChange())
        return true;
    auto header = headerOf (message);
    return header && header->type == pcm91::typePresetRecall;
}

bool sameBytes (const juce::MidiMessage& a, const juce::MidiMessage& b)
{
    return a.getRawDataSize() == b.getRawDataSize()
           && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
}

template <typename Predicate> void removeFromQueue (std::deque<juce::MidiMessage>& queue, Predicate shouldRemove)
{
    queue.erase (std::remove_if (queue.begin(), queue.end(), shouldRemove), queue.end());
}
} // namespace

//==============================================================================
void EditorEngine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (message.isActiveSense() || message.isMidiClock())
        return;

    // The library sees every message, whatever the echo window says.
    if (userLibrary.input)
        userLibrary.input (message);

    receiveQueue.push (message, clock.nowMs(), duplexGuard);
}

void EditorEngine::drainIncomingMidi()
{
    if (receiveQueue.size() == 0)
        return;

    publishHeldForDrain = true;
    displayTexts.holdForDrain();
    const double startMs = clock.nowMs();
    double work = 0.0;
    bool first = true;
    // The first packet always moves, however large; the others while the estimate fits.
    while (auto packet = receiveQueue.takeFrontIf ([&] (const juce::MidiMessage& m)
                                                   { return first || work + estimatedWork (m) <= drainWorkBudget; }))
    {
        first = false;
        work += estimatedWork (packet->message);
        processIncomingMidi (packet->message, packet->generation);
        if (clock.nowMs() - startMs >= drainBudgetMs)
            break;
    }
    publishHeldForDrain = false;

    if (displayTexts.releaseAfterDrain())
        refreshDisplayContexts();
    if (std::exchange (publishWanted, false))
        publishMidiSettings();
}

//==============================================================================
void EditorEngine::tick()
{
    if (!firstTickDone)
        oneTimeStartup();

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

    const bool maySend = stepRequestTracking (now);
    if (maySend && !stepSend (now))
        return;

    stepReady();
}

bool EditorEngine::queueHoldsUnsentRecall() const
{
    return std::any_of (outgoing.begin(), outgoing.end(),
                        [] (const juce::MidiMessage& m) { return isRecallMessage (m); });
}

void EditorEngine::stepInitialRead (double now)
{
    if (!isRunning (Activity::initialRead) || activityState.initialRead.dueMs > now)
        return;

    endActivity (Activity::initialRead, ActivityEnd::completed);
    if (isInputOpen() && isOutputOpen())
    {
        logMidiConnection ("Queuing initial hardware read");
        requestCurrentEffect (true);
        updateStatus ("DIRECT MIDI IN / OUT: OPEN - READING HARDWARE");
    }
}

void EditorEngine::stepDisplayRefresh (double now)
{
    if (displayRefreshPending && !isProjectRestorePending() && !isSyncing() && !isReadingBack() && isInputOpen()
        && isOutputOpen() && now >= requestHoldUntilMs)
    {
        displayRefreshPending = false;
        requestAllParameterDisplays (false);
    }
}

bool EditorEngine::stepRequestTracking (double now)
{
    if (awaitedType >= 0)
    {
        if (now >= requestDeadlineMs)
        {
            awaitedType = -1;
            ++unansweredCount;
            sendNotBeforeMs = now + unansweredBackoffMs;
        }

        if (unansweredCount >= 3 && !readsStopped)
            carryOutReadsStop();
        return false;
    }

    if (unansweredCount >= 3)
    {
        if (!readsStopped)
            carryOutReadsStop();
        return false;
    }

    return now >= sendNotBeforeMs;
}

void EditorEngine::carryOutReadsStop()
{
    readsStopped = true;
    outgoing.clear();
    pendingLocal.clear();
    endReads (ActivityEnd::readsStopped);
    endActivity (Activity::factorySync, ActivityEnd::readsStopped);

    updateStatus ("MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then Connect or Resend");
}

bool EditorEngine::isRequestMessage (const juce::MidiMessage& message) const
{
    auto header = headerOf (message);
    if (!header)
        return false;
    if (header->type == pcm91::typeRequest)
        return true;
    return isPcm70() && (header->type == 0x60 || header->type == 0x61);
}

bool EditorEngine::stepSend (double now)
{
    if (!isOutputOpen() || outgoing.empty() || now - lastSendMs < minimumSendGapMs)
        return true;

    const auto message = outgoing.front();
    const auto header = headerOf (message);
    const bool request = isRequestMessage (message);

    if (request && (duplexGuard.ignoreUntilMs.load() > now || now < requestHoldUntilMs))
        return false;

    if (request && header->type == pcm91::typeRequest && header->size >= 7)
    {
        awaitedType = header->data[4];
        awaitedFirst = header->data[5];
        awaitedSecond = header->data[6];
        requestDeadlineMs = now + (awaitedType == pcm91::typeEffectDump ? dumpRequestTimeoutMs : requestTimeoutMs);

        // The sync's own time-out runs from here, not from when the request joined the queue
        // behind the recall's echo window.
        if (isSyncing() && activityState.sync.requestOutstanding && !isPcm70() && awaitedType == pcm91::typeEffectDump
            && awaitedFirst == syncIndex / 50 && awaitedSecond == syncIndex % 50)
            activityState.sync.deadlineMs = now + dumpRequestTimeoutMs;

        if (awaitedType == pcm91::typeParameterDisplay)
        {
            const int key = awaitedFirst * 256 + awaitedSecond;
            auto value = values.find (key);
            auto tempo = tempoFlags.find (key);
            pendingDisplayRequest = { displayTexts.generation(), key, value != values.end() ? value->second : -1,
                                      tempo != tempoFlags.end() && tempo->second };
        }
    }
    else if (request && isPcm70() && isSyncing() && header->type == 0x60)
    {
        // The PCM 70 answers its current-program request with program number 50.
        awaitedType = pcm91::typeEffectDump;
        awaitedFirst = 0;
        awaitedSecond = 50;
        requestDeadlineMs = now + dumpRequestTimeoutMs;
        activityState.sync.requestOutstanding = true;
        activityState.sync.deadlineMs = now + dumpRequestTimeoutMs;
    }

    const bool recall = isRecallMessage (message);
    if (!request)
    {
        const double window = recall ? (isPcm70() ? pcm70RecallEchoWindowMs : recallEchoWindowMs) : echoWindowMs;
        raiseDuplexGuard (now + window);
        if (recall && isProjectRestorePending())
            activityState.restore.notBeforeMs = now + projectRestoreDelayMs;
    }

    unitPorts.send (message, outputLeadMs);
    outgoing.pop_front();

    if (isPcm70() && message.isProgramChange())
    {
        if (isSyncing())
            activityState.sync.requestDueMs = now + pcm70ProgramSettleMs;
        else if (activityState.readBack.step == 1)
            activityState.readBack.deadlineMs = now + pcm70ProgramSettleMs;
    }

    lastSendMs = now;
    return true;
}

void EditorEngine::stepReady()
{
    if (readyPending && outgoing.empty() && awaitedType < 0 && unansweredCount <= 2 && !displayRefreshPending
        && activity() == Activity::idle)
    {
        readyPending = false;
        updateStatus ("READY");
    }
}

//==============================================================================
void EditorEngine::queueMessage (const juce::MidiMessage& message)
{
    if (isDataRequest (message)
        && std::any_of (outgoing.begin(), outgoing.end(),
                        [&message] (const juce::MidiMessage& queued) { return sameBytes (queued, message); }))
        return;

    outgoing.push_back (message);
}

void EditorEngine::beginLocalMidiEdit()
{
    const auto now = clock.nowMs();
    raiseDuplexGuard (now + echoWindowMs);

    resetRequestTracker();
    pendingDisplayRequest.key = -1;
    requestHoldUntilMs = now + localEditHoldMs;

    removeFromQueue (outgoing, [this] (const juce::MidiMessage& m) { return isRequestMessage (m); });

    endReads (ActivityEnd::localEdit);
    endActivity (Activity::factorySync, ActivityEnd::localEdit);
}

void EditorEngine::sendParameter (const ParamDef& definition, int value)
{
    const int key = paramKey (definition);

    if (changesOtherDisplays (definition.name) || definition.kind == kindCustomControl)
    {
        clearDisplayCache();
        if (!replayingHeldAutomation)
            displayRefreshPending = true;
    }
    else
    {
        displayTexts.erase (key);
    }

    if (definition.kind == kindKeyword && definition.offset >= 0 && definition.offset <= 3)
        keywords[(size_t) definition.offset] = value;
    else
        values[key] = value;

    publishAutomationValue (definition, value, true);
    if (definition.kind == kindSoftRow)
        publishSoftRowSiblings (definition, value);
    if (!replayingHeldAutomation)
        publishMidiSettings();
    refreshDisplayContexts();

    if (unansweredCount > 2)
        resetRequestTracker (true);

    if (isProjectRestorePending())
    {
        heldAutomation[automationIdFor (definition)] = value;
        return;
    }

    if (replayingHeldAutomation)
        return;

    if (!isOutputOpen())
    {
        updateStatus ("Value changed locally - select MIDI output in Setup");
        return;
    }

    beginLocalMidiEdit();

    const auto now = clock.nowMs();
    const auto product = currentProductCode();
    const auto device = deviceByte();

    switch (definition.kind)
    {
    case kindCustomControl:
    {
        const bool singleControl = product == pcm91::productPCM80 || product == pcm91::productPCM81;
        removeFromQueue (outgoing,
                         [&] (const juce::MidiMessage& m)
                         {
                             auto h = headerOf (m);
                             if (!h || h->type != pcm91::typeCustomControlValue)
                                 return false;
                             return singleControl || (h->size > 4 && h->data[4] == definition.offset);
                         });
        outgoing.push_front (pcm91::makeCustomControlValue (product, device, definition.offset, value));
        break;
    }

    case kindKeyword:
        removeFromQueue (outgoing,
                         [] (const juce::MidiMessage& m)
                         {
                             auto h = headerOf (m);
                             return h && h->type == pcm91::typeKeywordDump;
                         });
        outgoing.push_front (pcm91::makeKeywordDump (product, device, keywords));
        break;

    case kindSoftRow:
    {
        values[key] = value;
        saveCurrentSoftPresetSnapshot();
        const int channel = midiChannelForMachine (juce::jlimit (1, 4, definition.type));
        removeFromQueue (
            outgoing, [&] (const juce::MidiMessage& m)
            { return m.isController() && m.getChannel() == channel && m.getControllerNumber() == definition.offset; });
        outgoing.push_front (juce::MidiMessage::controllerEvent (channel, juce::jlimit (0, 127, definition.offset),
                                                                 juce::jlimit (0, 127, value)));
        updateStatus (currentModelName() + " Machine " + juce::String (definition.type) + " " + definition.name + " = "
                      + juce::String (value));
        break;
    }

    default:
    {
        values[key] = value;
        pendingLocal[key] = { value, now + pendingLocalLifetimeMs, false };

        if (isPcm70())
        {
            removeFromQueue (outgoing,
                             [&] (const juce::MidiMessage& m)
                             {
                                 auto h = headerOf (m);
                                 return h && h->product == 0x00 && h->type == 0x20 && h->size > 3
                                        && h->data[3] == definition.offset;
                             });
            outgoing.push_front (pcm91::makePCM70ParameterValue (device, definition.offset, value));
            break;
        }

        removeFromQueue (outgoing,
                         [&] (const juce::MidiMessage& m)
                         {
                             auto h = headerOf (m);
                             if (!h || h->size < 7)
                                 return false;
                             if (h->type == pcm91::typeParameterValue)
                                 return h->data[4] == definition.type && h->data[5] == definition.offset;
                             if (h->type == pcm91::typeRequest)
                                 return (h->data[4] == pcm91::typeParameterValue
                                         || h->data[4] == pcm91::typeParameterDisplay)
                                        && h->data[5] == definition.type && h->data[6] == definition.offset;
                             return false;
                         });

        auto tempo = tempoFlags.find (key);
        const bool tempoMode = tempo != tempoFlags.end() ? tempo->second : definition.tempo;
        const std::array<juce::uint8, 5> address{ { (juce::uint8) definition.type, (juce::uint8) definition.offset, 0,
                                                    0, 0 } };
        outgoing.push_front (pcm91::makeDataRequest (product, device, pcm91::typeParameterDisplay, address));
        outgoing.push_front (pcm91::makeDataRequest (product, device, pcm91::typeParameterValue, address));
        outgoing.push_front (
            pcm91::makeParameterValue (product, device, definition.type, definition.offset, value, tempoMode));
        break;
    }
    }
}

} // namespace zelvano
