// The PCM 70 through the whole editor window: start-up connects, recalls and reads the unit's
// program, and the rows of the program type write their values with the program's context; the
// firmware choice picks its own preset database.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "WindowTestEditor.h"
#include "editor/ui/MainComponent.h"
#include "model/PCM70Display.h"
#include "tests/sim/SimulatedPCM70.h"

using namespace zelvano;

namespace
{
void collectRows (juce::Component& component, std::vector<zelvano::ParamRow*>& rows)
{
    if (auto* row = dynamic_cast<zelvano::ParamRow*> (&component))
        rows.push_back (row);
    for (auto* child : component.getChildren())
        collectRows (*child, rows);
}

class PCM70EngineWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windowTest::prepareDesktop();
        folder = std::make_unique<juce::TemporaryFile>();
        folder->getFile().createDirectory();
        editor =
            windowTest::makeEditor (zelvano::AutomationCallbacks{}, unit, clock, folder->getFile().getChildFile ("db"),
                                    folder->getFile().getChildFile ("log"), folder->getFile().getChildFile ("library"));
        unit.setTicker ([this] { editor->editableSession().tick(); });
    }

    void TearDown() override
    {
        editor = nullptr;
        folder->getFile().deleteRecursively();
    }

    zelvano::EditorEngine& engine() { return editor->editableSession().engine(); }

    void choosePcm70 (int firmware)
    {
        engine().selectModel (zelvano::modelPCM70);
        engine().selectFirmware (firmware);
    }

    std::vector<zelvano::ParamRow*> rows()
    {
        std::vector<zelvano::ParamRow*> found;
        collectRows (*editor, found);
        return found;
    }

    // Every row shows the sound's raw value, carries the program's context and, where the PCM 70
    // words a value itself, writes that text.
    void expectRowsShow (const sim::PCM70Responder::Sound& sound, int firmware)
    {
        const auto shown = rows();
        ASSERT_FALSE (shown.empty());
        int worded = 0;
        for (auto* row : shown)
        {
            const auto& def = row->getDefinition();
            SCOPED_TRACE (def.name.toStdString());
            EXPECT_EQ (row->getRawValue(), sound.values[(size_t) def.offset]);
            EXPECT_EQ (row->getContext().programType, sound.programType);
            EXPECT_EQ (row->getContext().firmware, firmware);
            EXPECT_EQ (row->getContext().size, std::optional<int> (sound.values[3]));
            if (auto text =
                    pcm70Display::format (sound.programType, firmware, def.offset, row->getRawValue(), sound.values[3]))
            {
                EXPECT_EQ (row->getValueText(), *text);
                ++worded;
            }
        }
        EXPECT_GT (worded, 0);
    }

    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock, zelvano::modelPCM70, 0 };
    std::unique_ptr<juce::TemporaryFile> folder;
    std::unique_ptr<windowTest::EditorWithSession> editor;
};
} // namespace

TEST_F (PCM70EngineWindow, StartUpReadsTheProgramIntoTheRowsOnBothFirmwares)
{
    for (int firmware : { 2, 3 })
    {
        SCOPED_TRACE ("firmware " + std::to_string (firmware));
        choosePcm70 (firmware);
        auto& pcm70 = sim::PCM70Responder::install (unit, firmware, 0);
        // P0.1: a program type other than the model switch's default, so a stale context shows.
        pcm70.programs[50] = sim::PCM70Responder::factorySound (firmware, 0, 1);
        pcm70.current = pcm70.programs[50];

        if (!engine().isOutputOpen())
            engine().connect();
        else
            engine().recallPreset();
        ASSERT_TRUE (
            unit.stepUntil ([this, &pcm70] { return engine().getAlgorithm() == pcm70.current.programType; }, 4000));
        unit.step (200);

        ASSERT_FALSE (pcm70.programChangesSeen.empty());
        EXPECT_EQ (pcm70.programChangesSeen.back(), 50);
        expectRowsShow (pcm70.current, firmware);
    }
}

TEST_F (PCM70EngineWindow, FirmwareChoicePicksItsOwnDatabase)
{
    choosePcm70 (3);
    auto& pcm70 = sim::PCM70Responder::install (unit, 3, 0);
    pcm70.programs[50] = sim::PCM70Responder::factorySound (3, 0, 1); // program type 12
    engine().connect();
    engine().recallPreset();
    ASSERT_TRUE (unit.stepUntil ([this] { return engine().getPresetDatabase().count (0) > 0; }, 4000));
    const auto sound = pcm70.programs[50];

    // Firmware 2 has its own (empty) file: the model switch shows the default program type.
    choosePcm70 (2);
    EXPECT_TRUE (engine().getPresetDatabase().empty());
    EXPECT_EQ (engine().getAlgorithm(), 7);

    // Back on firmware 3 the stored first program is shown at once, before the unit answers.
    pcm70.answersRequests = false;
    choosePcm70 (3);
    ASSERT_EQ (engine().getPresetDatabase().count (0), 1u);
    EXPECT_EQ (engine().getAlgorithm(), sound.programType);
    expectRowsShow (sound, 3);
}
