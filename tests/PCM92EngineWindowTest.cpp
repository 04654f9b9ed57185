#include "WindowTestEditor.h"
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "editor/ui/MainComponent.h"
#include "tests/sim/SimulatedPCM92.h"
#include "tests/EngineTestAccess.h"

// The PCM 92/96 through the editor window: the machine, algorithm and Base MIDI Ch combos,
// the CH indicator and heading, an edit and a program change from the unit.

using namespace zelvano;

namespace
{

// Finds the window's widgets by what they show (they are private members).
template <typename Type> std::vector<Type*> descendantsOf (juce::Component& root)
{
    std::vector<Type*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* t = dynamic_cast<Type*> (child))
                found.push_back (t);
            walk (*child);
        }
    };
    walk (root);
    return found;
}

juce::ComboBox* comboWithItem (juce::Component& root, const juce::String& item)
{
    for (auto* combo : descendantsOf<juce::ComboBox> (root))
        for (int i = 0; i < combo->getNumItems(); ++i)
            if (combo->getItemText (i) == item)
                return combo;
    return nullptr;
}

class PCM92EngineWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zelvano::AutomationCallbacks callbacks;
        callbacks.midiSettingsChanged = [this] (const juce::ValueTree& tree) { published.push_back (tree); };
        holder = std::make_unique<windowTest::TestEditor> (unit, clock, callbacks); // timer stopped: ticks by hand
        editor = holder->editor.get();
        unit.setTicker ([this] { editor->editableSession().tick(); });

        modelCombo = comboWithItem (*editor, "PCM 92");
        machineCombo = comboWithItem (*editor, "Machine 1");
        algorithmCombo = comboWithItem (*editor, "Random Delay");
        ASSERT_TRUE (modelCombo != nullptr && machineCombo != nullptr && algorithmCombo != nullptr);
        modelCombo->setSelectedId (modelPCM92, juce::sendNotificationSync);
        deviceIdCombo = comboWithItem (*editor, "16");
        bankCombo = comboWithItem (*editor, "INT MONO 1 [72]");
        ASSERT_TRUE (deviceIdCombo != nullptr && bankCombo != nullptr);
    }

    void TearDown() override
    {
        editor = nullptr;
        holder = nullptr;
    }

    void connect()
    {
        auto& e = editor->editableSession().engine();
        e.refreshMidiDevices();
        e.selectInputPort (0);
        e.selectOutputPort (0);
        e.connect();
        ASSERT_TRUE (e.isInputOpen() && e.isOutputOpen());
        // The first tick restores the published settings (a recall and a project restore).
        unit.step (8);
        unit.stepUntil (
            [&e] { return !e.isProjectRestorePending() && zelvano::EngineTestAccess::outgoingMessages (e).empty(); },
            5000);
        unit.step (300);
        unit.received.clear();
    }

    // The header labels: the CH value and the heading over the graph.
    juce::String channelText() { return labelAt (444, 20); }
    juce::String headingText() { return labelAt (18, 119); }

    juce::String labelAt (int x, int y)
    {
        for (auto* label : descendantsOf<juce::Label> (*editor))
            if (label->getX() == x && label->getY() == y && dynamic_cast<ValueLabel*> (label) == nullptr)
                return label->getText();
        ADD_FAILURE() << "no label at " << x << ", " << y;
        return {};
    }

    ParamRow* rowNamed (const juce::String& name)
    {
        for (auto* row : descendantsOf<ParamRow> (*editor))
            if (row->getDefinition().name == name)
                return row;
        return nullptr;
    }

    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock, modelPCM92 };
    sim::SimulatedPCM92& pcm = sim::SimulatedPCM92::installOn (unit, 1);
    std::unique_ptr<windowTest::TestEditor> holder;
    windowTest::EditorWithSession* editor = nullptr;
    std::vector<juce::ValueTree> published;
    juce::ComboBox *modelCombo = nullptr, *machineCombo = nullptr, *algorithmCombo = nullptr;
    juce::ComboBox *deviceIdCombo = nullptr, *bankCombo = nullptr;
};

} // namespace

TEST_F (PCM92EngineWindow, MachineAndAlgorithmCombosDriveTheProfile)
{
    EXPECT_EQ (channelText(), "02");
    EXPECT_EQ (headingText(), "PCM92 HALL");

    published.clear();
    machineCombo->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (channelText(), "04");
    EXPECT_EQ (editor->editableSession().engine().getDefinitions().front().type, 3);
    editor->editableSession().engine().flushMidiSettings(); // the settings go out at the end of a tick
    ASSERT_EQ (published.size(), 1u);
    EXPECT_EQ ((int) published.back().getChildWithName ("PARAMETER_STATE").getProperty ("machine"), 3);

    algorithmCombo->setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (headingText(), "PCM92 RESONANT CHORDS");
    EXPECT_EQ (editor->editableSession().engine().getMachineAlgorithms()[2], 10);
    EXPECT_EQ (rowNamed ("Resonance Tuning Master"), nullptr); // the rows are the first page's
    EXPECT_NE (rowNamed ("Wet Dry Mix (%)"), nullptr);
    editor->editableSession().engine().flushMidiSettings();
    EXPECT_EQ (published.size(), 2u);

    // Machine 1 brings back its own algorithm into the combo.
    machineCombo->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (algorithmCombo->getSelectedId(), 1);
    EXPECT_EQ (headingText(), "PCM92 HALL");
    machineCombo->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (algorithmCombo->getSelectedId(), 10);

    // A page choice is published too.
    published.clear();
    juce::TextButton* tab = nullptr;
    for (auto* button : descendantsOf<juce::TextButton> (*editor))
        if (button->getButtonText() == "RESONANCE")
            tab = button;
    ASSERT_NE (tab, nullptr);
    tab->onClick(); // rebuilds the tabs: tab is gone afterwards
    editor->editableSession().engine().flushMidiSettings();
    ASSERT_EQ (published.size(), 1u);
    EXPECT_EQ (published.back().getChildWithName ("PARAMETER_STATE").getProperty ("page").toString(), "Resonance");
    EXPECT_NE (rowNamed ("Resonance Tuning Master"), nullptr);

    // The Base MIDI Ch moves every machine's channel.
    deviceIdCombo->setSelectedId (15, juce::sendNotificationSync);
    EXPECT_EQ (channelText(), "02");
}

TEST_F (PCM92EngineWindow, EditAndProgramChangeAgainstTheUnit)
{
    connect();
    machineCombo->setSelectedId (2, juce::sendNotificationSync);
    auto* mix = rowNamed ("Wet Dry Mix (%)");
    ASSERT_NE (mix, nullptr);
    mix->getValueLabel().setRawValue (100, true);
    unit.step (80);
    EXPECT_EQ (pcm.machines[2].softRows[48], 100);
    ASSERT_FALSE (unit.received.empty());
    EXPECT_EQ (unit.received.back().message.getChannel(), 3);
    unit.step (300); // past the edit's echo window

    // The unit moves machine 2 to bank 73, program 9: the window follows; the rows show what is
    // remembered of that program (nothing yet), and going back shows the edited value.
    pcm.frontPanelProgram (unit, 2, 73, 9);
    unit.step (40);
    EXPECT_EQ (bankCombo->getSelectedItemIndex(), 1);
    EXPECT_EQ (editor->editableSession().engine().getPreset(), 9);
    ASSERT_NE (rowNamed ("Wet Dry Mix (%)"), nullptr);
    EXPECT_EQ (rowNamed ("Wet Dry Mix (%)")->getRawValue(), 63);

    pcm.frontPanelSoftRow (unit, 2, 48, 5);
    unit.step (40);
    EXPECT_EQ (rowNamed ("Wet Dry Mix (%)")->getRawValue(), 5);

    pcm.frontPanelProgram (unit, 2, 72, 0);
    unit.step (40);
    EXPECT_EQ (bankCombo->getSelectedItemIndex(), 0);
    EXPECT_EQ (rowNamed ("Wet Dry Mix (%)")->getRawValue(), 100);
}
