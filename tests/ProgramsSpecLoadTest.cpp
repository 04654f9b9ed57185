/*
 * Checks how the engine learns the parameter list of an algorithm it has no table for, and how it
 * then asks for values and display texts. A dump names the algorithm, the engine asks the
 * simulated unit for one specification per address (0x16), and the accepted ones become rows that
 * are kept per algorithm and written to the preset database. Later requests fetch a row's value
 * (0x0B) and its text (0x17). The cases step the unit until a condition holds, then compare the
 * engine's state with the messages received or still queued. A load that yields nothing or is
 * overtaken by another program must leave no list behind.
 */
#include "ProgramsFixture.h"
#include "model/PCM90Parameters.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace programstest;

namespace
{
class ProgramsSpecLoad : public EngineTest
{
protected:
    // Algorithm 15 is beyond the PCM 91's own tables; the unit describes five of its parameters,
    // two of which may never become rows.
    void giveUnitAnUnknownAlgorithm()
    {
        unit.current = makeProgram (15, "Learnt", 4);
        // The key is the type times 0x100 plus the offset, so 0x105 is type 1, offset 5 and 0x203
        // is type 2, offset 3. The last number is the row's maximum.
        unit.specs[0x100] = { "Reverb", "Decay", 255 };
        unit.specs[0x105] = { "Reverb", "Mix", 100 };
        unit.specs[0x203] = { "Delay", "Delay Time", 500 };
        // This name, with its leading question mark, and the maximum of 0 below are the two
        // specifications that get dropped. Both offsets lie inside the range asked for, so the
        // unit does answer them and the engine has to filter them out.
        unit.specs[0x107] = { "Reverb", "?Hidden", 10 };
        unit.specs[0x108] = { "Reverb", "Zero", 0 };
    }
};

using ProgramsSpecLoadPcm80 = ModelTest<zelvano::modelPCM80>;

juce::StringArray namesOf (const std::vector<zelvano::ParamDef>& list)
{
    juce::StringArray names;
    for (const auto& d : list)
        names.add (d.name);
    return names;
}
} // namespace

TEST_F (ProgramsSpecLoad, DumpOfAnUnknownAlgorithmLearnsItsListAndKeepsItInTheDatabase)
{
    connectQuietly();
    giveUnitAnUnknownAlgorithm();
    engine->readHardwareSound();

    // The algorithm number is taken from the dump before any list exists. Until the load ends
    // there are no rows and the page reads Loading.
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->getAlgorithm() == 15; }, 5000.0));
    EXPECT_TRUE (engine->getDefinitions().empty());
    EXPECT_EQ (engine->getPage(), "Loading");
    // Read once the stepping has noticed the dump, so it may be slightly later than the dump
    // itself. The check on the first request therefore allows 16 ms less than the 300 ms pause.
    const double dumpAt = now();

    ASSERT_TRUE (unit.stepUntil ([&] { return ui.count ("Preset parameters loaded from PCM91") > 0; }, 60000.0));

    const auto specRequests = requestsFor (unit, 0x16);
    // Type 1 has offsets 0 to 85 and type 2 offsets 0 to 31, 118 addresses in all. Index 85 is
    // thus the last type 1 request, and the addresses the unit does not describe are asked for as
    // well.
    ASSERT_EQ (specRequests.size(), 86u + 32u);
    EXPECT_GE (specRequests.front().timeMs - dumpAt, 300.0 - 16.0);
    EXPECT_TRUE (isRequestFor (specRequests.front().message, 0x16, 1, 0));
    EXPECT_TRUE (isRequestFor (specRequests[85].message, 0x16, 1, 85));
    EXPECT_TRUE (isRequestFor (specRequests.back().message, 0x16, 2, 31));

    // Key order, then the Custom page rows.
    const auto custom = zelvano::nonAlgorithmRowsForModel (zelvano::modelPCM91);
    ASSERT_EQ (engine->getDefinitions().size(), 3u + custom.size());
    // The names are cut right after Delay Time, so the Custom page rows behind it do not take part
    // in the comparison.
    EXPECT_EQ (
        namesOf (engine->getDefinitions()).joinIntoString ("|").upToFirstOccurrenceOf ("|Delay Time", true, false),
        "Decay|Mix|Delay Time");
    EXPECT_EQ (engine->getDefinitions()[2].type, 2);
    EXPECT_EQ (engine->getDefinitions()[2].offset, 3);
    EXPECT_EQ (engine->getDefinitions()[2].max, 500);
    EXPECT_EQ (engine->getDefinitions().back().name, custom.back().name);
    EXPECT_EQ (engine->activityData().specLoad.algorithm, -1);

    ASSERT_EQ (engine->getAlgorithmDefinitions().count (15), 1u);
    // The kept list has the three learnt rows only. The Custom page rows are added to the
    // session's definitions and are not stored with the algorithm.
    EXPECT_EQ (engine->getAlgorithmDefinitions().at (15).size(), 3u);
    PresetDatabase::Algorithms learnt;
    // The second argument receives the learnt lists read from the file, which shows that the list
    // reached the disk and not just the session.
    presetsOnDisk (*engine, &learnt);
    ASSERT_EQ (learnt.count (15), 1u);
    EXPECT_EQ (namesOf (learnt[15]), namesOf (engine->getAlgorithmDefinitions().at (15)));

    // The display texts of the learnt rows follow.
    unit.step (2000.0);
    // One text request for each learnt row; the appended Custom page rows cause none.
    EXPECT_EQ (requestsFor (unit, 0x17).size(), 3u);

    // A later dump of the same algorithm shows the list at once, without a new load.
    const auto before = requestsFor (unit, 0x16).size();
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->getDefinitions().empty() && !engine->hasTickWork(); }, 10000.0));
    EXPECT_EQ (engine->getDefinitions().size(), 3u + custom.size());
    EXPECT_EQ (requestsFor (unit, 0x16).size(), before);
}

TEST_F (ProgramsSpecLoad, LoadWithoutAcceptedSpecificationsEndsQuietly)
{
    connectQuietly();
    unit.current = makeProgram (15, "Nothing", 1); // no specs: every request fails
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->getAlgorithm() == 15; }, 5000.0));
    // The start has to be seen first: -1 also stands for no load at all, so waiting for -1 alone
    // could succeed before the load had begun.
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityData().specLoad.algorithm == 15; }, 2000.0));
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityData().specLoad.algorithm == -1; }, 60000.0));

    // A failed request does not cut the walk short; all 86 + 32 addresses are still tried.
    EXPECT_EQ (requestsFor (unit, 0x16).size(), 118u);
    EXPECT_TRUE (engine->getDefinitions().empty());
    EXPECT_EQ (engine->getPage(), "Loading");
    // No entry is made at all, not even an empty one, so the algorithm still counts as unknown.
    EXPECT_EQ (engine->getAlgorithmDefinitions().count (15), 0u);
    EXPECT_EQ (ui.count ("Preset parameters loaded from PCM91"), 0);
}

TEST_F (ProgramsSpecLoad, ProgramChangeDuringTheLoadDiscardsWhatArrived)
{
    connectQuietly();
    giveUnitAnUnknownAlgorithm();
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityData().specLoad.algorithm == 15; }, 5000.0));
    // At least one specification must have arrived, or there would be nothing to discard and the
    // checks below would prove little.
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->activityData().specLoad.received.empty(); }, 5000.0));

    // The program changes under the load: a project's snapshot of algorithm 16 comes back.
    HeldSet other;
    other.algorithm = 16;
    other.definitions = { makeDef ("Reverb", "Other", 1, 1) };
    engine->restoreParameterSnapshot (snapshotOf (other));
    // Restoring a snapshot does not end the load at once, unlike a dump of another algorithm. The
    // load runs on and its result is thrown away at the end, because the session now holds
    // algorithm 16.
    ASSERT_TRUE (engine->isRunning (Activity::specLoad));

    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isRunning (Activity::specLoad); }, 60000.0));
    EXPECT_TRUE (engine->activityData().specLoad.received.empty());
    EXPECT_EQ (namesOf (engine->getDefinitions()), juce::StringArray ("Other"));
    EXPECT_EQ (engine->getAlgorithmDefinitions().count (15), 0u);
    EXPECT_EQ (ui.count ("Preset parameters loaded from PCM91"), 0);
    // The load is over: replies from device 0x7F are taken again.
    EXPECT_EQ (engine->activityData().specLoad.algorithm, -1);
}

TEST_F (ProgramsSpecLoad, BuiltInAlgorithmsAndRepeatedStartsAskNothing)
{
    connectQuietly();
    // The first, a middle and the last of the built-in algorithms 0 to 14.
    for (int algorithm : { 0, 7, 14 })
    {
        unit.current = makeProgram (algorithm, "Built In", algorithm);
        engine->readHardwareSound();
        // Well beyond the pause of about 300 ms between a dump and the first specification
        // request, so a load started by mistake would show here.
        unit.step (2000.0);
        ASSERT_EQ (engine->getAlgorithm(), algorithm);
        EXPECT_EQ (requestsFor (unit, 0x16).size(), 0u) << algorithm;
        EXPECT_FALSE (engine->isRunning (Activity::specLoad)) << algorithm;
    }

    // Algorithm 20 has no list: every offset is asked for once (the unit describes none of them).
    unit.current = makeProgram (20, "Unknown", 3);
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityData().specLoad.algorithm == 20; }, 5000.0));
    // The wait ends in the step that starts the load, so now() is still its start time and the
    // deadline can be compared exactly.
    EXPECT_DOUBLE_EQ (engine->activityData().specLoad.settleDeadlineMs, now() + 3500.0);
    unit.sendDumpUnasked(); // the same algorithm again while it loads
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isRunning (Activity::specLoad); }, 60000.0));
    const auto asked = requestsFor (unit, 0x16);
    EXPECT_EQ (asked.size(), 118u);
    // The total alone would also be 118 if one address were asked twice and another left out.
    // Bytes 5 and 6 hold type and offset, and the set counts each pair once.
    std::set<std::pair<int, int>> addresses;
    for (const auto& a : asked)
        addresses.insert ({ a.message.getSysExData()[5], a.message.getSysExData()[6] });
    EXPECT_EQ (addresses.size(), 118u);
}

TEST_F (ProgramsSpecLoadPcm80, AsksForAllTypeOneOffsetsAndAppendsAdjust)
{
    connectQuietly();
    unit.current = makeProgram (3, "Inverse", 2);
    // 0x16D is type 1, offset 109, the last of the 110 type 1 offsets this model is asked for. A
    // walk that stopped at 85, as on the PCM 91, would miss it.
    unit.specs[0x16D] = { "Reverb", "Last", 99 };
    unit.specs[0x20E] = { "Delay", "Type Two", 12 };
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return ui.count ("Preset parameters loaded from PCM80") > 0; }, 60000.0));

    EXPECT_EQ (requestsFor (unit, 0x16).size(), 110u + 32u);
    ASSERT_EQ (engine->getDefinitions().size(), 3u);
    EXPECT_EQ (engine->getDefinitions()[0].name, "Last");
    EXPECT_EQ (engine->getDefinitions()[1].name, "Type Two");
    EXPECT_EQ (engine->getDefinitions()[2].name, "ADJUST");
    EXPECT_NE (engine->getDefinitions()[2].kind, zelvano::kindSysEx);
    // ADJUST is added to the session's rows only, so the kept list has two entries where the
    // definitions have three.
    EXPECT_EQ (engine->getAlgorithmDefinitions().at (3).size(), 2u);
}

//==============================================================================
TEST_F (ProgramsSpecLoad, DisplayRequestsSkipFixedRowsAndAreNeverQueuedTwice)
{
    connectQuietly();
    auto fixed = makeDef ("A", "Fixed", 1, 2, 0);
    const auto control = makeDef ("A", "Control 1", 0, 0, 127, zelvano::kindCustomControl);
    HeldSet held;
    held.algorithm = 3;
    // Five rows, but only two addresses to ask for: the twin shares type 1, offset 1 with Decay,
    // the fixed row has a maximum of 0, and the control is not a SysEx parameter. That leaves 1/1
    // and 2/4.
    held.definitions = { makeDef ("A", "Decay", 1, 1), makeDef ("A", "Decay twin", 1, 1), fixed, control,
                         makeDef ("B", "Delay", 2, 4) };
    engine->restoreParameterSnapshot (snapshotOf (held));
    ASSERT_EQ (engine->getDefinitions().size(), held.definitions.size());
    unit.received.clear();
    ui.stateTexts.clear();

    // The value and text requests of the session's rows, in order: those that reached the unit,
    // then those still queued.
    auto valueAndTextRequests = [this]
    {
        std::vector<juce::MidiMessage> asked;
        auto keep = [&asked] (const juce::MidiMessage& m)
        {
            if (isRequestFor (m, 0x0B) || isRequestFor (m, 0x17))
                asked.push_back (m);
        };
        for (const auto& a : unit.received)
            keep (a.message);
        for (const auto& m : queued())
            keep (m);
        return asked;
    };

    // A custom control edit has every value and text read again. Each value the unit answers asks
    // for its row's text while that request still waits in the queue: it is not queued twice.
    engine->sendParameter (control, 5);
    ASSERT_TRUE (zelvano::EngineTestAccess::isDisplayRefreshPending (*engine));
    ASSERT_TRUE (
        unit.stepUntil ([&] { return !zelvano::EngineTestAccess::isDisplayRefreshPending (*engine); }, 3000.0));
    EXPECT_TRUE (ui.stateTexts.contains ("READING"));
    unit.step (3000.0);
    const auto q = valueAndTextRequests();
    // A value and a text for each of the two addresses, with the text right behind its value.
    ASSERT_EQ (q.size(), 4u);
    EXPECT_TRUE (isRequestFor (q[0], 0x0B, 1, 1));
    EXPECT_TRUE (isRequestFor (q[1], 0x17, 1, 1));
    EXPECT_TRUE (isRequestFor (q[2], 0x0B, 2, 4));
    EXPECT_TRUE (isRequestFor (q[3], 0x17, 2, 4));

    // Nothing is asked while a read-back or a sync runs. The unit's own values are not taken then,
    // and the tick holds the refresh back, so the requests for texts are asked for directly.
    unit.received.clear();
    unit.setFailureReplies (true); // the read-back keeps asking for its dump
    engine->recallPreset();
    unit.step (400.0);
    ASSERT_TRUE (engine->isReadingBack());
    // Three ways to ask for texts are tried: all rows, a single row and a page change. None may
    // send or queue anything.
    zelvano::EngineTestAccess::requestAllParameterDisplays (*engine, false);
    zelvano::EngineTestAccess::requestParameterDisplay (*engine, engine->getDefinitions()[0]);
    engine->selectPage ("A");
    unit.step (400.0);
    ASSERT_TRUE (engine->isReadingBack());
    EXPECT_TRUE (valueAndTextRequests().empty());

    // The received messages are not cleared again, so the last check covers the read-back and the
    // sync together.
    engine->startFactoryPresetSync();
    ASSERT_TRUE (engine->isSyncing());
    engine->selectPage ("B");
    unit.step (400.0);
    ASSERT_TRUE (engine->isSyncing());
    EXPECT_TRUE (valueAndTextRequests().empty());
}

TEST_F (ProgramsSpecLoad, CustomPageAlsoAsksForControlNamesAndKeywords)
{
    connectQuietly();
    HeldSet held;
    held.definitions = zelvano::makePCM90AlgorithmParameters (0);
    engine->restoreParameterSnapshot (snapshotOf (held));
    ASSERT_EQ (engine->getDefinitions().size(), held.definitions.size());
    engine->selectPage ("Custom");

    int valueRequests = 0, displayRequests = 0;
    // Nothing has been stepped since the page was selected, so its requests are still in the
    // queue.
    for (const auto& m : queued())
    {
        valueRequests += isRequestFor (m, 0x0B) ? 1 : 0;
        displayRequests += isRequestFor (m, 0x17) ? 1 : 0;
    }
    int kindZeroOnPage = 0;
    for (const auto& d : engine->currentPageDefinitions())
        kindZeroOnPage += d.kind == zelvano::kindSysEx ? 1 : 0;
    EXPECT_EQ (valueRequests, kindZeroOnPage);
    EXPECT_EQ (displayRequests, kindZeroOnPage);
    auto q = queued();
    // Guards the index below: size() is unsigned, and subtracting 2 from a smaller size would wrap
    // around.
    ASSERT_GE (q.size(), 2u);
    EXPECT_TRUE (isRequestFor (q[q.size() - 2], 0x1C, 0, 0));
    EXPECT_TRUE (isRequestFor (q.back(), 0x1D, 0, 0));
}

TEST_F (ProgramsSpecLoad, EditOfASizeParameterRereadsEveryValueAndTextOnceTheEditHasSettled)
{
    connectQuietly();
    HeldSet held;
    held.algorithm = 3;
    held.definitions = { makeDef ("A", "Size", 1, 1), makeDef ("A", "Decay", 1, 2), makeDef ("B", "Delay", 2, 0) };
    held.values = { { 0x101, 5 }, { 0x102, 6 }, { 0x200, 7 } };
    engine->restoreParameterSnapshot (snapshotOf (held));
    ASSERT_EQ (engine->getValues(), held.values);
    const double editAt = now();
    engine->sendParameter (engine->getDefinitions()[0], 9);
    EXPECT_TRUE (zelvano::EngineTestAccess::isDisplayRefreshPending (*engine));

    ASSERT_TRUE (
        unit.stepUntil ([&] { return !zelvano::EngineTestAccess::isDisplayRefreshPending (*engine); }, 3000.0));
    // The refresh waits at least 600 ms after the edit.
    EXPECT_GE (now() - editAt, 600.0);
    unit.step (3000.0);

    auto asked = [this] (int wanted, int type, int offset) {
        return unit.countReceived ([=] (const juce::MidiMessage& m) { return isRequestFor (m, wanted, type, offset); });
    };
    EXPECT_EQ (asked (0x0B, 1, 2), 1);
    EXPECT_EQ (asked (0x17, 1, 2), 1);
    EXPECT_EQ (asked (0x0B, 2, 0), 1);
    EXPECT_EQ (asked (0x17, 2, 0), 1);
    EXPECT_GE (asked (0x17, 1, 1), 1); // the edited one: by the edit itself and by the refresh
}

TEST_F (ProgramsSpecLoad, DumpOfAnotherAlgorithmDropsARunningLoadWhole)
{
    connectQuietly();
    giveUnitAnUnknownAlgorithm();
    engine->readHardwareSound();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityData().specLoad.algorithm == 15; }, 5000.0));
    unit.step (1000.0);
    const auto askedBefore = requestsFor (unit, 0x16).size();
    ASSERT_GT (askedBefore, 0u);
    // Some but not all of the 118 requests have gone out, so the load is truly under way when the
    // program changes.
    ASSERT_LT (askedBefore, 118u);

    // The program changes on the unit to one with a built-in list while the load runs.
    unit.current = makeProgram (2, "Built In", 9);
    unit.sendDumpUnasked();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->getAlgorithm() == 2; }, 2000.0));

    EXPECT_EQ (engine->activityData().specLoad.algorithm, -1);
    EXPECT_TRUE (engine->activityData().specLoad.received.empty());
    // The specification requests still waiting must be removed too, or the unit would go on
    // answering for a program it has left.
    for (const auto& m : zelvano::EngineTestAccess::outgoingMessages (*engine))
        EXPECT_FALSE (isRequestFor (m, 0x16));
    unit.step (10000.0);
    EXPECT_LE (requestsFor (unit, 0x16).size(), askedBefore + 1); // at most the one already on its way
    EXPECT_EQ (engine->getAlgorithmDefinitions().count (15), 0u);

    // The next program of algorithm 15 is learnt in full.
    unit.current = makeProgram (15, "Learnt", 4);
    engine->readHardwareSound();
    // The dropped load never reported success, so this message can only come from the second one.
    // The three rows show that it started afresh.
    ASSERT_TRUE (unit.stepUntil ([&] { return ui.count ("Preset parameters loaded from PCM91") > 0; }, 60000.0));
    EXPECT_EQ (engine->getAlgorithmDefinitions().at (15).size(), 3u);
}
