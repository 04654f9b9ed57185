#include "tests/ProgramsFixture.h"
#include "tests/EngineTestAccess.h"

using namespace enginetest;
using namespace zelvano;

namespace
{
class EngineActivity : public SessionTest
{
protected:
    // Starts an activity through the command or the reply that starts it, on a unit that then
    // stays silent, so it is still running when the test looks. Its data is its own.
    void start (Activity a)
    {
        unit.setSilent (false);
        unit.current.algorithm = 21; // nothing is learnt for it: a read of it loads its list
        switch (a)
        {
        case Activity::initialRead:
            engine->connect();
            break;
        case Activity::readBack:
            unit.setSilent (true);
            engine->selectProgram (engine->getPreset() == 3 ? 4 : 3);
            break;
        case Activity::specLoad:
            engine->readHardwareSound();
            ASSERT_TRUE (unit.stepUntil ([&] { return engine->isRunning (Activity::specLoad); }, 3000));
            unit.setSilent (true);
            break;
        case Activity::factorySync:
            unit.setSilent (true);
            engine->startFactoryPresetSync();
            break;
        case Activity::projectRestore:
            unit.setSilent (true);
            restoreProject (true);
            // The snapshot's values go to the unit: the recall is not read back, the restore waits alone.
            ASSERT_EQ (engine->activityStep(), Activity::idle);
            break;
        case Activity::idle:
            break;
        }
        ASSERT_TRUE (engine->isRunning (a));
    }

    // Restores a project that names program 2/9; with its values the unit gets them and the
    // recall is not read back, without them the read-back runs inside the restore.
    void restoreProject (bool withValues)
    {
        auto settings = engine->getMidiSettings().createCopy();
        settings.setProperty (ids::bankNumber, 2, nullptr);
        settings.setProperty (ids::preset, 9, nullptr);
        settings.removeChild (settings.getChildWithName (ids::parameterState), nullptr);
        if (withValues)
        {
            // Rows of a listed algorithm, each with a value.
            programstest::HeldSet held;
            held.algorithm = 2;
            held.definitions = { makeDef ("Reverb", "Decay", 1, 5), makeDef ("Reverb", "Size", 1, 6) };
            held.values = { { 0x105, 10 }, { 0x106, 20 } };
            settings.appendChild (programstest::snapshotOf (held), nullptr);
        }
        engine->restoreMidiSettings (settings);
    }

    const ActivityState& state() const { return engine->activityData(); }

    // The data of an activity that does not run holds its idle values.
    static bool dataIsIdle (const ActivityState& s, Activity a)
    {
        switch (a)
        {
        case Activity::initialRead:
            return s.initialRead.dueMs == 0.0;
        case Activity::readBack:
            return s.readBack.step == 0 && s.readBack.deadlineMs == 0.0;
        case Activity::specLoad:
            return s.specLoad.algorithm == -1 && s.specLoad.dueMs == 0.0 && s.specLoad.settleDeadlineMs == 0.0
                   && s.specLoad.received.empty();
        case Activity::factorySync:
            return !s.sync.requestOutstanding && s.sync.requestDueMs == 0.0 && s.sync.deadlineMs == 0.0;
        case Activity::projectRestore:
            return s.restore.notBeforeMs == 0.0;
        case Activity::idle:
            return true;
        }
        return false;
    }
};

const char* nameOf (ActivityEnd reason)
{
    switch (reason)
    {
    case ActivityEnd::completed:
        return "completed";
    case ActivityEnd::timedOut:
        return "timed out";
    case ActivityEnd::superseded:
        return "superseded";
    case ActivityEnd::localEdit:
        return "local edit";
    case ActivityEnd::readsStopped:
        return "reads stopped";
    case ActivityEnd::userStop:
        return "user stop";
    case ActivityEnd::reconnect:
        return "reconnect";
    case ActivityEnd::modelChange:
        return "model change";
    }
    return "?";
}

const ActivityEnd allReasons[] = { ActivityEnd::completed, ActivityEnd::timedOut,     ActivityEnd::superseded,
                                   ActivityEnd::localEdit, ActivityEnd::readsStopped, ActivityEnd::userStop,
                                   ActivityEnd::reconnect, ActivityEnd::modelChange };

const juce::String noDumpText = "Preset recalled, but no parameter dump was received - check MIDI OUT from PCM91 and "
                                "SysEx receive/transmit settings";
const juce::String editStoppedText =
    "Edit stopped the read-back - program not read, the rows show the values held before (Dump reads it)";
} // namespace

// Every activity ended for every reason: it is over, its data is idle, and the reason alone picks
// the texts. A sync that completed or timed out recalls the user's program, whose read-back follows.
TEST_F (EngineActivity, EachEndClearsItsActivityAndPicksItsTexts)
{
    struct Case
    {
        Activity activity;
        ActivityEnd reason;
        juce::String status;   // the last status text it writes, empty = none
        juce::String progress; // the progress text it writes, empty = none
        Activity afterwards;
    };

    std::vector<Case> cases;
    for (auto a : { Activity::initialRead, Activity::readBack, Activity::specLoad, Activity::factorySync,
                    Activity::projectRestore })
        for (auto r : allReasons)
            cases.push_back ({ a, r, {}, {}, Activity::idle });

    auto expect = [&cases] (Activity a, ActivityEnd r, juce::String status, juce::String progress, Activity after)
    {
        for (auto& c : cases)
            if (c.activity == a && c.reason == r)
                c = { a, r, std::move (status), std::move (progress), after };
    };
    expect (Activity::readBack, ActivityEnd::timedOut, noDumpText, {}, Activity::idle);
    expect (Activity::readBack, ActivityEnd::localEdit, editStoppedText, {}, Activity::idle);
    expect (Activity::factorySync, ActivityEnd::superseded, {}, "SYNC STOPPED - PRESET SELECTED", Activity::idle);
    expect (Activity::factorySync, ActivityEnd::localEdit, {}, "SYNC STOPPED - PARAMETER EDITED", Activity::idle);
    expect (Activity::factorySync, ActivityEnd::completed, "SYNC COMPLETE - 450 PCM91 factory presets saved",
            "450 / 450 (100%)", Activity::readBack);
    expect (Activity::factorySync, ActivityEnd::timedOut,
            "PCM70 SYNC STOPPED at 1/450 - no new sound received. Check PGM CHANGE = FIX, channel and MIDI OUT.", {},
            Activity::readBack);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.activity) + ", " + nameOf (c.reason));
        ASSERT_EQ (engine->activity(), Activity::idle);
        start (c.activity);
        ASSERT_EQ (engine->activity(), c.activity);
        ui.statuses.clear();
        ui.progressTexts.clear();
        const int buttonEnables = ui.syncButtonEnables;

        EXPECT_TRUE (zelvano::EngineTestAccess::endActivity (*engine, c.activity, c.reason));
        engine->finishPendingSaves(); // a sync's last save is written off the message thread
        EXPECT_FALSE (engine->isSyncSaveBeingWritten()) << "its status has been given";

        EXPECT_FALSE (engine->isRunning (c.activity));
        EXPECT_EQ (engine->activity(), c.afterwards);
        EXPECT_TRUE (dataIsIdle (state(), c.activity));
        EXPECT_EQ (ui.statuses.isEmpty() ? juce::String() : ui.statuses[ui.statuses.size() - 1], c.status);
        EXPECT_EQ (ui.progressTexts.joinIntoString ("|"), c.progress);
        EXPECT_EQ (ui.syncButtonEnables - buttonEnables, c.activity == Activity::factorySync ? 1 : 0);

        // Connect ends what still runs; the first read it starts runs out on the answering unit.
        unit.setSilent (false);
        engine->connect();
        settle();
        ASSERT_EQ (engine->activity(), Activity::idle);
    }
}

TEST_F (EngineActivity, EndingWhatDoesNotRunChangesNothing)
{
    start (Activity::readBack);
    unit.step (16);
    const int step = state().readBack.step;
    ui.statuses.clear();
    ui.progressTexts.clear();

    for (auto r : allReasons)
    {
        EXPECT_TRUE (zelvano::EngineTestAccess::endActivity (*engine, Activity::factorySync, r));
        EXPECT_TRUE (zelvano::EngineTestAccess::endActivity (*engine, Activity::specLoad, r));
    }
    EXPECT_EQ (engine->activity(), Activity::readBack);
    EXPECT_EQ (state().readBack.step, step);
    EXPECT_TRUE (ui.statuses.isEmpty());
    EXPECT_TRUE (ui.progressTexts.isEmpty());
}

// A project restore waits for the read-back of its recall: the read is its sub-step. Ending the
// read leaves the restore waiting; ending the restore leaves the read running on its own.
TEST_F (EngineActivity, ReadInsideAProjectRestore)
{
    unit.setSilent (true);
    restoreProject (false);
    EXPECT_EQ (engine->activity(), Activity::projectRestore);
    EXPECT_EQ (engine->activityStep(), Activity::readBack);
    EXPECT_TRUE (engine->isReadingBack());

    // The unit answers the read-back's request: the read is done, the restore still waits.
    unit.setSilent (false);
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 8000));
    EXPECT_EQ (engine->activity(), Activity::projectRestore);
    EXPECT_EQ (engine->activityStep(), Activity::idle);

    // Again, and the read-back's dump has an unknown algorithm: its list is loaded inside the restore.
    unit.setSilent (false);
    auto program = unit.current;
    program.algorithm = 21;
    unit.storedPrograms[2 * 50 + 9] = program;
    restoreProject (false);
    ASSERT_EQ (engine->activityStep(), Activity::readBack);
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityStep() == Activity::specLoad; }, 5000));
    EXPECT_EQ (engine->activity(), Activity::projectRestore);
    // The restore's time comes while the list still loads: the load goes on alone.
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isProjectRestorePending(); }, 5000));
    EXPECT_EQ (engine->activity(), Activity::specLoad);
    ASSERT_TRUE (unit.stepUntil ([&] { return state().specLoad.algorithm >= 0; }, 1000));
    EXPECT_EQ (state().specLoad.algorithm, 21);
}

// A recall within the first half second after connecting reads back beside the first read, which
// still goes out; the first read ending leaves the read-back running.
TEST_F (EngineActivity, RecallBesideTheFirstRead)
{
    engine->connect();
    ASSERT_EQ (engine->activity(), Activity::initialRead);

    engine->recallPreset();
    EXPECT_EQ (engine->activity(), Activity::initialRead);
    EXPECT_EQ (engine->activityStep(), Activity::readBack);
    EXPECT_TRUE (engine->isReadingHardware());

    unit.step (600);
    EXPECT_TRUE (ui.sawStatusStartingWith ("DIRECT MIDI IN / OUT: OPEN - READING HARDWARE"));
    EXPECT_EQ (engine->activity(), Activity::readBack);
}
