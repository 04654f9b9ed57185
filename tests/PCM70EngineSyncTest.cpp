// The PCM 70's factory sync by program change against a simulated unit: the whole walk on both
// firmwares, and the stop when the unit does not change its sound.

#include "PCM70EngineFixture.h"

using namespace zelvano;

namespace pcm70EngineTest
{

namespace
{
const char* const stopText = " - no new sound received. Check PGM CHANGE = FIX, channel and MIDI OUT.";
} // namespace

class PCM70EngineSync : public PCM70EngineTest
{
protected:
    // Also lets the recall that follows the end reach the unit.
    bool runUntilSyncEnds (double maxMs)
    {
        const bool ended = unit.stepUntil ([this] { return !engine->isSyncing(); }, maxMs);
        engine->finishPendingSaves(); // the last save is written off the message thread
        unit.step (100);
        return ended;
    }

    // What the walk must send: every factory program of the firmware in bank and slot order.
    static std::vector<int> factoryProgramChanges (int firmware)
    {
        std::vector<int> numbers;
        const auto& counts = pcm70::factoryCounts (firmware == 2 ? pcm70::firmware2 : pcm70::firmware3);
        for (int bank = 0; bank < 7; ++bank)
            for (int slot = 0; slot < counts[(size_t) bank]; ++slot)
                numbers.push_back (PCM70Responder::factoryProgramNumber (bank, slot));
        return numbers;
    }
};

TEST_F (PCM70EngineSync, WalksEveryFactoryProgramOnBothFirmwares)
{
    for (int firmware : { 2, 3 })
    {
        SCOPED_TRACE ("firmware " + std::to_string (firmware));
        // A program kept from before (a register) survives: the PCM 70 sync erases nothing.
        pcm91::EffectDump kept{};
        kept.algorithm = kept.programType = 7;
        kept.name = "KEEP";
        kept.bank = 7;
        kept.preset = 3;
        storeInDatabase (firmware, 1, { { 7 * 50 + 3, kept } });
        usePcm70 (firmware);
        ASSERT_EQ (engine->getPresetDatabase().count (7 * 50 + 3), 1u);
        connectAndRead();
        const int count = firmware == 2 ? 43 : 42;
        const auto expectedChanges = factoryProgramChanges (firmware);
        ASSERT_EQ ((int) expectedChanges.size(), count);

        engine->startFactoryPresetSync();
        EXPECT_TRUE (ui.progressTexts.contains ("STARTING SYNC..."));
        EXPECT_TRUE (ui.statuses.contains ("SYNC PCM70 1 / " + juce::String (count) + " - P0.0"));
        ASSERT_TRUE (runUntilSyncEnds (count * 3000.0));

        EXPECT_TRUE (ui.statuses.contains ("SYNC COMPLETE - " + juce::String (count) + " PCM70 factory presets saved"));
        EXPECT_TRUE (ui.statuses.contains ("SYNC PCM70 11 / " + juce::String (count) + " - P1.0"));
        EXPECT_TRUE (ui.progressTexts.contains (juce::String (count) + " / " + juce::String (count) + " (100%)"));
        EXPECT_GT (ui.syncButtonEnables, 0);

        // One program change and one request per program, then the user's program is recalled.
        auto changes = programChangesReceived();
        ASSERT_EQ ((int) changes.size(), count + 1);
        EXPECT_EQ (changes.back(), 50);
        changes.pop_back();
        EXPECT_EQ (changes, expectedChanges);
        EXPECT_EQ (countCurrentProgramRequests(), count);

        // Every program under bank x 50 + slot with the unit's sound.
        const auto& counts = pcm70::factoryCounts (firmware == 2 ? pcm70::firmware2 : pcm70::firmware3);
        for (int bank = 0; bank < 7; ++bank)
        {
            for (int slot = 0; slot < counts[(size_t) bank]; ++slot)
            {
                const auto sound = PCM70Responder::factorySound (firmware, bank, slot);
                const int key = bank * 50 + slot;
                ASSERT_EQ (engine->getPresetDatabase().count (key), 1u) << key;
                const auto& stored = engine->getPresetDatabase().at (key);
                EXPECT_EQ (stored.bank, bank);
                EXPECT_EQ (stored.preset, slot);
                EXPECT_EQ (stored.programType, sound.programType) << key;
                EXPECT_EQ (stored.name, sound.name) << key;
                for (int p = 0; p < 90; ++p)
                    ASSERT_EQ (stored.type1[(size_t) p], sound.values[(size_t) p]) << key << " parameter " << p;
            }
        }
        EXPECT_EQ ((int) engine->getPresetDatabase().size(), count + 1);
        EXPECT_EQ (engine->getPresetDatabase().at (7 * 50 + 3).name, "KEEP");

        // The file of this firmware holds them all; the other firmware's file is another one.
        ASSERT_TRUE (databaseFile (firmware).existsAsFile());
        EXPECT_FALSE (databaseFile (firmware == 2 ? 3 : 2).exists());
        const auto onDisk = databaseOnDisk (firmware);
        ASSERT_EQ (onDisk.size(), engine->getPresetDatabase().size());
        for (const auto& [key, dump] : engine->getPresetDatabase())
        {
            ASSERT_EQ (onDisk.count (key), 1u) << key;
            EXPECT_EQ (onDisk.at (key).type1, dump.type1) << key;
            EXPECT_EQ (onDisk.at (key).programType, dump.programType) << key;
        }

        // The recalled program is read back after the sync.
        ASSERT_TRUE (unit.stepUntil ([this] { return !engine->isReadingBack() && ui.count ("READY") > 0; }, 3000));
        expectValuesOf (PCM70Responder::factorySound (firmware, 0, 0), "program read back after the sync");
        unit.received.clear();
        engine->finishPendingSaves(); // the read-back's save, written off the message thread
        databaseFile (firmware).deleteFile();
    }
}

//==============================================================================
struct StopCase
{
    const char* what;
    int firmware;
    int stuckBank, stuckSlot; // the sound the unit keeps playing; -1: it answers nothing
    int stopsAt;              // 1-based program of the stop
    std::vector<int> storedKeys;
};

// The unit keeps its sound: answers that repeat the last stored program, that the slot cannot
// hold, or no answers at all run into three time-outs of one program and the sync stops there,
// keeping what it stored.
TEST_F (PCM70EngineSync, StopsWhenTheUnitSendsNoNewSound)
{
    const StopCase cases[] = {
        { "same sound as the one just stored", 3, 0, 0, 2, { 0 } },
        { "a program type the first slot cannot hold", 2, 3, 0, 1, {} },
        { "no answer", 3, -1, -1, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        usePcm70 (c.firmware);
        connectAndRead();
        const int count = c.firmware == 2 ? 43 : 42;
        if (c.stuckBank >= 0)
            pcm70->current = PCM70Responder::factorySound (c.firmware, c.stuckBank, c.stuckSlot);
        else
            pcm70->answersRequests = false;
        pcm70->ignoresProgramChanges = true;
        ui.statuses.clear();

        engine->startFactoryPresetSync();
        ASSERT_TRUE (runUntilSyncEnds (40000.0));

        const auto stop = "PCM70 SYNC STOPPED at " + juce::String (c.stopsAt) + "/" + juce::String (count) + stopText;
        EXPECT_TRUE (ui.statuses.contains (stop));
        EXPECT_EQ (ui.count ("MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then Connect "
                             "or Resend"),
                   0);
        EXPECT_GT (ui.syncButtonEnables, 0);

        // Programs before the stop once each, the one it stopped at three times, then the user's.
        const int stuckProgram = factoryProgramChanges (c.firmware)[(size_t) c.stopsAt - 1];
        auto changes = programChangesReceived();
        ASSERT_GE (changes.size(), 4u);
        EXPECT_EQ (changes.back(), 50);
        changes.pop_back();
        ASSERT_EQ ((int) changes.size(), c.stopsAt - 1 + 3);
        for (size_t i = changes.size() - 3; i < changes.size(); ++i)
            EXPECT_EQ (changes[i], stuckProgram);

        std::vector<int> keys;
        for (const auto& [key, dump] : engine->getPresetDatabase())
            keys.push_back (key);
        EXPECT_EQ (keys, c.storedKeys);
        if (!c.storedKeys.empty())
        {
            // What was stored before the stop is on disk.
            EXPECT_EQ (databaseOnDisk (c.firmware).size(), c.storedKeys.size());
        }
        databaseFile (c.firmware).deleteFile();
    }
}

TEST_F (PCM70EngineSync, EachTryWaitsFiveSecondsFromItsRequest)
{
    connectAndRead();
    pcm70->answersRequests = false;
    engine->startFactoryPresetSync();
    ASSERT_TRUE (runUntilSyncEnds (40000.0));

    std::vector<double> requests, changes;
    for (const auto& arrival : unit.received)
    {
        if (isCurrentProgramRequest (arrival.message))
            requests.push_back (arrival.timeMs);
        else if (arrival.message.isProgramChange())
            changes.push_back (arrival.timeMs);
    }
    ASSERT_EQ (requests.size(), 3u);
    ASSERT_EQ (changes.size(), 4u); // three tries and the recall after the stop
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (requests[i] - changes[i], 750.0, 8.0);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_NEAR (changes[i] - requests[i - 1], 5000.0, 16.0);
}

TEST_F (PCM70EngineSync, AnEditStopsTheSyncAndKeepsWhatWasRead)
{
    connectAndRead();
    engine->startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([this] { return engine->getPresetDatabase().size() >= 3; }, 10000));

    const auto definition = engine->getDefinitions().front();
    engine->sendParameter (definition, definition.min);
    EXPECT_FALSE (engine->isSyncing());
    EXPECT_TRUE (ui.progressTexts.contains ("SYNC STOPPED - PARAMETER EDITED"));

    EXPECT_EQ (databaseOnDisk (3).size(), engine->getPresetDatabase().size());
}

} // namespace pcm70EngineTest
