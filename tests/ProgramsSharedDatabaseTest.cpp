#include "ProgramsFixture.h"
#include "tests/EngineTestAccess.h"

#include <unistd.h>

// Two editors (two sessions of one process: plug-in instances, or the application beside one)
// reading programs from their units into one database file, and what the user is told when that
// file is locked, links nowhere or holds entries the editor cannot place.

using namespace zelvano;

using namespace programstest;

namespace
{
const juce::String fileName = "PCM91_Device_ID_0_Presets.json";

class ProgramsSharedDatabase : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        other = std::make_unique<EditorEngine> (otherUnit, otherClock, folder.getChildFile ("db"),
                                                folder.getChildFile ("other log"));
        other->setUi (&otherUi);
        zelvano::EngineTestAccess::firstTickDone (*other) = true; // as the fixture's own engine
        ASSERT_EQ (other->getModel(), otherUnit.model);
        otherUnit.setTicker ([this] { other->tick(); });
    }

    void TearDown() override
    {
        other.reset();
        EngineTest::TearDown();
    }

    static void connect (EditorEngine& e, sim::SimulatedUnit& u)
    {
        e.refreshMidiDevices();
        e.connect();
        // The first read runs to its end (the units' current programs are not stored).
        ASSERT_TRUE (u.stepUntil ([&] { return !e.isReadingHardware() && !e.isRequestAwaited(); }, 30000.0));
        u.step (3000);
    }

    // Recalls a program the unit holds and lets the read-back store it (and post its save).
    static void readBack (EditorEngine& e, sim::SimulatedUnit& u, int bank, int preset, const juce::String& name)
    {
        u.storedPrograms[bank * 50 + preset] = makeProgram (2, name, bank + preset);
        e.selectBank (bank);
        e.selectProgram (preset);
        ASSERT_TRUE (u.stepUntil ([&] { return !e.isReadingBack(); }, 20000.0));
        ASSERT_EQ (e.getPresetDatabase().at (bank * 50 + preset).name, name);
    }

    pcmIo::ManualClock otherClock{ 10000.0 };
    sim::SimulatedUnit otherUnit{ otherClock, zelvano::modelPCM91, 0 };
    RecordingUi otherUi;
    std::unique_ptr<EditorEngine> other;
};
} // namespace

TEST_F (ProgramsSharedDatabase, TwoSessionsKeepEachOthersProgramsAndShowThemAfterTheirNextSave)
{
    connect (*engine, unit);
    connect (*other, otherUnit);

    readBack (*engine, unit, 1, 7, "Gold Plate");
    engine->finishPendingSaves();
    readBack (*other, otherUnit, 0, 12, "Small Room");

    const auto disk = presetsOnDisk (*other);
    EXPECT_EQ (disk.at (57).name, "Gold Plate");
    EXPECT_EQ (disk.at (12).name, "Small Room");
    EXPECT_EQ (other->getPresetDatabase().at (57).name, "Gold Plate"); // read in by its save

    // The first session sees the other's program once it saves again.
    readBack (*engine, unit, 2, 3, "Chamber");
    engine->finishPendingSaves();
    EXPECT_EQ (engine->getPresetDatabase().at (12).name, "Small Room");
    EXPECT_EQ (presetsOnDisk (*engine).size(), 3u);
}

TEST_F (ProgramsSharedDatabase, ALockedFileIsToldInTheStatusAndTheProgramIsWrittenByTheNextSave)
{
    connect (*engine, unit);
    {
        storage::FileLock elsewhere (engine->factoryDatabaseFile(), 0);
        ASSERT_TRUE (elsewhere.isHeld());
        readBack (*engine, unit, 1, 7, "Gold Plate");
        engine->finishPendingSaves();
        EXPECT_EQ (ui.statuses.strings.getLast(),
                   "Preset database " + fileName + " not saved - held by another editor; kept for the next save");
    }
    readBack (*engine, unit, 1, 8, "Silver Plate");
    const auto disk = presetsOnDisk (*engine);
    EXPECT_EQ (disk.at (57).name, "Gold Plate");
    EXPECT_EQ (disk.at (58).name, "Silver Plate");
}

// With no further program stored, a save the lock kept out is tried again from the tick once the
// other editor is done, and one still kept out is written when the session closes.
TEST_F (ProgramsSharedDatabase, ASaveALockKeptOutIsTriedAgainAndAtClose)
{
    connect (*engine, unit);
    {
        storage::FileLock elsewhere (engine->factoryDatabaseFile(), 0);
        ASSERT_TRUE (elsewhere.isHeld());
        readBack (*engine, unit, 1, 7, "Gold Plate");
        engine->finishPendingSaves();
        unit.step (3000); // the retries meet the lock too
        engine->finishPendingSaves();
    }
    EXPECT_EQ (presetsOnDisk (*engine).count (57), 0u);
    unit.step (3000);
    engine->finishPendingSaves();
    EXPECT_EQ (presetsOnDisk (*engine).at (57).name, "Gold Plate") << "the tick's retry wrote it";

    // Kept out again, and the session closes before any retry is due.
    {
        storage::FileLock elsewhere (engine->factoryDatabaseFile(), 0);
        readBack (*engine, unit, 1, 8, "Silver Plate");
        engine->finishPendingSaves();
    }
    const auto file = engine->factoryDatabaseFile();
    engine.reset();
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms learnt;
    PresetDatabase (file.getParentDirectory()).load ({ modelPCM91, 1, 3 }, presets, learnt);
    EXPECT_EQ (presets.at (58).name, "Silver Plate") << "written at close";
    EXPECT_EQ (presets.at (57).name, "Gold Plate");
}

TEST_F (ProgramsSharedDatabase, AFileThatCannotBeFullyUsedIsToldWhenTheModelLoadsIt)
{
    const auto file = engine->factoryDatabaseFile();
    const auto missing = folder.getChildFile ("unmounted").getChildFile (fileName);
    struct Case
    {
        const char* what;
        std::function<void()> make;
        juce::String status;
    };
    const Case cases[] = {
        { "an entry with a key no unit has",
          [&]
          {
              file.replaceWithText (
                  R"({"format": 5, "presets": [{"key": 3, "name": "Kept"}, {"key": 7000, "name": "Beyond"}]})");
          },
          "Preset database " + fileName + ": 1 entry could not be placed (program key 7000) - it stays in the file" },
        { "a link to a folder not mounted",
          [&] { ::symlink (missing.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()); },
          "Preset database " + fileName + " links to " + missing.getFullPathName()
              + ", which is missing - programs are kept in memory only" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.deleteFile();
        c.make();
        engine->configureModel (zelvano::modelPCM91);
        EXPECT_TRUE (ui.statuses.contains (c.status)) << ui.statuses.joinIntoString ("\n");
    }
    EXPECT_TRUE (file.isSymbolicLink());
}
