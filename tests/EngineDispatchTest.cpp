#include "EngineFixture.h"
#include "tests/sim/PCM70DumpBuilder.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
juce::MidiMessage value (juce::uint8 product, juce::uint8 device, int type, int offset, int v, bool tempo = false)
{
    return pcm91::makeParameterValue (product, device, type, offset, v, tempo);
}

juce::MidiMessage request (int wanted, int a0, int a1)
{
    return pcm91::makeDataRequest (0x11, 0, (juce::uint8) wanted, { { (juce::uint8) a0, (juce::uint8) a1, 0, 0, 0 } });
}

class EngineDispatch : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        connectQuietly();
        zelvano::EngineTestAccess::definitions (
            *engine) = { makeDef ("Time A", "Decay", 1, 5), makeDef ("Time A", "Size", 1, 6, 144),
                         makeDef ("Time A", "Sizer", 1, 7), makeDef ("Custom", "Control 1", 0, 1, 127, 1) };
        zelvano::EngineTestAccess::page (*engine) = "Time A";
    }

    // Puts a message on the unit's output and lets the editor take it.
    void fromUnit (const juce::MidiMessage& m)
    {
        unit.sendToEditor (m);
        unit.step (16);
    }

    // Queues a request and steps until its reply has been taken.
    void ask (const juce::MidiMessage& m)
    {
        zelvano::EngineTestAccess::queueMessage (*engine, m);
        const auto before = unit.received.size();
        unit.stepUntil ([&] { return unit.received.size() > before; }, 3000);
        unit.step (48);
    }
};
} // namespace

TEST_F (EngineDispatch, AcceptsOnlyTheModelsProductsAndTheChosenDevice)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        bool accepted;
        std::function<void (EditorEngine&)> before;
    };
    const std::vector<Case> cases{
        { "own product and device", value (0x11, 0, 1, 5, 11), true, {} },
        { "PCM 90 product on a PCM 91", value (0x08, 0, 1, 5, 12), true, {} },
        { "PCM 80 product on a PCM 91", value (0x07, 0, 1, 5, 13), false, {} },
        { "other device", value (0x11, 3, 1, 5, 14), false, {} },
        { "any-device value", value (0x11, 0x7F, 1, 5, 15), true, {} },
        { "any-device value during a spec load", value (0x11, 0x7F, 1, 5, 16), false,
          [] (EditorEngine& e)
          {
              zelvano::EngineTestAccess::activityState (e).begin (Activity::specLoad);
              zelvano::EngineTestAccess::activityState (e).specLoad.algorithm = 20;
          } },
        { "own-device value during a spec load", value (0x11, 0, 1, 5, 17), true,
          [] (EditorEngine& e)
          {
              zelvano::EngineTestAccess::activityState (e).begin (Activity::specLoad);
              zelvano::EngineTestAccess::activityState (e).specLoad.algorithm = 20;
          } },
    };

    int last = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zelvano::EngineTestAccess::values (*engine)[0x105] = last = 0;
        zelvano::EngineTestAccess::activityState (*engine).remove (Activity::specLoad);
        if (c.before)
            c.before (*engine);
        fromUnit (c.message);
        const int expected = c.accepted ? pcm91::decodeNibble16 (c.message.getSysExData() + 7) : last;
        EXPECT_EQ (engine->getValues().at (0x105), expected);
    }
}

TEST_F (EngineDispatch, WrongModelIgnoresSysEx)
{
    zelvano::EngineTestAccess::model (*engine) = zelvano::modelPCM96;
    fromUnit (value (0x11, 0, 1, 5, 50));
    EXPECT_EQ (engine->getValues().count (0x105), 0u);
}

TEST_F (EngineDispatch, PacketsFromBeforeASendAreStale)
{
    engine->handleIncomingMidiMessage (nullptr, value (0x11, 0, 1, 5, 44));
    zelvano::EngineTestAccess::raiseDuplexGuard (*engine, now()); // a send after the packet arrived
    zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    EXPECT_EQ (engine->getValues().count (0x105), 0u);

    engine->handleIncomingMidiMessage (nullptr, value (0x11, 0, 1, 5, 45));
    zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    EXPECT_EQ (engine->getValues().at (0x105), 45);
}

TEST_F (EngineDispatch, EchoOfAnEditIsDropped)
{
    auto keyword = makeDef ("Custom", "KeyWord 1", 0, 0, 49, zelvano::kindKeyword);
    engine->sendParameter (keyword, 7);
    unit.step (400);
    ASSERT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return headerType (m) == 0x1D; }), 1);
    EXPECT_FALSE (ui.statuses.contains ("PCM91 Custom KeyWords received"));
}

TEST_F (EngineDispatch, UnaskedValueChangesStateAndAsksForItsText)
{
    fromUnit (value (0x11, 0, 1, 5, 33, true));
    EXPECT_EQ (engine->getValues().at (0x105), 33);
    EXPECT_TRUE (engine->getTempoFlags().at (0x105));
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM91 parameter received: T1 #5 = 33");
    ASSERT_FALSE (ui.shownValues.empty());
    EXPECT_EQ (ui.shownValues.back().value, 33);
    const auto queuedMessages = zelvano::EngineTestAccess::outgoingMessages (*engine);
    const bool asked = std::any_of (queuedMessages.begin(), queuedMessages.end(),
                                    [] (const juce::MidiMessage& m) { return isRequestFor (m, 0x17, 1, 5); })
                       || unit.countRequests (0x17) == 1;
    EXPECT_TRUE (asked);

    // The same value again changes nothing and shows nothing.
    const auto statuses = ui.statuses.size();
    fromUnit (value (0x11, 0, 1, 5, 33, true));
    EXPECT_EQ (ui.statuses.size(), statuses);
}

TEST_F (EngineDispatch, UnaskedSizeChangeClearsTheWholeCache)
{
    zelvano::EngineTestAccess::requestHoldUntilMs (*engine) = now() + 60000.0; // holds the display refresh step
    zelvano::EngineTestAccess::displayCache (*engine).store (0x105, 0, false, "x");
    const int generation = zelvano::EngineTestAccess::displayCacheGeneration (*engine);
    fromUnit (value (0x11, 0, 1, 6, 20));
    EXPECT_TRUE (zelvano::EngineTestAccess::displayCache (*engine).empty());
    EXPECT_EQ (zelvano::EngineTestAccess::displayCacheGeneration (*engine), generation + 1);
    EXPECT_TRUE (zelvano::EngineTestAccess::displayRefreshPending (*engine));

    // "Sizer" is not Size: only its own text is asked for.
    zelvano::EngineTestAccess::displayCache (*engine).store (0x105, 0, false, "x");
    zelvano::EngineTestAccess::displayRefreshPending (*engine) = false;
    fromUnit (value (0x11, 0, 1, 7, 3));
    EXPECT_FALSE (zelvano::EngineTestAccess::displayCache (*engine).empty());
    EXPECT_FALSE (zelvano::EngineTestAccess::displayRefreshPending (*engine));
}

TEST_F (EngineDispatch, PendingEditIgnoresOtherValuesAndIsConfirmedByItsAnswer)
{
    unit.setReplyDelayMs (20.0);
    engine->sendParameter (engine->getDefinitions()[0], 40);
    const auto shownBefore = ui.shownValues.size();

    // A stale value from the unit while the edit is pending.
    unit.step (400);
    fromUnit (value (0x11, 0, 1, 5, 30));
    EXPECT_EQ (engine->getValues().at (0x105), 40);
    EXPECT_EQ (ui.shownValues.size(), shownBefore);
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM91 parameter received: T1 #5 = 30"));

    // The unit's answer to the value request confirms it.
    unit.stepUntil ([&] { return zelvano::EngineTestAccess::localEdits (*engine)[0x105].confirmed; }, 2000);
    ASSERT_TRUE (zelvano::EngineTestAccess::localEdits (*engine)[0x105].confirmed);
    EXPECT_NEAR (zelvano::EngineTestAccess::localEdits (*engine)[0x105].expiresMs, now() + 6000.0, 100.0);

    // Once expired, other values count again.
    unit.step (6500);
    fromUnit (value (0x11, 0, 1, 5, 31));
    EXPECT_EQ (engine->getValues().at (0x105), 31);
    EXPECT_EQ (zelvano::EngineTestAccess::localEdits (*engine).count (0x105), 0u);
}

TEST_F (EngineDispatch, LateRepliesAnswerNothing)
{
    unit.setReplyDelayMs (1700.0); // past the 1500 ms time-out
    unit.current.values[0x105] = 12;
    zelvano::EngineTestAccess::values (*engine)[0x105] = 12;

    ask (request (0x17, 1, 5));
    unit.step (2000);
    EXPECT_EQ (zelvano::EngineTestAccess::displayCache (*engine).find (0x105), nullptr)
        << "a late display text is dropped";
    EXPECT_EQ (zelvano::EngineTestAccess::unansweredCount (*engine), 1);

    unit.current.values[0x105] = 13;
    ask (request (0x0B, 1, 5));
    unit.step (2000);
    EXPECT_EQ (engine->getValues().at (0x105), 13) << "a late value is a change made on the unit";
    EXPECT_EQ (zelvano::EngineTestAccess::unansweredCount (*engine), 2) << "and does not release the tracker";
}

TEST_F (EngineDispatch, DisplayTextIsTakenOnlyForTheValueItWasAskedFor)
{
    struct Case
    {
        const char* what;
        std::function<void (EditorEngine&)> meanwhile;
        bool stored;
    };
    const std::vector<Case> cases{
        { "unchanged", {}, true },
        { "value changed", [] (EditorEngine& e) { zelvano::EngineTestAccess::values (e)[0x105] = 21; }, false },
        { "cache cleared", [] (EditorEngine& e) { zelvano::EngineTestAccess::clearDisplayCache (e); }, false },
        { "tempo changed", [] (EditorEngine& e) { zelvano::EngineTestAccess::tempoFlags (e)[0x105] = true; }, false },
        { "unconfirmed local edit",
          [this] (EditorEngine& e) {
              zelvano::EngineTestAccess::localEdits (e)[0x105] = { 20, now() + 9000.0, false };
          },
          false },
        { "confirmed local edit",
          [this] (EditorEngine& e) {
              zelvano::EngineTestAccess::localEdits (e)[0x105] = { 20, now() + 9000.0, true };
          },
          true },
    };

    unit.setReplyDelayMs (30.0);
    unit.current.values[0x105] = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        zelvano::EngineTestAccess::displayCache (*engine).clear();
        zelvano::EngineTestAccess::values (*engine)[0x105] = 20;
        zelvano::EngineTestAccess::tempoFlags (*engine).erase (0x105);
        zelvano::EngineTestAccess::localEdits (*engine).clear();
        ui.displayTexts.clear();

        zelvano::EngineTestAccess::queueMessage (*engine, request (0x17, 1, 5));
        const auto before = unit.received.size();
        unit.stepUntil ([&] { return unit.received.size() > before; }, 1000);
        if (c.meanwhile)
            c.meanwhile (*engine);
        unit.step (80);

        EXPECT_EQ (zelvano::EngineTestAccess::displayCache (*engine).find (0x105) != nullptr, c.stored);
        EXPECT_EQ (!ui.displayTexts.empty(), c.stored);
        EXPECT_FALSE (engine->isRequestAwaited()) << "the answer releases the tracker either way";
    }

    const auto lines = logLines();
    EXPECT_TRUE (lines[lines.size() - 1].trimEnd().endsWith ("DISPLAY T1 #5 raw=20 text=V20"));
}

TEST_F (EngineDispatch, UnaskedDisplayTextIsDropped)
{
    zelvano::EngineTestAccess::values (*engine)[0x105] = 20;
    fromUnit (sim::SysExResponder::makeDisplayText (0x11, 0, 1, 5, "0.5 s"));
    EXPECT_EQ (zelvano::EngineTestAccess::displayCache (*engine).find (0x105), nullptr);
    EXPECT_TRUE (ui.displayTexts.empty());
}

TEST_F (EngineDispatch, FailureReplyOnlyEndsTheWait)
{
    unit.setFailureReplies (true);
    ask (request (0x16, 1, 5));
    EXPECT_FALSE (engine->isRequestAwaited());
    EXPECT_EQ (zelvano::EngineTestAccess::unansweredCount (*engine), 0);
    EXPECT_GT (zelvano::EngineTestAccess::activityState (*engine).specLoad.settleDeadlineMs, now());
    EXPECT_LE (zelvano::EngineTestAccess::activityState (*engine).specLoad.settleDeadlineMs, now() + 350.0);
    EXPECT_EQ (unit.countRequests (0x16), 1) << "not repeated";

    const auto statuses = ui.statuses.size();
    fromUnit (sim::SysExResponder::makeFailure (0x11, 0)); // nothing awaited
    EXPECT_EQ (ui.statuses.size(), statuses);
}

TEST_F (EngineDispatch, SpecificationsAreCollectedForTheAlgorithmBeingLoaded)
{
    zelvano::EngineTestAccess::algorithm (*engine) = 15;
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::specLoad);
    zelvano::EngineTestAccess::activityState (*engine).specLoad.algorithm = 15;
    unit.specs[0x101] = { "Reverb", "Decay", 200 };
    unit.specs[0x102] = { "Reverb", "?Hidden", 200 };
    unit.specs[0x103] = { "Reverb", "", 200 };
    unit.specs[0x104] = { "Reverb", "Dead", 0 };

    for (int offset = 1; offset <= 4; ++offset)
        ask (request (0x16, 1, offset));

    ASSERT_EQ (zelvano::EngineTestAccess::activityState (*engine).specLoad.received.size(), 1u);
    const auto& def = zelvano::EngineTestAccess::activityState (*engine).specLoad.received.at (0x101);
    EXPECT_EQ (def.name, "Decay");
    EXPECT_EQ (def.max, 200);
    EXPECT_EQ (def.kind, 0);
    EXPECT_EQ (def.min, 0);

    // An unasked specification is not taken.
    fromUnit (sim::SysExResponder::makeSpec (0x11, 0, 1, 9, 0, "Reverb", "Extra", 10));
    EXPECT_EQ (zelvano::EngineTestAccess::activityState (*engine).specLoad.received.count (0x109), 0u);
}

TEST_F (EngineDispatch, ProgramChangedOnTheUnit)
{
    struct Case
    {
        int bank, preset;
        bool accepted;
    };
    for (const auto& c :
         { Case{ 9, 0, true }, Case{ 10, 0, false }, Case{ 1, 50, false }, Case{ 2, 7, true }, Case{ 2, 7, false } })
    {
        SCOPED_TRACE (juce::String (c.bank) + "/" + juce::String (c.preset));
        const auto selections = ui.programSelections;
        zelvano::EngineTestAccess::localEdits (*engine)[0x105] = { 1, now() + 9000.0, false };
        zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeKeywordDump (0x11, 0, { { 0, 0, 0, 0 } }));
        zelvano::EngineTestAccess::outgoing (*engine).append (
            zelvano::EngineTestAccess::typed (pcm91::makeKeywordDump (0x11, 0, { { 0, 0, 0, 0 } })));
        zelvano::EngineTestAccess::raiseDuplexGuard (
            *engine, 0.0); // keep the queued messages from leaving before the message arrives
        engine->handleIncomingMidiMessage (nullptr,
                                           sim::SysExResponder::makeProgramChanged (0x11, 0, c.bank, c.preset));
        zelvano::EngineTestAccess::drainIncomingMidi (*engine);

        EXPECT_EQ (ui.programSelections, selections + (c.accepted ? 1 : 0));
        EXPECT_EQ (zelvano::EngineTestAccess::outgoing (*engine).empty(), c.accepted);
        EXPECT_EQ (zelvano::EngineTestAccess::localEdits (*engine).empty(), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (engine->getBank(), c.bank);
            EXPECT_EQ (engine->getPreset(), c.preset);
            EXPECT_EQ (ui.statuses[ui.statuses.size() - 1],
                       "Hardware preset received - send its current-effect dump to receive uncached parameters");
        }
        zelvano::EngineTestAccess::outgoing (*engine).clear();
    }
}

TEST_F (EngineDispatch, ProgramChangedShowsAStoredProgram)
{
    pcm91::EffectDump stored;
    stored.type1[5] = 77;
    zelvano::EngineTestAccess::presetDatabase (*engine)[1 * 50 + 3] = stored;
    fromUnit (sim::SysExResponder::makeProgramChanged (0x11, 0, 1, 3));
    EXPECT_EQ (engine->getValues().at (0x105), 77);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Hardware preset received - cached parameters shown; no MIDI sent");
}

TEST_F (EngineDispatch, ReadBackTakesOnlyTheRecalledProgram)
{
    zelvano::EngineTestAccess::bank (*engine) = 2;
    zelvano::EngineTestAccess::preset (*engine) = 4;
    unit.current.values[0x105] = 61;

    // State 1 (recall sent, the read-back's own request not yet made): even an answer is ignored.
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::readBack);
    zelvano::EngineTestAccess::activityState (*engine).readBack.step = 1;
    ask (pcm91::makeDataRequest (0x11, 0, 0x02, { { 0x7F, 0x7F, 0, 0, 0 } }));
    EXPECT_EQ (zelvano::EngineTestAccess::activityState (*engine).readBack.step, 1);
    EXPECT_EQ (engine->getValues().count (0x105), 0u);

    // A dump of another program is ignored.
    zelvano::EngineTestAccess::activityState (*engine).begin (Activity::readBack);
    zelvano::EngineTestAccess::activityState (*engine).readBack.step = 2;
    unit.storedPrograms[0] = unit.current;
    ask (pcm91::makeDataRequest (0x11, 0, 0x02, { { 0, 0, 0, 0, 0 } }));
    EXPECT_EQ (zelvano::EngineTestAccess::activityState (*engine).readBack.step, 2);

    // The edit buffer is the recalled program: applied and stored under its key.
    ask (pcm91::makeDataRequest (0x11, 0, 0x02, { { 0x7F, 0x7F, 0, 0, 0 } }));
    EXPECT_EQ (zelvano::EngineTestAccess::activityState (*engine).readBack.step, 0);
    EXPECT_EQ (engine->getValues().at (0x105), 61);
    EXPECT_EQ (engine->getBank(), 2);
    EXPECT_EQ (engine->getPreset(), 4);
    ASSERT_EQ (engine->getPresetDatabase().count (2 * 50 + 4), 1u);
    EXPECT_EQ (engine->getPresetDatabase().at (2 * 50 + 4).bank, 2);
    EXPECT_EQ (engine->getPresetDatabase().count (0x7F * 50 + 0x7F), 0u);
}

TEST_F (EngineDispatch, UnaskedDumpSelectsItsProgramAndKeepsEditsInFlight)
{
    zelvano::EngineTestAccess::algorithm (*engine) = 3;
    unit.current.algorithm = 3;
    unit.current.values[0x105] = 10;
    unit.currentBank = 0;
    unit.currentPreset = 0;
    zelvano::EngineTestAccess::localEdits (*engine)[0x105] = { 55, now() + 9000.0, false };

    unit.sendDumpUnasked(); // same program: the pending edit wins over the older dump
    unit.step (16);
    EXPECT_EQ (engine->getValues().at (0x105), 55);

    unit.currentBank = 3;
    unit.currentPreset = 8;
    unit.sendDumpUnasked();
    unit.step (16);
    EXPECT_EQ (engine->getBank(), 3);
    EXPECT_EQ (engine->getPreset(), 8);
    EXPECT_TRUE (zelvano::EngineTestAccess::localEdits (*engine).empty());
    EXPECT_EQ (engine->getValues().at (0x105), 10);
    EXPECT_GE (ui.programSelections, 1);
}

TEST_F (EngineDispatch, AnsweredDumpOfAnUnknownAlgorithmStartsASpecLoad)
{
    unit.current.algorithm = 15;
    ask (pcm91::makeDataRequest (0x11, 0, 0x02, { { 0x7F, 0x7F, 0, 0, 0 } }));
    EXPECT_EQ (engine->getAlgorithm(), 15);
    EXPECT_GT (zelvano::EngineTestAccess::activityState (*engine).specLoad.dueMs, 0.0);
    EXPECT_LE (zelvano::EngineTestAccess::activityState (*engine).specLoad.dueMs, now() + 300.0);
}

TEST_F (EngineDispatch, KeywordsCustomControlsAndTheirNames)
{
    unit.current.keywords = { { 3, 4, 5, 6 } };
    unit.customControlNames[1] = "Warmth";
    ask (request (0x1D, 0, 0));
    EXPECT_EQ (engine->getKeywords(), (std::array<int, 4>{ { 3, 4, 5, 6 } }));
    EXPECT_TRUE (ui.statuses.contains ("PCM91 Custom KeyWords received"));

    ask (request (0x1C, 0, 0));
    ASSERT_EQ (ui.names.size(), 1u);
    EXPECT_EQ (ui.names[0].second, "Warmth");
    EXPECT_TRUE (ui.statuses.contains ("PCM91 Custom Control name received"));
    EXPECT_EQ (zelvano::EngineTestAccess::awaitedType (*engine), 0x1C)
        << "names control 1, so the request for control 0 stays awaited";

    fromUnit (pcm91::makeCustomControlValue (0x11, 0, 1, 90));
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (0, 1)), 90);
    EXPECT_TRUE (ui.statuses.contains ("PCM91 Custom control received"));
}

//==============================================================================
class EngineSoftRowDispatch : public EngineTest
{
protected:
    EngineSoftRowDispatch() : EngineTest (zelvano::modelPCM96) {}
    void SetUp() override
    {
        EngineTest::SetUp();
        connectQuietly();
        zelvano::EngineTestAccess::deviceIdChoice (*engine) = 5; // base channel 5
    }
    void fromUnit (const juce::MidiMessage& m)
    {
        unit.sendToEditor (m);
        unit.step (16);
    }
};

TEST_F (EngineSoftRowDispatch, SoftRowsOnMachineChannelsOnly)
{
    fromUnit (juce::MidiMessage::controllerEvent (7, 50, 64)); // machine 2
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (2, 50)), 64);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM96 Machine 2 Soft Row 3 received = 64");

    fromUnit (juce::MidiMessage::controllerEvent (5, 50, 10));  // base channel: machine 0
    fromUnit (juce::MidiMessage::controllerEvent (10, 50, 10)); // machine 5
    EXPECT_EQ (engine->getValues().count (zelvano::paramKey (0, 50)), 0u);
    EXPECT_EQ (engine->getValues().size(), 1u);
}

TEST_F (EngineSoftRowDispatch, ProgramChangeTakesTheLastBankSelect)
{
    zelvano::EngineTestAccess::bank (*engine) = 2;
    fromUnit (juce::MidiMessage::programChange (5, 17)); // no bank select yet
    EXPECT_EQ (engine->getBank(), 2);
    EXPECT_EQ (engine->getPreset(), 17);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM96 preset received: 17");

    fromUnit (juce::MidiMessage::controllerEvent (6, 32, 104));
    fromUnit (juce::MidiMessage::programChange (6, 3));
    EXPECT_EQ (engine->getBank(), 10);
    EXPECT_EQ (engine->getPreset(), 3);

    fromUnit (juce::MidiMessage::programChange (12, 9)); // machine 7: ignored
    EXPECT_EQ (engine->getPreset(), 3);
}

//==============================================================================

class EnginePcm70Dispatch : public EngineTest
{
protected:
    EnginePcm70Dispatch() : EngineTest (zelvano::modelPCM70) {}
    void SetUp() override
    {
        EngineTest::SetUp();
        connectQuietly();
        zelvano::EngineTestAccess::deviceIdChoice (*engine) = 3; // MIDI channel 3
    }
    void take (const juce::MidiMessage& m)
    {
        engine->handleIncomingMidiMessage (nullptr, m);
        zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    }
    void awaitSyncDump()
    {
        zelvano::EngineTestAccess::activityState (*engine).begin (Activity::factorySync);
        zelvano::EngineTestAccess::syncIndex (*engine) = 0; // P0 slot 0: program types 4 and 12
        zelvano::EngineTestAccess::activityState (*engine).sync.requestOutstanding = true;
        zelvano::EngineTestAccess::awaitedType (*engine) = 0x02;
        zelvano::EngineTestAccess::awaitedFirst (*engine) = 0;
        zelvano::EngineTestAccess::awaitedSecond (*engine) = 50;
    }
    static juce::MidiMessage dump (int programType, int program, bool command1n = false, const char* name = "Echo")
    {
        auto d = pcm70Sim::PCM70DumpBuilder (programType, program).setChannel (2).setName (name).data();
        if (command1n)
            d[2] |= 0x10;
        return pcm70Sim::PCM70DumpBuilder::toMessage (d);
    }
};

TEST_F (EnginePcm70Dispatch, ParameterMessagesOnTheChosenChannelOnly)
{
    take (pcm91::makePCM70ParameterValue (2, 12, 700));
    EXPECT_EQ (engine->getValues().at (0x10C), 700);
    EXPECT_TRUE (engine->getTempoFlags().empty());
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM70 parameter received: T1 #12 = 700");

    take (pcm91::makePCM70ParameterValue (5, 12, 100));
    EXPECT_EQ (engine->getValues().at (0x10C), 700);
}

TEST_F (EnginePcm70Dispatch, SyncTakesOnlyANewSoundOfTheSlotsKind)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
    };
    const std::vector<Case> refused{
        { "program type of another bank", dump (7, 50) },
        { "sent as command 1n", dump (4, 50, true) },
        { "not the current program", dump (4, 49) },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        awaitSyncDump();
        take (c.message);
        EXPECT_TRUE (engine->getPresetDatabase().empty());
        EXPECT_TRUE (zelvano::EngineTestAccess::activityState (*engine).sync.requestOutstanding);
    }

    awaitSyncDump();
    take (dump (4, 50));
    ASSERT_EQ (engine->getPresetDatabase().count (0), 1u);
    EXPECT_EQ (engine->getPresetDatabase().at (0).preset, 0);
    ASSERT_TRUE (zelvano::EngineTestAccess::lastPcm70SyncDump (*engine).has_value());
    zelvano::EngineTestAccess::presetDatabase (*engine).clear();

    SCOPED_TRACE ("the same sound again");
    awaitSyncDump();
    take (dump (4, 50));
    EXPECT_TRUE (engine->getPresetDatabase().empty());

    awaitSyncDump();
    take (dump (12, 50, false, "Other"));
    EXPECT_EQ (engine->getPresetDatabase().size(), 1u);
}
