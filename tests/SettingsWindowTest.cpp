/*
 * Restores one hand-built settings tree into an editor window and checks both the combo boxes and
 * the engine behind them. The engine then publishes its settings, which pass through XML text into
 * a second window with folders of its own. That window must show the same choices and publish an
 * equivalent tree. Combos finds the boxes by their contents, and expectShown holds the expected
 * values for both windows.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "presets/Identifiers.h"
#include "WindowTestEditor.h"
#include "editor/ui/MainComponent.h"
#include "tests/sim/SimulatedUnit.h"

using namespace zelvano;

// A settings restore seen in the window: the combos show what the engine restored, and a
// second window restored from the first one's published XML shows the same.
namespace
{
namespace ids = zelvano::ids;

// Walks the whole component tree depth first and appends to found without clearing it. The parent
// passed in is not tested itself, only what lies below it.
void collectCombos (juce::Component& parent, std::vector<juce::ComboBox*>& found)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* combo = dynamic_cast<juce::ComboBox*> (child))
            found.push_back (combo);
        collectCombos (*child, found);
    }
}

// The window's combos found by what they list (their members are private).
struct Combos
{
    juce::ComboBox *model = nullptr, *deviceId = nullptr, *bank = nullptr, *preset = nullptr, *machine = nullptr,
                   *firmware = nullptr;

    // Keeps plain pointers into the editor's component tree, so a Combos must not outlive the
    // editor it was built from.
    explicit Combos (juce::Component& editor)
    {
        std::vector<juce::ComboBox*> all;
        collectCombos (editor, all);
        for (auto* c : all)
        {
            const auto first = c->getNumItems() > 0 ? c->getItemText (0) : juce::String();
            // A box is known by its first item alone, so a changed label in the window leaves its
            // pointer null. An empty box gives an empty text and matches nothing. The device box
            // also needs its count of 16, since "1" by itself could begin other lists.
            if (first == "PCM 70")
                model = c;
            else if (first == "Machine 1")
                machine = c;
            else if (first.startsWith ("Old firmware"))
                firmware = c;
            else if (first == "INT MONO 1 [72]")
                bank = c;
            else if (first.startsWith ("000 - "))
                preset = c;
            else if (first == "1" && c->getNumItems() == 16)
                deviceId = c;
        }
    }

    // Checked before the pointers are used, so a box that was not recognised fails the test
    // instead of crashing it.
    bool complete() const
    {
        return model != nullptr && deviceId != nullptr && bank != nullptr && preset != nullptr && machine != nullptr
               && firmware != nullptr;
    }
};

class SettingsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windowTest::prepareDesktop();
        // The simulated ports are taken away before an editor exists, so the choices on show come
        // from the restored settings and not from a connected unit.
        unit.setPortsPresent (false);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zelvano_settings_window", "");
    }

    // The editors are locals of the test body and are already destroyed when this runs, so none
    // still has its files in the folder.
    void TearDown() override { folder.deleteRecursively(); }

    // The callback holds a reference to published, so the vector must outlive the editor. The test
    // declares its vectors before its editors for that reason.
    std::unique_ptr<windowTest::EditorWithSession> makeEditor (const juce::String& name,
                                                               std::vector<juce::ValueTree>& published)
    {
        zelvano::AutomationCallbacks callbacks;
        callbacks.midiSettingsChanged = [&published] (const juce::ValueTree& t) { published.push_back (t); };
        auto editor =
            windowTest::makeEditor (callbacks, unit, clock, folder.getChildFile (name + "_db"),
                                    folder.getChildFile (name + "_log"), folder.getChildFile (name + "_library"));
        return editor;
    }

    // A failed ASSERT here leaves only this function; the calling test goes on.
    static void expectShown (windowTest::EditorWithSession& editor)
    {
        Combos combos (editor);
        ASSERT_TRUE (combos.complete());
        EXPECT_EQ (combos.model->getSelectedId(), zelvano::modelPCM96);
        // The settings store 3 and the box shows 4: the stored device ID counts from 0, the choice
        // from 1.
        EXPECT_EQ (combos.deviceId->getSelectedId(), 4);
        EXPECT_EQ (combos.bank->getSelectedItemIndex(), 13);
        EXPECT_EQ (combos.preset->getSelectedItemIndex(), 99);
        EXPECT_EQ (combos.machine->getSelectedId(), 3);
        EXPECT_EQ (combos.firmware->getSelectedId(), 2);

        auto& e = editor.editableSession().engine();
        EXPECT_EQ (e.getModel(), zelvano::modelPCM96);
        EXPECT_EQ (e.getDeviceIdChoice(), 4);
        EXPECT_EQ (e.getBank(), 13);
        EXPECT_EQ (e.getPreset(), 99);
        EXPECT_EQ (e.getMachineChoice(), 3);
        // Slot 2 belongs to machine 3, as the slots count from 0. Machine 3 is the selected one,
        // so its algorithm 5 is also the soft algorithm choice on the next line.
        EXPECT_EQ (e.getMachineAlgorithms()[2], 5);
        EXPECT_EQ (e.getSoftAlgorithmChoice(), 5);
        EXPECT_EQ (e.getPcm70Firmware(), 2);
        // The window builds the soft rows itself: the restored page must be one of its pages.
        EXPECT_TRUE (e.getPages().contains (e.getPage())) << e.getPage();
    }

    // Declared before the unit, which is constructed from it.
    pcmIo::ManualClock clock{ 5000.0 };
    sim::SimulatedUnit unit{ clock };
    juce::File folder;
};
} // namespace

TEST_F (SettingsWindow, RestoredSettingsShowInTheCombosAndRoundTripIntoASecondWindow)
{
    std::vector<juce::ValueTree> firstPublished, secondPublished;
    auto first = makeEditor ("first", firstPublished);

    juce::ValueTree state (ids::parameterState);
    state.setProperty (ids::machine, 3, nullptr);
    state.setProperty (ids::machineAlgorithmSlot (2), 5, nullptr);
    // A saved Soft Row: type 3 and offset 48 form the key under which the test later finds the raw
    // value 77.
    juce::ValueTree row (ids::param);
    row.setProperty (ids::page, "Reverb", nullptr);
    row.setProperty (ids::name, "Mix", nullptr);
    row.setProperty (ids::kind, zelvano::kindSoftRow, nullptr);
    row.setProperty (ids::type, 3, nullptr);
    row.setProperty (ids::offset, 48, nullptr);
    row.setProperty (ids::max, 127, nullptr);
    row.setProperty (ids::raw, 77, nullptr);
    state.appendChild (row, nullptr);

    juce::ValueTree settings (ids::midiSettings);
    settings.setProperty (ids::model, zelvano::modelPCM96, nullptr);
    settings.setProperty (ids::pcm70Firmware, 2, nullptr);
    settings.setProperty (ids::deviceId, 3, nullptr);
    settings.setProperty (ids::bankNumber, 13, nullptr);
    settings.setProperty (ids::preset, 99, nullptr);
    settings.appendChild (state, nullptr);

    first->editableSession().engine().restoreMidiSettings (settings);
    expectShown (*first);
    EXPECT_EQ (first->editableSession().engine().getValues().at (zelvano::paramKey (3, 48)), 77);

    first->editableSession().engine().publishMidiSettings();
    // Exactly one tree: the restore published nothing by itself, and the explicit call published
    // once.
    ASSERT_EQ (firstPublished.size(), 1u);
    const auto saved = firstPublished.back();

    auto second = makeEditor ("second", secondPublished);
    auto xml = juce::parseXML (saved.toXmlString());
    ASSERT_NE (xml, nullptr);
    // The numbers arrive as strings this time, so this restore also covers the form in which a
    // host hands settings back.
    second->editableSession().engine().restoreMidiSettings (juce::ValueTree::fromXml (*xml));
    expectShown (*second);

    second->editableSession().engine().publishMidiSettings();
    ASSERT_EQ (secondPublished.size(), 1u);
    // Compares properties and children of the whole tree, so it also catches a setting that
    // expectShown does not look at.
    EXPECT_TRUE (secondPublished.back().isEquivalentTo (saved)) << secondPublished.back().toXmlString() << "\n---\n"
                                                                << saved.toXmlString();
}
