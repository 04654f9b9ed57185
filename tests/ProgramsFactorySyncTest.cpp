/*
 * Runs the factory preset sync of the whole engine against a simulated unit, from
 * startFactoryPresetSync to the end, a stop or a refusal. Time moves on through unit.step and
 * stepUntil, and each test then compares status texts, the database in memory, the file and the
 * messages the unit received. Two ways of walking are covered: recalls with a dump request for a
 * numbered program, and the PCM 70's program changes followed by a request for the current sound.
 * Saves are written off the message thread, so finishPendingSaves comes before a look at what they
 * left.
 */
#include "ProgramsFixture.h"
#include "ProtocolTestDumps.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace programstest;

namespace
{
// Compared as a whole text by two tests: one expects it once, the silent PCM 70 test expects it
// not at all, as that sync stops with its own message.
const juce::String readsStopped = "MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then "
                                  "Connect or Resend";

// A PCM 70 on channel 1: a program change selects a program, the current-program request is
// answered with its dump (command 0x00, program number 50). A unit that ignores program changes
// keeps sending the sound it had.
class Pcm70Responder : public sim::UnitResponder
{
public:
    explicit Pcm70Responder (bool followsProgramChanges) : follows (followsProgramChanges) {}

    void respond (const juce::MidiMessage& message, sim::SimulatedUnit& unit) override
    {
        if (message.isProgramChange())
        {
            if (follows)
                program = message.getProgramChangeNumber();
            // A program change gets no reply, whether it was followed or not. The sync can find
            // out only by asking for the current sound.
            return;
        }
        if (isPcm70CurrentRequest (message))
            unit.reply (protocolTest::sysEx (protocolTest::encodePCM70DumpBytes (0, 50, decodedBytes())));
    }

    // Builds the sound from the program selected at the moment of the request: type at 0, a name
    // of 14 characters padded with spaces from 3 to 16, and the program number at 17.
    std::vector<int> decodedBytes() const
    {
        // Firmware 3 program types of the factory banks P0..P6.
        static const int typeOfBank[] = { 4, 5, 6, 7, 8, 9, 14 };
        // Programs start at 50 with ten to a bank: 115 gives (115 - 50) / 10 = 6, type 14. The
        // limit keeps the table index valid for other numbers, so 130 would give 8 and end at 6.
        const int bank = juce::jlimit (0, 6, (program - 50) / 10);
        std::vector<int> e (167, 0);
        e[0] = typeOfBank[bank];
        const auto name = "PROG " + juce::String (program);
        for (int i = 0; i < 14; ++i)
            e[(size_t) (3 + i)] = i < name.length() ? (int) name[i] : ' ';
        // Within a bank two programs differ only in name and in this value. A unit that stays on
        // its program therefore repeats exactly the same dump, which the sync must recognise.
        e[17] = program;
        return e;
    }

    int program = 50;

private:
    bool follows;
};

using ProgramsSync = EngineTest;
using ProgramsSyncPcm80 = ModelTest<zelvano::modelPCM80>;
using ProgramsSyncPcm70 = ModelTest<zelvano::modelPCM70>;

} // namespace

TEST_F (ProgramsSyncPcm80, WalksEveryFactoryProgramAndStoresIt)
{
    // Three stored programs with three fates: 3 keeps its old copy because the unit fails to
    // deliver it, 5 is overwritten with "F5", and 210 lies past the last factory key, 199, and is
    // left alone.
    storeInDatabase (*engine,
                     { { 3, makeStoredDump (1, "Old 3", 1) },
                       { 5, makeStoredDump (1, "Old 5", 1) },
                       { 210, makeStoredDump (1, "User", 1) } }, // after the factory banks
                     { { 7, { makeDef ("A", "Learnt", 1, 0) } } });
    connectQuietly();
    for (int key = 0; key < 200; ++key)
        if (key != 3) // the unit answers this one with a failure reply
            unit.storedPrograms[key] = makeProgram (key % 10, programName (key), key);

    engine->startFactoryPresetSync();
    EXPECT_EQ (engine->getAlgorithmDefinitions().count (7), 1u); // learnt lists survive the sync
    ASSERT_GE (ui.progressTexts.size(), 2);
    EXPECT_EQ (ui.progressTexts[0], "STARTING SYNC...");
    EXPECT_EQ (ui.progressTexts[1], "1 / 200 (0.5%)");
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC PCM80 FACTORY PRESETS 1 / 200   P0 / 00");

    // After the tenth program the file holds what was read so far.
    ASSERT_TRUE (unit.stepUntil ([&] { return programsRead (*engine) == 10; }, 60000.0));
    // Waits for the writer, since reading the file straight away could find it as it was before
    // this save.
    engine->finishPendingSaves(); // written off the message thread
    auto onDisk = presetsOnDisk (*engine);
    EXPECT_EQ (onDisk.count (9), 1u);
    EXPECT_EQ (onDisk.count (10), 0u);
    EXPECT_EQ (onDisk.at (5).name, "F5");

    // The limit allows 3 s for each program, 600000 ms in all, which also has to cover the
    // repeated tries for program 3.
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 200 * 3000.0));
    engine->finishPendingSaves(); // the last save is written off the message thread
    EXPECT_EQ (ui.statuses.strings.getLast(),
               "SYNC COMPLETE - 199 PCM80 factory presets saved, 1 skipped (no dump received)");
    // A skipped program still counts as walked: 199 saved and 1 skipped make 200 / 200.
    EXPECT_EQ (ui.progressTexts.strings.getLast(), "200 / 200 (100%)");
    EXPECT_DOUBLE_EQ (engine->getSyncProgress(), 1.0);
    EXPECT_GE (ui.syncButtonEnables, 1);

    for (int key = 0; key < 200; ++key)
    {
        if (key == 3)
            continue;
        ASSERT_EQ (engine->getPresetDatabase().count (key), 1u) << key;
        EXPECT_EQ (engine->getPresetDatabase().at (key).name, programName (key));
        // The key splits into bank and preset by 50, so the last one, 199, is bank 3, preset 49.
        EXPECT_EQ (engine->getPresetDatabase().at (key).bank, key / 50);
        EXPECT_EQ (engine->getPresetDatabase().at (key).preset, key % 50);
    }
    // Tried three times, then skipped: the copy stored before stays.
    EXPECT_EQ (engine->getPresetDatabase().at (3).name, "Old 3");
    EXPECT_EQ (engine->getPresetDatabase().at (210).name, "User");
    PresetDatabase::Algorithms learntOnDisk;
    // The 200 factory keys, with the old copy at 3 among them, and the user's 210.
    EXPECT_EQ (presetsOnDisk (*engine, &learntOnDisk).size(), 201u);
    EXPECT_EQ (learntOnDisk.at (7).front().name, "Learnt");

    // Each try recalls the program again before asking for it, hence three recalls and three
    // requests for 0 / 3, against a single request for a program that answers.
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return isRecall (m, 0, 3); }), 3);
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return isRequestFor (m, 0x02, 0, 3); }), 3);
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return isRequestFor (m, 0x02, 3, 49); }), 1);

    // The user's own program is recalled and read back.
    EXPECT_EQ (engine->activityData().readBack.step, 1);
    ASSERT_EQ (queued().size(), 1u);
    EXPECT_TRUE (isRecall (queued().front(), 0, 0));
}

TEST_F (ProgramsSyncPcm80, StoppedSyncKeepsEveryProgramStoredBefore)
{
    // Every factory key starts with an "Old" copy, so a sync that cleared the database first would
    // show up as missing keys after the stop.
    PresetDatabase::Presets old;
    for (int key = 0; key < 200; ++key)
    {
        unit.storedPrograms[key] = makeProgram (key % 10, programName (key), key);
        old[key] = makeStoredDump (1, "Old", key);
    }
    storeInDatabase (*engine, old);
    connectQuietly();
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return programsRead (*engine) == 3; }, 20000.0));

    // Choosing a program by hand ends the sync. By then keys 0 to 2 have been read, so the file
    // must hold the new names up to 2 and "Old" from 3 on.
    engine->selectBank (1);
    engine->selectProgram (4);

    EXPECT_FALSE (engine->isSyncing());
    EXPECT_TRUE (ui.progressTexts.contains ("SYNC STOPPED - PRESET SELECTED"));
    const auto onDisk = presetsOnDisk (*engine);
    ASSERT_EQ (onDisk.size(), 200u);
    EXPECT_EQ (onDisk.at (0).name, "F0");
    EXPECT_EQ (onDisk.at (2).name, "F2");
    EXPECT_EQ (onDisk.at (3).name, "Old");
    EXPECT_EQ (onDisk.at (199).name, "Old");
}

TEST_F (ProgramsSync, SilentUnitStopsTheSyncThroughTheUnansweredRequests)
{
    connectQuietly();
    // Silence begins after connecting, so the engine starts the sync with a working connection and
    // loses the unit during it.
    unit.setSilent (true);
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 60000.0));

    EXPECT_EQ (ui.count (readsStopped), 1);
    EXPECT_GE (ui.syncButtonEnables, 1);
    // After this stop nothing more is waiting to be sent, not even a recall of the user's own
    // program as at the end of a complete sync.
    EXPECT_TRUE (queued().empty());
    EXPECT_EQ (requestsFor (unit, 0x02).size(), 3u);
    engine->finishPendingSaves();                               // written off the message thread
    EXPECT_TRUE (engine->factoryDatabaseFile().existsAsFile()); // saved at the stop
    // Another 20 s without a further request show that the stop is final and no retry is still
    // pending.
    unit.step (20000.0);
    EXPECT_EQ (requestsFor (unit, 0x02).size(), 3u);
}

TEST_F (ProgramsSync, RefusedWithoutPortsAndOnSoftRowModels)
{
    unit.setPortsPresent (false);
    // The engine has to look at the devices again before it notices that the ports are gone.
    engine->refreshMidiDevices();
    engine->startFactoryPresetSync();
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC NOT STARTED - select both MIDI ports and try again");
    EXPECT_FALSE (engine->isSyncing());

    // The ports are still missing here, yet the answer is about the model: that check comes before
    // the one for ports.
    engine->selectModel (zelvano::modelPCM92);
    engine->startFactoryPresetSync();
    EXPECT_EQ (ui.statuses.strings.getLast(), "This model does not support factory preset sync");
    EXPECT_FALSE (engine->isSyncing());
}

//==============================================================================
TEST_F (ProgramsSyncPcm70, WalksTheFactoryBanksByProgramChange)
{
    // Key 400 lies beyond the factory programs, and it must be there beside the 42 new ones at the
    // end, making 43.
    storeInDatabase (*engine, { { 400, makeStoredDump (7, "Register", 1) } }); // nothing is erased on the PCM 70
    connectQuietly();
    unit.setResponder (std::make_unique<Pcm70Responder> (true));

    engine->startFactoryPresetSync();
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC PCM70 1 / 42 - P0.0");
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 42 * 3000.0));
    engine->finishPendingSaves(); // the last save is written off the message thread
    EXPECT_EQ (ui.statuses.strings.getLast(), "SYNC COMPLETE - 42 PCM70 factory presets saved");

    ASSERT_EQ (engine->getPresetDatabase().size(), 43u);
    EXPECT_EQ (engine->getPresetDatabase().at (0).name, "PROG 50");
    EXPECT_EQ (engine->getPresetDatabase().at (50).name, "PROG 60");   // index 10: P1 slot 0
    // The banks do not all contribute ten programs, so an index does not convert by dividing.
    // Index 41 is P6 slot 5: program 50 + 6 * 10 + 5 = 115, stored under 6 * 50 + 5 = 305.
    EXPECT_EQ (engine->getPresetDatabase().at (305).name, "PROG 115"); // index 41: P6 slot 5
    EXPECT_EQ (engine->getPresetDatabase().at (305).programType, 14);
    EXPECT_EQ (engine->getPresetDatabase().at (400).name, "Register");
    EXPECT_EQ (presetsOnDisk (*engine).size(), 43u);

    // Each program change left once, and its request 750 ms after it.
    std::vector<double> changes, requests;
    for (const auto& a : unit.received)
    {
        if (a.message.isProgramChange())
            changes.push_back (a.timeMs);
        else if (isPcm70CurrentRequest (a.message))
            requests.push_back (a.timeMs);
    }
    ASSERT_GE (changes.size(), 42u);
    ASSERT_GE (requests.size(), 42u);
    EXPECT_NEAR (requests[0] - changes[0], 750.0, 30.0);
}

TEST_F (ProgramsSyncPcm70, SameSoundAgainIsNotANewProgram)
{
    connectQuietly();
    // The unit stays on program 50. Its first dump is accepted as P0.0, but after the change to 51
    // the same sound comes back, and storing it would file program 50 under the wrong key.
    unit.setResponder (std::make_unique<Pcm70Responder> (false));
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 60000.0));

    EXPECT_EQ (ui.count ("PCM70 SYNC STOPPED at 2/42 - no new sound received. Check PGM CHANGE = FIX, channel and "
                         "MIDI OUT."),
               1);
    ASSERT_EQ (engine->getPresetDatabase().count (0), 1u);
    EXPECT_EQ (engine->getPresetDatabase().at (0).name, "PROG 50");
    EXPECT_EQ (engine->getPresetDatabase().count (1), 0u);
    EXPECT_EQ (presetsOnDisk (*engine).size(), 1u);

    int requestsForSecond = 0;
    int changesTo51 = 0;
    for (const auto& a : unit.received)
    {
        changesTo51 += a.message.isProgramChange() && a.message.getProgramChangeNumber() == 51 ? 1 : 0;
        // Uses the count updated just above, so requests made for program 50 are left out and
        // counting starts with the first change to 51. Three tries give three changes and three
        // requests.
        requestsForSecond += changesTo51 > 0 && isPcm70CurrentRequest (a.message) ? 1 : 0;
    }
    EXPECT_EQ (changesTo51, 3);
    EXPECT_EQ (requestsForSecond, 3);
}

// Without any answer the sync stops at the first program, 1/42, after three requests. Unlike the
// sync by dump requests, it reports this itself, and the general message about stopped MIDI reads
// must not appear as well.
TEST_F (ProgramsSyncPcm70, SilentUnitStopsAfterThreeTimeOuts)
{
    connectQuietly();
    unit.setSilent (true);
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isSyncing(); }, 60000.0));
    EXPECT_EQ (ui.statuses.strings.getLast(),
               "PCM70 SYNC STOPPED at 1/42 - no new sound received. Check PGM CHANGE = FIX, channel and MIDI OUT.");
    EXPECT_EQ (ui.count (readsStopped), 0);
    EXPECT_EQ (unit.countReceived (isPcm70CurrentRequest), 3);
}
