// The send loop that hands the queue's front to the unit, and the receive path: the input thread's
// callback puts what the unit sends in the receive queue behind the duplex guard, and each tick
// drains the queue within its budget to the root.

#include "editor/link/UnitLink.h"
#include "editor/EngineTiming.h"
#include "protocol/PCM91SysEx.h"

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
// An edit the unit has not confirmed lives this long.
constexpr double pendingLocalLifetimeMs = 15000.0;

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
} // namespace

UnitLink::UnitLink (pcmIo::PortSystem& portSystem, juce::File logFolder, const SessionState& session,
                    pcmIo::Clock& clockToUse, Root& rootToTell)
    : state (session), clock (clockToUse), root (rootToTell), unitPorts (portSystem, std::move (logFolder))
{
}

//==============================================================================
bool UnitLink::stepRequestTracking (double now)
{
    const bool maySend = requests.check (now, unansweredBackoffMs);
    if (requests.readsStopDue())
    {
        requests.markReadsStopped();
        outgoing.clear();
        edits.clear();
        root.readsStopped();
    }
    return maySend;
}

bool UnitLink::stepSend (double now)
{
    if (!unitPorts.isOutputOpen() || outgoing.empty() || !requests.gapElapsed (now, minimumSendGapMs))
        return true;

    const auto entry = outgoing.front();
    const bool request = entry.isRequest();

    if (request && (guard.ignoreUntilMs.load() > now || requests.requestsHeld (now)))
        return false;

    if (entry.kind == OutgoingMessage::Kind::request)
    {
        const bool dump = entry.what == pcm91::typeEffectDump;
        const double deadline = now + (dump ? dumpRequestTimeoutMs : requestTimeoutMs);
        requests.await (entry.what, entry.first, entry.second, deadline);
        if (dump)
            root.dumpRequestSent (entry.first, entry.second, deadline);

        if (entry.what == pcm91::typeParameterDisplay)
            root.displayRequestSent (entry.first * 256 + entry.second);
    }
    else if (entry.kind == OutgoingMessage::Kind::pcm70Request && entry.what == 0x60)
    {
        // The PCM 70 answers its current-program request with program number 50.
        if (root.pcm70ProgramRequestSent (now + dumpRequestTimeoutMs))
            requests.await (pcm91::typeEffectDump, 0, 50, now + dumpRequestTimeoutMs);
    }

    const bool recall = entry.isRecall();
    if (!request)
    {
        const double window = recall ? (state.isPcm70() ? pcm70RecallEchoWindowMs : recallEchoWindowMs) : echoWindowMs;
        raiseDuplexGuard (now + window);
        if (recall)
            root.recallSent (now);
    }

    unitPorts.send (entry.message, outputLeadMs);
    outgoing.popFront();

    if (state.isPcm70() && entry.message.isProgramChange())
        root.pcm70ProgramChangeSent (now + pcm70ProgramSettleMs);

    requests.sent (now);
    return true;
}

bool UnitLink::hasWork() const
{
    if (received.size() > 0 || unitPorts.isReconnectScheduled() || requests.isAwaiting() || requests.readsStopDue())
        return true;
    // A queue waits for an open output (connecting is a command, which wakes the timer).
    return !outgoing.empty() && unitPorts.isOutputOpen();
}

void UnitLink::releaseRequestTracker()
{
    requests.release (clock.nowMs() + afterAnswerMs);
}

void UnitLink::resetRequestTracker (bool delayNextSend)
{
    const auto now = clock.nowMs();
    requests.reset (delayNextSend ? now + afterAnswerMs : now);
}

void UnitLink::raiseDuplexGuard (double untilMs)
{
    guard.raise (untilMs);
}

void UnitLink::resetDuplexGuard()
{
    guard.reset();
}

//==============================================================================
void UnitLink::receive (const juce::MidiMessage& message, const std::function<void (const juce::MidiMessage&)>& tap)
{
    if (message.isActiveSense() || message.isMidiClock())
        return;

    if (tap)
        tap (message);

    received.push (message, clock.nowMs(), guard);
    if (receivedHook)
        receivedHook();
}

void UnitLink::drainReceived()
{
    const double startMs = clock.nowMs();
    double work = 0.0;
    bool first = true;
    // The first packet always moves, however large; the others while the estimate fits.
    while (auto packet = received.takeFrontIf ([&] (const juce::MidiMessage& m)
                                               { return first || work + estimatedWork (m) <= drainWorkBudget; }))
    {
        first = false;
        work += estimatedWork (packet->message);
        root.unitMessageReceived (packet->message, packet->generation);
        if (clock.nowMs() - startMs >= drainBudgetMs)
            break;
    }
}

//==============================================================================
void UnitLink::close()
{
    received.close();
    unitPorts.close();
}

void UnitLink::closeAndForget()
{
    close();
    resetDuplexGuard();
    outgoing.clear();
    resetRequestTracker();
}

UnitPorts::Opened UnitLink::open (juce::MidiInputCallback& callback)
{
    const auto opened = unitPorts.open (callback);
    if (opened == UnitPorts::Opened::both)
    {
        received.open();
        unitPorts.startInput();
    }
    return opened;
}

void UnitLink::queueEdit (const ParamDef& definition, int value, double now)
{
    const int key = paramKey (definition);
    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();

    switch (definition.kind)
    {
    case kindCustomControl:
    {
        const bool singleControl = product == pcm91::productPCM80 || product == pcm91::productPCM81;
        outgoing.removeCustomControlValues (definition.offset, singleControl);
        outgoing.prepend (OutgoingMessage::customControl (product, device, definition.offset, value));
        break;
    }

    case kindKeyword:
        outgoing.removeKeywordDumps();
        outgoing.prepend (OutgoingMessage::keywordDump (product, device, state.keywords));
        break;

    case kindSoftRow:
    {
        const int channel = state.midiChannelForMachine (juce::jlimit (1, 4, definition.type));
        outgoing.removeControllers (channel, definition.offset);
        outgoing.prepend (OutgoingMessage::controller (channel, juce::jlimit (0, 127, definition.offset),
                                                       juce::jlimit (0, 127, value)));
        break;
    }

    default:
    {
        edits.sent (key, value, now + pendingLocalLifetimeMs);

        if (state.isPcm70())
        {
            outgoing.removePcm70Values (definition.offset);
            outgoing.prepend (OutgoingMessage::pcm70Value (device, definition.offset, value));
            break;
        }

        outgoing.removeParameterTraffic (definition.type, definition.offset);

        auto tempo = state.tempoFlags.find (key);
        const bool tempoMode = tempo != state.tempoFlags.end() ? tempo->second : definition.tempo;
        const std::array<juce::uint8, 5> address{ { (juce::uint8) definition.type, (juce::uint8) definition.offset, 0,
                                                    0, 0 } };
        outgoing.prepend (OutgoingMessage::request (product, device, pcm91::typeParameterDisplay, address));
        outgoing.prepend (OutgoingMessage::request (product, device, pcm91::typeParameterValue, address));
        outgoing.prepend (
            OutgoingMessage::parameterValue (product, device, definition.type, definition.offset, value, tempoMode));
        break;
    }
    }
}

} // namespace zelvano
