/*
 * Drives the engine through its command calls against a simulated unit and checks the texts and
 * parameter sets it hands to the window. The fixtures put a recording window in place of the real
 * one, so a test can compare what the engine answers when asked with what it pushed by itself.
 * Simulated time moves when a test steps the unit, so a state such as a pending first read holds
 * until the next step. Model, bank, machine and algorithm are chosen in that order, since the
 * later choices are read in the light of the earlier ones.
 */
#include "EngineFixture.h"
#include "PCM92EngineFixture.h"

#include <optional>
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
using Indicator = std::optional<juce::String>;

class EngineIndicator : public EngineTest
{
};

class EngineHeader : public EngineTest
{
protected:
    // Keeps the last channel text pushed to the window, so a test can tell a pushed text from one
    // that is merely right when asked for.
    struct HeaderUi : RecordingUi
    {
        juce::String channel;
        void setChannelText (const juce::String& text) override { channel = text; }
    };

    void SetUp() override
    {
        // The base set-up has to come first: the next line needs the engine. From then on the
        // header window gets the engine's calls in place of the one the base fixture installed.
        EngineTest::SetUp();
        engine->setUi (&header);
    }

    HeaderUi header;
};
} // namespace

// An empty optional means that the indicator keeps its text; a filled one is the text it is to
// show.
TEST_F (EngineIndicator, ReadyAndReadingWhileHealthyEveryTextOtherwise)
{
    // Disconnected: the indicator repeats every text.
    EXPECT_EQ (engine->stateIndicatorFor ("READY"), Indicator ("READY"));
    EXPECT_EQ (engine->stateIndicatorFor ("PCM91 selected"), Indicator ("PCM91 selected"));

    // Just connected: the first read is scheduled.
    engine->refreshMidiDevices();
    // No step follows the connect, so the first read is still pending and any text but READY turns
    // into READING.
    engine->connect();
    ASSERT_TRUE (engine->isOutputOpen());
    EXPECT_EQ (engine->stateIndicatorFor ("Connected"), Indicator ("READING"));
    EXPECT_EQ (engine->stateIndicatorFor ("READY"), Indicator ("READY"));

    // Connected and answered: only READY and READING reach the indicator.
    unit.step (20000.0);
    // Twenty simulated seconds are enough for the first read to go out and be answered.
    EXPECT_EQ (engine->stateIndicatorFor ("Value sent"), std::nullopt);
    EXPECT_EQ (engine->stateIndicatorFor ("READY"), Indicator ("READY"));

    // A unit that stopped answering: every text again.
    unit.setSilent (true);
    // Four requests get five seconds apiece to run out unanswered, after which the link no longer
    // counts as healthy.
    for (int i = 0; i < 4; ++i)
    {
        zelvano::EngineTestAccess::requestCurrentEffect (*engine, true);
        unit.step (5000.0);
    }
    EXPECT_EQ (engine->stateIndicatorFor ("Still there?"), Indicator ("Still there?"));
}

TEST_F (EngineIndicator, StatusGoesToTheLineAndTheIndicatorByTheRule)
{
    engine->updateStatus ("PCM91 selected");
    engine->updateStatus ("READY");
    EXPECT_EQ (ui.statuses, juce::StringArray ({ "PCM91 selected", "READY" }));
    EXPECT_EQ (ui.stateTexts, juce::StringArray ({ "PCM91 selected", "READY" }));

    connectQuietly();
    unit.step (20000.0);
    // Drops the texts written while connecting. The status list is not cleared, which is why its
    // last entry is compared.
    ui.stateTexts.clear();
    engine->updateStatus ("Parameter sent");
    EXPECT_EQ (ui.statuses.strings.getLast(), "Parameter sent");
    EXPECT_TRUE (ui.stateTexts.isEmpty()); // the indicator keeps its text
}

TEST_F (EngineHeader, ChannelTextFollowsDeviceIdModelAndMachine)
{
    struct Case
    {
        int model, deviceIdChoice, machine;
        const char* channel;
    };
    // For the PCM91 the choice is one above the Device ID: choice 101 is ID 100, 100 mod 16 is 4,
    // plus 1 gives channel 05. With a soft machine the channel is base plus machine: 1 + 4 gives
    // 05, and 16 + 1 = 17 wraps to 01.
    const Case cases[] = {
        { zelvano::modelPCM91, 1, 1, "01" },                                         // Device ID 0
        { zelvano::modelPCM91, 6, 1, "06" },                                         // Device ID 5
        { zelvano::modelPCM91, 101, 1, "05" },                                       // Device ID 100: (100 mod 16) + 1
        { zelvano::modelPCM70, 16, 1, "16" },                                        // the channel itself
        { zelvano::modelPCM92, 1, 1, "02" },                                         // base 1: machine 1 on channel 2
        { zelvano::modelPCM92, 1, 4, "05" },   { zelvano::modelPCM96, 16, 1, "01" }, // base 16 wraps round
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " / " + juce::String (c.deviceIdChoice));
        engine->selectModel (c.model);
        engine->selectDeviceId (c.deviceIdChoice);
        // Models without soft rows ignore the case's machine number.
        if (engine->isSoftRowModel())
            engine->selectSoftMachine (c.machine);
        EXPECT_EQ (engine->channelHeaderText(), c.channel);
        EXPECT_EQ (header.channel, c.channel); // what the window was given
    }
}

TEST_F (EngineHeader, BankProgramCommandsClampAndWriteTheHeader)
{
    engine->selectModel (zelvano::modelPCM70);
    engine->selectFirmware (3);
    engine->selectBank (2); // P2 on firmware 3 holds three programs
    // Programs count from 0, so a bank of three ends at 2 and a request for 5 lands there.
    engine->selectProgram (5);
    EXPECT_EQ (engine->getPreset(), 2);
    EXPECT_EQ (engine->bankHeaderText(), "P2");
    EXPECT_EQ (engine->programHeaderText(), "02");

    engine->selectModel (zelvano::modelPCM96);
    engine->selectBank (99);
    // Bank 99 is held at the last index, 17, whose header reads 111: the header shows the bank's
    // name and not its index. Programs have three digits on this model and two on the PCM70.
    EXPECT_EQ (engine->getBank(), 17);
    EXPECT_EQ (engine->bankHeaderText(), "111");
    engine->selectProgram (7);
    EXPECT_EQ (engine->programHeaderText(), "007");
}

namespace
{
// Every time the engine reports a new parameter set, the list it holds is the one shown.
struct BuildCountingUi : pcm92test::SoftRowUi
{
    // Must be set before the window is given to the engine, because the callback reads the
    // definitions through it.
    const EditorEngine* engine = nullptr;
    std::vector<std::vector<zelvano::ParamDef>> shownSets;
    void parameterSetChanged() override
    {
        SoftRowUi::parameterSetChanged();
        // Stores a copy per report, so a later switch cannot alter what an earlier one showed.
        shownSets.push_back (engine->getDefinitions());
    }
};

class SoftRowCommands : public pcm92test::SoftRowEngineTest
{
};
} // namespace

TEST_F (SoftRowCommands, OneMachineOrAlgorithmSwitchReportsOneParameterSet)
{
    BuildCountingUi counting;
    counting.engine = engine.get();
    engine->setUi (&counting);

    engine->selectSoftMachine (3);
    ASSERT_EQ (counting.shownSets.size(), 1u);
    EXPECT_EQ (counting.channel, "04");

    engine->selectSoftAlgorithm (5);
    // The count runs on from the machine switch: one report there and one here. A larger number
    // would mean that the window was rebuilt twice for one command.
    ASSERT_EQ (counting.shownSets.size(), 2u);
    EXPECT_EQ (engine->getMachineAlgorithms()[2], 5);
    // The list the window was told about is the machine's and algorithm's.
    for (const auto& d : counting.shownSets.back())
        EXPECT_EQ (d.type, 3) << d.name;

    // Takes the second page, or the first where there is just one, so the index stays in range.
    engine->selectPage (engine->getPages()[juce::jmin (1, engine->getPages().size() - 1)]);
    EXPECT_EQ (counting.shownSets.size(), 3u);
    // The counting window ends with this scope while the engine lives on in the fixture, so the
    // engine gets the fixture's window back.
    engine->setUi (&ui);
}
