/*
 * Drives a UnitLink against a simulated unit on a hand-set clock and checks what the link sends,
 * reports, queues and forgets. Outgoing messages are appended to the link's queue, allowed by
 * stepRequestTracking and sent by stepSend, which tells RecordingRoot what left. Incoming messages
 * enter through UnitLink::receive and wait until drainReceived hands them to the root. A test
 * either calls these steps itself at a time of its choice or lets unit.step run them through the
 * ticker. Times are written as offsets from startMs, the clock's first value.
 */
#include "editor/link/UnitLink.h"
#include "protocol/PCM91SysEx.h"
#include "sim/SimulatedUnit.h"

#include <gtest/gtest.h>

using namespace zelvano;

namespace
{
// Not zero, because the echo window's end reads 0.0 while the window is shut, and so that a test
// can also place a send before the start.
constexpr double startMs = 5000.0;

// The session root as the link sees it: what it was told, in order.
struct RecordingRoot : UnitLink::Root
{
    // Keeps a copy of the message with the generation handed over beside it, so that both can
    // still be compared after later messages have arrived.
    void unitMessageReceived (const juce::MidiMessage& message, juce::uint64 generation) override
    {
        received.push_back ({ message, generation });
    }
    void readsStopped() override { events.push_back ("reads stopped"); }
    // The link passes an absolute time. Recording it relative to startMs keeps the expected texts
    // readable: a dump request for 2/7 sent at 5000 with its deadline at 10000 is recorded as
    // "dump 2/7 until +5000".
    void dumpRequestSent (int bank, int program, double replyDeadlineMs) override
    {
        events.push_back ("dump " + std::to_string (bank) + "/" + std::to_string (program) + " until +"
                          + std::to_string ((int) (replyDeadlineMs - startMs)));
    }
    // The only callback whose answer steers the link: with true the link goes on to await an
    // effect dump, with false it awaits nothing after this request.
    bool pcm70ProgramRequestSent (double replyDeadlineMs) override
    {
        events.push_back ("PCM 70 program request until +" + std::to_string ((int) (replyDeadlineMs - startMs)));
        return syncWaitsForPcm70Program;
    }
    void recallSent (double now) override { events.push_back ("recall at +" + std::to_string ((int) (now - startMs))); }
    void pcm70ProgramChangeSent (double settledMs) override
    {
        events.push_back ("PCM 70 settled at +" + std::to_string ((int) (settledMs - startMs)));
    }
    void displayRequestSent (int key) override { events.push_back ("display request " + std::to_string (key)); }

    struct Received
    {
        juce::MidiMessage message;
        juce::uint64 generation;
    };
    std::vector<Received> received;
    std::vector<std::string> events;
    bool syncWaitsForPcm70Program = false;
};

// The input's callback, as the engine hands it to the ports: everything goes through the link.
struct Input : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        link->receive (message, {});
    }
    // Not owned. It must be set before the ports are opened, since the callback uses it without a
    // check.
    UnitLink* link = nullptr;
};

class UnitLinkTest : public ::testing::Test
{
protected:
    UnitLinkTest()
    {
        // A silent unit sends no replies, so an awaited request stays awaited and the tests decide
        // themselves what arrives and when.
        unit.setSilent (true);
        link.ports().refresh ({ sim::SimulatedUnit::inputId, sim::SimulatedUnit::inputName },
                              { sim::SimulatedUnit::outputId, sim::SimulatedUnit::outputName });
        input.link = &link;
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ (link.open (input), UnitPorts::Opened::both);
        // The engine's tick, as far as the link runs it.
        unit.setTicker (
            [this]
            {
                // Read once, so that tracking and sending judge by the same time. Tracking comes
                // first because its result decides whether anything may be sent in this tick; the
                // drain runs in either case.
                const auto now = clock.nowMs();
                if (link.stepRequestTracking (now))
                    link.stepSend (now);
                link.drainReceived();
            });
    }
    ~UnitLinkTest() override
    {
        // Closed here and not left to the member destructors: input is declared after link and is
        // destroyed before it, so the port must be shut while its callback still exists.
        link.close();
        logFolder.deleteRecursively();
    }

    // Only the first two of the five address bytes vary in these tests. They are the pair that the
    // tracker is later asked about with awaits.
    static std::array<juce::uint8, 5> address (int first, int second)
    {
        return { (juce::uint8) first, (juce::uint8) second, 0, 0, 0 };
    }
    OutgoingMessage valueRequest (int offset) const
    {
        return OutgoingMessage::request (pcm91::productPCM91, 0, pcm91::typeParameterValue, address (1, offset));
    }
    // Counted on the unit's side, so a request that is merely queued, or dropped from the queue,
    // does not count.
    int requestsThatReachedTheUnit() const { return unit.countRequests (pcm91::typeParameterValue); }

    // The order of these members matters: the link is constructed from those above it and
    // destroyed before them. Moving one of them below the link would hand it an object that is not
    // yet constructed.
    pcmIo::ManualClock clock{ startMs };
    sim::SimulatedUnit unit{ clock };
    // The random part of the name gives each test its own folder, so tests running at the same
    // time do not delete each other's logs.
    juce::File logFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("zelvano-link-" + juce::Uuid().toString());
    SessionState state;
    RecordingRoot root;
    UnitLink link{ unit, logFolder, state, clock, root };
    Input input;
};
} // namespace

// What left is reported to the root with the times it set, and the echo window follows what left.
TEST_F (UnitLinkTest, EachMessageThatLeavesIsReportedWithItsTimes)
{
    struct Case
    {
        const char* what;
        int model;
        bool syncWaits;
        OutgoingMessage message;
        std::vector<std::string> events;
        int awaitedType; // -1 = nothing awaited
        // Compared only when awaitedType is not negative.
        int awaitedFirst, awaitedSecond;
        double echoWindowMs; // 0 = the window stays shut
    };
    const auto product = pcm91::productPCM91;
    // Requests leave the echo window shut, while whatever changes the unit's sound opens it for a
    // time that depends on the message and the model. A program change sent at 5000 keeps it open
    // until 6200 on the PCM 91, but only until 5300 on the PCM 70, where the root is also told
    // that the unit settles at 5750.
    const Case cases[] = {
        { "dump request",
          modelPCM91,
          false,
          OutgoingMessage::request (product, 0, pcm91::typeEffectDump, address (2, 7)),
          { "dump 2/7 until +5000" },
          pcm91::typeEffectDump,
          2,
          7,
          0.0 },
        { "value request", modelPCM91, false, valueRequest (3), {}, pcm91::typeParameterValue, 1, 3, 0.0 },
        { "preset recall",
          modelPCM91,
          false,
          OutgoingMessage::presetRecall (product, 0, 1, 4),
          { "recall at +0" },
          -1,
          0,
          0,
          1200.0 },
        { "program change",
          modelPCM91,
          false,
          OutgoingMessage::programChange (1, 5),
          { "recall at +0" },
          -1,
          0,
          0,
          1200.0 },
        { "PCM 70 program change",
          modelPCM70,
          false,
          OutgoingMessage::programChange (1, 5),
          { "recall at +0", "PCM 70 settled at +750" },
          -1,
          0,
          0,
          300.0 },
        { "parameter value",
          modelPCM91,
          false,
          OutgoingMessage::parameterValue (product, 0, 1, 3, 9, false),
          {},
          -1,
          0,
          0,
          250.0 },
        { "PCM 70 current program, no sync waiting",
          modelPCM70,
          false,
          OutgoingMessage::pcm70Request (0, true, 50),
          { "PCM 70 program request until +5000" },
          -1,
          0,
          0,
          0.0 },
        { "PCM 70 current program, a sync waiting",
          modelPCM70,
          true,
          OutgoingMessage::pcm70Request (0, true, 50),
          { "PCM 70 program request until +5000" },
          pcm91::typeEffectDump,
          0,
          50,
          0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clock.set (startMs);
        root.events.clear();
        root.syncWaitsForPcm70Program = c.syncWaits;
        state.model = c.model;
        // One link serves all the cases. Without these resets, the window a recall leaves open
        // until 6200 would hold back the next request, and an awaited request would carry over
        // into the next case.
        link.resetDuplexGuard();
        link.resetRequestTracker();
        // Puts the tracker's last send 1000 ms before the case begins, after which both steps
        // below are expected to go through at startMs.
        link.tracker().sent (startMs - 1000.0);
        link.queue().append (c.message);

        EXPECT_TRUE (link.stepRequestTracking (startMs));
        EXPECT_TRUE (link.stepSend (startMs));

        EXPECT_TRUE (link.queue().empty());
        EXPECT_EQ (root.events, c.events);
        if (c.awaitedType < 0)
            EXPECT_FALSE (link.tracker().isAwaiting());
        else
            EXPECT_TRUE (link.tracker().awaits (c.awaitedType, c.awaitedFirst, c.awaitedSecond));
        // The guard holds the absolute end of the window: 250 ms in the table means 5250 here. A
        // shut window must read exactly 0.0, the value expected after the reset, and not startMs.
        EXPECT_EQ (link.duplexGuard().ignoreUntilMs.load(), c.echoWindowMs > 0.0 ? startMs + c.echoWindowMs : 0.0);
    }
}

TEST_F (UnitLinkTest, ARequestWaitsBehindTheEchoWindowAndADisplayRequestIsToldWhenItLeaves)
{
    // A key is the first address byte times 256 plus the second, so address (1, 3) becomes 259.
    const int key = 1 * 256 + 3;
    link.queue().append (
        OutgoingMessage::request (pcm91::productPCM91, 0, pcm91::typeParameterDisplay, address (1, 3)));

    // An echo window still open holds the request back and ends the tick's sending.
    link.raiseDuplexGuard (startMs + 100.0);
    EXPECT_FALSE (link.stepSend (startMs));
    EXPECT_FALSE (link.tracker().isAwaiting());
    EXPECT_TRUE (root.events.empty());

    // The end of the window no longer belongs to it: the request held at 5000 goes at exactly
    // 5100.
    clock.set (startMs + 100.0);
    EXPECT_TRUE (link.stepSend (startMs + 100.0));
    EXPECT_EQ (root.events, (std::vector<std::string>{ "display request " + std::to_string (key) }));
    EXPECT_TRUE (link.tracker().awaits (pcm91::typeParameterDisplay, 1, 3));

    // A new pair forgets the queue and the awaited request.
    link.queue().append (valueRequest (4));
    link.closeAndForget();
    EXPECT_TRUE (link.queue().empty());
    EXPECT_FALSE (link.tracker().isAwaiting());
    EXPECT_FALSE (link.ports().isOutputOpen());
}

TEST_F (UnitLinkTest, ThreeUnansweredRequestsStopTheReadsOnceUntilTheTrackerIsReset)
{
    for (int offset = 0; offset < 5; ++offset)
        link.queue().append (valueRequest (offset));
    // The time given lies 60 s ahead, beyond the 10 s stepped below, so the edit cannot leave the
    // list through age. Stopping the reads has to remove it.
    link.localEdits().sent (1 * 256 + 9, 3, startMs + 60000.0);

    unit.step (10000.0);

    EXPECT_EQ (root.events, std::vector<std::string>{ "reads stopped" });
    // Of the five queued requests only as many as the limit allows reach the unit. The rest leave
    // the queue unsent, which is why it is empty below.
    EXPECT_EQ (requestsThatReachedTheUnit(), RequestTracker::unansweredLimit);
    EXPECT_TRUE (link.queue().empty());
    EXPECT_TRUE (link.localEdits().empty());
    EXPECT_FALSE (link.hasWork());

    // Nothing goes while the reads are stopped; a reset lets the next request go.
    link.queue().append (valueRequest (7));
    unit.step (1000.0);
    EXPECT_EQ (requestsThatReachedTheUnit(), RequestTracker::unansweredLimit);
    // The request appended above was held and not dropped: nothing new is queued here, yet the
    // count rises by one after the reset.
    link.resetRequestTracker();
    unit.step (100.0);
    EXPECT_EQ (requestsThatReachedTheUnit(), RequestTracker::unansweredLimit + 1);
    EXPECT_EQ (root.events.size(), 1u);
}

TEST_F (UnitLinkTest, TheDrainHandsOnWhatArrivedInOrderWithItsGeneration)
{
    std::vector<juce::MidiMessage> tapped;
    int hooked = 0;
    link.setReceivedHook ([&hooked] { ++hooked; });
    const auto tap = [&tapped] (const juce::MidiMessage& m) { tapped.push_back (m); };

    const auto first = juce::MidiMessage::controllerEvent (1, 7, 1);
    const auto insideWindow = juce::MidiMessage::controllerEvent (1, 7, 2);
    const auto afterWindow = juce::MidiMessage::controllerEvent (1, 7, 3);
    link.receive (juce::MidiMessage::midiClock(), tap);
    link.receive (first, tap);
    link.receive (juce::MidiMessage (0xFE), tap); // Active Sensing
    // Read before the window opens. A message keeps the generation of its arrival, so the first
    // one still carries this number although it is drained after the window, while the last one
    // carries another.
    const auto before = link.duplexGuard().generation.load();
    link.raiseDuplexGuard (startMs + 250.0);
    link.receive (insideWindow, tap);
    // Moves the clock to exactly 5250, the end of the window, where a message counts as the unit's
    // own again.
    clock.advance (250.0);
    link.receive (afterWindow, tap);

    // The tap sees all but the clock and Active Sensing, the echo too; the queue keeps no echo.
    ASSERT_EQ (tapped.size(), 3u);
    EXPECT_EQ (tapped[1].getControllerValue(), 2);
    EXPECT_EQ (hooked, 3);
    EXPECT_TRUE (link.hasWork());

    link.drainReceived();
    ASSERT_EQ (root.received.size(), 2u);
    EXPECT_EQ (root.received[0].message.getControllerValue(), 1);
    EXPECT_EQ (root.received[0].generation, before);
    EXPECT_EQ (root.received[1].message.getControllerValue(), 3);
    EXPECT_NE (root.received[1].generation, before);
    EXPECT_FALSE (link.hasWork());
}

TEST_F (UnitLinkTest, AFloodDrainsOverSeveralTicksAndAMessageOverTheBudgetStillMoves)
{
    // A well-formed SysEx message: 0xF0 and 0xF7 frame it, and the filler stays below 0x80 as MIDI
    // data bytes must. It goes in first, so the first drain meets a message that exceeds the
    // budget by itself.
    std::vector<juce::uint8> body (60000, 0x10);
    body.front() = 0xF0;
    body.back() = 0xF7;
    link.receive (juce::MidiMessage (body.data(), (int) body.size()), {});
    for (int i = 0; i < 1000; ++i)
        link.receive (juce::MidiMessage::controllerEvent (1, 7, i % 128), {});

    // The clock stands still: the estimate alone ends each drain.
    link.drainReceived();
    ASSERT_EQ (root.received.size(), 1u);
    EXPECT_TRUE (root.received[0].message.isSysEx());

    int drains = 1;
    // The bound of 100 turns a queue that never empties into a failed size check instead of an
    // endless loop. The check inside demands progress from each single drain.
    while (link.receiveQueue().size() > 0 && drains < 100)
    {
        const auto before = root.received.size();
        link.drainReceived();
        EXPECT_GT (root.received.size(), before);
        ++drains;
    }
    ASSERT_EQ (root.received.size(), 1001u);
    EXPECT_GT (drains, 2);
    // Shifted by one because the SysEx message holds place 0. Controller values have seven bits,
    // so they start again after 127: message 130 has value 2 and stands at place 131.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (root.received[(size_t) i + 1].message.getControllerValue(), i % 128);
}

// An edit goes to the front with what reads it back; what it makes stale leaves the queue.
TEST_F (UnitLinkTest, AnEditGoesToTheFrontWithItsReadBacksAndRemovesWhatItMakesStale)
{
    struct Case
    {
        const char* what;
        int model;
        ParamDef definition;
        std::vector<OutgoingMessage::Kind> front; // the kinds at the queue's front, in order
        bool remembered;                          // kept as a local edit until the unit confirms it
    };
    // Only the fields a case differs in are passed. The maximum of 100 leaves room for the values
    // 40 and 41 sent below.
    auto row = [] (int kind, int type, int offset)
    {
        ParamDef d;
        d.kind = kind;
        d.type = type;
        d.offset = offset;
        d.max = 100;
        return d;
    };
    using K = OutgoingMessage::Kind;
    // A PCM 91 value brings two requests along as read-backs, so with the request that already
    // waited the queue ends at four messages. The other edits are one message each and end at two.
    const Case cases[] = {
        { "a PCM 91 value", modelPCM91, row (kindSysEx, 1, 3), { K::parameterValue, K::request, K::request }, true },
        { "a PCM 70 value", modelPCM70, row (kindSysEx, 0, 3), { K::pcm70Value }, true },
        { "a custom control", modelPCM91, row (kindCustomControl, 0, 2), { K::customControl }, false },
        { "a keyword slot", modelPCM91, row (kindKeyword, 0, 1), { K::keywordDump }, false },
        { "a Soft Row", modelPCM92, row (kindSoftRow, 1, 20), { K::controller }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        state.model = c.model;
        link.queue().clear();
        link.localEdits().clear();
        // A stale value of the same parameter already waits, behind a request for another one.
        link.queue().append (valueRequest (9));
        link.queueEdit (c.definition, 40, clock.nowMs());
        link.queueEdit (c.definition, 41, clock.nowMs()); // the first one is stale now

        ASSERT_EQ (link.queue().size(), c.front.size() + 1) << "only the newer edit is left, with the request";
        std::vector<K> kinds;
        for (const auto& m : link.queue())
            kinds.push_back (m.kind);
        // Takes off the waiting request, which stands last because edits go in front of it, and
        // leaves the kinds the edit itself brought.
        kinds.pop_back();
        EXPECT_EQ (kinds, c.front);
        EXPECT_EQ (link.localEdits().empty(), !c.remembered);
    }
}
