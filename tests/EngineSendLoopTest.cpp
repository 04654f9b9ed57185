/*
 * Queues messages and edits on an editor engine that talks to a simulated unit, lets a manual
 * clock run in 8 ms ticks, and checks what leaves, when and in what order. Raw messages enter
 * through the test access; edits enter through sendParameter, which also records a local edit and,
 * for a PCM91 parameter, adds the read-back requests. At most one message leaves per tick and the
 * unit notes it a tick later, so a send time is its timeMs less 8. Where a trace checker judges
 * the pacing, it is told of a local edit before the engine is.
 */
#include "EngineFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
juce::MidiMessage valueMessage (int offset, int value)
{
    return pcm91::makeParameterValue (0x11, 0, 1, offset, value, false);
}

// The read that belongs to valueMessage at the same offset. The queue treats the two differently:
// a repeated request is dropped, a repeated value is kept.
juce::MidiMessage valueRequest (int offset)
{
    return pcm91::makeDataRequest (0x11, 0, 0x0B, { { 1, (juce::uint8) offset, 0, 0, 0 } });
}

class EngineSendLoop : public LearntListTest
{
protected:
    // No output is chosen any more: the connect that follows closes the pair.
    void closeThePorts()
    {
        engine->selectOutputPort (-1);
        engine->connect();
        ASSERT_FALSE (engine->isInputOpen() || engine->isOutputOpen());
        ASSERT_TRUE (queued().empty());
        unit.received.clear();
    }
};
} // namespace

TEST_F (EngineSendLoop, SendsAtMostOneMessageATickAndAtLeast50MsApart)
{
    const auto sentBefore = trace.trace().size();
    for (int i = 0; i < 6; ++i)
        zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (i, i));

    // Six messages have five gaps. A 50 ms gap ends in the tick at 56, so the last leaves 280 ms
    // after the first and 400 is ample.
    unit.step (400);

    ASSERT_EQ (unit.received.size(), 6u);
    EXPECT_EQ (trace.trace().size() - sentBefore, 6u);
    EXPECT_TRUE (trace.check());
    EXPECT_TRUE (queued().empty());
}

TEST_F (EngineSendLoop, NothingLeavesWithoutAnOutput)
{
    closeThePorts();
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (1, 1));
    unit.step (200);
    EXPECT_TRUE (unit.received.empty());
    EXPECT_EQ (queued().size(), 1u);
}

TEST_F (EngineSendLoop, QueueDropsOnlyRepeatedDataRequests)
{
    closeThePorts();
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (3));
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (3));
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (4));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (3, 9));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (3, 9));
    // Five calls leave four messages: the second request for offset 3 goes, while the two equal
    // value messages both stay.
    EXPECT_EQ (queued().size(), 4u);
}

TEST_F (EngineSendLoop, EditOvertakesQueuedReadsWithItsOwnRequests)
{
    for (int i = 0; i < 40; ++i)
        zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (10 + i));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (20, 1)); // not a request: stays

    for (int v : { 10, 11, 12 }) // three edits within one tick
        engine->sendParameter (decay(), v);

    // Read before any tick, so nothing has left. The 40 reads are gone, each later edit has
    // replaced the value and the two requests of the one before, and the last trio stands ahead of
    // the value message queued earlier: four messages instead of 50.
    auto q = queued();
    ASSERT_EQ (q.size(), 4u);
    const auto* first = q[0].getSysExData();
    EXPECT_EQ (headerType (q[0]), 0x0B);
    EXPECT_EQ (first[5], 5);
    EXPECT_EQ (pcm91::decodeNibble16 (first + 7), 12);
    EXPECT_TRUE (isRequestFor (q[1], 0x0B, 1, 5));
    EXPECT_TRUE (isRequestFor (q[2], 0x17, 1, 5));
    EXPECT_EQ (headerType (q[3]), 0x0B);
    EXPECT_EQ (engine->getValues().at (0x105), 12);
    const auto edit = engine->unitLink().localEdits().find (0x105);
    ASSERT_TRUE (edit.has_value());
    EXPECT_EQ (edit->value, 12);
    EXPECT_DOUBLE_EQ (edit->expiresMs, now() + 15000.0);
}

TEST_F (EngineSendLoop, EditWithoutOutputIsKeptLocally)
{
    closeThePorts();
    auto def = makeDef ("Time A", "Decay", 1, 5);
    engine->sendParameter (def, 42);
    EXPECT_EQ (engine->getValues().at (0x105), 42);
    // Unlike a raw message, which waits in the queue for an output, an edit made without one is
    // stored and queues nothing.
    EXPECT_TRUE (queued().empty());
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Value changed locally - select MIDI output in Setup");
}

TEST_F (EngineSendLoop, EditHeldWhileProjectRestoreIsPending)
{
    // A project's settings restored: its program is recalled, and edits wait for the restore.
    unit.setSilent (true);
    // A plain copy of a ValueTree shares its data, so setProperty would change the tree behind it;
    // createCopy gives one of its own.
    auto settings = engine->getMidiSettings().createCopy();
    settings.setProperty (ids::bankNumber, 2, nullptr);
    settings.setProperty (ids::preset, 9, nullptr);
    engine->restoreMidiSettings (settings);
    ASSERT_TRUE (engine->isProjectRestorePending());
    const auto before = queued().size();
    engine->sendParameter (decay(), 42);
    EXPECT_EQ (queued().size(), before) << "nothing of the edit is queued";
    const auto& held = engine->settings().heldHostValues();
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (held.begin()->second, 42);
}

// Echo window opened by each kind of message, and requests held until it closes.
struct GuardCase
{
    int model;
    const char* what;
    std::function<juce::MidiMessage()> make;
    double windowMs;
};

TEST (EngineGuardWindows, EachMessageOpensItsWindowAndHoldsRequests)
{
    // The window depends on the model as well as on the message: a program change opens 1200 ms on
    // a PCM90 but 300 ms on a PCM 70.
    const std::vector<GuardCase> cases{
        { zelvano::modelPCM90, "program change", [] { return juce::MidiMessage::programChange (1, 3); }, 1200.0 },
        { zelvano::modelPCM70, "PCM 70 program change", [] { return juce::MidiMessage::programChange (1, 61); },
          300.0 },
        { zelvano::modelPCM91, "recall", [] { return sim::SysExResponder::makeProgramChanged (0x11, 0, 1, 2); },
          1200.0 },
        { zelvano::modelPCM91, "parameter value", [] { return valueMessage (4, 2); }, 250.0 },
        { zelvano::modelPCM91, "keyword dump",
          [] {
              return pcm91::makeKeywordDump (0x11, 0, { { 1, 2, 3, 4 } });
          },
          250.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        pcmIo::ManualClock clock (5000.0);
        sim::SimulatedUnit unit (clock, c.model);
        auto folder = uniqueTempFolder();
        zelvano::EditorEngine engine (unit, clock, folder, folder);
        // The ticker holds a reference to the engine, which is declared after the unit and so
        // destroyed before it. The unit must not be stepped once the engine is gone.
        unit.setTicker ([&] { engine.tick(); });
        // Started as the shells start it, on the case's model, and left to finish its first read.
        engine.refreshMidiDevices();
        unit.step (8);
        engine.selectModel (c.model);
        ASSERT_TRUE (engine.isInputOpen() && engine.isOutputOpen());
        unit.step (20000);
        ASSERT_FALSE (engine.isReadingHardware() || engine.isRequestAwaited());
        unit.setSilent (true);
        unit.received.clear();
        sim::SendTraceChecker trace (unit, c.model == zelvano::modelPCM70);

        zelvano::EngineTestAccess::queueMessage (engine, c.make());
        if (c.model == zelvano::modelPCM70)
            zelvano::EngineTestAccess::queueMessage (engine, pcm91::makePCM70EffectRequest (0, true, 50));
        else
            zelvano::EngineTestAccess::queueMessage (engine, valueRequest (9));

        unit.step (16);
        ASSERT_EQ (unit.received.size(), 1u);
        const double sentAt = unit.received[0].timeMs - 8.0;
        EXPECT_DOUBLE_EQ (engine.getDuplexGuard().ignoreUntilMs.load(), sentAt + c.windowMs);

        unit.stepUntil ([&] { return unit.received.size() == 2; }, 3000);
        ASSERT_EQ (unit.received.size(), 2u);
        EXPECT_TRUE (trace.check()) << "the request waits for the window";
        // The checker sets the lower limit and this line the upper one. After a parameter value
        // the 250 ms end in the tick at 256, which is under 258.
        EXPECT_LT (unit.received[1].timeMs - 8.0, sentAt + c.windowMs + 8.0) << "and leaves as it closes";
        folder.deleteRecursively();
    }
}

TEST_F (EngineSendLoop, LocalEditOpensItsWindowAndHoldsRequestsFor600Ms)
{
    const double editAt = now();
    trace.noteLocalEdit (editAt);
    engine->sendParameter (decay(), 7);
    EXPECT_DOUBLE_EQ (engine->getDuplexGuard().ignoreUntilMs.load(), editAt + 250.0);
    const auto& tracker = engine->unitLink().tracker();
    // The hold is half open: 599 ms after the edit requests are held, at 600 they are free. It
    // outlasts the 250 ms echo window, so it is the hold that decides when the read-back leaves.
    EXPECT_TRUE (tracker.requestsHeld (editAt + 599.0));
    EXPECT_FALSE (tracker.requestsHeld (editAt + 600.0));

    unit.stepUntil ([&] { return unit.countRequests (0x0B) == 1; }, 2000);
    ASSERT_EQ (unit.countRequests (0x0B), 1);
    EXPECT_TRUE (trace.check()) << "the value request waits for the 600 ms hold";
}

TEST_F (EngineSendLoop, HeldRequestEndsTheTickBeforeReady)
{
    // A read of the unit's program promises READY; an edit right after holds its read-backs.
    engine->readHardwareSound();
    engine->sendParameter (decay(), 3);

    // 200 ms is well inside the 600 ms hold. A queue whose requests are held counts as unfinished,
    // so READY has to wait although nothing is being sent.
    unit.step (200);
    EXPECT_EQ (ui.count ("READY"), 0);
    EXPECT_FALSE (queued().empty());

    unit.step (1200); // the hold ends, the read-backs are answered, the queue is empty
    EXPECT_TRUE (queued().empty());
    EXPECT_EQ (ui.count ("READY"), 1);
}

TEST_F (EngineSendLoop, AnsweredRequestReleasesAfter75Ms)
{
    unit.setReplyDelayMs (20.0);
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (2));
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (3));

    unit.stepUntil ([&] { return unit.received.size() == 2; }, 2000);
    ASSERT_EQ (unit.received.size(), 2u);
    EXPECT_TRUE (trace.check()) << "not before the answer + 75 ms";
    // Answer arrives 20 ms after delivery, is drained on the next tick, then 75 ms pass.
    const double gap = unit.received[1].timeMs - unit.received[0].timeMs;
    // The 24 ms allow for three ticks of rounding: delivery, draining and sending each fall on an
    // 8 ms step.
    EXPECT_LE (gap, 20.0 + 75.0 + 24.0);
}

TEST_F (EngineSendLoop, UnansweredRequestsTimeOutAndThreeStopAllSending)
{
    unit.setSilent (true);
    // Five, so that two are left over when the third time-out stops sending; the empty queue
    // further down shows that those two were thrown away.
    for (int i = 0; i < 5; ++i)
        zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (i));

    unit.step (16);
    ASSERT_EQ (unit.received.size(), 1u);

    unit.stepUntil ([&] { return unit.received.size() == 2; }, 3000);
    ASSERT_EQ (unit.received.size(), 2u);
    EXPECT_TRUE (trace.check()) << "the second request waits for the time-out + 250 ms";
    EXPECT_EQ (engine->unitLink().tracker().unansweredCount(), 1);

    // The second request still has its 1500 ms to run, then come 250 and the third one's 1500,
    // about 3250 ms in all, so the stop falls within these 5000.
    unit.step (5000);
    EXPECT_EQ (unit.received.size(), 3u);
    EXPECT_TRUE (engine->unitLink().tracker().haveReadsStopped());
    EXPECT_TRUE (queued().empty());
    const juce::String stopText =
        "MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then Connect or Resend";
    EXPECT_EQ (ui.count (stopText), 1);

    // Stopped: nothing leaves, and the text is not repeated.
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (1, 1));
    unit.step (1000);
    EXPECT_EQ (unit.received.size(), 3u);
    EXPECT_EQ (ui.count (stopText), 1);

    // A local edit starts afresh.
    unit.setSilent (false);
    // The checker has to learn of the edit too, or it would flag the sends that follow as coming
    // after three time-outs.
    trace.noteLocalEdit (now());
    engine->sendParameter (decay(), 3);
    EXPECT_FALSE (engine->unitLink().tracker().haveReadsStopped());
    unit.step (1000);
    EXPECT_GT (unit.received.size(), 3u);
    EXPECT_TRUE (trace.check());
}

TEST_F (EngineSendLoop, DumpRequestWaitsFiveSecondsBeforeTheNextSend)
{
    unit.setSilent (true);
    zelvano::EngineTestAccess::queueMessage (*engine,
                                             pcm91::makeDataRequest (0x11, 0, 0x02, { { 0x7F, 0x7F, 0, 0, 0 } }));
    // A value and not a request: an awaited answer holds back changes too, not only further reads.
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (1, 1));

    unit.stepUntil ([&] { return unit.received.size() == 2; }, 8000);
    ASSERT_EQ (unit.received.size(), 2u);
    EXPECT_TRUE (trace.check()) << "the next message waits for the 5000 ms deadline + 250 ms";
}

TEST_F (EngineSendLoop, StopEndsReadBackSpecLoadAndSync)
{
    // Each read runs on a unit that stops answering; so does an edit, whose read-backs go
    // unanswered too. Three unanswered requests stop the reads and end what was running.
    enum class Start
    {
        readBack,
        specLoad,
        factorySync,
        edit
    };
    // The specLoad case changes the unit's algorithm and leaves it so. Standing last it disturbs
    // none of the others; a case placed after it would begin on the other algorithm.
    for (const auto start : { Start::edit, Start::readBack, Start::factorySync, Start::specLoad })
    {
        SCOPED_TRACE ((int) start);
        // The unit has to answer again before the read, or that read would run into time-outs as
        // well and the case would not start from an idle engine.
        unit.setSilent (false);
        engine->readHardwareSound(); // afresh: reads allowed again, nothing running
        settle();
        const auto enables = ui.syncButtonEnables;
        switch (start)
        {
        case Start::readBack:
            unit.setSilent (true);
            engine->selectProgram (engine->getPreset() == 3 ? 4 : 3);
            unit.stepUntil ([&] { return engine->activityData().readBack.step >= 2; }, 5000);
            ASSERT_TRUE (engine->isReadingBack());
            break;
        case Start::specLoad:
            // An algorithm other than the learnt one makes the read load its specs. The unit falls
            // silent only after the first spec has come in, so the stop has to clear a partly
            // filled list and not just an empty one.
            unit.current.algorithm = learntAlgorithm + 1;
            unit.specs[0x101] = { "Reverb", "Y", 10 };
            engine->readHardwareSound();
            unit.stepUntil ([&] { return !engine->activityData().specLoad.received.empty(); }, 5000);
            unit.setSilent (true);
            ASSERT_EQ (engine->activityData().specLoad.algorithm, learntAlgorithm + 1);
            break;
        case Start::factorySync:
            unit.setSilent (true);
            engine->startFactoryPresetSync();
            ASSERT_TRUE (engine->isSyncing());
            break;
        case Start::edit:
            unit.setSilent (true);
            engine->sendParameter (decay(), 3);
            engine->selectPage (engine->getPage()); // and reads, for a third request
            ASSERT_FALSE (engine->unitLink().localEdits().empty());
            break;
        }

        ASSERT_TRUE (unit.stepUntil ([&] { return engine->unitLink().tracker().haveReadsStopped(); }, 30000));
        unit.step (16);
        EXPECT_EQ (engine->activityData().readBack.step, 0);
        EXPECT_EQ (engine->activityData().specLoad.algorithm, -1);
        EXPECT_TRUE (engine->activityData().specLoad.received.empty());
        EXPECT_FALSE (engine->isSyncing());
        // The edit is removed by the stop and not by its age: the 600 ms hold and three time-outs
        // take some 5600 ms, while an unconfirmed edit lives 15000.
        EXPECT_TRUE (engine->unitLink().localEdits().empty());
        EXPECT_GE (ui.syncButtonEnables - enables, start == Start::factorySync ? 1 : 0);
    }
}

TEST_F (EngineSendLoop, DisplayRequestRemembersValueTempoAndGeneration)
{
    unit.sendToEditor (pcm91::makeParameterValue (0x11, 0, 1, 6, 41, false)); // a Size change clears the cache
    unit.step (3000);
    const int generation = engine->getDisplayTexts().generation();
    // Above zero, so that the comparison further down cannot match a field that was merely left at
    // 0.
    ASSERT_GT (generation, 0);

    // Changed on the unit: the value and tempo flag are taken, then the text is asked for.
    unit.setSilent (true);
    unit.received.clear();
    unit.frontPanelValue (1, 7, 33, true);
    unit.stepUntil ([&] { return !unit.received.empty(); }, 1000);
    ASSERT_EQ (unit.received.size(), 1u);
    ASSERT_TRUE (isRequestFor (unit.received[0].message, 0x17, 1, 7));
    const auto& pending = zelvano::EngineTestAccess::displayRequest (*engine);
    // Key 0x107 is type 1, offset 7. The request keeps the value, tempo flag and generation as
    // they stood when it left, since all three can change before the text arrives.
    EXPECT_EQ (pending.key, 0x107);
    EXPECT_EQ (pending.raw, 33);
    EXPECT_TRUE (pending.tempo);
    EXPECT_EQ (pending.generation, generation);
    EXPECT_TRUE (engine->unitLink().tracker().awaits (0x17, 1, 7));
    EXPECT_DOUBLE_EQ (engine->unitLink().tracker().deadline(), unit.received[0].timeMs - 8.0 + 1500.0);
}

TEST_F (EngineSendLoop, EditsOfLevelShapingParametersClearTheWholeCache)
{
    struct Case
    {
        const char* name;
        bool clearsAll;
    };
    const auto& texts = engine->getDisplayTexts();
    // The name has to match as a whole: Sizer and Size A begin like Size but clear only their own
    // text.
    for (const auto& c : { Case{ "Size", true }, Case{ "LINK", true }, Case{ "Mstr Level", true },
                           Case{ "Master Mix", true }, Case{ "Sizer", false }, Case{ "Size A", false } })
    {
        SCOPED_TRACE (c.name);
        settle();
        ASSERT_NE (texts.find (0x105), nullptr);
        ASSERT_NE (texts.find (0x107), nullptr);
        const int generation = texts.generation();
        const int otherAsked = requestsReceived (0x17, 1, 7);

        // The address is 1, 5 in each case and only the name differs. The text of 0x105 therefore
        // goes every time, and 0x107 shows whether the whole cache went.
        engine->sendParameter (makeDef ("Time A", c.name, 1, 5), 2);

        EXPECT_EQ (texts.find (0x105), nullptr);
        EXPECT_EQ (texts.find (0x107) == nullptr, c.clearsAll);
        EXPECT_EQ (texts.generation(), generation + (c.clearsAll ? 1 : 0));
        unit.step (3000);
        EXPECT_EQ (requestsReceived (0x17, 1, 7) > otherAsked, c.clearsAll) << "every text is asked for again";
    }
}

TEST_F (EngineSendLoop, CustomControlAndKeywordEditsReplaceTheirQueuedMessages)
{
    auto control = makeDef ("Custom", "Control 2", 0, 2, 127, zelvano::kindCustomControl);
    auto other = makeDef ("Custom", "Control 3", 0, 3, 127, zelvano::kindCustomControl);
    auto keyword = makeDef ("Custom", "KeyWord 2", 0, 1, 49, zelvano::kindKeyword);

    engine->sendParameter (other, 5);
    engine->sendParameter (control, 6);
    engine->sendParameter (control, 7);
    engine->sendParameter (keyword, 9);
    engine->sendParameter (keyword, 10);

    // Five edits leave three messages, the latest edit first: the keyword at 10, control 2 at 7,
    // then control 3. A later edit replaces the queued one of the same control or keyword and
    // leaves other controls alone. In the 0x23 message byte 4 is the control and byte 5 its value.
    auto q = queued();
    ASSERT_EQ (q.size(), 3u);
    EXPECT_EQ (headerType (q[0]), 0x1D);
    EXPECT_EQ (q[0].getSysExData()[5], 10);
    EXPECT_EQ (headerType (q[1]), 0x23);
    EXPECT_EQ (q[1].getSysExData()[4], 2);
    EXPECT_EQ (q[1].getSysExData()[5], 7);
    EXPECT_EQ (q[2].getSysExData()[4], 3);
    EXPECT_EQ (engine->getKeywords()[1], 10);
}

TEST_F (EngineSendLoop, PCM80CustomControlEditSupersedesEveryQueuedOne)
{
    engine->selectModel (zelvano::modelPCM80);
    ASSERT_EQ (engine->currentProductCode(), 0x07);
    auto adjust = makeDef ("Adjust", "ADJUST", 0, 0, 127, zelvano::kindCustomControl);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeCustomControlValue (0x07, 0, 0, 1));
    engine->sendParameter (adjust, 50);
    auto q = queued();
    // A PCM80 control message has five bytes, with the value at byte 4 and no control number.
    // Nothing tells two of them apart, so the new edit replaces the queued one.
    ASSERT_EQ (q.size(), 1u);
    EXPECT_EQ (q[0].getSysExDataSize(), 5);
    EXPECT_EQ (q[0].getSysExData()[4], 50);
}

class EngineSoftRowSend : public SessionTest
{
protected:
    EngineSoftRowSend() : SessionTest (zelvano::modelPCM96) {}
};

TEST_F (EngineSoftRowSend, EditGoesOutOnTheMachineChannel)
{
    struct Case
    {
        int base, machine, channel;
    };
    // The channel is base plus machine, wrapping past 16: 1 + 1 = 2, 13 + 3 = 16, while 14 + 3 and
    // 16 + 1 both give 17 and become 1.
    for (const auto& c : { Case{ 1, 1, 2 }, Case{ 13, 3, 16 }, Case{ 14, 3, 1 }, Case{ 16, 1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.base) + "/" + juce::String (c.machine));
        engine->selectDeviceId (c.base);
        settle();
        ASSERT_TRUE (queued().empty());
        // A soft row keeps the machine where other definitions keep the type, and its offset, 50,
        // is the controller number.
        engine->sendParameter (makeDef ("Soft Row", "Mix", c.machine, 50, 127, zelvano::kindSoftRow), 99);
        const auto q = queued();
        ASSERT_EQ (q.size(), 1u);
        const auto& m = q.front();
        EXPECT_TRUE (m.isController());
        EXPECT_EQ (m.getChannel(), c.channel);
        EXPECT_EQ (m.getControllerNumber(), 50);
        EXPECT_EQ (m.getControllerValue(), 99);
    }
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM96 Machine 1 Mix = 99");
}

class EnginePcm70Send : public SessionTest
{
protected:
    EnginePcm70Send() : SessionTest (zelvano::modelPCM70) {}

    // When the last message of this kind left the editor (it reaches the unit a tick later).
    double sentAt (const std::function<bool (const juce::MidiMessage&)>& kind) const
    {
        // Searches from the newest arrival back. If nothing matches, ADD_FAILURE marks the test as
        // failed without ending it, and the caller goes on with 0.
        for (auto a = unit.received.rbegin(); a != unit.received.rend(); ++a)
            if (kind (a->message))
                return a->timeMs - 8.0;
        ADD_FAILURE() << "never sent";
        return 0.0;
    }
};

TEST_F (EnginePcm70Send, ProgramChangeTimesTheReadBackOrTheSyncRequest)
{
    unit.setSilent (true);
    const auto programChange = [] (const juce::MidiMessage& m) { return m.isProgramChange(); };
    const auto& activity = engine->activityData();

    engine->selectBank (2);
    engine->selectProgram (1); // program change 71
    ASSERT_TRUE (engine->isReadingBack());
    unit.stepUntil ([&] { return unit.countReceived (programChange) == 1; }, 2000);
    ASSERT_EQ (unit.countReceived (programChange), 1);
    EXPECT_EQ (unit.received.back().message.getProgramChangeNumber(), 71);
    // The 750 ms count from when the program change leaves, not from selectProgram, so the
    // deadline can be compared only after the wait above.
    EXPECT_DOUBLE_EQ (activity.readBack.deadlineMs, sentAt (programChange) + 750.0);
    EXPECT_DOUBLE_EQ (engine->unitLink().tracker().lastSent(), sentAt (programChange));

    // Past the 300 ms echo window of a PCM 70 program change but short of the 750 ms, so the
    // read-back is still pending when the sync starts.
    unit.step (400);
    engine->startFactoryPresetSync(); // program change 50: the first factory slot
    ASSERT_TRUE (engine->isSyncing());
    unit.stepUntil ([&] { return unit.countReceived (programChange) == 2; }, 2000);
    ASSERT_EQ (unit.countReceived (programChange), 2);
    EXPECT_DOUBLE_EQ (activity.sync.requestDueMs, sentAt (programChange) + 750.0);
}

TEST_F (EnginePcm70Send, CurrentProgramRequestIsTrackedOnlyDuringASync)
{
    unit.setSilent (true);

    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makePCM70EffectRequest (0, true, 50));
    unit.step (8);
    EXPECT_FALSE (engine->isRequestAwaited()) << "outside a sync the PCM 70's requests go untracked";

    unit.step (100);
    unit.received.clear();
    engine->startFactoryPresetSync();
    const auto request = [] (const juce::MidiMessage& m) { return headerType (m) == 0x60 || headerType (m) == 0x61; };
    ASSERT_TRUE (unit.stepUntil ([&] { return unit.countReceived (request) > 0; }, 3000));
    const double sent = sentAt (request);
    const auto& tracker = engine->unitLink().tracker();
    // The tracker files this request under type 0x02 with 50 as its address, though its own header
    // is 0x60 or 0x61. That type brings the 5000 ms deadline checked below.
    EXPECT_TRUE (tracker.awaits (0x02, 0, 50));
    const auto& activity = engine->activityData();
    EXPECT_TRUE (activity.sync.requestOutstanding);
    EXPECT_DOUBLE_EQ (activity.sync.deadlineMs, sent + 5000.0);
    EXPECT_DOUBLE_EQ (engine->unitLink().tracker().deadline(), sent + 5000.0);
}

TEST_F (EnginePcm70Send, ParameterEditReplacesItsQueuedMessage)
{
    engine->selectDeviceId (4); // MIDI channel 4
    settle();
    auto def = makeDef ("Controls", "Decay", 1, 12, 1023);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makePCM70EffectRequest (3, true, 50));
    engine->sendParameter (def, 100);
    engine->sendParameter (def, 1000);
    auto q = queued();
    ASSERT_EQ (q.size(), 1u) << "the program request is dropped by the edit, the older value by the newer";
    const auto* d = q[0].getSysExData();
    EXPECT_EQ (d[2], 0x23);
    EXPECT_EQ (d[3], 12);
    // The value is split into two 7-bit bytes, the high one first: 1000 = 7 * 128 + 104.
    EXPECT_EQ (d[4] * 128 + d[5], 1000);
    EXPECT_EQ (engine->unitLink().localEdits().find (0x10C)->value, 1000);
}

TEST_F (EngineSendLoop, RecallLeavingDuringAProjectRestoreDelaysIt)
{
    unit.setSilent (true);
    auto settings = engine->getMidiSettings().createCopy();
    settings.setProperty (ids::bankNumber, 0, nullptr);
    settings.setProperty (ids::preset, 1, nullptr);
    engine->restoreMidiSettings (settings);
    ASSERT_TRUE (engine->isProjectRestorePending());
    const auto recall = [] (const juce::MidiMessage& m) { return headerType (m) == pcm91::typePresetRecall; };
    ASSERT_TRUE (unit.stepUntil ([&] { return unit.countReceived (recall) > 0; }, 3000));
    double sent = 0.0;
    for (const auto& a : unit.received)
        if (recall (a.message))
            sent = a.timeMs - 8.0;
    // The 1500 ms run from the moment the recall left, not from restoreMidiSettings, so a recall
    // that waits in the queue pushes the restore back with it.
    EXPECT_DOUBLE_EQ (engine->activityData().restore.notBeforeMs, sent + 1500.0);
}
