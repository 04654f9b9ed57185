#include "tests/PCM92EngineFixture.h"

#include <utility>

using namespace zelvano;

// The PCM 92/96 end to end against the simulated unit: controllers, bank select and program
// change in both directions on each machine's channel.

using namespace pcm92test;
using zelvano::modelPCM92;
using zelvano::modelPCM96;
using zelvano::paramKey;

namespace
{

class PCM92EngineSim : public SoftRowEngineTest
{
};

class PCM96EngineSim : public SoftRowEngineTest
{
protected:
    PCM96EngineSim() : SoftRowEngineTest (modelPCM96, 16) {}
};

bool isController (const juce::MidiMessage& m, int channel, int controller, int value)
{
    return m.isController() && m.getChannel() == channel && m.getControllerNumber() == controller
           && m.getControllerValue() == value;
}

bool isProgramChange (const juce::MidiMessage& m, int channel, int program)
{
    return m.isProgramChange() && m.getChannel() == channel && m.getProgramChangeNumber() == program;
}

} // namespace

TEST_F (PCM92EngineSim, ConnectingSendsNothingAndSaysSoftRowsReportThemselves)
{
    connect();
    unit.step (3000);
    EXPECT_TRUE (unit.received.empty());
    EXPECT_EQ (pcm.sysExReceived, 0);
    EXPECT_TRUE (ui.sawStatusStartingWith ("PCM92 Soft Row ready - hardware sends changes automatically"));

    engine->readHardwareSound();
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "This model uses Soft Row feedback instead of an effect dump");
    unit.step (100);
    EXPECT_TRUE (unit.received.empty());
}

TEST_F (PCM92EngineSim, EditGoesOutAsControllerOnTheMachineChannel)
{
    struct Case
    {
        int base, machine, algorithm;
        const char* page;
        const char* name;
        int controller, channel;
    };
    // clang-format off
    const Case cases[] = {
        { 1, 1, 1, "Controls", "Wet Dry Mix (%)", 48, 2 },
        { 1, 4, 1, "Output Filter", "Output Filter Shelf (dB)", 51, 5 },
        { 13, 3, 8, "Voices 3-4", "Voice 4 Pan", 55, 16 },
        { 14, 3, 10, "Resonators 5-6", "Resonator 6 Filter Freq (Hz)", 55, 1 },
        { 16, 1, 11, "Signal", "Signal Level (dB)", 51, 1 },
    };
    // clang-format on
    connect();
    for (const auto& c : cases)
    {
        engine->selectDeviceId (c.base);
        pcm.baseChannel = c.base;
        engine->selectSoftMachine (c.machine);
        engine->selectSoftAlgorithm (c.algorithm);
        const auto def = row (c.page, c.name);
        unit.received.clear();

        engine->sendParameter (def, 99);
        EXPECT_EQ (ui.statuses[ui.statuses.size() - 1],
                   "PCM92 Machine " + juce::String (c.machine) + " " + c.name + " = 99");
        unit.step (80);

        const auto got = received();
        ASSERT_EQ (got.size(), 1u) << c.name;
        EXPECT_TRUE (isController (got[0], c.channel, c.controller, 99)) << c.name << " ch " << got[0].getChannel();
        EXPECT_EQ (pcm.machines[(size_t) c.machine].softRows[c.controller], 99);

        // Filed under the current program at once: held values replaced without filing, the
        // program's recall brings the edit back.
        restoreHeld ({});
        engine->selectProgram (engine->getPreset());
        unit.step (200);
        EXPECT_EQ (softValues().count (paramKey (c.machine, c.controller)), 1u) << c.name;
        EXPECT_EQ (engine->getValues().at (paramKey (c.machine, c.controller)), 99) << c.name;
    }
}

TEST_F (PCM92EngineSim, RapidEditsOfOneRowLeaveOnlyTheLastValueQueued)
{
    connect();
    const auto def = row ("Controls", "Input Level (dB)");
    for (int v : { 10, 20, 30 })
        engine->sendParameter (def, v);
    // Another row on the same channel stays queued.
    engine->sendParameter (row ("Controls", "Reverb Level (dB)"), 5);
    unit.step (300);

    const auto got = received();
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (isController (got[0], 2, 52, 5));
    EXPECT_TRUE (isController (got[1], 2, 49, 30));
}

TEST_F (PCM92EngineSim, ReceivedControllerLandsInTheRightRow)
{
    connect();
    engine->selectSoftMachine (2);
    published.clear();
    ui.shownValues.clear();

    pcm.frontPanelSoftRow (unit, 2, 50, 64);
    unit.step (40);

    EXPECT_EQ (engine->getValues().at (paramKey (2, 50)), 64);
    ASSERT_EQ (ui.shownValues.size(), 1u);
    EXPECT_EQ (ui.shownValues[0].kind, zelvano::kindSoftRow);
    EXPECT_EQ (ui.shownValues[0].type, 2);
    EXPECT_EQ (ui.shownValues[0].offset, 50);
    EXPECT_EQ (ui.shownValues[0].value, 64);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM92 Machine 2 Soft Row 3 received = 64");

    // Every row of the set on that controller is told the host value (one per page).
    int onController = 0;
    for (const auto& d : engine->getDefinitions())
        onController += d.offset == 50 ? 1 : 0;
    EXPECT_EQ ((int) published.size(), onController);

    // Another machine's controller is stored under that machine; the base channel carries none.
    pcm.frontPanelSoftRow (unit, 4, 55, 3);
    pcm.frontPanelSoftRow (unit, 0, 48, 100);
    unit.step (40);
    EXPECT_EQ (engine->getValues().at (paramKey (4, 55)), 3);
    EXPECT_EQ (engine->getValues().count (paramKey (0, 48)), 0u);
    EXPECT_EQ (engine->getValues().count (paramKey (1, 48)), 0u);

    // Filed under the current program at once: held values replaced without filing, the
    // program's recall brings them back.
    restoreHeld ({});
    engine->selectProgram (engine->getPreset());
    EXPECT_EQ (softValues(), (std::map<int, int>{ { paramKey (2, 50), 64 }, { paramKey (4, 55), 3 } }));
}

TEST_F (PCM92EngineSim, ControllersInsideTheEchoWindowOfAnEditAreDropped)
{
    connect();
    engine->sendParameter (row ("Controls", "Wet Dry Mix (%)"), 10);
    pcm.frontPanelSoftRow (unit, 1, 49, 77, 20.0);
    unit.step (240);
    EXPECT_EQ (engine->getValues().count (paramKey (1, 49)), 0u);
    unit.step (40);

    pcm.frontPanelSoftRow (unit, 1, 49, 78);
    unit.step (40);
    EXPECT_EQ (engine->getValues().at (paramKey (1, 49)), 78);
}

TEST_F (PCM92EngineSim, RecallSendsBankSelectThenProgramChange)
{
    connect();
    engine->selectSoftMachine (3);
    engine->selectBank (2);
    EXPECT_TRUE (received().empty()); // choosing a bank sends nothing
    engine->selectProgram (45);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Preset recall sent: PCM92 bank 74 / 45 / MIDI Ch 4");
    unit.step (200);

    const auto got = received();
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (isController (got[0], 4, 32, 74));
    EXPECT_TRUE (isProgramChange (got[1], 4, 45));
    EXPECT_EQ (pcm.machines[3].bank, 74);
    EXPECT_EQ (pcm.machines[3].program, 45);

    // A system bank is recalled on the base channel.
    unit.received.clear();
    engine->selectBank (5);
    engine->selectProgram (2);
    unit.step (200);
    const auto system = received();
    ASSERT_EQ (system.size(), 2u);
    EXPECT_TRUE (isController (system[0], 1, 32, 77));
    EXPECT_TRUE (isProgramChange (system[1], 1, 2));
    EXPECT_EQ (pcm.machines[0].bank, 77);
}

TEST_F (PCM96EngineSim, CardBanksRecallOnTheirChannels)
{
    connect();
    struct Case
    {
        int bank, machine, midiBank, channel;
    };
    // Base channel 16: machine 2 is on channel 2, system banks on 16.
    // clang-format off
    const Case cases[] = { { 6, 2, 100, 2 }, { 17, 2, 111, 16 }, { 16, 1, 110, 16 }, { 13, 4, 107, 4 } };
    // clang-format on
    for (const auto& c : cases)
    {
        engine->selectSoftMachine (c.machine);
        engine->selectBank (c.bank);
        unit.received.clear();
        engine->selectProgram (127);
        unit.step (200);
        const auto got = received();
        ASSERT_EQ (got.size(), 2u);
        EXPECT_TRUE (isController (got[0], c.channel, 32, c.midiBank)) << c.bank;
        EXPECT_TRUE (isProgramChange (got[1], c.channel, 127)) << c.bank;
    }
}

TEST_F (PCM92EngineSim, RecallWithoutOutputUsesTheLocalMemory)
{
    edit (1, 52, 12);
    engine->selectProgram (4);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Preset selected locally - connect MIDI to receive its parameters");
    EXPECT_TRUE (softValues().empty());
    engine->selectProgram (0);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "Preset parameters restored from local recall memory");
    EXPECT_EQ (engine->getValues().at (paramKey (1, 52)), 12);
}

TEST_F (PCM92EngineSim, ProgramChangeFromTheUnitSelectsTheProgram)
{
    connect();
    // What the editor remembers of bank 1, program 5: a value and machine 1 on Plate.
    engine->selectBank (1);
    engine->selectProgram (5);
    engine->selectSoftAlgorithm (3);
    edit (1, 48, 40);

    // Back on bank 0, program 0 with other values.
    engine->selectBank (0);
    engine->selectProgram (0);
    engine->selectSoftAlgorithm (1);
    edit (1, 48, 9);
    unit.step (3000); // past the echo windows of the recalls and edits
    unit.received.clear();
    const int selections = ui.programSelections;

    pcm.frontPanelProgram (unit, 1, 73, 5);
    unit.step (40);

    EXPECT_EQ (engine->getBank(), 1);
    EXPECT_EQ (engine->getPreset(), 5);
    EXPECT_GT (ui.programSelections, selections);
    EXPECT_EQ (engine->getValues().at (paramKey (1, 48)), 40);
    EXPECT_EQ (engine->getMachineAlgorithms()[0], 3);
    EXPECT_EQ (ui.title, "PCM92 PLATE");
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "PCM92 preset received: 5");

    // A program change on the base channel selects too; without a bank select the bank stays.
    unit.sendToEditor (juce::MidiMessage::programChange (1, 17));
    unit.step (40);
    EXPECT_EQ (engine->getBank(), 1);
    EXPECT_EQ (engine->getPreset(), 17);

    // A channel with no machine (base + 5) is ignored; so is a bank number the model lacks.
    unit.sendToEditor (juce::MidiMessage::programChange (6, 30));
    unit.step (40);
    EXPECT_EQ (engine->getPreset(), 17);
    pcm.frontPanelProgram (unit, 2, 100, 8);
    unit.step (40);
    EXPECT_EQ (engine->getBank(), 1);
    EXPECT_EQ (engine->getPreset(), 8);
    EXPECT_TRUE (unit.received.empty()); // nothing goes back to the unit

    // The program left first kept its own values.
    pcm.frontPanelProgram (unit, 1, 72, 0);
    unit.step (40);
    EXPECT_EQ (engine->getBank(), 0);
    EXPECT_EQ (engine->getPreset(), 0);
    EXPECT_EQ (engine->getValues().at (paramKey (1, 48)), 9);
    EXPECT_EQ (engine->getMachineAlgorithms()[0], 1);
}

TEST_F (PCM96EngineSim, ProgramChangeWithCardBankSelect)
{
    connect();
    pcm.frontPanelProgram (unit, 3, 105, 64); // base 16: machine 3 on channel 3
    unit.step (40);
    EXPECT_EQ (engine->getBank(), 11);
    EXPECT_EQ (engine->getPreset(), 64);
    EXPECT_EQ (engine->currentMidiBankNumber(), 105);
}

TEST_F (PCM92EngineSim, ResendSendsEveryKnownSoftRowOnItsChannel)
{
    connect();
    edit (1, 48, 1);
    edit (1, 55, 2);
    unit.step (400);
    unit.received.clear();
    engine->resendCurrentState();
    unit.step (400);
    const auto got = received();
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (isController (got[0], 2, 48, 1));
    EXPECT_TRUE (isController (got[1], 2, 55, 2));
    EXPECT_EQ (pcm.sysExReceived, 0);
}
