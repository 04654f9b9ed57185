/*
 * Pins the editor's layout to literal pixel numbers: header fields, tab lines, parameter rows and
 * the setup panel, for several models and window sizes. A test calls makeEditor() to get a window
 * over a simulated unit and a manual clock, drives it through combo choices, tab handlers or
 * session ticks, and compares bounds, texts and visibility with tables. Tests of algorithms must
 * call storePrograms() before showAlgorithm(), which finds an algorithm by its place in the stored
 * list. The tab and row grid is worked out again here, so a change to the window's grid needs the
 * same change in this arithmetic.
 */
#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestEditor.h"
#include "WindowTestSupport.h"
#include "model/ProgramLists.h"
#include "tests/sim/SimulatedUnit.h"
#include "editor/programs/PresetDatabase.h"

using namespace zelvano;

namespace
{
// SetUp() leaves the editor unmade, so that a test can first change the simulated unit, as the
// test without ports does. Until makeEditor() has run, editor is null and w() must not be called.
class WindowLayoutFixture : public ::testing::Test
{
protected:
    void SetUp() override { windowTest::prepareDesktop(); }
    void TearDown() override
    {
        // The editor goes before its folder is deleted, because its database, log and library
        // paths lie inside. The folder is null when a test ended before makeEditor().
        editor = nullptr;
        if (folder != nullptr)
            folder->getFile().deleteRecursively();
    }

    void makeEditor()
    {
        // TemporaryFile just picks an unused name; the next line turns that name into a directory,
        // which can then hold the three paths given to the editor.
        folder = std::make_unique<juce::TemporaryFile>();
        folder->getFile().createDirectory();
        editor =
            windowTest::makeEditor (zelvano::AutomationCallbacks{}, unit, clock, folder->getFile().getChildFile ("db"),
                                    folder->getFile().getChildFile ("log"), folder->getFile().getChildFile ("library"));
    }

    WindowTestAccess w() { return { *editor }; }

    // Programs 0, 1, ... of bank 0 stored with these algorithms (and the lists learnt) by an earlier
    // session; the model is loaded again to read them.
    void storePrograms (const std::vector<int>& algorithms, const PresetDatabase::Algorithms& learnt = {})
    {
        // Writes the database from outside the engine, then makes the engine read it. The position
        // in the list becomes the program number: { 20, 21, 0, 4 } puts algorithm 0 at program 2.
        auto& engine = editor->editableSession().engine();
        PresetDatabase::Presets presets;
        for (size_t i = 0; i < algorithms.size(); ++i)
        {
            pcm91::EffectDump dump;
            dump.algorithm = algorithms[i];
            dump.name = "Algorithm " + juce::String (algorithms[i]);
            presets[(int) i] = dump;
        }
        // Saved under the engine's own current model, device ID and firmware, so that selecting
        // the same model again looks up what was just written.
        ASSERT_TRUE (
            PresetDatabase (engine.factoryDatabaseFile().getParentDirectory())
                .save ({ engine.getModel(), engine.getDeviceIdChoice(), engine.getPcm70Firmware() }, presets, learnt)
                .written);
        engine.selectModel (engine.getModel());
        // A failed ASSERT leaves this helper but not the calling test. storedAlgorithms is then
        // still unset, and the next showAlgorithm() fails with its own message.
        ASSERT_EQ (engine.getPresetDatabase().size(), algorithms.size());
        storedAlgorithms = algorithms;
    }

    // The algorithm's parameter set, tabs and rows, as recalling a stored program of it brings them.
    void showAlgorithm (int algorithm)
    {
        // The index found here is the program number to select. If an algorithm was stored twice,
        // the first program holding it is used.
        const auto at = std::find (storedAlgorithms.begin(), storedAlgorithms.end(), algorithm);
        ASSERT_NE (at, storedAlgorithms.end()) << "no program stored of algorithm " << algorithm;
        auto& engine = editor->editableSession().engine();
        engine.selectProgram ((int) (at - storedAlgorithms.begin()));
        ASSERT_EQ (engine.getAlgorithm(), algorithm);
    }

    // Index is program number, value is algorithm; filled once the engine has confirmed the number
    // of programs it read.
    std::vector<int> storedAlgorithms;

    // Tab bar, row area, every tab and row where the layout rules put them.
    void expectTabsAndRowsLaidOut (int top)
    {
        // Works out the expected grid from the page and row counts, given the y of the tab bar.
        // Four tabs fit a line, and 27 is a 25 px tab plus a 2 px gap. Ten pages give (10 + 3) / 4
        // = 3 lines and a bar 27 * 3 + 4 = 85 px high; the jmax keeps one line when there are no
        // pages.
        auto a = w();
        const int pages = editor->editableSession().engine().getPages().size();
        const int lines = juce::jmax (1, (pages + 3) / 4);
        EXPECT_EQ (a.tabBar().getBounds(), juce::Rectangle<int> (6, top, 676, 27 * lines + 4));
        // The row area starts 4 px below the tab bar and takes what is left down to y 672. With
        // top 266 and two lines it starts at 328 and is 664 - 266 - 54 = 344 high; more tab lines
        // make the rows shorter, not the window taller.
        EXPECT_EQ (a.rowArea().getBounds(),
                   juce::Rectangle<int> (6, top + 27 * lines + 8, 676, 664 - top - 27 * lines));
        EXPECT_EQ (a.rowArea().getBottom(), 672);
        // Asserted rather than expected, since the loop below indexes the tabs by page number.
        ASSERT_EQ (a.tabs().size(), pages);
        // Three 4 px gaps between four tabs leave (676 - 12) / 4 = 166 px each. Tab 5 is the
        // second on the second line: x 170, y 27.
        const int tw = (676 - 12) / 4;
        for (int i = 0; i < pages; ++i)
        {
            auto* tab = a.tabs()[i];
            EXPECT_EQ (tab->getBounds(), juce::Rectangle<int> ((tw + 4) * (i % 4), 27 * (i / 4), tw, 25));
            EXPECT_EQ (tab->getButtonText(), editor->editableSession().engine().getPages()[i].toUpperCase());
            EXPECT_TRUE (tab->isVisible());
        }
        // Twelve rows fill the grid of three columns by four lines. An empty page must return
        // early, because (0 + 2) / 3 gives no lines and the height below would be divided by zero.
        const int n = a.rows().size();
        ASSERT_LE (n, 12);
        if (n == 0)
            return;
        // Lines are rounded up, so five rows take (5 + 2) / 3 = 2 lines, and the area's height is
        // shared by the lines in use. Integer division makes a column 225 px, leaving the last of
        // the 676 px unused.
        const int rowLines = juce::jmin (4, (n + 2) / 3);
        const int rh = a.rowArea().getHeight() / rowLines, rw = 676 / 3;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (a.rows()[i]->getBounds(), juce::Rectangle<int> ((i % 3) * rw, (i / 3) * rh, rw, rh)) << i;
    }

    // The clock comes first because the unit is built on it, and the editor last because it uses
    // both. Members are destroyed in reverse order, so this order also holds when the fixture
    // goes.
    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    std::unique_ptr<juce::TemporaryFile> folder;
    std::unique_ptr<windowTest::EditorWithSession> editor;
};
} // namespace

// One expected widget. The pointer is borrowed from the editor, so a list of these must not
// outlive it. Bounds are relative to the widget's parent.
struct Placed
{
    const char* name;
    juce::Component* c;
    juce::Rectangle<int> bounds; // as placed: design constants, content-host children 6 px to the left
    bool visible;
};

// Uses EXPECT throughout, so one run reports each misplaced widget by name instead of stopping at
// the first.
void expectPlaced (const std::vector<Placed>& placed)
{
    for (const auto& p : placed)
    {
        EXPECT_EQ (p.c->getBounds(), p.bounds) << p.name;
        EXPECT_EQ (p.c->isVisible(), p.visible) << p.name;
    }
}

// The flag changes the visibility of the four machine and algorithm widgets, not their bounds.
// They end at y 279 + 28 = 307, which is why the tab bar has to start at 314 when they show and
// can move up to 266 when they don't.
std::vector<Placed> headerWidgets (WindowTestAccess a, bool soft)
{
    return {
        { "productLabel", &a.productLabel(), { 6, 8, 300, 30 }, true },
        { "channelCaption", &a.channelCaption(), { 444, 5, 72, 14 }, true },
        { "channelValue", &a.channelValue(), { 444, 20, 72, 24 }, true },
        { "bankCaption", &a.bankCaption(), { 524, 5, 72, 14 }, true },
        { "bankValue", &a.bankValue(), { 524, 20, 72, 24 }, true },
        { "programCaption", &a.programCaption(), { 604, 5, 72, 14 }, true },
        { "programValue", &a.programValue(), { 604, 20, 72, 24 }, true },
        { "bankComboCaption", &a.bankComboCaption(), { 6, 48, 110, 15 }, true },
        { "bankCombo", &a.bankCombo(), { 6, 65, 110, 28 }, true },
        { "presetComboCaption", &a.presetComboCaption(), { 124, 48, 132, 15 }, true },
        { "presetCombo", &a.presetCombo(), { 124, 65, 132, 28 }, true },
        { "userPresetsButton", &a.userPresetsButton(), { 264, 65, 85, 28 }, true },
        { "modelComboCaption", &a.modelComboCaption(), { 357, 48, 96, 15 }, true },
        { "modelCombo", &a.modelCombo(), { 357, 65, 96, 28 }, true },
        { "resendButton", &a.resendButton(), { 461, 65, 64, 28 }, true },
        { "dumpButton", &a.dumpButton(), { 533, 65, 65, 28 }, true },
        { "setupButton", &a.setupButton(), { 626, 65, 56, 28 }, true },
        { "algorithmTitle", &a.algorithmTitle(), { 18, 119, 250, 24 }, true },
        { "stateLabel", &a.stateLabel(), { 374, 119, 295, 24 }, true },
        { "graph", &a.graph(), { 12, 142, 664, 119 }, true },
        { "machineCaption", &a.machineCaption(), { 18, 264, 105, 14 }, soft },
        { "machineCombo", &a.machineCombo(), { 18, 279, 145, 28 }, soft },
        { "algorithmCaption", &a.algorithmCaption(), { 174, 264, 150, 14 }, soft },
        { "algorithmCombo", &a.algorithmCombo(), { 174, 279, 195, 28 }, soft },
        { "versionLabel", &a.versionLabel(), { 6, 683, 676, 20 }, true },
    };
}

// Walks one model through algorithms whose page counts need one, two, three and four tab lines,
// and checks that the header stays put while the row area gives way.
TEST_F (WindowLayoutFixture, Pcm91WithOneToFourTabLines)
{
    makeEditor();
    auto a = w();
    auto& engine = editor->editableSession().engine();

    // A learnt algorithm of six pages, as a specification load leaves it.
    const char* learntPages[] = { "Time", "Design", "Reflect", "Echo", "Delay", "Custom" };
    std::vector<ParamDef> learnt;
    // Fourteen parameters dealt over six pages: the first two pages get three, the others two. Six
    // pages need (6 + 3) / 4 = 2 tab lines.
    for (int i = 0; i < 14; ++i)
    {
        ParamDef d;
        d.page = learntPages[i % 6];
        d.name = "Learnt " + juce::String (i);
        d.type = 1;
        d.offset = 10 + i;
        d.max = 100;
        learnt.push_back (d);
    }
    // Just algorithm 21 comes with a learnt list. Algorithm 20 has none, which is what leaves it
    // on its "Loading" page.
    storePrograms ({ 20, 21, 0, 4 }, { { 21, learnt } });

    struct Case
    {
        const char* what;
        int algorithm;
        int lines;
    };
    const Case cases[] = {
        { "an algorithm still loading", 20, 1 }, // its one page, "Loading", and no rows yet
        { "a learnt algorithm", 21, 2 },
        { "the built-in algorithm 0", 0, 3 },
        { "the built-in algorithm 4", 4, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        showAlgorithm (c.algorithm);
        // Checks the premise of the case before its layout. If an algorithm's page list changes,
        // this fails with the page names rather than with a string of wrong bounds.
        ASSERT_EQ (juce::jmax (1, (engine.getPages().size() + 3) / 4), c.lines)
            << engine.getPages().joinIntoString (",");
        expectPlaced (headerWidgets (a, false));
        expectTabsAndRowsLaidOut (266);
        EXPECT_EQ (a.rowArea().getY(), 266 + 27 * c.lines + 8); // 301, 328, 355, 382
        EXPECT_EQ (a.bankValue().getText(), "P0");
        EXPECT_FALSE (a.setupPanel().isVisible());

        // Every page keeps the same frame.
        for (int page = 0; page < a.tabs().size(); ++page)
        {
            // Choosing a page makes the tab buttons anew, so the tab is fetched again after the
            // click; a pointer kept from before would dangle.
            a.tabs()[page]->onClick();
            EXPECT_TRUE (a.tabs()[page]->getToggleState());
            expectTabsAndRowsLaidOut (266);
        }
    }
    // Coming from an algorithm with four tab lines, the rows of the earlier page must be gone and
    // not merely covered.
    showAlgorithm (20);
    EXPECT_EQ (engine.getPage(), "Loading");
    EXPECT_EQ (a.rows().size(), 0);
}

// Switches one editor through the models in turn, so the tab bar has to move from 266 down to 314
// when the machine widgets appear. A null firstTab means that the first tab's text is not checked.
TEST_F (WindowLayoutFixture, Pcm80And81AndTheSoftRowModels)
{
    makeEditor();
    auto a = w();
    struct Case
    {
        int model;
        bool soft;
        int top;
        const char* firstTab;
    };
    const Case cases[] = { { modelPCM80, false, 266, "CONTROLS" },
                           { modelPCM81, false, 266, "CONTROLS" },
                           { modelPCM92, true, 314, nullptr },
                           { modelPCM96, true, 314, nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        // The synchronous notification runs the model handler before this call returns, so the
        // checks below see the finished layout.
        a.modelCombo().setSelectedId (c.model, juce::sendNotificationSync);
        expectPlaced (headerWidgets (a, c.soft));
        expectTabsAndRowsLaidOut (c.top);
        if (c.firstTab != nullptr)
        {
            EXPECT_EQ (a.tabs()[0]->getButtonText(), c.firstTab);
        }
        EXPECT_EQ (a.machineCombo().getText(), "Machine 1"); // kept while hidden
        EXPECT_EQ (a.firmwareCombo().isVisible(), false);
    }

    // The PCM 80's ten pages are three lines: 4, 4 and 2 tabs.
    a.modelCombo().setSelectedId (modelPCM80, juce::sendNotificationSync);
    ASSERT_EQ (a.tabs().size(), 10);
    EXPECT_EQ (a.tabs()[9]->getY(), 54);
    EXPECT_EQ (a.tabBar().getHeight(), 85);
}

// Keeps the setup panel open while the model changes, and checks that its contents are laid out
// again for each.
TEST_F (WindowLayoutFixture, SetupPanelContentsPerModel)
{
    makeEditor();
    auto a = w();
    // The button is set silently, so the panel is opened by the direct call alone.
    a.setupButton().setToggleState (true, juce::dontSendNotification);
    editor->showSetup (true);
    EXPECT_TRUE (a.setupPanel().isVisible());

    for (int model : { modelPCM91, modelPCM70, modelPCM96 })
    {
        SCOPED_TRACE (model);
        a.modelCombo().setSelectedId (model, juce::sendNotificationSync);
        const bool pcm70 = model == modelPCM70, soft = model == modelPCM96;
        // The firmware row takes 32 px, and what stands below it moves down by that much: the
        // panel grows from 555 to 587 and the sync button moves from 260 to 292. Without the shift
        // the button would overlap the firmware combo, which reaches y 274.
        const int d = pcm70 ? 32 : 0;
        EXPECT_EQ (a.setupPanel().getBounds(), juce::Rectangle<int> (109, 80, 470, pcm70 ? 587 : 555));
        expectPlaced ({
            { "backButton", &a.backButton(), { 350, 16, 100, 30 }, true },
            { "midiInCaption", &a.midiInCaption(), { 20, 62, 430, 18 }, true },
            { "midiInCombo", &a.midiInCombo(), { 20, 82, 430, 30 }, true },
            { "midiOutCaption", &a.midiOutCaption(), { 20, 127, 430, 18 }, true },
            { "midiOutCombo", &a.midiOutCombo(), { 20, 147, 430, 30 }, true },
            { "deviceIdCaption", &a.deviceIdCaption(), { 20, 192, 120, 18 }, true },
            { "deviceIdCombo", &a.deviceIdCombo(), { 20, 212, 120, 30 }, true },
            { "refreshButton", &a.refreshButton(), { 155, 212, 90, 30 }, true },
            { "connectButton", &a.connectButton(), { 255, 212, 95, 30 }, true },
            { "firmwareCaption", &a.firmwareCaption(), { 20, 251, 115, 20 }, pcm70 },
            { "firmwareCombo", &a.firmwareCombo(), { 140, 246, 310, 28 }, pcm70 },
            { "syncButton", &a.syncButton(), { 20, 260 + d, 430, 34 }, true },
            { "progressBar", &a.progressBar(), { 20, 304 + d, 430, 22 }, !soft },
            { "statusLabel", &a.statusLabel(), { 20, 483 + d, 430, 56 }, true },
        });
        // The bounds above are relative to the parent, so they mean nothing unless the parent is
        // the panel. The casts give the list one element type.
        for (auto* c : { (juce::Component*) &a.backButton(), (juce::Component*) &a.statusLabel(),
                         (juce::Component*) &a.firmwareCombo() })
            EXPECT_EQ (c->getParentComponent(), &a.setupPanel());

        EXPECT_EQ (a.midiInCaption().getText(), "Direct MIDI In");
        EXPECT_EQ (a.midiOutCaption().getText(), "Direct MIDI Out");
        EXPECT_EQ (a.backButton().getButtonText(), "Back to Control");
        EXPECT_EQ (a.refreshButton().getButtonText(), "Refresh");
        EXPECT_EQ (a.connectButton().getButtonText(), "Connect");
        EXPECT_EQ (a.firmwareCaption().getText(), "PCM70 firmware");
        EXPECT_EQ (a.firmwareCombo().getTooltip(),
                   "Select the firmware installed in the PCM70. This does not update the hardware ROM.");
        // Checked for models that hide the combo too: the choice is kept whether or not it is
        // shown.
        EXPECT_EQ (a.firmwareCombo().getSelectedId(), 3);
        // Models addressed by MIDI channel list 1 to 16; the others list device IDs 0 to 126.
        EXPECT_EQ (a.deviceIdCombo().getItemText (0), pcm70 || soft ? "1" : "0");
        EXPECT_EQ (a.deviceIdCombo().getItemText (a.deviceIdCombo().getNumItems() - 1), pcm70 || soft ? "16" : "126");
        EXPECT_EQ (a.syncButton().isEnabled(), !soft);

        // The simulated unit's ports are listed and the first of each chosen.
        EXPECT_EQ (a.midiInCombo().getNumItems(), unit.availableInputs().size());
        EXPECT_EQ (a.midiOutCombo().getNumItems(), unit.availableOutputs().size());
        EXPECT_EQ (a.midiInCombo().getSelectedItemIndex(), 0);
        EXPECT_EQ (a.midiOutCombo().getSelectedItemIndex(), 0);
        EXPECT_EQ (a.midiInCombo().getText(), unit.availableInputs()[0].name);
    }
    EXPECT_EQ (a.dumpButton().getTooltip(), "Hardware Dump: read the current hardware sound into the plugin");
}

TEST_F (WindowLayoutFixture, ScaledToHalfAndTwiceTheDesignSize)
{
    makeEditor();
    auto a = w();
    struct Case
    {
        int w, h;
        float scale;
    };
    // Half and twice 688 by 720, so one factor holds for both axes.
    for (const auto& c : { Case{ 344, 360, 0.5f }, Case{ 1376, 1440, 2.0f } })
    {
        SCOPED_TRACE (c.w);
        editor->setSize (c.w, c.h);
        // Widgets keep their design bounds; only their place on screen scales.
        expectPlaced (headerWidgets (a, false));
        for (auto* widget : { (juce::Component*) &a.bankCombo(), (juce::Component*) &a.versionLabel(),
                              (juce::Component*) &a.rowArea() })
        {
            // Measured in floats, because a half-size position can fall between pixels: the bank
            // combo's y 65 becomes 32.5.
            const auto shown = editor->getLocalArea (widget, widget->getLocalBounds().toFloat());
            const auto design = widget->getBounds().toFloat();
            EXPECT_NEAR (shown.getX(), design.getX() * c.scale, 0.01);
            EXPECT_NEAR (shown.getY(), design.getY() * c.scale, 0.01);
            EXPECT_NEAR (shown.getWidth(), design.getWidth() * c.scale, 0.01);
            EXPECT_NEAR (shown.getHeight(), design.getHeight() * c.scale, 0.01);
        }

        // Painted at that size: the content colour fills it, the header value fields sit where they should.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        ASSERT_EQ (image.getWidth(), c.w);
        ASSERT_EQ (image.getHeight(), c.h);
        // Takes design coordinates and scales them to the image, so the same points serve both
        // sizes: (446, 22) is read at (223, 11) in the half-size image.
        auto at = [&] (float x, float y)
        { return image.getPixelAt ((int) (x * c.scale), (int) (y * c.scale)).getARGB(); };
        EXPECT_EQ (at (300, 50), 0xff222225u);
        EXPECT_EQ (at (446, 22), 0xff08080au);                 // inside the channel value field, left of its text
        EXPECT_LT (juce::Colour (at (0, 300)).getRed(), 0x22); // the dark edge of the gradient
    }
}

TEST_F (WindowLayoutFixture, FirstTickConnectsAndRecallsWhenPortsAreListed)
{
    makeEditor();
    auto a = w();
    EXPECT_EQ (a.statusLabel().getText(), "Select Direct MIDI In and Out, then Connect");
    EXPECT_EQ (a.stateLabel().getText(), "Select Direct MIDI In and Out, then Connect"); // no output yet

    // One tick by hand, before any ticker is set, shows what the very first tick does: it opens
    // the output and sends the recall.
    editor->editableSession().tick();
    EXPECT_TRUE (editor->editableSession().engine().isOutputOpen());
    EXPECT_EQ (a.statusLabel().getText(), "Preset recall sent: PCM91 P0 / 00");
    EXPECT_EQ (a.stateLabel().getText(), "READING");

    // Left to run, the read-back ends in READY.
    unit.setTicker ([this] { editor->editableSession().tick(); });
    EXPECT_TRUE (unit.stepUntil ([&] { return a.stateLabel().getText() == "READY"; }, 120000.0));
}

TEST_F (WindowLayoutFixture, FirstTickWithoutPortsSaysSoInBothPlaces)
{
    // Must come before makeEditor(), so that the editor meets no ports either while it is built or
    // on its first tick.
    unit.setPortsPresent (false);
    makeEditor();
    auto a = w();
    editor->editableSession().tick();
    EXPECT_FALSE (editor->editableSession().engine().isOutputOpen());
    EXPECT_EQ (a.midiInCombo().getNumItems(), 0);
    EXPECT_EQ (a.statusLabel().getText(), "MIDI devices refreshed");
    EXPECT_EQ (a.stateLabel().getText(), "MIDI devices refreshed"); // no output: the indicator repeats it
    // Without an open output, the tick must not have sent the unit anything.
    EXPECT_TRUE (unit.received.empty());
}
