#include "ProgramsFixture.h"
#include "presets/Identifiers.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace programstest;

namespace
{
const juce::String readsStopped = "MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then "
                                  "Connect or Resend";
constexpr int factoryCount = 450;

bool isAnyRecall (const juce::MidiMessage& m)
{
    return m.isSysEx() && m.getSysExDataSize() >= 6 && m.getSysExData()[3] == 0x15;
}

class ProgramsSyncPcm91 : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        databaseFolder = folder.getChildFile ("db");
    }

    // Every factory program on the unit; two of them use algorithms beyond the built-in tables.
    void giveUnitItsFactoryPrograms()
    {
        for (int key = 0; key < factoryCount; ++key)
            unit.storedPrograms[key] = makeProgram (key % 15, programName (key), key);
        unit.storedPrograms[100].algorithm = 20; // learnt before the sync
        unit.storedPrograms[200].algorithm = 21; // never learnt
    }

    // What the file of the PCM 91 with Device ID 0 holds in this engine's folder, once the saves
    // the engine posted to its writer thread are written.
    PresetDatabase::Presets pcm91OnDisk (PresetDatabase::Algorithms* algorithms = nullptr) const
    {
        if (engine != nullptr)
            engine->finishPendingSaves();
        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms learnt;
        PresetDatabase (databaseFolder).load ({ zelvano::modelPCM91, 1, 3 }, presets, learnt);
        if (algorithms != nullptr)
            *algorithms = learnt;
        return presets;
    }

    // A fresh engine on a database folder of its own (for tables of cases in one test).
    void freshEngine (const juce::String& name)
    {
        engine.reset();
        databaseFolder = folder.getChildFile (name);
        engine = std::make_unique<EditorEngine> (unit, clock, databaseFolder, folder.getChildFile ("log"));
        engine->setUi (&ui);
        zelvano::EngineTestAccess::firstTickDone (*engine) = true; // as the fixture's own engine
        ASSERT_EQ (engine->getModel(), unit.model);
        unit.received.clear();
    }

    // Factory programs the sync has read so far (those holding the unit's names): where its walk is.
    int programsRead() const { return programstest::programsRead (*engine); }

    juce::File databaseFolder;
};
} // namespace

TEST_F (ProgramsSyncPcm91, FullSyncStoresAll450ProgramsAndKeepsWhatItDidNotReplace)
{
    PresetDatabase::Presets user;
    for (int key = 450; key < 500; ++key) // the bank after the factory banks
        user[key] = makeStoredDump (1, "User " + juce::String (key), key);
    storeInDatabase (*engine, user, { { 20, { makeDef ("Reverb", "Learnt", 1, 0, 255) } } });
    connectQuietly();
    giveUnitItsFactoryPrograms();
    const double start = now();

    engine->startFactoryPresetSync();
    EXPECT_EQ (ui.progressTexts.strings.getLast(), "1 / 450 (0.2%)");
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC PCM91 FACTORY PRESETS 1 / 450   P0 / 00");

    // The file is written after every tenth program: it holds what was read up to there.
    for (int checkpoint : { 10, 250 })
    {
        ASSERT_TRUE (unit.stepUntil ([&] { return programsRead() == checkpoint; }, 400000.0)) << checkpoint;
        engine->finishPendingSaves(); // written off the message thread
        const auto onDisk = pcm91OnDisk();
        EXPECT_EQ (onDisk.at (checkpoint - 1).name, programName (checkpoint - 1)) << checkpoint;
        EXPECT_EQ (onDisk.count (checkpoint), 0u) << checkpoint;
        EXPECT_EQ (onDisk.at (470).name, "User 470");
    }
    EXPECT_TRUE (ui.statuses.contains ("SYNC PCM91 FACTORY PRESETS 61 / 450   P1 / 10"));
    EXPECT_TRUE (ui.progressTexts.contains ("61 / 450 (13.6%)"));

    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 450 * 3000.0));
    const double syncMs = now() - start;
    engine->finishPendingSaves(); // the last save is written off the message thread
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC COMPLETE - 450 PCM91 factory presets saved");
    EXPECT_EQ (ui.progressTexts.strings.getLast(), "450 / 450 (100%)");
    EXPECT_DOUBLE_EQ (engine->getSyncProgress(), 1.0);

    PresetDatabase::Algorithms learnt;
    const auto onDisk = pcm91OnDisk (&learnt);
    ASSERT_EQ (onDisk.size(), 500u);
    for (int key = 0; key < factoryCount; ++key)
    {
        ASSERT_EQ (onDisk.at (key).name, programName (key)) << key;
        EXPECT_EQ (onDisk.at (key).bank, key / 50);
        EXPECT_EQ (onDisk.at (key).preset, key % 50);
    }
    EXPECT_EQ (onDisk.at (100).algorithm, 20);
    EXPECT_EQ (onDisk.at (499).name, "User 499");

    // Learnt lists survive, and an unknown algorithm met during the sync starts no load.
    EXPECT_EQ (engine->getAlgorithmDefinitions().at (20).front().name, "Learnt");
    EXPECT_EQ (learnt.at (20).front().name, "Learnt");
    EXPECT_EQ (engine->getAlgorithmDefinitions().count (21), 0u);
    EXPECT_EQ (unit.countRequests (0x16), 0);

    // One recall and one dump request per program, the request after the recall's echo window.
    std::map<int, double> recallAt;
    int recalls = 0;
    for (const auto& a : unit.received)
    {
        if (isAnyRecall (a.message))
        {
            const int key = a.message.getSysExData()[4] * 50 + a.message.getSysExData()[5];
            ++recalls;
            if (recallAt.count (key) == 0)
                recallAt[key] = a.timeMs;
        }
        else if (isRequestFor (a.message, 0x02) && a.message.getSysExData()[5] != 0x7F)
        {
            const int key = a.message.getSysExData()[5] * 50 + a.message.getSysExData()[6];
            ASSERT_EQ (recallAt.count (key), 1u) << key;
            EXPECT_GE (a.timeMs - recallAt[key], 1200.0) << key;
        }
    }
    EXPECT_EQ (recallAt.size(), (size_t) factoryCount);
    EXPECT_EQ (recalls, factoryCount);
    EXPECT_EQ (requestsFor (unit, 0x02).size(), (size_t) factoryCount);
    // The user's own program is recalled next.
    ASSERT_FALSE (queued().empty());
    EXPECT_TRUE (isRecall (queued().front(), 0, 0));

    // Each program costs its recall, the echo window, the reply and the pacing: about 1.3 s.
    EXPECT_LT (syncMs, factoryCount * 1400.0);
}

TEST_F (ProgramsSyncPcm91, RefusedProgramIsAskedThreeTimesFiveSecondsAfterEachRequestLeftThenSkipped)
{
    storeInDatabase (*engine, { { 7, makeStoredDump (2, "Older 7", 1) } });
    connectQuietly();
    giveUnitItsFactoryPrograms();
    unit.storedPrograms.erase (7); // answered with failure replies

    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 450 * 3000.0 + 20000.0));
    engine->finishPendingSaves(); // the last save is written off the message thread
    EXPECT_EQ (ui.statuses.strings.getLast(),
               "SYNC COMPLETE - 449 PCM91 factory presets saved, 1 skipped (no dump received)");

    std::vector<double> recalls, requests;
    for (const auto& a : unit.received)
    {
        if (isRecall (a.message, 0, 7))
            recalls.push_back (a.timeMs);
        else if (isRequestFor (a.message, 0x02, 0, 7))
            requests.push_back (a.timeMs);
    }
    ASSERT_EQ (recalls.size(), 3u);
    ASSERT_EQ (requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE (requests[i] - recalls[i], 1200.0) << i;
    // The time-out runs from the moment the request left, not from when it was queued.
    for (size_t i = 1; i < 3; ++i)
    {
        EXPECT_GE (recalls[i] - requests[i - 1], 5000.0) << i;
        EXPECT_LT (recalls[i] - requests[i - 1], 5100.0) << i;
    }
    EXPECT_EQ (ui.count (readsStopped), 0);

    // The program after it follows the third time-out; the copy stored before stays.
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return isRecall (m, 0, 8); }), 1);
    const auto onDisk = pcm91OnDisk();
    EXPECT_EQ (onDisk.at (7).name, "Older 7");
    EXPECT_EQ (onDisk.at (8).name, programName (8));
    EXPECT_EQ (onDisk.size(), (size_t) factoryCount);
}

TEST_F (ProgramsSyncPcm91, UnitFallingSilentStopsTheSyncWithNothingLost)
{
    PresetDatabase::Presets old;
    for (int key = 0; key < 500; ++key)
        old[key] = makeStoredDump (1, "Old", key);
    storeInDatabase (*engine, old);
    connectQuietly();
    giveUnitItsFactoryPrograms();

    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return programsRead() == 15; }, 60000.0));
    unit.setSilent (true);
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 60000.0));

    EXPECT_EQ (ui.statuses.strings.getLast(), readsStopped);
    EXPECT_GE (ui.syncButtonEnables, 1);
    EXPECT_EQ (requestsFor (unit, 0x02).size(), 15u + 3u);

    // Programs 10..14 were read after the last periodic save: the stop saved them.
    const auto onDisk = pcm91OnDisk();
    ASSERT_EQ (onDisk.size(), 500u);
    for (int key = 0; key < 15; ++key)
        EXPECT_EQ (onDisk.at (key).name, programName (key)) << key;
    for (int key = 15; key < 500; ++key)
        ASSERT_EQ (onDisk.at (key).name, "Old") << key;

    const auto sent = unit.received.size();
    unit.step (30000.0);
    EXPECT_EQ (unit.received.size(), sent);
}

TEST_F (ProgramsSyncPcm91, EveryStopSavesWhatTheSyncReadIntoItsOwnFile)
{
    struct Case
    {
        const char* cause;
        std::function<void (EditorEngine&)> stop;
    };
    const Case cases[] = {
        { "program selected", [] (EditorEngine& e) { e.recallPreset(); } },
        { "parameter edited", [] (EditorEngine& e) { e.sendParameter (e.getDefinitions().front(), 3); } },
        { "Dump button", [] (EditorEngine& e) { e.readHardwareSound(); } },
        { "Connect", [] (EditorEngine& e) { e.connect(); } },
        { "model change", [] (EditorEngine& e) { e.selectModel (zelvano::modelPCM80); } },
        { "Device ID change", [] (EditorEngine& e) { e.selectDeviceId (6); } },
    };

    giveUnitItsFactoryPrograms();
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cause);
        freshEngine ("db" + juce::String (n++));
        connectQuietly();
        engine->startFactoryPresetSync();
        ASSERT_TRUE (unit.stepUntil ([&] { return programsRead() == 7; }, 60000.0));

        c.stop (*engine);
        EXPECT_FALSE (engine->isSyncing());

        const auto onDisk = pcm91OnDisk();
        ASSERT_EQ (onDisk.size(), 7u);
        EXPECT_EQ (onDisk.at (6).name, programName (6));
    }

    // Closing the editor in the middle of a sync keeps what it read as well.
    freshEngine ("closed");
    connectQuietly();
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return programsRead() == 4; }, 60000.0));
    engine.reset();
    EXPECT_EQ (pcm91OnDisk().size(), 4u);
    freshEngine ("after"); // TearDown expects an engine
}

TEST_F (ProgramsSyncPcm91, StartClearsAPendingFirstReadAndProjectRestore)
{
    giveUnitItsFactoryPrograms();
    // A project restore waiting to re-send its snapshot, Connect pressed meanwhile (a first read
    // due inside it), and a host value held for the re-send.
    juce::ValueTree project (zelvano::ids::midiSettings);
    project.setProperty (zelvano::ids::inputId, sim::SimulatedUnit::inputId, nullptr);
    project.setProperty (zelvano::ids::inputName, sim::SimulatedUnit::inputName, nullptr);
    project.setProperty (zelvano::ids::outputId, sim::SimulatedUnit::outputId, nullptr);
    project.setProperty (zelvano::ids::outputName, sim::SimulatedUnit::outputName, nullptr);
    project.setProperty (zelvano::ids::bankNumber, 0, nullptr);
    project.setProperty (zelvano::ids::preset, 1, nullptr);
    HeldSet held;
    held.algorithm = 2;
    held.definitions = { makeDef ("Reverb", "Decay", 1, 0, 255) };
    held.values = { { 0x100, 12 } };
    project.appendChild (snapshotOf (held), nullptr);
    engine->restoreMidiSettings (project);
    ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
    ASSERT_TRUE (engine->isProjectRestorePending());
    engine->connect();
    ASSERT_TRUE (engine->isProjectRestorePending());
    ASSERT_TRUE (engine->isRunning (Activity::initialRead));
    ASSERT_GT (engine->activityData().initialRead.dueMs, 0.0);
    engine->applyAutomationValue (engine->automationIdFor (engine->getDefinitions().front()), 12);
    ASSERT_EQ (engine->settings().heldHostValues().size(), 1u);
    unit.step (8); // what left before the sync starts reaches the unit
    unit.received.clear();

    engine->startFactoryPresetSync();
    EXPECT_DOUBLE_EQ (engine->activityData().initialRead.dueMs, 0.0);
    EXPECT_FALSE (engine->isProjectRestorePending());
    EXPECT_TRUE (engine->settings().heldHostValues().empty());

    // Neither the first read nor the restore's resend cuts into the walk.
    unit.step (8000.0);
    EXPECT_TRUE (engine->isSyncing());
    EXPECT_GE (programsRead(), 3);
    EXPECT_FALSE (ui.progressTexts.contains ("SYNC STOPPED - PARAMETER EDITED"));
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return isRequestFor (m, 0x02, 0x7F, 0x7F); }), 0);
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return headerType (m) == 0x0B; }), 0);
}

TEST_F (ProgramsSyncPcm91, FinalSaveThatFailsIsNotReportedAsSaved)
{
    connectQuietly();
    giveUnitItsFactoryPrograms();
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return programsRead() == factoryCount - 1; }, 450 * 3000.0));

    // The folder turns into a plain file just before the end.
    engine->finishPendingSaves();
    ASSERT_TRUE (databaseFolder.deleteRecursively());
    ASSERT_TRUE (databaseFolder.replaceWithText ("in the way"));
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 10000.0));
    engine->finishPendingSaves(); // the last save is written off the message thread

    EXPECT_TRUE (ui.sawStatusStartingWith ("Preset database PCM91_Device_ID_0_Presets.json not saved"));
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC COMPLETE - 450 PCM91 factory presets read, but the preset "
                                              "database could not be saved - see the connection log");
    EXPECT_EQ (ui.count ("SYNC COMPLETE - 450 PCM91 factory presets saved"), 0);
}

TEST_F (ProgramsSyncPcm91, DeviceIdCommandEndsTheSyncAndReloadsTheModelForTheNewId)
{
    std::vector<juce::ValueTree> published;
    freshEngine ("device");
    EditorEngine::AutomationCallbacks callbacks;
    callbacks.midiSettingsChanged = [&published] (const juce::ValueTree& tree) { published.push_back (tree); };
    engine = std::make_unique<EditorEngine> (unit, clock, databaseFolder, folder.getChildFile ("log"), callbacks);
    engine->setUi (&ui);
    zelvano::EngineTestAccess::firstTickDone (*engine) = true; // as the fixture's own engine
    ASSERT_EQ (engine->getModel(), unit.model);

    // The file of Device ID 5 names program 0 differently from the unit's factory set.
    PresetDatabase::Presets other;
    other[0] = makeStoredDump (4, "Device Five", 0);
    ASSERT_TRUE (PresetDatabase (databaseFolder).save ({ zelvano::modelPCM91, 6, 3 }, other, {}).written);

    connectQuietly();
    giveUnitItsFactoryPrograms();
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return programsRead() == 3; }, 60000.0));
    const auto storedRequestsBefore = requestsFor (unit, 0x02).size();
    published.clear();

    engine->selectDeviceId (6);

    EXPECT_EQ (engine->getDeviceIdChoice(), 6);
    EXPECT_EQ (ui.statuses.strings.getLast(), "PCM91 Device ID 5 database loaded");
    EXPECT_EQ (engine->getPresetDatabase().at (0).name, "Device Five");
    // Published once, after the switch (at the end of the tick), with the new ID.
    engine->flushMidiSettings();
    ASSERT_EQ (published.size(), 1u);
    EXPECT_EQ ((int) published.back().getProperty (zelvano::ids::deviceId), 5);
    // The sync's walk is over: only the current program is asked for from now on.
    unit.step (30000.0);
    int storedProgramRequests = 0;
    for (const auto& a : requestsFor (unit, 0x02))
        storedProgramRequests += isRequestFor (a.message, 0x02, 0x7F, 0x7F) ? 0 : 1;
    EXPECT_LE ((size_t) storedProgramRequests, storedRequestsBefore);
    EXPECT_FALSE (ui.progressTexts.isEmpty());
    EXPECT_EQ (ui.progressTexts.strings.getLast(), "0 / 450 (0.0%)");
}
