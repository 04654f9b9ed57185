#include "tests/PCM92EngineFixture.h"

#include "model/PCM92Parameters.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

// The local recall memory and the machine profile, without a unit connected.

using namespace pcm92test;
using zelvano::modelPCM92;
using zelvano::modelPCM96;
namespace softPresets = zelvano::softPresets;

namespace
{

class PCM92EngineSoftPresets : public SoftRowEngineTest
{
};

class PCM96EngineSoftPresets : public SoftRowEngineTest
{
protected:
    PCM96EngineSoftPresets() : SoftRowEngineTest (modelPCM96) {}
};

} // namespace

TEST (PCM92EngineSoftPresetKey, TableOfKeys)
{
    struct Case
    {
        int model, deviceIdChoice, bank, preset, key;
    };
    // clang-format off
    const Case cases[] = {
        { modelPCM92, 1, 0, 0, 60000000 },
        { modelPCM92, 0, 0, 0, 60000000 },   // nothing selected counts as channel index 0
        { modelPCM92, 2, 0, 0, 60100000 },
        { modelPCM92, 16, 5, 127, 61500767 },
        { modelPCM96, 1, 0, 0, 70000000 },
        { modelPCM96, 1, 17, 0, 70002176 },
        { modelPCM96, 9, 3, 64, 70800448 },
        { modelPCM96, 16, 17, 127, 71502303 },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (softPresets::presetKey (c.model, c.deviceIdChoice, c.bank, c.preset), c.key)
            << c.model << " ch " << c.deviceIdChoice << " bank " << c.bank << " preset " << c.preset;

    // The algorithm entries of the largest key still fit an int.
    EXPECT_LT ((long long) softPresets::machineAlgorithmKey (71502303, 4), 2147483647LL);
}

TEST (PCM92EngineSoftPresetKey, OnlyMachineControllersAreSoftRowValues)
{
    for (int key : { 304, 311, 560, 567, 816, 823, 1072, 1079 })
        EXPECT_TRUE (softPresets::isSoftRowValueKey (key)) << key;
    for (int key : { 47, 48, 55, 303, 312, 312 + 256, 1080, 1071, 5 * 256 + 48, 256 + 56, 0, -1 })
        EXPECT_FALSE (softPresets::isSoftRowValueKey (key)) << key;
}

TEST_F (PCM92EngineSoftPresets, KeyFollowsTheSelection)
{
    engine->selectDeviceId (3);
    engine->selectBank (4);
    engine->selectProgram (99);
    EXPECT_EQ (engine->currentSoftPresetKey(), 60000000 + 2 * 100000 + 4 * 128 + 99);
}

TEST_F (PCM92EngineSoftPresets, ChannelIndicatorForEveryBaseChannelAndMachine)
{
    for (int base = 1; base <= 16; ++base)
    {
        engine->selectDeviceId (base);
        for (int machine = 1; machine <= 4; ++machine)
        {
            engine->selectSoftMachine (machine);
            const int expected = base + machine > 16 ? base + machine - 16 : base + machine;
            EXPECT_EQ (ui.channel, juce::String (expected).paddedLeft ('0', 2))
                << "base " << base << " machine " << machine;
            EXPECT_EQ (engine->midiChannelForMachine (machine), expected);
        }
        EXPECT_EQ (engine->midiChannelForMachine (0), base);
        EXPECT_EQ (engine->midiChannelForMachine (-3), base);
        EXPECT_EQ (engine->midiChannelForMachine (7), engine->midiChannelForMachine (4));
    }

    // Nothing selected counts as base 1.
    engine->selectDeviceId (0);
    engine->selectSoftMachine (4);
    EXPECT_EQ (ui.channel, "05");
}

TEST_F (PCM92EngineSoftPresets, HeadingNamesModelAndAlgorithm)
{
    struct Case
    {
        int algorithmId;
        const char* heading;
    };
    // clang-format off
    const Case cases[] = {
        { 1, "PCM92 HALL" },
        { 2, "PCM92 RANDOM HALL" },
        { 9, "PCM92 CHORUS / FLANGE" },
        { 11, "PCM92 SIGNAL GENERATOR" },
        { 0, "PCM92 HALL" },               // no algorithm chosen reads as the first
        { 12, "PCM92 SIGNAL GENERATOR" },  // beyond the list reads as the last
    };
    // clang-format on
    for (const auto& c : cases)
    {
        engine->selectSoftAlgorithm (c.algorithmId);
        EXPECT_EQ (ui.title, c.heading) << c.algorithmId;
    }
}

TEST_F (PCM96EngineSoftPresets, HeadingOnThePCM96)
{
    engine->selectSoftAlgorithm (6);
    EXPECT_EQ (ui.title, "PCM96 ROOM");
}

TEST_F (PCM92EngineSoftPresets, ProfileRowsPagesAndPageChoice)
{
    struct Case
    {
        int algorithm, rows;
        const char* lastPage;
    };
    // clang-format off
    const Case cases[] = {
        { 1, 49, "Output Filter" },
        { 2, 49, "Output Filter" },
        { 5, 33, "Output Filter" },
        { 6, 43, "Output Filter" },
        { 8, 49, "Feedback Filter" },
        { 10, 45, "Output Filter" },
        { 11, 9, "Signal" },
    };
    // clang-format on
    for (int machine = 1; machine <= 4; ++machine)
    {
        engine->selectSoftMachine (machine);
        for (const auto& c : cases)
        {
            engine->selectSoftAlgorithm (c.algorithm);
            ASSERT_EQ ((int) engine->getDefinitions().size(), c.rows) << c.algorithm;
            EXPECT_EQ (engine->getPages()[0], "Controls");
            EXPECT_EQ (engine->getPages()[engine->getPages().size() - 1], c.lastPage);
            EXPECT_EQ (engine->getPage(), "Controls");
            for (const auto& d : engine->getDefinitions())
            {
                EXPECT_EQ (d.type, machine);
                EXPECT_EQ (d.kind, zelvano::kindSoftRow);
                EXPECT_TRUE (d.offset >= 48 && d.offset <= 55);
            }
            EXPECT_EQ (engine->getMachineAlgorithms()[(size_t) (machine - 1)], c.algorithm);
        }
    }

    // Without a reset the page stays while the new set has it, else the first page is taken.
    // No command rebuilds without a reset: the door does.
    engine->selectSoftAlgorithm (1);
    engine->selectPage ("Echo");
    zelvano::EngineTestAccess::softAlgorithmChoice (*engine) = 5;
    zelvano::EngineTestAccess::rebuildSoftModelProfile (*engine, false);
    EXPECT_EQ (engine->getPage(), "Echo");
    engine->selectPage ("Reflect 1-3");
    zelvano::EngineTestAccess::rebuildSoftModelProfile (*engine, false);
    EXPECT_EQ (engine->getPage(), "Controls");
    engine->selectPage ("echo"); // pages compare case-sensitively
    zelvano::EngineTestAccess::rebuildSoftModelProfile (*engine, false);
    EXPECT_EQ (engine->getPage(), "Controls");
}

TEST_F (PCM92EngineSoftPresets, MachineChoiceBringsItsOwnAlgorithm)
{
    engine->selectSoftMachine (2);
    engine->selectSoftAlgorithm (6);
    engine->selectSoftMachine (3);
    EXPECT_EQ (engine->getSoftAlgorithmChoice(), 1);
    EXPECT_EQ (ui.title, "PCM92 HALL");
    engine->selectSoftMachine (2);
    EXPECT_EQ (engine->getSoftAlgorithmChoice(), 6);
    EXPECT_EQ (engine->getDefinitions().front().type, 2);
    EXPECT_EQ (engine->getPages()[1], "Room Pattern");

    // A machine id outside 1..4 reads as the nearest machine.
    engine->selectSoftMachine (9);
    EXPECT_EQ (engine->getDefinitions().front().type, 4);
    EXPECT_EQ (engine->getMachineChoice(), 4);
    EXPECT_GT (ui.machineSelections, 0);
}

TEST_F (PCM92EngineSoftPresets, MachineAndAlgorithmChoicesArePublished)
{
    settings.clear();
    engine->selectSoftMachine (3);
    engine->flushMidiSettings(); // the settings go out at the end of a tick
    ASSERT_EQ (settings.size(), 1u);
    auto state = settings.back().getChildWithName ("PARAMETER_STATE");
    EXPECT_EQ ((int) state.getProperty ("machine"), 3);

    engine->selectSoftAlgorithm (10);
    engine->flushMidiSettings();
    ASSERT_EQ (settings.size(), 2u);
    state = settings.back().getChildWithName ("PARAMETER_STATE");
    EXPECT_EQ ((int) state.getProperty ("machineAlgorithm2"), 10);
    EXPECT_EQ (state.getProperty ("page").toString(), "Controls");
}

TEST_F (PCM92EngineSoftPresets, SaveAndLoadAcrossProgramsAndBanks)
{
    const int notSoftRow = zelvano::paramKey (0, 3), controller56 = zelvano::paramKey (1, 56),
              machine5 = zelvano::paramKey (5, 48);
    restoreHeld ({ { zelvano::paramKey (1, 48), 10 },
                   { zelvano::paramKey (4, 55), 127 },
                   { notSoftRow, 77 }, // not Soft Rows: they stay out of the memory
                   { controller56, 5 },
                   { machine5, 6 } },
                 { { 2, 6, 8, 11 } });

    // A program never visited: Soft Row values gone, others and the machine algorithms kept.
    engine->selectProgram (7);
    EXPECT_EQ (lastStatus(), "Preset selected locally - connect MIDI to receive its parameters");
    EXPECT_TRUE (softValues().empty());
    EXPECT_EQ (engine->getValues().at (notSoftRow), 77);
    EXPECT_EQ (engine->getValues().at (controller56), 5);
    EXPECT_EQ (engine->getValues().count (machine5), 1u);
    EXPECT_EQ (engine->getMachineAlgorithms(), (std::array<int, 4>{ { 2, 6, 8, 11 } }));
    EXPECT_EQ (engine->getSoftAlgorithmChoice(), 2);

    edit (2, 50, 33);
    engine->selectSoftAlgorithm (9); // machine 1
    for (int m = 2; m <= 4; ++m)     // the other machines move on too: what comes back below is filed
    {
        engine->selectSoftMachine (m);
        engine->selectSoftAlgorithm (m);
    }
    engine->selectSoftMachine (1);

    // Another bank, same program number: its own memory.
    engine->selectBank (3);
    engine->selectProgram (7);
    EXPECT_EQ (lastStatus(), "Preset selected locally - connect MIDI to receive its parameters");
    EXPECT_TRUE (softValues().empty());

    // Values outside the memory changed meanwhile: a recall that brought them back would show the old.
    edit (0, 3, 97);
    edit (1, 56, 98);
    edit (5, 48, 99);
    engine->selectBank (0);
    engine->selectProgram (0);
    EXPECT_EQ (lastStatus(), "Preset parameters restored from local recall memory");
    EXPECT_EQ (softValues(), (std::map<int, int>{ { 304, 10 }, { 1079, 127 } }));
    EXPECT_EQ (engine->getValues().at (notSoftRow), 97);
    EXPECT_EQ (engine->getValues().at (controller56), 98);
    EXPECT_EQ (engine->getValues().at (machine5), 99);
    EXPECT_EQ (engine->getMachineAlgorithms(), (std::array<int, 4>{ { 2, 6, 8, 11 } }));
    EXPECT_EQ (ui.title, "PCM92 RANDOM HALL");

    engine->selectProgram (7);
    EXPECT_EQ (lastStatus(), "Preset parameters restored from local recall memory");
    EXPECT_EQ (softValues(), (std::map<int, int>{ { 562, 33 } }));
    EXPECT_EQ (engine->getMachineAlgorithms(), (std::array<int, 4>{ { 9, 2, 3, 4 } }));
}

TEST_F (PCM92EngineSoftPresets, SavingWithoutValuesKeepsTheOlderSnapshot)
{
    edit (3, 49, 90);
    engine->selectProgram (1); // files program 0
    engine->selectProgram (0);
    ASSERT_EQ (softValues(), (std::map<int, int>{ { 3 * 256 + 49, 90 } }));

    restoreHeld ({}, { { 4, 4, 4, 4 } });
    ASSERT_TRUE (softValues().empty());
    engine->selectProgram (1); // files program 0 again, without values

    // Program 1's own algorithms differ, so the ones coming back are program 0's.
    for (int m = 1; m <= 4; ++m)
    {
        engine->selectSoftMachine (m);
        engine->selectSoftAlgorithm (7);
    }
    engine->selectProgram (0);
    EXPECT_EQ (softValues(), (std::map<int, int>{ { 3 * 256 + 49, 90 } }));
    EXPECT_EQ (engine->getMachineAlgorithms(), (std::array<int, 4>{ { 4, 4, 4, 4 } }));
}

TEST_F (PCM92EngineSoftPresets, StoredAlgorithmsOutsideTheRangeLoadClamped)
{
    const int key = engine->currentSoftPresetKey();
    zelvano::EngineTestAccess::softMachineAlgorithms (*engine)[key * 10 + 1] = 0;
    zelvano::EngineTestAccess::softMachineAlgorithms (*engine)[key * 10 + 2] = 12;
    zelvano::EngineTestAccess::softMachineAlgorithms (*engine)[key * 10 + 3] = -40;
    zelvano::EngineTestAccess::loadCurrentSoftPresetSnapshot (*engine);
    EXPECT_EQ (engine->getMachineAlgorithms(), (std::array<int, 4>{ { 1, 11, 1, 1 } }));

    // And what is saved is always an algorithm id.
    zelvano::EngineTestAccess::machineAlgorithm (*engine) = { { 0, 99, 5, 1 } };
    zelvano::EngineTestAccess::saveCurrentSoftPresetSnapshot (*engine);
    EXPECT_EQ (zelvano::EngineTestAccess::softMachineAlgorithms (*engine)[key * 10 + 1], 1);
    EXPECT_EQ (zelvano::EngineTestAccess::softMachineAlgorithms (*engine)[key * 10 + 2], 11);
}

TEST_F (PCM92EngineSoftPresets, BaseChannelsAndModelsAreSeparateMemories)
{
    edit (1, 48, 1);
    engine->selectDeviceId (2); // files channel 1's program
    EXPECT_TRUE (softValues().empty());
    edit (1, 48, 2);
    engine->selectBank (0); // files channel 2's program

    engine->selectModel (modelPCM96);
    engine->selectDeviceId (1);
    EXPECT_TRUE (softValues().empty());
    engine->selectDeviceId (2);
    EXPECT_TRUE (softValues().empty()); // the PCM 92's channel 2 is not the PCM 96's
    engine->selectDeviceId (1);
    edit (1, 48, 3);
    engine->selectBank (0);

    struct Case
    {
        int model, deviceId;
        std::optional<int> value;
    };
    // clang-format off
    const Case cases[] = { { modelPCM92, 1, 1 }, { modelPCM92, 2, 2 }, { modelPCM96, 1, 3 }, { modelPCM96, 2, {} },
                           { modelPCM92, 3, {} } };
    // clang-format on
    for (const auto& c : cases)
    {
        if (engine->getModel() != c.model)
            engine->selectModel (c.model);
        engine->selectDeviceId (c.deviceId);
        const auto held = softValues();
        if (c.value)
            EXPECT_EQ (held, (std::map<int, int>{ { 304, *c.value } })) << c.model << " ch " << c.deviceId;
        else
            EXPECT_TRUE (held.empty()) << c.model << " ch " << c.deviceId;
    }
}

// The bank combo files the values and then moves the current key; the program combo files again
// before it recalls: the program being left must not be copied to the new bank.
TEST_F (PCM92EngineSoftPresets, BankThenProgramDoesNotCopyValuesToTheNewBank)
{
    engine->selectProgram (3);
    edit (1, 50, 64);
    engine->selectSoftAlgorithm (7);

    engine->selectBank (2);
    engine->selectSoftAlgorithm (8); // still the unit's running program
    engine->selectProgram (9);
    EXPECT_TRUE (softValues().empty());

    // Bank 2, program 3 chosen later shows nothing of bank 0's program 3, values or algorithm.
    engine->selectSoftAlgorithm (4);
    engine->selectProgram (3);
    EXPECT_EQ (lastStatus(), "Preset selected locally - connect MIDI to receive its parameters");
    EXPECT_TRUE (softValues().empty());
    EXPECT_EQ (engine->getMachineAlgorithms()[0], 4);

    // The program left kept the values and the algorithm it ran last.
    engine->selectBank (0);
    engine->selectProgram (3);
    EXPECT_EQ (lastStatus(), "Preset parameters restored from local recall memory");
    EXPECT_EQ (softValues(), (std::map<int, int>{ { zelvano::paramKey (1, 50), 64 } }));
    EXPECT_EQ (engine->getMachineAlgorithms()[0], 8);
}

TEST_F (PCM92EngineSoftPresets, DeviceIdThenProgramDoesNotCopyValuesToTheNewChannel)
{
    edit (2, 52, 100);

    engine->selectDeviceId (5); // the Base MIDI Ch combo
    EXPECT_EQ (ui.channel, "06");
    // The new channel's program shows what is remembered of it: nothing yet.
    EXPECT_TRUE (softValues().empty());
    engine->selectProgram (1);

    // What is received or edited on the new channel belongs to the new channel's program.
    edit (2, 52, 7);
    engine->selectProgram (0);
    EXPECT_EQ (lastStatus(), "Preset selected locally - connect MIDI to receive its parameters");
    EXPECT_TRUE (softValues().empty());
    engine->selectProgram (1);
    EXPECT_EQ (lastStatus(), "Preset parameters restored from local recall memory");
    EXPECT_EQ (softValues(), (std::map<int, int>{ { zelvano::paramKey (2, 52), 7 } }));

    // Back on the first channel its program's values return.
    engine->selectDeviceId (1);
    engine->selectProgram (0);
    EXPECT_EQ (lastStatus(), "Preset parameters restored from local recall memory");
    EXPECT_EQ (softValues(), (std::map<int, int>{ { zelvano::paramKey (2, 52), 100 } }));
}

TEST_F (PCM92EngineSoftPresets, OtherModelsAreUntouched)
{
    engine->selectModel (zelvano::modelPCM91);
    // What the PCM 92 filed before the switch stays as it is.
    const auto snapshots = zelvano::EngineTestAccess::softPresetSnapshots (*engine);
    const auto algorithms = zelvano::EngineTestAccess::softMachineAlgorithms (*engine);
    const auto definitions = engine->getDefinitions();
    edit (1, 48, 9);
    engine->selectPage ("Echo");
    const int sets = ui.parameterSets;

    engine->selectBank (0);
    engine->selectSoftMachine (2);
    engine->selectSoftAlgorithm (3);
    // The memory's own guards, behind the commands' (no command reaches them on another model).
    zelvano::EngineTestAccess::saveCurrentSoftPresetSnapshot (*engine);
    EXPECT_FALSE (zelvano::EngineTestAccess::loadCurrentSoftPresetSnapshot (*engine));
    zelvano::EngineTestAccess::rebuildSoftModelProfile (*engine, true);

    EXPECT_EQ (zelvano::EngineTestAccess::softPresetSnapshots (*engine), snapshots);
    EXPECT_EQ (zelvano::EngineTestAccess::softMachineAlgorithms (*engine), algorithms);
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (1, 48)), 9);
    EXPECT_EQ (engine->getPage(), "Echo");
    EXPECT_EQ (engine->getDefinitions().size(), definitions.size());
    EXPECT_EQ (engine->getMachineAlgorithms(), (std::array<int, 4>{ { 1, 1, 1, 1 } }));
    EXPECT_EQ (ui.parameterSets, sets);
}

// Rows on different pages that share a controller share one stored value; their host
// parameters follow an edit of any of them.
TEST_F (PCM92EngineSoftPresets, SharedControllerRowsShareValueAndHostParameters)
{
    const auto preDelay = row ("Reverb 1", "Reverb PreDelay (ms)");
    const auto mix = row ("Controls", "Wet Dry Mix (%)");
    ASSERT_EQ (zelvano::paramKey (preDelay), zelvano::paramKey (mix));

    published.clear();
    engine->sendParameter (preDelay, 80);
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (mix)), 80);

    const auto mixId = engine->automationIdFor (mix);
    const auto preDelayId = engine->automationIdFor (preDelay);
    EXPECT_NE (mixId, preDelayId);
    bool sawEdit = false, sawSibling = false;
    int fromOtherKeys = 0;
    for (const auto& p : published)
    {
        sawEdit |= p.id == preDelayId && p.value == 80 && p.gesture;
        sawSibling |= p.id == mixId && p.value == 80 && !p.gesture;
        fromOtherKeys += p.id.contains ("_o48_") ? 0 : 1;
    }
    EXPECT_TRUE (sawEdit);
    EXPECT_TRUE (sawSibling);
    EXPECT_EQ (fromOtherKeys, 0);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Value changed locally - select MIDI output in Setup");
}
