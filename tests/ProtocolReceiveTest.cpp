/*
 * Exercises the receiving side of MIDI: a bounded queue, a guard that makes it ignore input for a
 * time, and the opening of an input device. A push passes the current time and the guard; the
 * queue drops the message inside the guard's window and otherwise stores it with the guard's
 * generation number. Raising the guard advances that number, so a consumer can tell older packets
 * from fresh ones. Device opening runs mainly against fake ports that record events.
 */
#include <gtest/gtest.h>

#include "protocol/MidiReceiveQueue.h"
#include "protocol/SafeMidiInput.h"

#include <thread>

using namespace zelvano;

namespace
{
using Queue = pcm91::MidiReceiveQueue<juce::MidiMessage>;

juce::MidiMessage numbered (int n)
{
    // The controller value wraps at 128, so the timestamp carries the full number and numberOf
    // reads it back from there.
    return juce::MidiMessage::controllerEvent (1, 7, n % 128).withTimeStamp (n);
}

int numberOf (const Queue::Packet& p)
{
    return (int) p.message.getTimeStamp();
}

struct ProtocolReceiveQueue : ::testing::Test
{
    void SetUp() override { queue.open(); }

    Queue queue;
    pcm91::MidiDuplexGuard guard;
};
} // namespace

TEST_F (ProtocolReceiveQueue, ClosedQueueAcceptsNothing)
{
    queue.close();
    queue.push (numbered (1), 0.0, guard);
    EXPECT_EQ (queue.size(), 0u);

    queue.open();
    queue.push (numbered (2), 0.0, guard);
    EXPECT_EQ (queue.size(), 1u);
}

TEST_F (ProtocolReceiveQueue, OpenAndCloseDiscard)
{
    queue.push (numbered (1), 0.0, guard);
    // Opening a queue that is already open empties it too, so no earlier packet is carried over.
    queue.open();
    EXPECT_EQ (queue.size(), 0u);
    queue.push (numbered (2), 0.0, guard);
    queue.close();
    queue.open();
    EXPECT_TRUE (queue.take (10).empty());
}

TEST_F (ProtocolReceiveQueue, WindowBoundary)
{
    // Set directly instead of through raise, which leaves the generation alone. The end of the
    // window is exclusive: 999.5 is ignored and 1000.0 gets in.
    guard.ignoreUntilMs = 1000.0;
    queue.push (numbered (1), 999.5, guard);
    queue.push (numbered (2), 1000.0, guard);
    auto taken = queue.take (10);
    ASSERT_EQ (taken.size(), 1u);
    EXPECT_EQ (numberOf (taken[0]), 2);
}

TEST_F (ProtocolReceiveQueue, FullQueueDropsOldest)
{
    // The queue holds 4096 packets. Push 4097 evicts message 1 instead of being refused, and
    // asking for 5000 simply returns what is there.
    for (int n = 1; n <= 4097; ++n)
        queue.push (numbered (n), 0.0, guard);
    EXPECT_EQ (queue.size(), 4096u);
    auto taken = queue.take (5000);
    ASSERT_EQ (taken.size(), 4096u);
    EXPECT_EQ (numberOf (taken.front()), 2);
    EXPECT_EQ (numberOf (taken.back()), 4097);
}

TEST_F (ProtocolReceiveQueue, TakeReturnsOldestInOrder)
{
    for (int n = 0; n < 300; ++n)
        queue.push (numbered (n), 0.0, guard);
    auto taken = queue.take (128);
    ASSERT_EQ (taken.size(), 128u);
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ (numberOf (taken[(size_t) i]), i);
    // 300 - 128 = 172 packets stay queued, and the next one out is number 128.
    EXPECT_EQ (queue.size(), 172u);
    EXPECT_EQ (numberOf (queue.take (1).front()), 128);
    EXPECT_TRUE (queue.take (0).empty());
}

TEST_F (ProtocolReceiveQueue, PacketsCarryTheirGeneration)
{
    queue.push (numbered (1), 0.0, guard);
    guard.raise (500.0);
    queue.push (numbered (2), 600.0, guard);
    auto taken = queue.take (10);
    ASSERT_EQ (taken.size(), 2u);
    // The generation is stamped at push time, so the first packet still has 0 after the raise.
    EXPECT_EQ (taken[0].generation, 0u);
    EXPECT_EQ (taken[1].generation, 1u);
    // The consumer's test: the older packet is stale even though its time was outside the window.
    EXPECT_NE (taken[0].generation, guard.generation.load());
    EXPECT_EQ (taken[1].generation, guard.generation.load());
}

TEST (ProtocolDuplexGuard, RaiseNeverShortens)
{
    pcm91::MidiDuplexGuard guard;
    guard.raise (2000.0);
    EXPECT_EQ (guard.ignoreUntilMs.load(), 2000.0);
    EXPECT_EQ (guard.generation.load(), 1u);

    // An earlier end leaves the window at 2000, yet the generation still advances and makes
    // packets already queued stale.
    guard.raise (1500.0);
    EXPECT_EQ (guard.ignoreUntilMs.load(), 2000.0);
    EXPECT_EQ (guard.generation.load(), 2u);

    guard.raise (2500.0);
    EXPECT_EQ (guard.ignoreUntilMs.load(), 2500.0);

    // Reset clears the window but counts the generation on, to 4 after three raises. Going back to
    // 0 would let old packets match again.
    guard.reset();
    EXPECT_EQ (guard.ignoreUntilMs.load(), 0.0);
    EXPECT_EQ (guard.generation.load(), 4u);
}

TEST (ProtocolDuplexGuard, ConcurrentRaisesKeepTheLatest)
{
    pcm91::MidiDuplexGuard guard;
    auto raiser = [&guard] (double base)
    {
        for (int i = 0; i < 5000; ++i)
            guard.raise (base + i);
    };
    // One thread ends at 4999.0, the other at 4999.5. A separate compare and store could let the
    // lower value overwrite the higher, and a plain increment could lose some of the 2 * 5000
    // counts.
    std::thread a (raiser, 0.0), b (raiser, 0.5);
    a.join();
    b.join();
    EXPECT_EQ (guard.ignoreUntilMs.load(), 4999.5);
    EXPECT_EQ (guard.generation.load(), 10000u);
}

//==============================================================================
namespace
{
// Refers to the event list owned by the ports object, which must outlive the input because even
// the destructor writes to it.
struct FakeInput final : pcmIo::InputPort
{
    explicit FakeInput (std::vector<juce::String>& e) : events (e) {}
    ~FakeInput() override { events.push_back ("destroyed"); }
    void start() override { events.push_back ("start"); }
    void stop() override { events.push_back ("stop"); }
    std::vector<juce::String>& events;
};

struct FakePorts final : pcmIo::PortSystem
{
    juce::Array<juce::MidiDeviceInfo> availableInputs() override
    {
        return { juce::MidiDeviceInfo ("Unit In", "unit-in") };
    }
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override { return {}; }
    std::unique_ptr<pcmIo::InputPort> openInput (const juce::String& id, juce::MidiInputCallback* cb) override
    {
        // Recorded before the identifier is checked, so it is set for an unknown device as well.
        lastCallback = cb;
        if (id != "unit-in")
            return nullptr;
        return std::make_unique<FakeInput> (events);
    }
    std::unique_ptr<pcmIo::OutputPort> openOutput (const juce::String&) override { return nullptr; }

    std::vector<juce::String> events;
    juce::MidiInputCallback* lastCallback = nullptr;
};

struct NullCallback final : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};
} // namespace

TEST (ProtocolSafeMidiInput, OpensStartsStopsThroughPorts)
{
    FakePorts ports;
    NullCallback callback;
    std::vector<juce::String> log;
    auto input = pcm91::SafeMidiInput::openDevice (ports, "unit-in", &callback,
                                                   [&log] (const juce::String& s) { log.push_back (s); });
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (ports.lastCallback, &callback);
    EXPECT_EQ (log, (std::vector<juce::String>{ "Opening JUCE/CoreMIDI input" }));
    EXPECT_TRUE (ports.events.empty()); // not started by opening

    EXPECT_TRUE (input->start());
    input->stop();
    input.reset();
    // There is a single stop in the list: once stopped, the port must not be stopped again when
    // the input is destroyed.
    EXPECT_EQ (ports.events, (std::vector<juce::String>{ "start", "stop", "destroyed" }));
}

TEST (ProtocolSafeMidiInput, MissingDeviceGivesNull)
{
    FakePorts ports;
    int logged = 0;
    auto counter = [&logged] (const juce::String& s)
    {
        EXPECT_EQ (s, "Opening JUCE/CoreMIDI input");
        ++logged;
    };
    // The line is logged before the result of opening is known, so a missing device still gives
    // exactly one entry.
    EXPECT_EQ (pcm91::SafeMidiInput::openDevice (ports, "gone", nullptr, counter), nullptr);
    EXPECT_EQ (logged, 1);

    // JUCE's own ports: no device has this identifier here.
    auto& juceMidi = pcmIo::juceMidiPorts();
    EXPECT_EQ (pcm91::SafeMidiInput::openDevice (juceMidi, "no-such-device", nullptr, counter), nullptr);
    EXPECT_EQ (logged, 2);
    // An empty logger has to be tolerated too.
    EXPECT_EQ (pcm91::SafeMidiInput::openDevice (juceMidi, "no-such-device", nullptr, {}), nullptr);
}
