#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "editor/SessionState.h"
#include "editor/link/LocalEdits.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitPorts.h"
#include "protocol/Clock.h"
#include "protocol/MidiPorts.h"
#include "protocol/MidiReceiveQueue.h"

#include <functional>

namespace zelvano
{

// The exchange with the unit itself: the queue of what is to go, the request awaited, the local
// edits in flight, the ports with their connection log, and on the way in the receive queue behind
// the duplex guard. Each tick it paces the queue's front out to the unit and drains what arrived to
// the session root, which owns what the messages mean.
//
// Threads: receive() runs on a MIDI input thread and touches only the receive queue, the duplex
// guard and the received hook. Everything else runs on the message thread.
class UnitLink
{
public:
    using ReceiveQueue = pcm91::MidiReceiveQueue<juce::MidiMessage>;

    // What the link tells the session root, on the message thread.
    struct Root
    {
        virtual ~Root() = default;
        // A message the unit sent, in the duplex guard's generation it arrived in.
        virtual void unitMessageReceived (const juce::MidiMessage& message, juce::uint64 generation) = 0;
        // Three requests in a row went unanswered: the link emptied its queue and its local edits
        // and sends no more requests until its tracker is reset.
        virtual void readsStopped() = 0;
        // A request for the dump of this bank and program left; its answer is awaited until then.
        virtual void dumpRequestSent (int bank, int program, double replyDeadlineMs) = 0;
        // A PCM 70 current-program request left. True when a factory sync waits for the answer:
        // the link then awaits it until replyDeadlineMs.
        virtual bool pcm70ProgramRequestSent (double replyDeadlineMs) = 0;
        // A program change or recall left at now.
        virtual void recallSent (double now) = 0;
        // A PCM 70 program change left; the unit has settled on the program by settledMs.
        virtual void pcm70ProgramChangeSent (double settledMs) = 0;
        // A display-text request for this parameter key left: its reply is taken only while the
        // value, tempo mode and texts it was asked for still hold.
        virtual void displayRequestSent (int key) = 0;
    };

    // logFolder holds the connection log; it is created when first written.
    UnitLink (pcmIo::PortSystem& portSystem, juce::File logFolder, const SessionState& session, pcmIo::Clock& clock,
              Root& root);

    //==============================================================================
    // The lower pieces, handed by reference to whoever queues, awaits or opens.
    OutgoingQueue& queue() noexcept { return outgoing; }
    const OutgoingQueue& queue() const noexcept { return outgoing; }
    RequestTracker& tracker() noexcept { return requests; }
    const RequestTracker& tracker() const noexcept { return requests; }
    LocalEdits& localEdits() noexcept { return edits; }
    const LocalEdits& localEdits() const noexcept { return edits; }
    UnitPorts& ports() noexcept { return unitPorts; }
    const UnitPorts& ports() const noexcept { return unitPorts; }
    ReceiveQueue& receiveQueue() noexcept { return received; }
    const ReceiveQueue& receiveQueue() const noexcept { return received; }
    pcm91::MidiDuplexGuard& duplexGuard() noexcept { return guard; }
    const pcm91::MidiDuplexGuard& duplexGuard() const noexcept { return guard; }

    //==============================================================================
    // Send loop, in the order the tick runs it.
    // The awaited request's deadline; a fresh stop of the reads is reported. True when this tick may send.
    bool stepRequestTracking (double now);
    // Hands the queue's front to the unit when its time has come. False when a held request ends
    // the tick's sending.
    bool stepSend (double now);
    // Something queued, awaited, received or a reconnect due: a tick has work.
    bool hasWork() const;

    // An answer arrived: next send not before now + 75.
    void releaseRequestTracker();
    // Next send now, or now + 75; reads stopped by unanswered requests may start again.
    void resetRequestTracker (bool delayNextSend = false);
    // Raising only ever moves the window later; both bump the generation.
    void raiseDuplexGuard (double untilMs);
    void resetDuplexGuard();

    //==============================================================================
    // Receive path.
    // Input thread: a message from the unit's input. Active Sensing and Clock are dropped; tap sees
    // every other message (it may be empty), whatever the echo window says, before it joins the queue.
    void receive (const juce::MidiMessage& message, const std::function<void (const juce::MidiMessage&)>& tap);
    // Told on the input thread after a message joined the receive queue. Set it before connecting
    // and clear it after closing: the input thread reads it unlocked.
    void setReceivedHook (std::function<void()> hook) { receivedHook = std::move (hook); }
    // Hands what arrived to the root, front first, within the tick's budget; the rest waits.
    void drainReceived();

    //==============================================================================
    // Connection.
    juce::File logFile() const { return unitPorts.logFile(); }
    void log (const juce::String& text) const { unitPorts.log (text); }
    // Closes the pair: receive queue, input, output.
    void close();
    // Before a new pair opens: closes the old one, opens the echo window and forgets whatever was
    // queued or awaited.
    void closeAndForget();
    // Opens the selected pair with callback as its input's; on success the receive queue opens
    // before the input starts, so its first message is not dropped.
    UnitPorts::Opened open (juce::MidiInputCallback& callback);

    // One edit for the unit: its message at the front of the queue, with the read-backs of its
    // value and text where the unit answers them; what it makes stale leaves the queue, and a
    // value edit is remembered until the unit confirms it.
    void queueEdit (const ParamDef& definition, int value, double now);

private:
    const SessionState& state;
    pcmIo::Clock& clock;
    Root& root;

    OutgoingQueue outgoing;
    RequestTracker requests;
    LocalEdits edits;

    ReceiveQueue received;
    pcm91::MidiDuplexGuard guard;
    std::function<void()> receivedHook;

    UnitPorts unitPorts;

    JUCE_DECLARE_NON_COPYABLE (UnitLink)
};

} // namespace zelvano
