// The road of one edit through the simulated unit, request deadlines, floods of received
// packets and echoes, each checked against the pacing rules by the send trace checker.
#include "EngineFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
constexpr juce::uint8 pcm91Product = 0x11;

// wanted is the type of the data asked for, a0 and a1 the first two address bytes; the other three
// stay zero. The casts are needed because a braced list refuses narrowing from int. request (0x0B,
// 1, 5) asks for the value of type 1, offset 5, the parameter that decay() edits under the key
// 0x105.
juce::MidiMessage request (int wanted, int a0, int a1)
{
    return pcm91::makeDataRequest (pcm91Product, 0, (juce::uint8) wanted,
                                   { { (juce::uint8) a0, (juce::uint8) a1, 0, 0, 0 } });
}

// The learnt list has a type 2 row (T2 #3) too, and the host is told every published settings tree.
class EnginePacing : public LearntListTest
{
protected:
    EnginePacing()
    {
        // Google Test runs this constructor before SetUp, so the callback and the extra row are in
        // place by then.
        callbacks.midiSettingsChanged = [this] (const juce::ValueTree& t) { published.push_back (t); };
        unit.specs[0x203] = { "Reverb", "Level", 127 };
    }

    std::vector<juce::ValueTree> published;

    void edit (int value)
    {
        // The messages alone do not tell the checker when an edit was made. It counts the hold on
        // requests from this call, which therefore comes before the edit and at the same clock
        // time.
        trace.noteLocalEdit (now());
        engine->sendParameter (decay(), value);
    }
};
} // namespace

//==============================================================================
// The checker must fail the traces it is there to catch, or every test that leans on it proves nothing.
TEST (EngineTraceChecker, FlagsEachBrokenRule)
{
    const auto value = [] (int v) { return pcm91::makeParameterValue (pcm91Product, 0, 1, 5, v, false); };
    // Type 1, offset 5: it answers request (0x0B, 1, 5) and no request for another offset.
    const auto valueReply = value (1);
    const auto recall = sim::SysExResponder::makeProgramChanged (pcm91Product, 0, 1, 2);

    struct Step
    {
        double atMs;
        enum What
        {
            send,
            deliver,
            localEdit
        } what;
        juce::MidiMessage message;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool clean;
    };
    // The local edit's request at 500 ms is past the 250 ms echo window, so only the 600 ms hold
    // catches it. The send at 200 ms after another parameter's reply is past 30 + 75, so only the
    // missing answer counts. A request times out at 1500 and frees the next send at 1750: 1700
    // fails, 1750 passes. Requests at 0, 1750 and 3500 reach the third time-out at 5000, so the
    // send at 5250 keeps the 250 ms and fails only because sending has stopped.
    const std::vector<Case> cases{
        { "paced changes", { { 0, Step::send, value (1) }, { 50, Step::send, value (2) } }, true },
        { "changes 40 ms apart", { { 0, Step::send, value (1) }, { 40, Step::send, value (2) } }, false },
        { "request after the window",
          { { 0, Step::send, value (1) }, { 250, Step::send, request (0x0B, 1, 5) } },
          true },
        { "request inside the window",
          { { 0, Step::send, value (1) }, { 200, Step::send, request (0x0B, 1, 5) } },
          false },
        { "request inside a recall's window",
          { { 0, Step::send, recall }, { 1100, Step::send, request (0x0B, 1, 5) } },
          false },
        { "request inside a local edit's hold",
          { { 0, Step::localEdit, {} }, { 500, Step::send, request (0x0B, 1, 5) } },
          false },
        { "second request before the answer",
          { { 0, Step::send, request (0x0B, 1, 5) }, { 100, Step::send, request (0x0B, 1, 6) } },
          false },
        { "next request 75 ms after the answer",
          { { 0, Step::send, request (0x0B, 1, 5) },
            { 30, Step::deliver, valueReply },
            { 105, Step::send, request (0x0B, 1, 6) } },
          true },
        { "next request 50 ms after the answer",
          { { 0, Step::send, request (0x0B, 1, 5) },
            { 30, Step::deliver, valueReply },
            { 80, Step::send, request (0x0B, 1, 6) } },
          false },
        { "reply to another parameter answers nothing",
          { { 0, Step::send, request (0x0B, 1, 6) },
            { 30, Step::deliver, valueReply },
            { 200, Step::send, request (0x0B, 1, 7) } },
          false },
        { "send 200 ms after a time-out",
          { { 0, Step::send, request (0x0B, 1, 5) }, { 1700, Step::send, request (0x0B, 1, 6) } },
          false },
        { "send 250 ms after a time-out",
          { { 0, Step::send, request (0x0B, 1, 5) }, { 1750, Step::send, request (0x0B, 1, 6) } },
          true },
        { "dump request waits 5000 ms",
          { { 0, Step::send, request (0x02, 0x7F, 0x7F) }, { 1750, Step::send, value (1) } },
          false },
        { "send after three time-outs",
          { { 0, Step::send, request (0x0B, 1, 1) },
            { 1750, Step::send, request (0x0B, 1, 2) },
            { 3500, Step::send, request (0x0B, 1, 3) },
            { 5250, Step::send, value (1) } },
          false },
        { "a local edit starts afresh after three time-outs",
          { { 0, Step::send, request (0x0B, 1, 1) },
            { 1750, Step::send, request (0x0B, 1, 2) },
            { 3500, Step::send, request (0x0B, 1, 3) },
            { 5250, Step::localEdit, {} },
            { 5250, Step::send, value (1) } },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pcmIo::ManualClock clock (1000.0);
        sim::SimulatedUnit unit (clock);
        sim::SendTraceChecker checker (unit);
        for (const auto& step : c.steps)
        {
            const double at = 1000.0 + step.atMs;
            if (step.what == Step::send)
                checker.sent (at, step.message);
            else if (step.what == Step::deliver)
                checker.delivered (at, step.message);
            else
                checker.noteLocalEdit (at);
        }
        // Only the presence of a violation is compared, not the rule that raised it, so a new
        // broken case must not offend a second rule by accident.
        EXPECT_EQ (checker.violations().isEmpty(), c.clean) << checker.violations().joinIntoString ("\n");
    }
}

//==============================================================================
TEST_F (EnginePacing, EditOnAPcm91SendsValueValueRequestAndDisplayRequestPaced)
{
    unit.current.values[0x105] = 3;
    edit (40);
    unit.step (2000);

    ASSERT_EQ (unit.received.size(), 3u) << "exactly the value, its read-back and its display text";
    // getSysExData starts after the F0 byte: byte 4 is the type, byte 5 the offset, and the value
    // begins at byte 7 as nibbles.
    const auto& sentValue = unit.received[0].message;
    EXPECT_EQ (headerType (sentValue), 0x0B);
    EXPECT_EQ (sentValue.getSysExData()[4], 1);
    EXPECT_EQ (sentValue.getSysExData()[5], 5);
    EXPECT_EQ (pcm91::decodeNibble16 (sentValue.getSysExData() + 7), 40);
    EXPECT_TRUE (isRequestFor (unit.received[1].message, 0x0B, 1, 5));
    EXPECT_TRUE (isRequestFor (unit.received[2].message, 0x17, 1, 5));
    EXPECT_TRUE (trace.check());

    // The unit took it, its answer confirmed the edit and the text for the new value landed.
    EXPECT_EQ (unit.valueOf (1, 5), 40);
    // From here on edit names this result and hides the fixture's method, so a second edit has to
    // be made above this line or in another scope.
    const auto edit = engine->unitLink().localEdits().find (0x105);
    ASSERT_TRUE (edit.has_value());
    EXPECT_TRUE (edit->confirmed);
    const auto* text = engine->getDisplayTexts().find (0x105);
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->hardwareDisplay, "V40");
    EXPECT_EQ (text->raw, 40);
    ASSERT_FALSE (ui.displayTexts.empty());
    EXPECT_EQ (ui.displayTexts.back().text, "V40");
    EXPECT_FALSE (engine->isRequestAwaited());
    EXPECT_TRUE (queued().empty());
}

TEST_F (EnginePacing, OnlyTheAnswerToTheValueRequestConfirmsTheEdit)
{
    unit.setReplyDelayMs (30.0);
    const double editAt = now();
    edit (40);
    // 300 lies between two limits: above the 250 ms window, or the value sent below would be
    // dropped as an echo, and under the 600 ms hold, or the read-back would already have left.
    unit.step (300); // the value has left, its echo window closed; the read-back is still held

    // The same value unasked (front panel) does not confirm the edit.
    unit.sendToEditor (pcm91::makeParameterValue (pcm91Product, 0, 1, 5, 40, false));
    unit.step (16);
    auto localEdit = [&] { return engine->unitLink().localEdits().find (0x105); };
    ASSERT_TRUE (localEdit().has_value());
    EXPECT_FALSE (localEdit()->confirmed);
    EXPECT_DOUBLE_EQ (localEdit()->expiresMs, editAt + 15000.0);

    // The answer does: the edit then lives 6000 ms from the answer, not 15000 from the send.
    ASSERT_TRUE (unit.stepUntil ([&] { return localEdit() && localEdit()->confirmed; }, 2000));
    // stepUntil stops in the tick that confirmed the edit and the clock has not moved since, which
    // makes the exact comparison possible.
    const double confirmedAt = now();
    EXPECT_DOUBLE_EQ (localEdit()->expiresMs, confirmedAt + 6000.0);

    // Until then another value of the unit is ignored; afterwards it counts and the entry goes.
    unit.step (5000);
    // Value 41 is taken within 5016 ms of the confirmation, inside the 6000, and is ignored. After
    // 1200 ms more, 42 arrives past 6200 and counts.
    unit.sendToEditor (pcm91::makeParameterValue (pcm91Product, 0, 1, 5, 41, false));
    unit.step (16);
    EXPECT_EQ (engine->getValues().at (0x105), 40);
    unit.step (1200);
    unit.sendToEditor (pcm91::makeParameterValue (pcm91Product, 0, 1, 5, 42, false));
    unit.step (16);
    EXPECT_EQ (engine->getValues().at (0x105), 42);
    EXPECT_FALSE (localEdit().has_value());
    EXPECT_TRUE (trace.check());
}

// Deadline by the type asked for, the time-out found at the first tick past it, and the
// 250 ms before the next message.
TEST_F (EnginePacing, UnansweredRequestDeadlinesAndTheDelayAfterThem)
{
    struct Case
    {
        int wanted;
        double deadlineMs;
    };
    unit.setSilent (true);
    int timeouts = 0;
    for (const auto& c : { Case{ 0x0B, 1500.0 }, Case{ 0x17, 1500.0 }, Case{ 0x02, 5000.0 } })
    {
        SCOPED_TRACE (c.wanted);
        zelvano::EngineTestAccess::resetRequestTracker (*engine); // keeps the three-in-a-row stop out of this table
        // The checker counts time-outs itself and must forget them together with the engine's
        // tracker; otherwise the message after the third round's time-out would follow three in a
        // row.
        trace.noteTrackerReset (now());
        timeouts = 0;
        // Longer than the 250 ms window that the previous round's keyword dump opened, so this
        // round's request is not held back by it.
        unit.step (400);

        zelvano::EngineTestAccess::queueMessage (*engine, request (c.wanted, 0x7F, 0x7F));
        // Waits behind the request; the moment it leaves shows when sending resumes after the
        // time-out.
        zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeKeywordDump (pcm91Product, 0, { { 1, 2, 3, 4 } }));
        const auto& tracker = engine->unitLink().tracker();
        ASSERT_TRUE (unit.stepUntil ([&] { return tracker.awaits (c.wanted); }, 500));
        const double sentAt = engine->unitLink().tracker().lastSent();
        EXPECT_DOUBLE_EQ (engine->unitLink().tracker().deadline(), sentAt + c.deadlineMs);

        // timeouts is 0 in each round, so this waits for the first time-out since the reset.
        // Without the reset, the count left by the round before would end the wait at once, ahead
        // of the deadline.
        ASSERT_TRUE (unit.stepUntil ([&] { return tracker.unansweredCount() == timeouts + 1; }, 6000));
        const double timedOutAt = now();
        EXPECT_GE (timedOutAt, sentAt + c.deadlineMs);
        // Ticks are 8 ms apart, so a deadline is noticed less than 8 ms late. The delay counts
        // from that tick, not from the deadline: if 1500 is noticed at 1504, the next send is free
        // from 1754 and leaves in the tick at 1760.
        EXPECT_LT (timedOutAt, sentAt + c.deadlineMs + 8.0);
        EXPECT_DOUBLE_EQ (engine->unitLink().tracker().nextSendNotBefore(), timedOutAt + 250.0);
        EXPECT_EQ (queued().size(), 1u) << "nothing left in the time-out's tick";

        ASSERT_TRUE (unit.stepUntil ([&] { return queued().empty(); }, 400));
        EXPECT_GE (engine->unitLink().tracker().lastSent(), timedOutAt + 250.0);
        EXPECT_LT (engine->unitLink().tracker().lastSent(), timedOutAt + 258.0);
    }
    EXPECT_TRUE (trace.check());
}

//==============================================================================
TEST_F (EnginePacing, FloodLosesTheOldestPacketsAndTheEditorKeepsWorking)
{
    constexpr int flood = 5000;
    constexpr int kept = (int) EditorEngine::ReceiveQueue::maxPackets;
    // The offset runs round 0 to 31 while the value keeps rising, so a packet can be told from the
    // others by its value: i = 33 sets offset 1 to 33.
    for (int i = 0; i < flood; ++i)
        unit.sendToEditor (pcm91::makeParameterValue (pcm91Product, 0, 2, i % 32, i, false));
    // No tick runs while these packets arrive, so the queue has to overflow instead of draining.
    unit.deliver(); // all at once, on the input side
    const auto& received = engine->getReceiveQueue();
    EXPECT_EQ (received.size(), (size_t) kept);

    unit.step (8);
    EXPECT_LT (received.size(), (size_t) (kept - 128)) << "values are cheap: more than 128 a tick";
    EXPECT_GT (received.size(), 0u) << "a tick drains a bounded share; the rest waits";

    unit.step (8 * (kept / 128));
    EXPECT_EQ (received.size(), 0u);

    int taken = 0;
    juce::String first;
    for (auto& s : ui.statuses)
        if (s.startsWith ("PCM91 parameter received: T2 "))
        {
            if (taken++ == 0)
                first = s;
        }
    EXPECT_EQ (taken, kept) << "every kept packet changed a value";
    EXPECT_EQ (first, "PCM91 parameter received: T2 #" + juce::String ((flood - kept) % 32) + " = "
                          + juce::String (flood - kept))
        << "the oldest were lost";
    // The last 32 packets cover each offset once: 4968 goes to offset 8 and 4999 to offset 7.
    for (int i = flood - 32; i < flood; ++i)
        EXPECT_EQ (engine->getValues().at (zelvano::paramKey (2, i % 32)), i) << "the newest value of each";

    // Still working: an edit makes its whole road.
    unit.received.clear();
    edit (60);
    unit.step (2000);
    EXPECT_EQ (unit.received.size(), 3u);
    const auto localEdit = engine->unitLink().localEdits().find (0x105);
    EXPECT_TRUE (localEdit && localEdit->confirmed);
    const auto* text = engine->getDisplayTexts().find (0x105);
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->hardwareDisplay, "V60");
    EXPECT_TRUE (trace.check());
}

// The unit echoes every change; an echo inside the window is not a change made on the unit.
TEST_F (EnginePacing, EchoesInsideTheWindowAreDropped)
{
    struct Case
    {
        const char* what;
        ParamDef definition;
        const char* statusIfTaken;
    };
    const std::vector<Case> cases{
        { "keyword", makeDef ("Custom", "KeyWord 1", 0, 0, 49, zelvano::kindKeyword),
          "PCM91 Custom KeyWords received" },
        { "custom control", makeDef ("Custom", "Control 2", 0, 2, 127, zelvano::kindCustomControl),
          "PCM91 Custom control received" },
    };

    for (const auto& c : cases)
        for (const double echoDelay : { 10.0, 300.0 })
        {
            SCOPED_TRACE (juce::String (c.what) + ", echo after " + juce::String (echoDelay) + " ms");
            // The window is 250 ms long: the echo after 10 ms is dropped, the one after 300 ms
            // counts as a change made on the unit.
            const bool inside = echoDelay < 250.0;
            unit.setReplyDelayMs (echoDelay);
            ui.statuses.clear();
            // Counts the messages that have reached the unit, not its echoes. Without the check
            // against it below, an edit that never left would also give no status and pass for a
            // dropped echo.
            const auto echoesBefore = unit.received.size();

            trace.noteLocalEdit (now());
            engine->sendParameter (c.definition, 7);
            unit.step (800);

            ASSERT_GT (unit.received.size(), echoesBefore);
            EXPECT_EQ (ui.count (c.statusIfTaken), inside ? 0 : 1);
        }
    EXPECT_TRUE (trace.check());
}

TEST_F (EnginePacing, ABurstOfReceivedValuesIsPublishedOnceAfterTheDrain)
{
    // Rebuilding the whole settings tree per received value would cost more than a tick.
    ASSERT_NE (findDefinition (2, 3), nullptr);
    published.clear();

    // The flood test shows that one tick takes more than 128 values, so the single tick below
    // leaves none over for a second publication.
    for (int i = 0; i < 128; ++i)
        unit.sendToEditor (pcm91::makeParameterValue (pcm91Product, 0, 2, 3, i, false));
    unit.deliver();
    engine->tick();

    ASSERT_EQ (published.size(), 1u);
    const auto state = published[0].getChildWithName ("PARAMETER_STATE");
    // Stays invalid if no child matches. The row is looked up by type and offset, so its place
    // among the children does not matter.
    juce::ValueTree param;
    for (const auto& child : state)
        if ((int) child.getProperty ("type") == 2 && (int) child.getProperty ("offset") == 3)
            param = child;
    ASSERT_TRUE (param.isValid());
    EXPECT_EQ ((int) param.getProperty ("raw"), 127) << "the tree holds the last value of the burst";
}
