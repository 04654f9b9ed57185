/*
 * Drives the editor's widgets and handlers against a simulated unit and checks the widgets
 * together with the engine behind them. Most tests make a choice in a combo with a synchronous
 * notification, which runs the handler, and then read the engine's state and the refilled widgets.
 * Others change the engine first and check that the window follows. Every test gets a new,
 * unconnected editor on modelPCM91; connect() must run before an edit can go out, and a test that
 * needs a hardware read to progress must also give the unit a ticker.
 */
#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestSupport.h"
#include "WindowTestEditor.h"
#include "editor/ui/MainComponent.h"
#include "model/ProgramLists.h"
#include "tests/sim/SimulatedUnit.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace
{
// Makes the editor in SetUp(), with its database, log and library in a folder of its own, so that
// nothing stored by one test reaches the next.
class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        windowTest::prepareDesktop(); // before JUCE first talks to the display
        folder = std::make_unique<juce::TemporaryFile>();
        folder->getFile().createDirectory();
        editor =
            windowTest::makeEditor (zelvano::AutomationCallbacks{}, unit, clock, folder->getFile().getChildFile ("db"),
                                    folder->getFile().getChildFile ("log"), folder->getFile().getChildFile ("library"));
    }

    void TearDown() override
    {
        // The editor is released first, since it was given paths inside the folder deleted next.
        editor = nullptr;
        folder->getFile().deleteRecursively();
    }

    WindowTestAccess w() { return { *editor }; }

    // Chooses the first input and output, then opens the connection. An ASSERT that fails here
    // ends just this helper, and the calling test goes on unconnected.
    void connect()
    {
        ASSERT_GT (unit.availableInputs().size(), 0);
        w().midiInCombo().setSelectedItemIndex (0, juce::sendNotificationSync);
        w().midiOutCombo().setSelectedItemIndex (0, juce::sendNotificationSync);
        editor->editableSession().engine().connect();
        ASSERT_TRUE (editor->editableSession().engine().isOutputOpen());
    }

    // Runs the model handler before returning. JUCE sends no change when the chosen ID is already
    // shown, so asking for the current model does nothing, and the order of models in the tables
    // below matters.
    void chooseModel (int model) { w().modelCombo().setSelectedId (model, juce::sendNotificationSync); }

    // Declared in order of dependence: the unit is built on the clock, the editor on both.
    // Destruction runs the other way.
    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    std::unique_ptr<juce::TemporaryFile> folder;
    std::unique_ptr<windowTest::EditorWithSession> editor;
};

// Lets a test compare a combo's whole list, order included, in one joined string.
juce::StringArray itemsOf (juce::ComboBox& combo)
{
    juce::StringArray items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (combo.getItemText (i));
    return items;
}
} // namespace

// Pins the state of a newly made editor before any tick or choice: texts, list sizes, hidden
// widgets and positions.
TEST_F (WindowFixture, StartsOnThePcm91WithFixedCaptionsAndPositions)
{
    auto a = w();
    EXPECT_EQ (editor->getWidth(), 688);
    EXPECT_EQ (editor->getHeight(), 720);
    EXPECT_EQ (a.productLabel().getText(), "ZELVANO");
    EXPECT_EQ (a.modelCombo().getSelectedId(), modelPCM91);
    EXPECT_EQ (itemsOf (a.modelCombo()).joinIntoString (","), "PCM 70,PCM 80,PCM 81,PCM 90,PCM 91,PCM 92,PCM 96");
    EXPECT_EQ (a.bankCombo().getNumItems(), 10);
    EXPECT_EQ (a.presetCombo().getText(), "00 - Deep Blue");
    // The version macro is a string literal joined at compile time, so the check follows the
    // version instead of repeating it.
    EXPECT_EQ (a.versionLabel().getText(), "ZELVANO " ZELVANO_VERSION_STRING " - PCM91 PROFILE");
    EXPECT_EQ (a.algorithmTitle().getText(), "CHAMBER / ROOM - OFFLINE MAP");
    EXPECT_EQ (a.deviceIdCombo().getNumItems(), 127);
    // JUCE keeps ID 0 for "nothing selected", so item IDs start at 1: the selected ID 1 is the
    // first of the 127 entries, device ID 0.
    EXPECT_EQ (a.deviceIdCombo().getSelectedId(), 1);
    EXPECT_EQ (a.deviceIdCaption().getText(), "Device ID");
    EXPECT_EQ (a.syncButton().getButtonText(), "Sync 450 Factory Presets");
    // The soft row and firmware lists are filled even though this model hides them, as the
    // visibility checks beside them show.
    EXPECT_EQ (itemsOf (a.machineCombo()).joinIntoString (","), "Machine 1,Machine 2,Machine 3,Machine 4");
    EXPECT_EQ (a.algorithmCombo().getNumItems(), 11);
    EXPECT_FALSE (a.machineCombo().isVisible());
    EXPECT_EQ (itemsOf (a.firmwareCombo()).joinIntoString (","), "Old firmware v2 - Tiled Room,New firmware v3");
    EXPECT_FALSE (a.firmwareCombo().isVisible());
    EXPECT_EQ (a.statusLabel().getText(), "Select Direct MIDI In and Out, then Connect");
    EXPECT_EQ (a.bankValue().getText(), "P0");
    EXPECT_EQ (a.programValue().getText(), "00");
    EXPECT_EQ (a.channelValue().getText(), "01");
    EXPECT_FALSE (a.setupPanel().isVisible());
    // Both flags start out true, so a false afterwards can only come from the call. The graph must
    // let clicks through to what lies behind it.
    bool clicksHere = true, clicksOnChildren = true;
    a.graph().getInterceptsMouseClicks (clicksHere, clicksOnChildren);
    EXPECT_FALSE (clicksHere);

    // Positions are the design constants moved 6 px left.
    struct Case
    {
        juce::Component* c;
        juce::Rectangle<int> r;
    };
    // The last two entries are children of the setup panel and so are measured from its corner,
    // not the window's.
    const Case cases[] = {
        { &a.productLabel(), { 6, 8, 300, 30 } },   { &a.bankCombo(), { 6, 65, 110, 28 } },
        { &a.presetCombo(), { 124, 65, 132, 28 } }, { &a.modelCombo(), { 357, 65, 96, 28 } },
        { &a.setupButton(), { 626, 65, 56, 28 } },  { &a.graph(), { 12, 142, 664, 119 } },
        { &a.versionLabel(), { 6, 683, 676, 20 } }, { &a.setupPanel(), { 109, 80, 470, 555 } },
        { &a.backButton(), { 350, 16, 100, 30 } },  { &a.statusLabel(), { 20, 483, 430, 56 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.r) << c.c->getName();

    // The row area always ends at y 672, below one or two tab lines.
    const int lines = juce::jmax (1, (a.tabs().size() + 3) / 4);
    EXPECT_EQ (a.tabBar().getBounds(), juce::Rectangle<int> (6, 266, 676, 27 * lines + 4));
    EXPECT_EQ (a.rowArea().getBottom(), 672);
    EXPECT_EQ (a.rowArea().getY(), 266 + 27 * lines + 8);
}

// Compares the tabs and rows with the engine's own page list and definitions, first for the
// opening page and then for the last one.
TEST_F (WindowFixture, TabsAndRowsOfTheCurrentPage)
{
    auto a = w();
    auto& engine = editor->editableSession().engine();
    ASSERT_FALSE (engine.getPages().isEmpty());
    EXPECT_EQ (engine.getPage(), "Time A");
    ASSERT_EQ (a.tabs().size(), engine.getPages().size());

    for (int i = 0; i < a.tabs().size(); ++i)
    {
        auto* tab = a.tabs()[i];
        EXPECT_EQ (tab->getButtonText(), engine.getPages()[i].toUpperCase());
        // Checked for each tab, so that the current page's tab is lit and the rest are not.
        EXPECT_EQ (tab->getToggleState(), engine.getPages()[i] == engine.getPage());
        // Three 4 px gaps leave (676 - 12) / 4 = 166 px a tab. The fifth tab, i = 4, starts a
        // second line at x 0, y 27.
        const int w = (a.tabBar().getWidth() - 12) / 4;
        EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> ((w + 4) * (i % 4), 27 * (i / 4), w, 25));
    }

    // The expected rows come from the shared list function, so this test is about the window
    // showing that list and not about what the list holds.
    const auto expected = programLists::rowsOfPage (engine.getDefinitions(), engine.getPage());
    ASSERT_EQ (a.rows().size(), (int) expected.size());
    // Without this guard an empty page would pass with the loop below checking nothing.
    ASSERT_GT (a.rows().size(), 0);
    const int n = a.rows().size();
    // Three rows to a line, rounded up and at most four lines: seven rows take (7 + 2) / 3 = 3
    // lines, each a third of the area's height.
    const int lines = juce::jmin (4, (n + 2) / 3);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ (a.rows()[i]->getDefinition().name, expected[(size_t) i].name);
        const int rw = a.rowArea().getWidth() / 3, rh = a.rowArea().getHeight() / lines;
        EXPECT_EQ (a.rows()[i]->getBounds(), juce::Rectangle<int> ((i % 3) * rw, (i / 3) * rh, rw, rh));
    }

    // Another page rebuilds tabs and rows.
    const auto other = engine.getPages()[engine.getPages().size() - 1];
    a.tabs().getLast()->onClick();
    EXPECT_EQ (engine.getPage(), other);
    EXPECT_TRUE (a.tabs().getLast()->getToggleState());
    for (auto* row : a.rows())
        EXPECT_EQ (row->getDefinition().page, other);
}

// Switches one editor through the seven models and checks that lists, captions, visibility and
// layout are replaced, with nothing left of the model before.
TEST_F (WindowFixture, ModelSwitchRebuildsEveryList)
{
    struct Case
    {
        int model;
        int banks;
        int deviceIds;
        const char* deviceCaption;
        const char* bankValue;
        const char* programValue;
        bool soft;
        int panelHeight;
        const char* sync;
    };
    // modelPCM91 stands last because the editor starts on it: as the first case, choosing it would
    // be no change and no handler would run.
    const Case cases[] = {
        { modelPCM70, 8, 16, "MIDI Channel (1-16)", "P0", "00", false, 587, "Sync 42 Factory Presets" },
        { modelPCM80, 5, 127, "Device ID", "P0", "00", false, 555, "Sync 200 Factory Presets" },
        { modelPCM81, 7, 127, "Device ID", "P0", "00", false, 555, "Sync 300 Factory Presets" },
        { modelPCM90, 7, 127, "Device ID", "P0", "00", false, 555, "Sync 250 Factory Presets" },
        { modelPCM92, 6, 16, "Base MIDI Ch (1-16)", "72", "000", true, 555, "Soft Row MIDI feedback is automatic" },
        { modelPCM96, 18, 16, "Base MIDI Ch (1-16)", "72", "000", true, 555, "Soft Row MIDI feedback is automatic" },
        { modelPCM91, 10, 127, "Device ID", "P0", "00", false, 555, "Sync 450 Factory Presets" },
    };
    auto a = w();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        // Moves the program off the first entry without telling the engine, so that index 0 after
        // the switch shows a real reset.
        w().presetCombo().setSelectedItemIndex (3, juce::dontSendNotification);
        chooseModel (c.model);
        auto& engine = editor->editableSession().engine();
        EXPECT_EQ (engine.getModel(), c.model);
        EXPECT_EQ (a.bankCombo().getNumItems(), c.banks);
        EXPECT_EQ (a.bankCombo().getSelectedItemIndex(), 0);
        EXPECT_EQ (a.presetCombo().getSelectedItemIndex(), 0);
        EXPECT_EQ (a.deviceIdCombo().getNumItems(), c.deviceIds);
        EXPECT_EQ (a.deviceIdCaption().getText(), c.deviceCaption);
        EXPECT_EQ (a.bankValue().getText(), c.bankValue);
        EXPECT_EQ (a.programValue().getText(), c.programValue);
        EXPECT_EQ (a.machineCombo().isVisible(), c.soft);
        EXPECT_EQ (a.algorithmCombo().isVisible(), c.soft);
        EXPECT_EQ (a.firmwareCombo().isVisible(), c.model == modelPCM70);
        // The firmware row adds 32 px for modelPCM70, 555 + 32 = 587; the other models share one
        // height.
        EXPECT_EQ (a.setupPanel().getHeight(), c.panelHeight);
        EXPECT_EQ (a.syncButton().getButtonText(), c.sync);
        EXPECT_EQ (a.syncButton().isEnabled(), !c.soft);
        EXPECT_EQ (a.progressBar().isVisible(), !c.soft);
        EXPECT_EQ (a.versionLabel().getText(),
                   "ZELVANO " ZELVANO_VERSION_STRING " - " + engine.currentModelName() + " PROFILE");
        // The switch refills several combos on the way, and this must still be the last message
        // written.
        EXPECT_EQ (a.statusLabel().getText(), engine.currentModelName() + " selected");
        EXPECT_EQ (a.tabs().size(), engine.getPages().size());
        EXPECT_EQ (a.rows().size(), (int) programLists::rowsOfPage (engine.getDefinitions(), engine.getPage()).size());
        EXPECT_EQ (a.tabBar().getY(), c.soft ? 314 : 266);
        EXPECT_EQ (a.rowArea().getBottom(), 672);
    }

    chooseModel (modelPCM80);
    EXPECT_EQ (a.algorithmTitle().getText(), "PCM80 READY");
    EXPECT_EQ (editor->editableSession().engine().getPages()[0], "Controls");
}

// The device ID combo keeps its position when a switch changes its list from 127 device IDs to 16
// channels. A position beyond the shorter list lands on its last entry.
TEST_F (WindowFixture, DeviceIdPositionSurvivesASwitchToTheChannelList)
{
    struct Case
    {
        int deviceIdIndex;
        int expectedIndex;
        const char* channel;
    };
    // Index 100 is cut to 15, shown as channel 16. Index 0 stands last because a new editor is
    // already there: tried first, it would be no change, and the status message checked below
    // would not appear.
    const Case cases[] = { { 5, 5, "06" }, { 100, 15, "16" }, { 0, 0, "01" } };
    for (const auto& c : cases)
    {
        chooseModel (modelPCM91);
        w().deviceIdCombo().setSelectedItemIndex (c.deviceIdIndex, juce::sendNotificationSync);
        EXPECT_EQ (w().statusLabel().getText(),
                   "PCM91 Device ID " + juce::String (c.deviceIdIndex) + " database loaded");
        chooseModel (modelPCM70);
        EXPECT_EQ (w().deviceIdCombo().getSelectedItemIndex(), c.expectedIndex);
        EXPECT_EQ (w().channelValue().getText(), c.channel);
        // The engine's choice is the combo's item ID, one more than the index: index 15 is choice
        // 16.
        EXPECT_EQ (editor->editableSession().engine().getDeviceIdChoice(), c.expectedIndex + 1);
    }
}

// Each machine keeps an algorithm of its own and answers on the base channel plus its number.
// Changing either combo must bring the title, tabs, rows and channel field along.
TEST_F (WindowFixture, SoftRowMachinesAndAlgorithms)
{
    auto a = w();
    auto& engine = editor->editableSession().engine();
    chooseModel (modelPCM92);
    EXPECT_EQ (a.algorithmTitle().getText(), "PCM92 HALL");
    EXPECT_EQ (a.channelValue().getText(), "02"); // base 1, machine 1

    a.algorithmCombo().setSelectedId (3, juce::sendNotificationSync); // Plate on machine 1
    // Machines are numbered from 1 in the combo and from 0 in this list, so machine 1 is entry 0.
    EXPECT_EQ (engine.getMachineAlgorithms()[0], 3);
    EXPECT_EQ (a.algorithmTitle().getText(), "PCM92 PLATE");
    // A new algorithm brings other pages, so the window goes back to the first of them.
    EXPECT_EQ (engine.getPage(), engine.getPages()[0]);
    EXPECT_EQ (a.tabs().size(), engine.getPages().size());

    a.machineCombo().setSelectedId (2, juce::sendNotificationSync);
    // The algorithm combo has to show machine 2's own algorithm, not the one just given to machine
    // 1.
    EXPECT_EQ (a.algorithmCombo().getSelectedId(), engine.getMachineAlgorithms()[1]);
    EXPECT_EQ (a.channelValue().getText(), "03");
    for (auto* row : a.rows())
        EXPECT_EQ (row->getDefinition().type, 2); // machine 2's controllers

    // Machine 2 is still selected, so 14 + 2 = 16, the highest channel. Machine 4 would give 18,
    // and taking off 16 leaves 02.
    a.deviceIdCombo().setSelectedId (14, juce::sendNotificationSync); // base channel 14
    EXPECT_EQ (a.channelValue().getText(), "16");
    a.machineCombo().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (a.channelValue().getText(), "02"); // wraps past 16
}

// Choosing a bank must reach the engine, the value field and the program list together.
TEST_F (WindowFixture, BankChoiceRefillsThePrograms)
{
    auto a = w();
    a.bankCombo().setSelectedItemIndex (9, juce::sendNotificationSync); // REGISTER
    EXPECT_EQ (editor->editableSession().engine().getBank(), 9);
    EXPECT_EQ (a.bankValue().getText(), "REGISTER");
    EXPECT_EQ (a.presetCombo().getItemText (0), "00 - USER PRESET");

    chooseModel (modelPCM96);
    a.bankCombo().setSelectedItemIndex (7, juce::sendNotificationSync);
    // The value field shows the bank's own label and not its index: index 7 reads "101" here,
    // while index 0 of the same model reads "72".
    EXPECT_EQ (a.bankValue().getText(), "101");
    EXPECT_EQ (a.presetCombo().getNumItems(), 128);
}

// Covers the way from engine to window, where the widgets must be set without running their
// handlers.
TEST_F (WindowFixture, WidgetsFollowASelectionTheEngineChanged)
{
    auto a = w();
    auto& engine = editor->editableSession().engine();
    // A marker text. Had a combo been set with a notification, its handler would have written its
    // own message over it.
    editor->updateStatus ("before");

    // Written straight into the engine's fields, which tells the window nothing; the call to
    // programSelectionChanged() is what brings the widgets into line. The device choice counts
    // from 1 and so equals the combo's ID.
    zelvano::EngineTestAccess::model (engine) = modelPCM80;
    zelvano::EngineTestAccess::bank (engine) = 2;
    zelvano::EngineTestAccess::preset (engine) = 7;
    zelvano::EngineTestAccess::deviceIdChoice (engine) = 12;
    a.programSelectionChanged();

    EXPECT_EQ (a.modelCombo().getSelectedId(), modelPCM80);
    EXPECT_EQ (a.bankCombo().getNumItems(), 5);
    EXPECT_EQ (a.bankCombo().getSelectedItemIndex(), 2);
    EXPECT_EQ (a.presetCombo().getSelectedItemIndex(), 7);
    EXPECT_EQ (a.deviceIdCombo().getSelectedId(), 12);
    EXPECT_EQ (a.bankValue().getText(), "P2");
    EXPECT_EQ (a.programValue().getText(), "07");
    EXPECT_EQ (a.versionLabel().getText(), "ZELVANO " ZELVANO_VERSION_STRING " - PCM80 PROFILE");
    EXPECT_EQ (a.statusLabel().getText(), "before"); // no handler ran
}

// Restores settings through the engine alone. No call to the window follows, so the widgets can
// only be right if the engine's change reached them.
TEST_F (WindowFixture, RestoredSettingsSwitchTheWindowsModel)
{
    struct Case
    {
        int model;
        int deviceId;
        int bank;
        int preset;
        int firmware;
        const char* bankText;
    };
    // Each case changes the model, beginning with one the editor doesn't start on. The firmware
    // goes 3, 2, 3, so the combo has to follow in both directions, including for models that hide
    // it.
    const Case cases[] = { { modelPCM80, 11, 2, 3, 3, "P2" },
                           { modelPCM70, 5, 3, 1, 2, "P3" },
                           { modelPCM91, 100, 9, 4, 3, "REGISTER" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        juce::ValueTree settings ("MIDI_SETTINGS");
        settings.setProperty ("model", c.model, nullptr);
        settings.setProperty ("deviceId", c.deviceId, nullptr);
        settings.setProperty ("bank", c.bank, nullptr);
        settings.setProperty ("preset", c.preset, nullptr);
        settings.setProperty ("pcm70Firmware", c.firmware, nullptr);
        editor->editableSession().engine().restoreMidiSettings (settings);

        auto a = w();
        EXPECT_EQ (a.modelCombo().getSelectedId(), c.model);
        EXPECT_EQ (a.firmwareCombo().getSelectedId(), c.firmware);
        EXPECT_EQ (a.firmwareCombo().isVisible(), c.model == modelPCM70);
        // Compared with the engine's choice and not with the stored number, so the check is that
        // window and engine agree.
        EXPECT_EQ (a.deviceIdCombo().getSelectedId(), editor->editableSession().engine().getDeviceIdChoice());
        EXPECT_EQ (a.bankCombo().getSelectedItemIndex(), c.bank);
        EXPECT_EQ (a.bankValue().getText(), c.bankText);
        EXPECT_EQ (a.presetCombo().getSelectedItemIndex(), c.preset);
        EXPECT_EQ (a.versionLabel().getText(), "ZELVANO " ZELVANO_VERSION_STRING " - "
                                                   + editor->editableSession().engine().currentModelName()
                                                   + " PROFILE");
        EXPECT_EQ (a.tabs().size(), editor->editableSession().engine().getPages().size());
    }
}

// Follows an edit from the mouse to the engine twice: offline, where it is just kept, and
// connected, where it is queued for the unit.
TEST_F (WindowFixture, ValueLabelDragReachesSendParameterClamped)
{
    auto a = w();
    ASSERT_GT (a.rows().size(), 0);
    auto* row = a.rows()[0];
    // A copy, so the range and key stay usable whatever happens to the rows later.
    const auto def = row->getDefinition();
    auto& label = row->getValueLabel();
    auto& engine = editor->editableSession().engine();

    // Offline the edit is kept and the status says where it went.
    label.mouseDown (windowTest::mouseAt (label, 5.0f, 500.0f));
    label.mouseDrag (windowTest::mouseAt (label, 5.0f, -400.0f));
    // Asserted first because at() throws when the key is missing.
    ASSERT_EQ (engine.getValues().count (paramKey (def)), 1u);
    EXPECT_EQ (engine.getValues().at (paramKey (def)), def.max);
    EXPECT_EQ (a.statusLabel().getText(), "Value changed locally - select MIDI output in Setup");

    // Connected, the wheel's step goes out to the unit as a pending edit.
    connect();
    label.mouseWheelMove (windowTest::mouseAt (label, 5.0f, 5.0f), windowTest::wheel (-1.0f));
    // A wheel step is a hundredth of the range but at least 1: a range of 450 steps by 4, and a
    // range of 30, where the division gives 0, by 1. Counting down from def.max also shows that
    // the offline edit survived connecting.
    const int step = juce::jmax (1, (def.max - def.min) / 100);
    EXPECT_EQ (engine.getValues().at (paramKey (def)), def.max - step);
    // The edit is noted as pending, and a message for it waits in the outgoing queue.
    EXPECT_TRUE (engine.unitLink().localEdits().find (paramKey (def)).has_value());
    EXPECT_FALSE (zelvano::EngineTestAccess::outgoingMessages (engine).empty());
}

#if __has_include("model/PCMInput.h")
// Built only where the header named in the condition above can be included.
TEST_F (WindowFixture, TypedValueReachesSendParameter)
{
    auto a = w();
    ASSERT_GT (a.rows().size(), 0);
    auto* row = a.rows()[0];
    const auto def = row->getDefinition();
    auto& label = row->getValueLabel();
    // The label formats the wanted value itself, so the test types text in whatever form this
    // parameter uses.
    const auto wanted = label.textFor (def.min + 1);

    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText (wanted, false);
    // Passing false keeps what was typed, where true would discard it. This is the step that sends
    // the text on to be read as a value.
    label.hideEditor (false);
    EXPECT_EQ (editor->editableSession().engine().getValues().at (paramKey (def)), def.min + 1);

    // Unreadable text keeps the value and shows it again.
    label.showEditor();
    label.getCurrentTextEditor()->setText ("not a value", false);
    label.hideEditor (false);
    EXPECT_EQ (label.getRawValue(), def.min + 1);
    EXPECT_EQ (label.getText(), wanted);
}
#endif

// With no output open, the state indicator has no connection to report and repeats the status
// text.
TEST_F (WindowFixture, StatusIndicatorFollowsTheConnection)
{
    auto a = w();
    editor->updateStatus ("Something happened");
    EXPECT_EQ (a.statusLabel().getText(), "Something happened");
    EXPECT_EQ (a.stateLabel().getText(), "Something happened"); // no output open: repeated
    editor->updateStatus ("READY");
    EXPECT_EQ (a.stateLabel().getText(), "READY");
}

// Presses command buttons without a connection. Each must leave a message, so that a person learns
// why the hardware did nothing.
TEST_F (WindowFixture, CommandsOfflineSayWhyNothingWasSent)
{
    auto a = w();
    struct Case
    {
        int model;
        juce::TextButton* button;
        const char* status;
    };
    // A null status means the wording is left open: the test then asks just that the marker text
    // was replaced.
    const Case cases[] = {
        { modelPCM91, &a.resendButton(), "RESEND NOT SENT - select MIDI output in Setup" },
        { modelPCM96, &a.dumpButton(), "This model uses Soft Row feedback instead of an effect dump" },
        { modelPCM91, &a.dumpButton(), nullptr },
        { modelPCM91, &a.syncButton(), nullptr },
        { modelPCM91, &a.refreshButton(), "MIDI devices refreshed" },
    };
    for (const auto& c : cases)
    {
        chooseModel (c.model);
        // The marker goes in after the model choice, because a switch writes a message of its own
        // that would otherwise count as the button's.
        editor->updateStatus ("-");
        c.button->onClick();
        SCOPED_TRACE (c.button->getButtonText());
        if (c.status != nullptr)
            EXPECT_EQ (a.statusLabel().getText(), c.status);
        else
            EXPECT_NE (a.statusLabel().getText(), "-"); // something was said
    }
}

// Goes through the callbacks that join the user preset library to the editor: capture, recall and
// status.
TEST_F (WindowFixture, UserSoundsCaptureAndRecallThroughTheEditor)
{
    auto a = w();
    auto* library = editor->getUserPresets();
    ASSERT_NE (library, nullptr);
    // Calling an empty std::function throws, so the test stops here if the editor hasn't set the
    // callback.
    ASSERT_TRUE (library->capture != nullptr);

    a.userPresetsButton().onClick();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()); // the library's menu was open

    chooseModel (modelPCM80);
    a.bankCombo().setSelectedItemIndex (2, juce::sendNotificationSync);
    const auto sound = library->capture();
    EXPECT_TRUE (sound.hasType ("USER_SOUND"));
    EXPECT_EQ ((int) sound.getProperty ("model"), modelPCM80);
    // Stored counting from 0, one less than the combo's ID: the first entry, ID 1, is saved as 0.
    EXPECT_EQ ((int) sound.getProperty ("deviceId"), 0);
    EXPECT_EQ ((int) sound.getProperty ("bank"), 2);
    EXPECT_TRUE (sound.getChildWithName ("PARAMETER_STATE").isValid());

    // Moves to another model first, so that recall has both the model and the bank to bring back.
    chooseModel (modelPCM91);
    library->recall (sound);
    EXPECT_EQ (a.modelCombo().getSelectedId(), modelPCM80);
    EXPECT_EQ (a.bankValue().getText(), "P2");

    library->status ("Library says hello");
    EXPECT_EQ (a.statusLabel().getText(), "Library says hello");
}

// Once an output is open and the first read is over, ordinary messages go to the status label and
// leave the indicator alone. During a read the indicator shows "READING" whatever the message.
TEST_F (WindowFixture, StatusIndicatorKeepsItsTextWhileConnectedAndHealthy)
{
    auto a = w();
    auto& engine = editor->editableSession().engine();
    // Lets the session tick as the simulation is stepped; without it the read started by connect()
    // would not get on.
    unit.setTicker ([this] { editor->editableSession().tick(); });
    connect();
    // The first read runs to its end.
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine.isReadingHardware() && !engine.isRequestAwaited(); }, 30000.0));

    editor->updateStatus ("READY");
    editor->updateStatus ("Some progress");
    EXPECT_EQ (a.stateLabel().getText(), "READY");
    EXPECT_EQ (a.statusLabel().getText(), "Some progress");

    // Connecting again schedules a first read.
    engine.closeMidiConnection();
    engine.connect();
    ASSERT_TRUE (engine.isRunning (Activity::initialRead));
    editor->updateStatus ("Reading");
    EXPECT_EQ (a.stateLabel().getText(), "READING");
}

// Opens the setup panel, then checks that the back button closes it and releases the setup button
// without running that button's handler.
TEST_F (WindowFixture, SetupToggleAndBackToControl)
{
    auto a = w();
    a.setupButton().setToggleState (true, juce::sendNotificationSync);
    a.setupButton().onClick();
    EXPECT_TRUE (a.setupPanel().isVisible());

    int setupHandlerCalls = 0;
    // The handler is copied before it is replaced, so that the wrapper can count calls and still
    // do the original work. The wrapper refers to locals and must not be called once this test
    // body has ended.
    auto original = a.setupButton().onClick;
    a.setupButton().onClick = [&]
    {
        ++setupHandlerCalls;
        original();
    };
    a.backButton().onClick();
    EXPECT_FALSE (a.setupPanel().isVisible());
    EXPECT_FALSE (a.setupButton().getToggleState());
    // Zero calls show that the button's state was cleared without a notification; otherwise
    // closing the panel would run the setup handler as well.
    EXPECT_EQ (setupHandlerCalls, 0);
}

// Resizing changes the transform of the content host and not the widgets' bounds. The host stays
// 688 by 720, and 344 / 688 gives the factor 0.5 on both axes.
TEST_F (WindowFixture, ContentIsScaledAsAWhole)
{
    auto a = w();
    struct Case
    {
        int w, h;
        float scale;
    };
    // Ends at the design size, so the scale must come back to exactly 1 after shrinking and
    // growing.
    for (const auto& c : { Case{ 344, 360, 0.5f }, Case{ 1376, 1440, 2.0f }, Case{ 688, 720, 1.0f } })
    {
        editor->setSize (c.w, c.h);
        EXPECT_EQ (a.contentHost().getBounds(), juce::Rectangle<int> (0, 0, 688, 720));
        const auto t = a.contentHost().getTransform();
        EXPECT_FLOAT_EQ (t.mat00, c.scale);
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_EQ (a.productLabel().getX(), 6); // no drift from repeated layouts
    }
}

// JUCE reports no change when the item already shown is picked again. The preset combo therefore
// gives that one menu item an action of its own, which calls onReselect.
TEST_F (WindowFixture, ReselectingTheShownProgramRecallsItAgain)
{
    auto a = w();
    int reselects = 0;
    // Replaces the editor's own handler, so the test counts calls and no recall takes place.
    a.presetCombo().onReselect = [&reselects] { ++reselects; };
    a.presetCombo().setSelectedId (3, juce::dontSendNotification);

    a.presetCombo().showPopup();
    int withAction = 0;
    // The iterator also goes into submenus. Exactly one item, the selected ID 3, may carry an
    // action, and running it stands in for the click.
    for (juce::PopupMenu::MenuItemIterator it (*a.presetCombo().getRootMenu(), true); it.next();)
        if (it.getItem().action != nullptr)
        {
            ++withAction;
            EXPECT_EQ (it.getItem().itemID, 3);
            it.getItem().action();
        }
    juce::PopupMenu::dismissAllActiveMenus();
    a.presetCombo().hidePopup();
    EXPECT_EQ (withAction, 1);
    EXPECT_EQ (reselects, 1);

    // ID 0 clears the selection. With nothing shown there is nothing to pick again, so no item may
    // have an action.
    a.presetCombo().setSelectedId (0, juce::dontSendNotification);
    a.presetCombo().showPopup();
    for (juce::PopupMenu::MenuItemIterator it (*a.presetCombo().getRootMenu(), true); it.next();)
        EXPECT_EQ (it.getItem().action, nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    a.presetCombo().hidePopup();
}

// Renders several models and checks a few pixels; the written images are for looking at and are
// not compared with anything.
TEST_F (WindowFixture, SnapshotLooksLikeAnEditor)
{
    // Written to the temporary folder so a person can look at each model's editor.
    auto save = [] (const juce::Image& image, const juce::String& name)
    {
        const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        // A JUCE FileOutputStream starts at the end of an existing file, so an image from an
        // earlier run has to go first.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        juce::PNGImageFormat().writeImageToStream (image, stream);
    };

    for (int model : { modelPCM91, modelPCM70, modelPCM80, modelPCM96 })
    {
        chooseModel (model);
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (image.getWidth(), 688);
        // Header values are drawn in the accent colour on their dark field.
        EXPECT_NE (image.getPixelAt (450, 32).getARGB(), image.getPixelAt (300, 600).getARGB());
        save (image, "zelvano_window_" + editor->currentModelName().toLowerCase() + ".png");
    }

    // The setup panel of each model is drawn over the editor, the PCM 70's with its firmware choice.
    w().setupButton().setToggleState (true, juce::dontSendNotification);
    for (int model : { modelPCM91, modelPCM70 })
    {
        SCOPED_TRACE (model);
        chooseModel (model);
        // Both snapshots are of the same model, one with the panel closed and one with it open, so
        // a difference inside its area comes from the panel.
        editor->showSetup (false);
        const auto without = editor->createComponentSnapshot (editor->getLocalBounds());
        editor->showSetup (true);
        const auto with = editor->createComponentSnapshot (editor->getLocalBounds());

        auto& panel = w().setupPanel();
        ASSERT_TRUE (panel.isVisible());
        // The panel's area in the editor's coordinates, cut to the image so that no point outside
        // it is read.
        const auto area =
            editor->getLocalArea (&panel, panel.getLocalBounds()).getIntersection (editor->getLocalBounds());
        ASSERT_FALSE (area.isEmpty());
        int changed = 0;
        // One point in every 8 px both ways is enough: a panel of 470 by 555 still gives 59 * 70 =
        // 4130 comparisons, and a single changed one passes.
        for (int y = area.getY(); y < area.getBottom(); y += 8)
            for (int x = area.getX(); x < area.getRight(); x += 8)
                changed += with.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changed, 0) << "the panel changes what the editor shows";
        EXPECT_EQ (w().firmwareCombo().isVisible(), model == modelPCM70);
    }
    editor->showSetup (false);
}
