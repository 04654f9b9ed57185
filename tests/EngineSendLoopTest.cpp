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

juce::MidiMessage valueRequest (int offset)
{
    return pcm91::makeDataRequest (0x11, 0, 0x0B, { { 1, (juce::uint8) offset, 0, 0, 0 } });
}

class EngineSendLoop : public EngineTest
{
};
} // namespace

TEST_F (EngineSendLoop, SendsAtMostOneMessageATickAndAtLeast50MsApart)
{
    connectQuietly();
    for (int i = 0; i < 6; ++i)
        zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (i, i));

    unit.step (400);

    ASSERT_EQ (unit.received.size(), 6u);
    EXPECT_EQ (trace.trace().size(), 6u);
    EXPECT_TRUE (trace.check());
    EXPECT_TRUE (zelvano::EngineTestAccess::outgoing (*engine).empty());
}

TEST_F (EngineSendLoop, NothingLeavesWithoutAnOutput)
{
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (1, 1));
    unit.step (200);
    EXPECT_TRUE (unit.received.empty());
    EXPECT_EQ (zelvano::EngineTestAccess::outgoing (*engine).size(), 1u);
}

TEST_F (EngineSendLoop, QueueDropsOnlyRepeatedDataRequests)
{
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (3));
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (3));
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (4));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (3, 9));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (3, 9));
    EXPECT_EQ (zelvano::EngineTestAccess::outgoing (*engine).size(), 4u);
}

TEST_F (EngineSendLoop, EditOvertakesQueuedReadsWithItsOwnRequests)
{
    connectQuietly();
    zelvano::EngineTestAccess::definitions (*engine) = { makeDef ("Time A", "Decay", 1, 5),
                                                         makeDef ("Time A", "Mix", 1, 6) };
    for (int i = 0; i < 40; ++i)
        zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (10 + i));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (20, 1)); // not a request: stays

    for (int v : { 10, 11, 12 }) // three edits within one tick
        engine->sendParameter (engine->getDefinitions()[0], v);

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
    ASSERT_EQ (zelvano::EngineTestAccess::localEdits (*engine).count (0x105), 1u);
    EXPECT_EQ (zelvano::EngineTestAccess::localEdits (*engine)[0x105].value, 12);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::localEdits (*engine)[0x105].expiresMs, now() + 15000.0);
}

TEST_F (EngineSendLoop, EditWithoutOutputIsKeptLocally)
{
    auto def = makeDef ("Time A", "Decay", 1, 5);
    engine->sendParameter (def, 42);
    EXPECT_EQ (engine->getValues().at (0x105), 42);
    EXPECT_TRUE (zelvano::EngineTestAccess::outgoing (*engine).empty());
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Value changed locally - select MIDI output in Setup");
}

TEST_F (EngineSendLoop, EditHeldWhileProjectRestoreIsPending)
{
    connectQuietly();
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::projectRestore);
    auto def = makeDef ("Time A", "Decay", 1, 5);
    engine->sendParameter (def, 42);
    EXPECT_TRUE (zelvano::EngineTestAccess::outgoing (*engine).empty());
    ASSERT_EQ (zelvano::EngineTestAccess::heldAutomation (*engine).size(), 1u);
    EXPECT_EQ (zelvano::EngineTestAccess::heldAutomation (*engine).begin()->second, 42);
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
        zelvano::EngineTestAccess::firstTickDone (engine) = true;
        zelvano::EngineTestAccess::model (engine) = c.model;
        unit.setTicker ([&] { engine.tick(); });
        sim::SendTraceChecker trace (unit, c.model == zelvano::modelPCM70);
        engine.refreshMidiDevices();
        engine.connect();
        zelvano::EngineTestAccess::activityState (engine).remove (Activity::initialRead);
        unit.setSilent (true);

        zelvano::EngineTestAccess::queueMessage (engine, c.make());
        if (c.model == zelvano::modelPCM70)
            zelvano::EngineTestAccess::queueMessage (engine, pcm91::makePCM70EffectRequest (0, true, 50));
        else
            zelvano::EngineTestAccess::queueMessage (engine, valueRequest (9));

        unit.step (16);
        ASSERT_EQ (unit.received.size(), 1u);
        const double sentAt = unit.received[0].timeMs - 8.0;
        EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::duplexGuard (engine).ignoreUntilMs.load(), sentAt + c.windowMs);

        unit.stepUntil ([&] { return unit.received.size() == 2; }, 3000);
        ASSERT_EQ (unit.received.size(), 2u);
        EXPECT_TRUE (trace.check()) << "the request waits for the window";
        EXPECT_LT (unit.received[1].timeMs - 8.0, sentAt + c.windowMs + 8.0) << "and leaves as it closes";
        folder.deleteRecursively();
    }
}

TEST_F (EngineSendLoop, LocalEditOpensItsWindowAndHoldsRequestsFor600Ms)
{
    connectQuietly();
    auto def = makeDef ("Time A", "Decay", 1, 5);
    const double editAt = now();
    trace.noteLocalEdit (editAt);
    engine->sendParameter (def, 7);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::duplexGuard (*engine).ignoreUntilMs.load(), editAt + 250.0);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::requestHoldUntilMs (*engine), editAt + 600.0);

    unit.stepUntil ([&] { return unit.countRequests (0x0B) == 1; }, 2000);
    ASSERT_EQ (unit.countRequests (0x0B), 1);
    EXPECT_TRUE (trace.check()) << "the value request waits for the 600 ms hold";
}

TEST_F (EngineSendLoop, HeldRequestEndsTheTickBeforeReady)
{
    connectQuietly();
    zelvano::EngineTestAccess::readyPending (*engine) = true;
    zelvano::EngineTestAccess::raiseDuplexGuard (*engine, now() + 400.0);
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (2));

    unit.step (200);
    EXPECT_EQ (ui.count ("READY"), 0);
    EXPECT_EQ (zelvano::EngineTestAccess::outgoing (*engine).size(), 1u);

    unit.step (600); // window closes, request answered, queue empty
    EXPECT_EQ (ui.count ("READY"), 1);
}

TEST_F (EngineSendLoop, AnsweredRequestReleasesAfter75Ms)
{
    connectQuietly();
    unit.setReplyDelayMs (20.0);
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (2));
    zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (3));

    unit.stepUntil ([&] { return unit.received.size() == 2; }, 2000);
    ASSERT_EQ (unit.received.size(), 2u);
    EXPECT_TRUE (trace.check()) << "not before the answer + 75 ms";
    // Answer arrives 20 ms after delivery, is drained on the next tick, then 75 ms pass.
    const double gap = unit.received[1].timeMs - unit.received[0].timeMs;
    EXPECT_LE (gap, 20.0 + 75.0 + 24.0);
}

TEST_F (EngineSendLoop, UnansweredRequestsTimeOutAndThreeStopAllSending)
{
    connectQuietly();
    unit.setSilent (true);
    for (int i = 0; i < 5; ++i)
        zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (i));

    unit.step (16);
    ASSERT_EQ (unit.received.size(), 1u);

    unit.stepUntil ([&] { return unit.received.size() == 2; }, 3000);
    ASSERT_EQ (unit.received.size(), 2u);
    EXPECT_TRUE (trace.check()) << "the second request waits for the time-out + 250 ms";
    EXPECT_EQ (zelvano::EngineTestAccess::unansweredCount (*engine), 1);

    unit.step (5000);
    EXPECT_EQ (unit.received.size(), 3u);
    EXPECT_TRUE (zelvano::EngineTestAccess::readsStopped (*engine));
    EXPECT_TRUE (zelvano::EngineTestAccess::outgoing (*engine).empty());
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
    trace.noteLocalEdit (now());
    engine->sendParameter (makeDef ("Time A", "Decay", 1, 5), 3);
    EXPECT_FALSE (zelvano::EngineTestAccess::readsStopped (*engine));
    unit.step (1000);
    EXPECT_GT (unit.received.size(), 3u);
    EXPECT_TRUE (trace.check());
}

TEST_F (EngineSendLoop, DumpRequestWaitsFiveSecondsBeforeTheNextSend)
{
    connectQuietly();
    unit.setSilent (true);
    zelvano::EngineTestAccess::queueMessage (*engine,
                                             pcm91::makeDataRequest (0x11, 0, 0x02, { { 0x7F, 0x7F, 0, 0, 0 } }));
    zelvano::EngineTestAccess::queueMessage (*engine, valueMessage (1, 1));

    unit.stepUntil ([&] { return unit.received.size() == 2; }, 8000);
    ASSERT_EQ (unit.received.size(), 2u);
    EXPECT_TRUE (trace.check()) << "the next message waits for the 5000 ms deadline + 250 ms";
}

TEST_F (EngineSendLoop, StopEndsReadBackSpecLoadAndSync)
{
    for (const auto running : { Activity::readBack, Activity::specLoad, Activity::factorySync })
    {
        SCOPED_TRACE ((int) running);
        connectQuietly();
        unit.setSilent (true);
        zelvano::EngineTestAccess::activityState (*engine).begin (running);
        if (running == Activity::readBack)
            zelvano::EngineTestAccess::activityState (*engine).readBack = { 3, now() + 60000.0 };
        if (running == Activity::specLoad)
        {
            zelvano::EngineTestAccess::activityState (*engine).specLoad.algorithm = 15;
            zelvano::EngineTestAccess::activityState (*engine).specLoad.received[0x101] = makeDef ("X", "Y", 1, 1);
        }
        zelvano::EngineTestAccess::localEdits (*engine)[0x105] = { 3, now() + 15000.0, false };
        zelvano::EngineTestAccess::unansweredCount (*engine) = 2;
        zelvano::EngineTestAccess::queueMessage (*engine, valueRequest (1));

        unit.step (2000);
        EXPECT_TRUE (zelvano::EngineTestAccess::readsStopped (*engine));
        EXPECT_EQ (zelvano::EngineTestAccess::activityState (*engine).readBack.step, 0);
        EXPECT_EQ (zelvano::EngineTestAccess::activityState (*engine).specLoad.algorithm, -1);
        EXPECT_TRUE (zelvano::EngineTestAccess::activityState (*engine).specLoad.received.empty());
        EXPECT_FALSE (engine->isSyncing());
        EXPECT_TRUE (zelvano::EngineTestAccess::localEdits (*engine).empty());
        EXPECT_GE (ui.syncButtonEnables, running == Activity::factorySync ? 1 : 0);
    }
}

TEST_F (EngineSendLoop, DisplayRequestRemembersValueTempoAndGeneration)
{
    connectQuietly();
    zelvano::EngineTestAccess::values (*engine)[0x107] = 33;
    zelvano::EngineTestAccess::tempoFlags (*engine)[0x107] = true;
    zelvano::EngineTestAccess::displayCacheGeneration (*engine) = 4;
    unit.setSilent (true);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeDataRequest (0x11, 0, 0x17, { { 1, 7, 0, 0, 0 } }));
    unit.step (16);
    ASSERT_EQ (unit.received.size(), 1u);
    EXPECT_EQ (zelvano::EngineTestAccess::pendingDisplayRequest (*engine).key, 0x107);
    EXPECT_EQ (zelvano::EngineTestAccess::pendingDisplayRequest (*engine).raw, 33);
    EXPECT_TRUE (zelvano::EngineTestAccess::pendingDisplayRequest (*engine).tempo);
    EXPECT_EQ (zelvano::EngineTestAccess::pendingDisplayRequest (*engine).generation, 4);
    EXPECT_EQ (zelvano::EngineTestAccess::awaitedType (*engine), 0x17);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::requestDeadlineMs (*engine), unit.received[0].timeMs - 8.0 + 1500.0);
}

TEST_F (EngineSendLoop, EditsOfLevelShapingParametersClearTheWholeCache)
{
    connectQuietly();
    struct Case
    {
        const char* name;
        bool clearsAll;
    };
    for (const auto& c : { Case{ "Size", true }, Case{ "LINK", true }, Case{ "Mstr Level", true },
                           Case{ "Master Mix", true }, Case{ "Sizer", false }, Case{ "Size A", false } })
    {
        SCOPED_TRACE (c.name);
        zelvano::EngineTestAccess::displayCache (*engine).store (0x105, 1, false, "own");
        zelvano::EngineTestAccess::displayCache (*engine).store (0x109, 1, false, "other");
        zelvano::EngineTestAccess::displayRefreshPending (*engine) = false;
        const int generation = zelvano::EngineTestAccess::displayCacheGeneration (*engine);

        engine->sendParameter (makeDef ("Time A", c.name, 1, 5), 2);

        EXPECT_EQ (zelvano::EngineTestAccess::displayCache (*engine).find (0x105), nullptr);
        EXPECT_EQ (zelvano::EngineTestAccess::displayCache (*engine).find (0x109) == nullptr, c.clearsAll);
        EXPECT_EQ (zelvano::EngineTestAccess::displayCacheGeneration (*engine), generation + (c.clearsAll ? 1 : 0));
        EXPECT_EQ (zelvano::EngineTestAccess::displayRefreshPending (*engine), c.clearsAll);
    }
}

TEST_F (EngineSendLoop, CustomControlAndKeywordEditsReplaceTheirQueuedMessages)
{
    connectQuietly();
    auto control = makeDef ("Custom", "Control 2", 0, 2, 127, zelvano::kindCustomControl);
    auto other = makeDef ("Custom", "Control 3", 0, 3, 127, zelvano::kindCustomControl);
    auto keyword = makeDef ("Custom", "KeyWord 2", 0, 1, 49, zelvano::kindKeyword);

    engine->sendParameter (other, 5);
    engine->sendParameter (control, 6);
    engine->sendParameter (control, 7);
    engine->sendParameter (keyword, 9);
    engine->sendParameter (keyword, 10);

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
    zelvano::EngineTestAccess::model (*engine) = zelvano::modelPCM80;
    unit.product = 0x07;
    connectQuietly();
    auto adjust = makeDef ("Adjust", "ADJUST", 0, 0, 127, zelvano::kindCustomControl);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeCustomControlValue (0x07, 0, 0, 1));
    engine->sendParameter (adjust, 50);
    auto q = queued();
    ASSERT_EQ (q.size(), 1u);
    EXPECT_EQ (q[0].getSysExDataSize(), 5);
    EXPECT_EQ (q[0].getSysExData()[4], 50);
}

class EngineSoftRowSend : public EngineTest
{
protected:
    EngineSoftRowSend() : EngineTest (zelvano::modelPCM96) {}
};

TEST_F (EngineSoftRowSend, EditGoesOutOnTheMachineChannel)
{
    connectQuietly();
    struct Case
    {
        int base, machine, channel;
    };
    for (const auto& c : { Case{ 1, 1, 2 }, Case{ 13, 3, 16 }, Case{ 14, 3, 1 }, Case{ 16, 1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.base) + "/" + juce::String (c.machine));
        zelvano::EngineTestAccess::deviceIdChoice (*engine) = c.base;
        zelvano::EngineTestAccess::outgoing (*engine).clear();
        engine->sendParameter (makeDef ("Soft Row", "Mix", c.machine, 50, 127, zelvano::kindSoftRow), 99);
        ASSERT_EQ (zelvano::EngineTestAccess::outgoing (*engine).size(), 1u);
        const auto m = zelvano::EngineTestAccess::outgoing (*engine).front().message;
        EXPECT_TRUE (m.isController());
        EXPECT_EQ (m.getChannel(), c.channel);
        EXPECT_EQ (m.getControllerNumber(), 50);
        EXPECT_EQ (m.getControllerValue(), 99);
    }
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM96 Machine 1 Mix = 99");
}

class EnginePcm70Send : public EngineTest
{
protected:
    EnginePcm70Send() : EngineTest (zelvano::modelPCM70) {}
};

TEST_F (EnginePcm70Send, ProgramChangeTimesTheReadBackOrTheSyncRequest)
{
    connectQuietly();
    unit.setSilent (true);

    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::readBack);
    zelvano::EngineTestAccess::activityState (*engine).readBack.step = 1;
    zelvano::EngineTestAccess::activityState (*engine).readBack.deadlineMs = now() + 60000.0;
    zelvano::EngineTestAccess::queueMessage (*engine, juce::MidiMessage::programChange (1, 71));
    unit.step (8);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::activityState (*engine).readBack.deadlineMs,
                      zelvano::EngineTestAccess::lastSendMs (*engine) + 750.0);

    zelvano::EngineTestAccess::activityState (*engine).remove (Activity::readBack);
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::factorySync);
    unit.step (400);
    zelvano::EngineTestAccess::queueMessage (*engine, juce::MidiMessage::programChange (1, 60));
    unit.step (8);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::activityState (*engine).sync.requestDueMs,
                      zelvano::EngineTestAccess::lastSendMs (*engine) + 750.0);
}

TEST_F (EnginePcm70Send, CurrentProgramRequestIsTrackedOnlyDuringASync)
{
    connectQuietly();
    unit.setSilent (true);

    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makePCM70EffectRequest (0, true, 50));
    unit.step (8);
    EXPECT_FALSE (engine->isRequestAwaited()) << "outside a sync the PCM 70's requests go untracked";

    unit.step (100);
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::factorySync);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makePCM70EffectRequest (0, true, 50));
    unit.step (8);
    EXPECT_EQ (zelvano::EngineTestAccess::awaitedType (*engine), 0x02);
    EXPECT_EQ (zelvano::EngineTestAccess::awaitedFirst (*engine), 0);
    EXPECT_EQ (zelvano::EngineTestAccess::awaitedSecond (*engine), 50);
    EXPECT_TRUE (zelvano::EngineTestAccess::activityState (*engine).sync.requestOutstanding);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::activityState (*engine).sync.deadlineMs,
                      zelvano::EngineTestAccess::lastSendMs (*engine) + 5000.0);
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::requestDeadlineMs (*engine),
                      zelvano::EngineTestAccess::lastSendMs (*engine) + 5000.0);
}

TEST_F (EnginePcm70Send, ParameterEditReplacesItsQueuedMessage)
{
    connectQuietly();
    zelvano::EngineTestAccess::deviceIdChoice (*engine) = 4; // MIDI channel 4
    auto def = makeDef ("Controls", "Decay", 1, 12, 1023);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makePCM70EffectRequest (3, true, 50));
    engine->sendParameter (def, 100);
    engine->sendParameter (def, 1000);
    auto q = queued();
    ASSERT_EQ (q.size(), 1u) << "the program request is dropped by the edit, the older value by the newer";
    const auto* d = q[0].getSysExData();
    EXPECT_EQ (d[2], 0x23);
    EXPECT_EQ (d[3], 12);
    EXPECT_EQ (d[4] * 128 + d[5], 1000);
    EXPECT_EQ (zelvano::EngineTestAccess::localEdits (*engine)[0x10C].value, 1000);
}

TEST_F (EngineSendLoop, RecallLeavingDuringAProjectRestoreDelaysIt)
{
    connectQuietly();
    unit.setSilent (true);
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::projectRestore);
    zelvano::EngineTestAccess::queueMessage (*engine, sim::SysExResponder::makeProgramChanged (0x11, 0, 0, 1));
    unit.step (8);
    ASSERT_DOUBLE_EQ (zelvano::EngineTestAccess::lastSendMs (*engine), now());
    EXPECT_DOUBLE_EQ (zelvano::EngineTestAccess::activityState (*engine).restore.notBeforeMs, now() + 1500.0);
}
