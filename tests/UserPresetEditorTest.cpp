#include "UserPresetTestSupport.h"
#include "WindowTestSupport.h"

#include "WindowTestEditor.h"
#include "editor/ui/MainComponent.h"
#include "presets/ui/UserPresetMenu.h"
#include "tests/sim/SimulatedUnit.h"
#include "presets/Identifiers.h"

using namespace userPresetTest;
using namespace zelvano;

// The library inside the editor, with the simulated unit on the Direct MIDI ports: a note-on
// from the unit's side recalls a stored sound, and the recall reaches the unit.
namespace
{
struct UserPresetEditor : ::testing::Test
{
    void SetUp() override
    {
        windowTest::prepareDesktop();
        editor = windowTest::makeEditor (zelvano::AutomationCallbacks{}, unit, clock, temp.folder.getChildFile ("db"),
                                         temp.folder.getChildFile ("log"), temp.folder.getChildFile ("library"));
        unit.setTicker ([this] { editor->editableSession().tick(); });
        library = editor->getUserPresets();
        ASSERT_NE (library, nullptr);
        menu = std::make_unique<UserPresetMenu> (*library);
        auto& engine = editor->editableSession().engine();
        engine.selectInputPort (0);
        engine.selectOutputPort (0);
        engine.connect();
        ASSERT_TRUE (engine.isInputOpen() && engine.isOutputOpen());
        unit.step (3000); // the connection's own first reads settle
    }

    void TearDown() override
    {
        menu = nullptr;
        editor = nullptr;
    }

    TempFolder temp;
    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    std::unique_ptr<windowTest::EditorWithSession> editor;
    UserPresetManager* library = nullptr;
    std::unique_ptr<UserPresetMenu> menu; // the menu the window would show
};
} // namespace

TEST_F (UserPresetEditor, NoteOnFromTheDirectMidiInRecallsTheStoredSound)
{
    auto& engine = editor->editableSession().engine();
    EXPECT_EQ (library->globalInput(), sim::SimulatedUnit::inputId) << "the editor names its Direct MIDI In";

    engine.selectBank (1);
    engine.selectProgram (7);
    unit.step (3000);
    menu->perform (2000 + 3); // Save Current
    ASSERT_TRUE (library->slot (3).isFilled());
    EXPECT_EQ ((int) library->slot (3).sound["bank"], 1);
    Access::slot (*library, 3).note = 60;
    Access::slot (*library, 3).velocity = 100;
    library->commit();

    engine.selectBank (0);
    engine.selectProgram (0);
    unit.step (3000);
    ASSERT_EQ (unit.currentBank, 0);
    ASSERT_EQ (unit.currentPreset, 0);
    const auto before = unit.received.size();
    unit.sendToEditor (noteOn (1, 60, 100));
    unit.deliver();
    EXPECT_EQ (library->queuedEventCount(), 1u);
    library->timerCallback();
    EXPECT_EQ (library->lastRecalledSlot(), 3);
    EXPECT_EQ (engine.getBank(), 1);
    EXPECT_EQ (engine.getPreset(), 7);
    EXPECT_TRUE (engine.isInputOpen() && engine.isOutputOpen()) << "a recall keeps the ports";

    unit.step (200);
    EXPECT_GT (unit.received.size(), before) << "the recall reaches the unit";
    EXPECT_EQ (unit.currentBank, 1);
    EXPECT_EQ (unit.currentPreset, 7);
}

TEST_F (UserPresetEditor, RecallWhilePublishingIsHeldKeepsTheLatestLibrary)
{
    auto& engine = editor->editableSession().engine();
    menu->perform (2000 + 0);
    ASSERT_TRUE (library->slot (0).isFilled());

    // Publishing is held back while a project's restore waits for its program (the unit stays
    // silent): the settings tree keeps the library as it was.
    unit.setSilent (true);
    engine.flushMidiSettings(); // the saved slot is in the state the restore brings back
    auto settings = engine.getMidiSettings().createCopy();
    settings.setProperty (ids::bankNumber, 2, nullptr);
    settings.setProperty (ids::preset, 9, nullptr);
    engine.restoreMidiSettings (settings);
    ASSERT_TRUE (engine.isProjectRestorePending());
    Access::slot (*library, 9).name = "Saved meanwhile";
    library->commit();

    menu->perform (1000 + 0); // Recall
    EXPECT_EQ (library->slot (9).name, "Saved meanwhile") << "the recall must not bring back an older library";
    EXPECT_TRUE (library->slot (0).isFilled());
}
