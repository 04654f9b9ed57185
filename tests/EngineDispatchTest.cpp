/*
 * Feeds MIDI messages to the engine, as if they came from the hardware, and checks which ones
 * change its values, texts, presets and pending edits, and which are dropped. A simulated unit
 * answers the engine's requests, and a recording UI keeps the statuses and values that were shown.
 * Each test first brings the engine into a state (idle, edit pending, specification load,
 * read-back, sync), then injects a message and steps the unit until its effect must be visible.
 * The outcome depends on this order: the same message can be taken, treated as stale or refused,
 * depending on what was sent or asked for before it. Parameter values are looked up by a key that
 * joins type and offset, so type 1, offset 5 is 0x105; stored programs use bank * 50 + preset.
 */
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

class EngineDispatch : public LearntListTest
{
protected:
    // Counts requests over the whole test, including those of the first read, so tests that look
    // for a new request take the count beforehand and compare.
    int received (int wanted, int type, int offset) const { return requestsReceived (wanted, type, offset); }

    // The engine asks the unit for its program; the answer runs an algorithm nothing was learnt
    // for, so a specification load follows. Returns once its first request reached the unit.
    void startSpecLoadOf (int algorithm)
    {
        unit.current.algorithm = algorithm;
        engine->readHardwareSound();
        // A failed ASSERT leaves only this helper, not the test that called it. Callers that rely
        // on the load check isRunning again or wait for a state that follows from it.
        ASSERT_TRUE (unit.stepUntil ([&] { return unit.countRequests (pcm91::typeParameterSpec) > 0; }, 3000));
        ASSERT_TRUE (engine->isRunning (Activity::specLoad));
    }

    // Hands out a reference, so each call reads the engine's present state and not a snapshot.
    const ActivityState& activity() const { return engine->activityData(); }
};
} // namespace

// The rows run on one engine and build on each other. The two spec-load rows must stay last,
// because the load started for the first of them is still needed by the second. Each row carries a
// different value, so a message that is wrongly taken can't go unnoticed: 13 is refused and the
// value has to stay at 12 from the row before.
TEST_F (EngineDispatch, AcceptsOnlyTheModelsProductsAndTheChosenDevice)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        bool accepted;
        bool duringSpecLoad;
    };
    const std::vector<Case> cases{
        { "own product and device", value (0x11, 0, 1, 5, 11), true, false },
        { "PCM 90 product on a PCM 91", value (0x08, 0, 1, 5, 12), true, false },
        { "PCM 80 product on a PCM 91", value (0x07, 0, 1, 5, 13), false, false },
        { "other device", value (0x11, 3, 1, 5, 14), false, false },
        { "any-device value", value (0x11, 0x7F, 1, 5, 15), true, false },
        { "any-device value during a spec load", value (0x11, 0x7F, 1, 5, 16), false, true },
        { "own-device value during a spec load", value (0x11, 0, 1, 5, 17), true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.duringSpecLoad && !engine->isRunning (Activity::specLoad))
            startSpecLoadOf (learntAlgorithm + 1);
        ASSERT_EQ (engine->isRunning (Activity::specLoad), c.duringSpecLoad);
        // Read only after a load may have been started, since that reads the unit's program and
        // can itself change the value.
        const int before = engine->getValues().at (0x105);
        fromUnit (c.message);
        // The expected number is decoded from the message itself, starting at byte 7 of the SysEx
        // payload, which JUCE returns without the leading F0.
        const int expected = c.accepted ? pcm91::decodeNibble16 (c.message.getSysExData() + 7) : before;
        EXPECT_EQ (engine->getValues().at (0x105), expected);
    }
}

TEST_F (EngineDispatch, WrongModelIgnoresSysEx)
{
    engine->selectModel (zelvano::modelPCM96);
    settle();
    // Looks with count() because the key must be absent here; at() would throw.
    ASSERT_EQ (engine->getValues().count (0x105), 0u);
    fromUnit (value (0x11, 0, 1, 5, 50));
    EXPECT_EQ (engine->getValues().count (0x105), 0u);
}

TEST_F (EngineDispatch, PacketsFromBeforeASendAreStale)
{
    // A read of the unit's program starts afresh: what arrived before it is stale, though no
    // echo window is open.
    unit.current.values[0x105] = 1;
    // The guard's generation goes up with every send tested here. A packet that came in under an
    // older generation is dropped when its turn comes.
    auto generation = engine->getDuplexGuard().generation.load();
    // Handed straight to the engine with no step in between, so the packet is still unprocessed
    // when the read on the next line begins. Stepping first would let 44 through as an ordinary
    // change.
    engine->handleIncomingMidiMessage (nullptr, value (0x11, 0, 1, 5, 44));
    engine->readHardwareSound();
    EXPECT_GT (engine->getDuplexGuard().generation.load(), generation);
    // With no echo window open, only the generation can be the reason why 44 is dropped below.
    EXPECT_EQ (engine->getDuplexGuard().ignoreUntilMs.load(), 0.0);
    unit.step (8);
    EXPECT_NE (engine->getValues().at (0x105), 44);
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM91 parameter received: T1 #5 = 44"));
    settle();

    // So is what arrived before an edit, whose echo window then keeps the unit's echoes out.
    generation = engine->getDuplexGuard().generation.load();
    engine->handleIncomingMidiMessage (nullptr, value (0x11, 0, 1, 5, 46));
    // Edits offset 7 and not 5. A pending edit of offset 5 would hold back 46 by itself and hide
    // whether the packet was stale.
    engine->sendParameter (definitionAt (1, 7), 9);
    EXPECT_GT (engine->getDuplexGuard().generation.load(), generation);
    unit.step (8);
    EXPECT_NE (engine->getValues().at (0x105), 46);
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM91 parameter received: T1 #5 = 46"));

    unit.step (400); // past the edit's echo window
    // The counterpart to the two drops: the same kind of packet, with no send after it and the
    // window over, is taken.
    engine->handleIncomingMidiMessage (nullptr, value (0x11, 0, 1, 5, 45));
    unit.step (8);
    EXPECT_EQ (engine->getValues().at (0x105), 45);
}

TEST_F (EngineDispatch, EchoOfAnEditIsDropped)
{
    auto keyword = makeDef ("Custom", "KeyWord 1", 0, 0, 49, zelvano::kindKeyword);
    engine->sendParameter (keyword, 7);
    unit.step (400);
    // Makes sure the edit did reach the unit. Without this, the missing status below could simply
    // mean that there was nothing to echo.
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
    unit.step (400);
    // Exactly one request for the text, though the value came from the unit and not from an edit.
    EXPECT_EQ (received (pcm91::typeParameterDisplay, 1, 5), 1);

    // The same value again changes nothing and shows nothing.
    const auto statuses = ui.statuses.size();
    fromUnit (value (0x11, 0, 1, 5, 33, true));
    EXPECT_EQ (ui.statuses.size(), statuses);
}

TEST_F (EngineDispatch, UnaskedSizeChangeClearsTheWholeCache)
{
    const auto& texts = engine->getDisplayTexts();
    ASSERT_NE (texts.find (0x105), nullptr) << "the first read left the texts in the cache";
    const int generation = texts.generation();
    // Taken before the change because the first read already asked for this text; only a higher
    // count proves a new request.
    const int decayAsked = received (pcm91::typeParameterDisplay, 1, 5);
    unit.sendToEditor (value (0x11, 0, 1, 6, 20));
    unit.step (8);
    EXPECT_TRUE (texts.entries().empty());
    // The generation counts clearings. Refilling the cache leaves it alone, which is why the same
    // generation + 1 is expected again after the texts have come back.
    EXPECT_EQ (texts.generation(), generation + 1);
    // Long enough for the texts to be asked for and answered again. The second half needs the
    // refilled cache, or it could not tell a kept cache from an empty one.
    unit.step (3000);
    EXPECT_GT (received (pcm91::typeParameterDisplay, 1, 5), decayAsked) << "every text is asked for again";

    // "Sizer" is not Size: only its own text is asked for.
    ASSERT_NE (texts.find (0x105), nullptr);
    const int sizerAsked = received (pcm91::typeParameterDisplay, 1, 7);
    const int decayAskedAgain = received (pcm91::typeParameterDisplay, 1, 5);
    fromUnit (value (0x11, 0, 1, 7, 3));
    EXPECT_FALSE (texts.entries().empty());
    EXPECT_EQ (texts.generation(), generation + 1);
    unit.step (3000);
    EXPECT_EQ (received (pcm91::typeParameterDisplay, 1, 7), sizerAsked + 1);
    EXPECT_EQ (received (pcm91::typeParameterDisplay, 1, 5), decayAskedAgain);
}

TEST_F (EngineDispatch, PendingEditIgnoresOtherValuesAndIsConfirmedByItsAnswer)
{
    unit.setReplyDelayMs (20.0);
    engine->sendParameter (decay(), 40);
    const auto shownBefore = ui.shownValues.size();

    // A stale value from the unit while the edit is pending.
    unit.step (400);
    // The echo window of the edit is over by now, so it is the pending edit that keeps 30 out.
    // Neither the value nor the display may move away from 40.
    fromUnit (value (0x11, 0, 1, 5, 30));
    EXPECT_EQ (engine->getValues().at (0x105), 40);
    EXPECT_EQ (ui.shownValues.size(), shownBefore);
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM91 parameter received: T1 #5 = 30"));

    // The unit's answer to the value request confirms it.
    auto edit = [&] { return engine->unitLink().localEdits().find (0x105); };
    unit.stepUntil ([&] { return edit() && edit()->confirmed; }, 2000);
    ASSERT_TRUE (edit() && edit()->confirmed);
    // Confirmation does not end the edit; it goes on shielding the value for about 6000 ms. The
    // tolerance covers the time between confirmation and this check.
    EXPECT_NEAR (edit()->expiresMs, now() + 6000.0, 100.0);

    // Once expired, other values count again.
    unit.step (6500);
    fromUnit (value (0x11, 0, 1, 5, 31));
    EXPECT_EQ (engine->getValues().at (0x105), 31);
    EXPECT_EQ (edit(), std::nullopt);
}

TEST_F (EngineDispatch, LateRepliesAnswerNothing)
{
    // Delays answers only. What the unit sends of its own accord still arrives at once, as the
    // value 12 does within 16 ms below.
    unit.setReplyDelayMs (1700.0); // past the 1500 ms time-out
    const auto& tracker = engine->unitLink().tracker();

    // A value changed on the unit: its text is asked for, and the text comes too late.
    unit.frontPanelValue (1, 5, 12);
    unit.step (16);
    ASSERT_EQ (engine->getValues().at (0x105), 12);
    ASSERT_EQ (engine->getDisplayTexts().find (0x105), nullptr);
    // Covers both moments: the time-out at 1500 ms and the late text at 1700 ms. The count of one
    // request also shows that the engine did not ask again after the time-out.
    unit.step (2000);
    EXPECT_EQ (received (pcm91::typeParameterDisplay, 1, 5), 1);
    EXPECT_EQ (engine->getDisplayTexts().find (0x105), nullptr) << "a late display text is dropped";
    EXPECT_EQ (tracker.unansweredCount(), 1);

    // A value that arrives after its time-out (here the unit's own) is a change made on the unit;
    // it releases nothing, and its own text request times out in turn.
    unit.frontPanelValue (1, 5, 13);
    unit.step (2000);
    EXPECT_EQ (engine->getValues().at (0x105), 13) << "a late value is a change made on the unit";
    // Had the value 13 counted as an answer, the run of unanswered requests would have been
    // broken. It goes from 1 to 2 because the text request for 13 times out as well.
    EXPECT_EQ (tracker.unansweredCount(), 2) << "and does not release the tracker";
}

TEST_F (EngineDispatch, DisplayTextIsTakenOnlyForTheValueItWasAskedFor)
{
    // The text is asked for after a change on the unit (front panel) or after an edit; meanwhile
    // something changes before the unit's answer arrives.
    struct Case
    {
        const char* what;
        bool edit;            // asked by an edit of 20 instead of a front-panel change to 20
        bool unitIgnoresEdit; // the unit keeps 19, so its answer does not confirm the edit
        std::function<void()> meanwhile;
        bool stored;
    };
    // The last row has to be one whose text is stored, because the log check after the loop reads
    // the final line and expects the text for 20.
    const std::vector<Case> cases{
        { "unchanged", false, false, {}, true },
        { "value changed", false, false, [this] { unit.frontPanelValue (1, 5, 21); }, false },
        { "cache cleared", false, false, [this] { unit.frontPanelValue (1, 6, 77); }, false },
        { "tempo changed", false, false, [this] { unit.frontPanelValue (1, 5, 20, true); }, false },
        { "unconfirmed local edit", true, true, {}, false },
        { "confirmed local edit", true, false, {}, true },
    };

    // Leaves a gap between the request and its answer, in which a row's meanwhile step can run.
    unit.setReplyDelayMs (30.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Puts the normal responder back first, as an earlier row may have left one that ignores
        // values.
        unit.setResponder (std::make_unique<sim::SysExResponder>());
        // Starts each row from 19, so that 20 is a real change. A value equal to the current one
        // would change nothing and ask for no text.
        unit.frontPanelValue (1, 5, 19);
        unit.step (16000); // every edit of an earlier case expired
        if (c.unitIgnoresEdit)
            unit.setResponder (std::make_unique<IgnoresParameterValues>());
        ui.displayTexts.clear();

        const auto before = unit.received.size();
        // Searches only the messages received since this row's change was about to be made. The
        // request for the text of 19 lies before that index and must not count.
        auto textAsked = [&]
        {
            for (auto i = before; i < unit.received.size(); ++i)
                if (isRequestFor (unit.received[i].message, pcm91::typeParameterDisplay, 1, 5))
                    return true;
            return false;
        };
        if (c.edit)
            engine->sendParameter (decay(), 20);
        else
            unit.frontPanelValue (1, 5, 20);
        ASSERT_TRUE (unit.stepUntil (textAsked, 2000));
        if (c.meanwhile)
            c.meanwhile();
        // Bounded on both sides. It must exceed the 30 ms reply delay, yet end before a follow-up
        // request for the new state goes out: with the value changed to 21, a text for 21 would
        // count as shown, and an open request would fail the last check.
        unit.step (80);

        const auto* entry = engine->getDisplayTexts().find (0x105);
        // An entry alone is not enough; its raw value has to be the one the text was asked for. A
        // text kept for 21 would not count as stored for 20.
        EXPECT_EQ (entry != nullptr && entry->raw == 20, c.stored);
        const bool shown = std::any_of (ui.displayTexts.begin(), ui.displayTexts.end(),
                                        [] (const RecordingUi::Text& t) { return t.type == 1 && t.offset == 5; });
        EXPECT_EQ (shown, c.stored);
        EXPECT_FALSE (engine->isRequestAwaited()) << "the answer releases the tracker either way";
    }

    const auto lines = logLines();
    EXPECT_TRUE (lines[lines.size() - 1].trimEnd().endsWith ("DISPLAY T1 #5 raw=20 text=V20"));
}

TEST_F (EngineDispatch, UnaskedDisplayTextIsDropped)
{
    unit.frontPanelValue (1, 5, 20);
    // Lets the unit's own text request finish first. Otherwise the injected text could pass as the
    // awaited answer.
    settle();
    ui.displayTexts.clear();
    fromUnit (sim::SysExResponder::makeDisplayText (0x11, 0, 1, 5, "0.5 s"));
    const auto* entry = engine->getDisplayTexts().find (0x105);
    // The cache may well hold the unit's proper text for 20, so only the injected wording is ruled
    // out.
    EXPECT_TRUE (entry == nullptr || entry->hardwareDisplay != "0.5 s");
    EXPECT_TRUE (ui.displayTexts.empty());
}

TEST_F (EngineDispatch, FailureReplyOnlyEndsTheWait)
{
    // Nothing is known about this algorithm: every specification request fails.
    unit.specs.clear();
    startSpecLoadOf (learntAlgorithm + 1);
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isRequestAwaited(); }, 3000));
    // A failure counts as an answer: the wait ends without adding to the unanswered requests, and
    // the load goes on to its settle deadline, at most 350 ms away.
    EXPECT_EQ (engine->unitLink().tracker().unansweredCount(), 0);
    EXPECT_GT (activity().specLoad.settleDeadlineMs, now());
    EXPECT_LE (activity().specLoad.settleDeadlineMs, now() + 350.0);

    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isRunning (Activity::specLoad); }, 30000));
    EXPECT_EQ (received (pcm91::typeParameterSpec, 1, 0), 1) << "not repeated";

    const auto statuses = ui.statuses.size();
    fromUnit (sim::SysExResponder::makeFailure (0x11, 0)); // nothing awaited
    EXPECT_EQ (ui.statuses.size(), statuses);
}

TEST_F (EngineDispatch, SpecificationsAreCollectedForTheAlgorithmBeingLoaded)
{
    unit.specs.clear();
    // Four specifications, of which one may become a parameter. Offset 2 has a name starting with
    // a question mark, offset 3 an empty name and offset 4 a maximum of 0; each of these alone is
    // enough to leave it out.
    unit.specs[0x101] = { "Reverb", "Decay", 200 };
    unit.specs[0x102] = { "Reverb", "?Hidden", 200 };
    unit.specs[0x103] = { "Reverb", "", 200 };
    unit.specs[0x104] = { "Reverb", "Dead", 0 };
    startSpecLoadOf (15);

    // An unasked specification is not taken.
    fromUnit (sim::SysExResponder::makeSpec (0x11, 0, 1, 9, 0, "Reverb", "Extra", 10));
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isRunning (Activity::specLoad); }, 30000));
    EXPECT_EQ (engine->getAlgorithm(), 15);

    std::vector<ParamDef> learnt;
    // Definitions of other kinds and types are present too, so the list is narrowed to the type
    // the specifications were given for.
    for (const auto& d : engine->getDefinitions())
        if (d.kind == kindSysEx && d.type == 1)
            learnt.push_back (d);
    ASSERT_EQ (learnt.size(), 1u);
    const auto& def = learnt.front();
    EXPECT_EQ (def.offset, 1);
    EXPECT_EQ (def.name, "Decay");
    EXPECT_EQ (def.max, 200);
    EXPECT_EQ (def.kind, 0);
    EXPECT_EQ (def.min, 0);
    EXPECT_EQ (findDefinition (1, 9), nullptr);
}

TEST_F (EngineDispatch, ProgramChangedOnTheUnit)
{
    struct Case
    {
        int bank, preset;
        bool accepted;
    };
    // The order matters for the final pair: 2/7 is taken the first time and refused the second,
    // because it is then already the selected program. Bank 9 passes and 10 does not, and preset
    // 50 is refused, as presets run from 0 to 49.
    for (const auto& c :
         { Case{ 9, 0, true }, Case{ 10, 0, false }, Case{ 1, 50, false }, Case{ 2, 7, true }, Case{ 2, 7, false } })
    {
        SCOPED_TRACE (juce::String (c.bank) + "/" + juce::String (c.preset));
        settle();
        // An edit the unit has not confirmed, and the page's reads still waiting in the queue.
        unit.setResponder (std::make_unique<IgnoresParameterValues>());
        engine->sendParameter (decay(), 60);
        unit.step (400); // past the edit's echo window
        // Choosing the page that is already open queues its reads again, which gives the queue
        // something to lose.
        engine->selectPage (engine->getPage());
        ASSERT_FALSE (EngineTestAccess::outgoingMessages (*engine).empty());
        ASSERT_FALSE (engine->unitLink().localEdits().empty());
        unit.setResponder (std::make_unique<sim::SysExResponder>());

        const auto selections = ui.programSelections;
        fromUnit (sim::SysExResponder::makeProgramChanged (0x11, 0, c.bank, c.preset));

        EXPECT_EQ (ui.programSelections, selections + (c.accepted ? 1 : 0));
        // An accepted change drops the waiting messages and the local edits, as both belong to the
        // program before. A refused one must leave both as they were.
        EXPECT_EQ (EngineTestAccess::outgoingMessages (*engine).empty(), c.accepted);
        EXPECT_EQ (engine->unitLink().localEdits().empty(), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (engine->getBank(), c.bank);
            EXPECT_EQ (engine->getPreset(), c.preset);
            EXPECT_EQ (ui.statuses[ui.statuses.size() - 1],
                       "Hardware preset received - send its current-effect dump to receive uncached parameters");
        }
    }
}

TEST_F (EngineDispatch, ProgramChangedShowsAStoredProgram)
{
    // Program 1/3 is read once (and so stored); then the user moves on.
    auto stored = unit.current;
    stored.values[0x105] = 77;
    // The key for bank 1, preset 3 is 1 * 50 + 3 = 53.
    unit.storedPrograms[1 * 50 + 3] = stored;
    unit.storedPrograms[1 * 50 + 4] = unit.current;
    engine->selectBank (1);
    engine->selectProgram (3);
    settle();
    ASSERT_EQ (engine->getPresetDatabase().count (1 * 50 + 3), 1u);
    // Moving on to another program with another value is what makes the later 77 meaningful: it
    // can then only come from the recall.
    engine->selectProgram (4);
    settle();
    ASSERT_NE (engine->getValues().at (0x105), 77);

    // Forgets the dump requests made so far, so the count at the end covers only what follows the
    // recall at the front panel.
    unit.received.clear();
    unit.frontPanelRecall (1, 3);
    unit.step (16);
    EXPECT_EQ (engine->getValues().at (0x105), 77);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Hardware preset received - cached parameters shown; no MIDI sent");
    // Waits well beyond the moment the values appear, to show that no dump is asked for later
    // either.
    unit.step (1000);
    EXPECT_EQ (unit.countRequests (pcm91::typeEffectDump), 0);
}

TEST_F (EngineDispatch, ReadBackTakesOnlyTheRecalledProgram)
{
    auto recalled = unit.current;
    recalled.values[0x105] = 61;
    unit.storedPrograms[2 * 50 + 4] = recalled;
    // The three candidates can be told apart by value: 61 is the recalled program, 33 is program
    // 0/0, and the edit buffer before the recall holds neither 61 nor a place in the database.
    auto other = unit.current;
    other.values[0x105] = 33;
    unit.storedPrograms[0] = other;

    // Recall sent, the read-back's own request not yet made: an edit-buffer dump is not taken.
    unit.setReplyDelayMs (600.0);
    engine->selectBank (2);
    engine->selectProgram (4);
    ASSERT_EQ (activity().readBack.step, 1);
    unit.step (400);
    // Bank and preset 0x7F address the edit buffer. The dump looks just like the one the read-back
    // will ask for, so only the step it has reached can tell that this one is too early.
    unit.sendToEditor (unit.makeDump (0x7F, 0x7F)); // still the program before the recall
    unit.step (16);
    EXPECT_EQ (activity().readBack.step, 1);
    EXPECT_EQ (engine->getPresetDatabase().count (2 * 50 + 4), 0u);
    EXPECT_NE (engine->getValues().at (0x105), 61);
    const auto editBufferRequests = [&]
    { return unit.countReceived ([] (const juce::MidiMessage& m) { return isRequestFor (m, 0x02, 0x7F, 0x7F); }); };
    EXPECT_EQ (editBufferRequests(), 0);

    // A dump of another program arriving while the read-back waits for its own is ignored.
    ASSERT_TRUE (unit.stepUntil ([&] { return activity().readBack.step >= 2; }, 5000));
    unit.sendToEditor (unit.makeDump (0, 0));
    unit.step (16);
    EXPECT_TRUE (engine->isReadingBack());
    EXPECT_NE (engine->getValues().at (0x105), 33);

    // The edit buffer is the recalled program: applied and stored under its key.
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 10000));
    EXPECT_EQ (editBufferRequests(), 1);
    EXPECT_EQ (engine->getValues().at (0x105), 61);
    EXPECT_EQ (engine->getBank(), 2);
    EXPECT_EQ (engine->getPreset(), 4);
    ASSERT_EQ (engine->getPresetDatabase().count (2 * 50 + 4), 1u);
    EXPECT_EQ (engine->getPresetDatabase().at (2 * 50 + 4).bank, 2);
    // The dump arrives addressed as 0x7F/0x7F, but must be filed under the recalled program, key
    // 104. Taking the key from the dump would give 127 * 50 + 127 = 6477.
    EXPECT_EQ (engine->getPresetDatabase().count (0x7F * 50 + 0x7F), 0u);
}

TEST_F (EngineDispatch, UnaskedDumpSelectsItsProgramAndKeepsEditsInFlight)
{
    unit.current.values[0x105] = 10;
    // Gives the unit the engine's own bank and preset, so that the first dump counts as the same
    // program and not as a change of program.
    unit.currentBank = engine->getBank();
    unit.currentPreset = engine->getPreset();
    unit.setResponder (std::make_unique<IgnoresParameterValues>());
    engine->sendParameter (decay(), 55); // the unit keeps 10: the edit stays in flight
    unit.step (400);

    unit.sendDumpUnasked(); // same program: the pending edit wins over the older dump
    unit.step (16);
    EXPECT_EQ (engine->getValues().at (0x105), 55);

    unit.currentBank = 3;
    unit.currentPreset = 8;
    unit.sendDumpUnasked();
    unit.step (16);
    EXPECT_EQ (engine->getBank(), 3);
    EXPECT_EQ (engine->getPreset(), 8);
    // With another program selected, the edit of 55 has lost its meaning: it is discarded and the
    // dump's 10 is shown.
    EXPECT_TRUE (engine->unitLink().localEdits().empty());
    EXPECT_EQ (engine->getValues().at (0x105), 10);
    EXPECT_GE (ui.programSelections, 1);
}

TEST_F (EngineDispatch, AnsweredDumpOfAnUnknownAlgorithmStartsASpecLoad)
{
    unit.current.algorithm = 15;
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->getAlgorithm() == 15; }, 3000));
    // The load is only scheduled at first, at most 300 ms ahead. Stepping 320 ms passes that
    // point, and the first request must then have gone out.
    EXPECT_GT (activity().specLoad.dueMs, 0.0);
    EXPECT_LE (activity().specLoad.dueMs, now() + 300.0);
    EXPECT_EQ (unit.countRequests (pcm91::typeParameterSpec), 0);
    unit.step (320);
    EXPECT_GT (unit.countRequests (pcm91::typeParameterSpec), 0);
}

TEST_F (EngineDispatch, KeywordsCustomControlsAndTheirNames)
{
    ASSERT_TRUE (engine->getPages().contains ("Custom"));
    ASSERT_NE (findDefinition (0, 1, kindCustomControl), nullptr);
    unit.current.keywords = { { 3, 4, 5, 6 } };
    unit.customControlNames[1] = "Warmth";
    ui.names.clear();
    engine->selectPage ("Custom");

    // The names are asked for first.
    ASSERT_TRUE (unit.stepUntil ([&] { return !ui.names.empty(); }, 3000));
    unit.step (16);
    // One name so far, and it is for control 1. The wait for control 0 must survive it, so an
    // answer is matched by control and not just by its command.
    ASSERT_EQ (ui.names.size(), 1u);
    EXPECT_EQ (ui.names[0].second, "Warmth");
    EXPECT_TRUE (ui.statuses.contains ("PCM91 Custom Control name received"));
    EXPECT_TRUE (engine->isRequestAwaited());
    EXPECT_TRUE (engine->unitLink().tracker().awaits (0x1C))
        << "names control 1, so the request for control 0 stays awaited";

    ASSERT_TRUE (unit.stepUntil ([&] { return ui.statuses.contains ("PCM91 Custom KeyWords received"); }, 5000));
    EXPECT_EQ (engine->getKeywords(), (std::array<int, 4>{ { 3, 4, 5, 6 } }));

    fromUnit (pcm91::makeCustomControlValue (0x11, 0, 1, 90));
    // Custom controls share the value map with the parameters, under type 0 and the control's
    // number.
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (0, 1)), 90);
    EXPECT_TRUE (ui.statuses.contains ("PCM91 Custom control received"));
}

//==============================================================================
class EngineSoftRowDispatch : public SessionTest
{
protected:
    EngineSoftRowDispatch() : SessionTest (zelvano::modelPCM96) {}
    void SetUp() override
    {
        SessionTest::SetUp();
        engine->selectDeviceId (5); // base channel 5
        settle();
        ASSERT_EQ (engine->getDeviceIdChoice(), 5);
    }
};

TEST_F (EngineSoftRowDispatch, SoftRowsOnMachineChannelsOnly)
{
    auto expected = engine->getValues();
    // The machine is the channel minus the base channel: 7 - 5 = 2. It also becomes the type in
    // the value's key, with the controller number as the offset.
    fromUnit (juce::MidiMessage::controllerEvent (7, 50, 64)); // machine 2
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (2, 50)), 64);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM96 Machine 2 Soft Row 3 received = 64");

    fromUnit (juce::MidiMessage::controllerEvent (5, 50, 10));  // base channel: machine 0
    fromUnit (juce::MidiMessage::controllerEvent (10, 50, 10)); // machine 5
    EXPECT_EQ (engine->getValues().count (zelvano::paramKey (0, 50)), 0u);
    expected[zelvano::paramKey (2, 50)] = 64;
    // Compares the whole map, so a row written under some other key by one of the two refused
    // messages would show up as well.
    EXPECT_EQ (engine->getValues(), expected) << "only machine 2's row changed";
}

TEST_F (EngineSoftRowDispatch, ProgramChangeTakesTheLastBankSelect)
{
    engine->selectBank (2);
    // Without a bank select the bank chosen in the editor stays. The base channel itself is
    // accepted for program changes, though not for soft rows.
    fromUnit (juce::MidiMessage::programChange (5, 17)); // no bank select yet
    EXPECT_EQ (engine->getBank(), 2);
    EXPECT_EQ (engine->getPreset(), 17);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM96 preset received: 17");

    fromUnit (juce::MidiMessage::controllerEvent (6, 32, 104));
    fromUnit (juce::MidiMessage::programChange (6, 3));
    // The bank is derived from the controller value and not copied from it: 104 selects bank 10.
    EXPECT_EQ (engine->getBank(), 10);
    EXPECT_EQ (engine->getPreset(), 3);

    fromUnit (juce::MidiMessage::programChange (12, 9)); // machine 7: ignored
    EXPECT_EQ (engine->getPreset(), 3);
}

//==============================================================================

class EnginePcm70Dispatch : public SessionTest
{
protected:
    EnginePcm70Dispatch() : SessionTest (zelvano::modelPCM70) {}
    void SetUp() override
    {
        SessionTest::SetUp();
        engine->selectDeviceId (3); // MIDI channel 3
        settle();
        ASSERT_EQ (engine->getDeviceIdChoice(), 3);
    }
    // The sync's first slot (P0 slot 0: program types 4 and 12) is recalled and its dump asked
    // for; the unit stays silent, so the test's dump is the answer.
    void awaitSyncDump()
    {
        engine->readHardwareSound(); // ends a sync still running
        settle();
        // Silenced only after settling, because the read above still needs the unit's answers.
        unit.setSilent (true);
        engine->startFactoryPresetSync();
        ASSERT_TRUE (unit.stepUntil (
            [&] {
                // Both conditions are needed: the sync must regard its request as open, and the
                // tracker must be waiting for the dump of program 50. A dump injected earlier
                // would not count as the answer.
                return engine->activityData().sync.requestOutstanding
                       && engine->unitLink().tracker().awaits (0x02, 0, 50);
            },
            5000));
    }
    static juce::MidiMessage dump (int programType, int program, bool command1n = false, const char* name = "Echo")
    {
        auto d = pcm70Sim::PCM70DumpBuilder (programType, program).setChannel (2).setName (name).data();
        // Sets one bit above the channel nibble, so command 0n becomes 1n; with channel 2, 0x02
        // turns into 0x12.
        if (command1n)
            d[2] |= 0x10;
        return pcm70Sim::PCM70DumpBuilder::toMessage (d);
    }
};

TEST_F (EnginePcm70Dispatch, ParameterMessagesOnTheChosenChannelOnly)
{
    // Channels are counted from 0 in the message and from 1 in the editor: 2 here is the chosen
    // channel 3, while the 5 further down is channel 6.
    fromUnit (pcm91::makePCM70ParameterValue (2, 12, 700));
    // Offset 12 is 0x0C, hence the key 0x10C.
    EXPECT_EQ (engine->getValues().at (0x10C), 700);
    EXPECT_TRUE (engine->getTempoFlags().empty());
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM70 parameter received: T1 #12 = 700");

    fromUnit (pcm91::makePCM70ParameterValue (5, 12, 100));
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
        // Starts the sync afresh for each row, so every refused dump meets the same first slot and
        // nothing carries over from the row before.
        awaitSyncDump();
        fromUnit (c.message);
        EXPECT_EQ (engine->getPresetDatabase().count (0), 0u);
        // A refused dump does not use up the request; the sync goes on waiting for a suitable one.
        EXPECT_TRUE (engine->activityData().sync.requestOutstanding);
    }

    awaitSyncDump();
    fromUnit (dump (4, 50));
    ASSERT_EQ (engine->getPresetDatabase().count (0), 1u);
    // Stored under the slot it was asked for, preset 0, and not under the program number 50 that
    // the dump carries.
    EXPECT_EQ (engine->getPresetDatabase().at (0).preset, 0);

    // The next slot (P0 slot 1, of the same kinds) answered with the sound just stored: the unit
    // did not change program. A new sound of the slot's kind is taken.
    SCOPED_TRACE ("the same sound again");
    auto awaitsDump = [&]
    { return engine->activityData().sync.requestOutstanding && engine->unitLink().tracker().awaits (0x02, 0, 50); };
    ASSERT_TRUE (unit.stepUntil (awaitsDump, 5000));
    fromUnit (dump (4, 50));
    EXPECT_EQ (engine->getPresetDatabase().size(), 1u);

    ASSERT_TRUE (unit.stepUntil (awaitsDump, 10000));
    // Differs from the stored sound in program type and name. Type 12 is the other kind this slot
    // allows, so it is taken and the database grows to two.
    fromUnit (dump (12, 50, false, "Other"));
    EXPECT_EQ (engine->getPresetDatabase().size(), 2u);
}
