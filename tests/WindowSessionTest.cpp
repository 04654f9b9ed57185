#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestEditor.h"
#include "presets/Identifiers.h"
#include "model/ProgramLists.h"
#include "tests/sim/SimulatedUnit.h"

using namespace zelvano;

// A window opened over a session that has been running without one shows the session as it stands.
namespace
{
// A session with no window over a simulated unit, its files in a temporary folder.
struct WindowlessSession
{
    WindowlessSession()
    {
        windowTest::prepareDesktop();
        session =
            windowTest::makeSession (unit, clock, folder.getFile().getChildFile ("db"),
                                     folder.getFile().getChildFile ("log"), folder.getFile().getChildFile ("library"));
    }
    ~WindowlessSession()
    {
        session = nullptr;
        folder.getFile().deleteRecursively();
    }

    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    juce::TemporaryFile folder;
    std::unique_ptr<Session> session;
};
} // namespace

TEST (WindowSession, NewWindowShowsTheSessionsStateAndLeavesItRunning)
{
    WindowlessSession fixture;
    auto& session = fixture.session;
    auto& unit = fixture.unit;
    auto& engine = session->engine();

    // Settings restored with no window (no ports named, so nothing connects).
    juce::ValueTree settings (ids::midiSettings);
    settings.setProperty (ids::model, modelPCM80, nullptr);
    settings.setProperty (ids::deviceId, 3, nullptr);
    settings.setProperty (ids::bankNumber, 1, nullptr);
    settings.setProperty (ids::preset, 3, nullptr);
    session->restoreMidiSettings (settings);
    ASSERT_EQ (engine.getModel(), modelPCM80);
    ASSERT_EQ (engine.getBank(), 1);
    ASSERT_EQ (engine.getPreset(), 3);

    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE (opening == 0 ? "first window" : "second window");
        const auto texts = session->shownTexts();
        const auto sent = unit.received.size();
        auto editor = std::make_unique<MainComponent> (*session);
        EXPECT_TRUE (session->hasWindow());
        WindowTestAccess w{ *editor };
        EXPECT_EQ (w.modelCombo().getSelectedId(), modelPCM80);
        EXPECT_EQ (w.deviceIdCombo().getSelectedId(), engine.getDeviceIdChoice());
        EXPECT_EQ (w.deviceIdCombo().getSelectedId(), 4);
        EXPECT_EQ (w.bankCombo().getSelectedId(), 2);
        EXPECT_EQ (w.presetCombo().getSelectedId(), 4);
        EXPECT_EQ (w.programValue().getText(), "03");
        EXPECT_EQ (w.algorithmTitle().getText(), texts.algorithmTitle);
        EXPECT_EQ (w.statusLabel().getText(), texts.status);
        EXPECT_EQ (w.versionLabel().getText(), programLists::versionText (engine.currentModelName()));
        ASSERT_EQ (w.tabs().size(), engine.getPages().size());
        for (int i = 0; i < engine.getPages().size(); ++i)
            EXPECT_EQ (w.tabs()[i]->getToggleState(), engine.getPages()[i] == engine.getPage());
        for (auto* row : w.rows())
            if (auto it = engine.getValues().find (paramKey (row->getDefinition())); it != engine.getValues().end())
            {
                EXPECT_EQ (row->getRawValue(), it->second);
            }

        // Opening changed nothing of the session and sent nothing.
        EXPECT_EQ (engine.getModel(), modelPCM80);
        EXPECT_EQ (engine.getBank(), 1);
        EXPECT_EQ (engine.getPreset(), 3);
        EXPECT_EQ (unit.received.size(), sent);

        w.statusLabel().setText ("shown last", juce::dontSendNotification);
        editor = nullptr;
        EXPECT_FALSE (session->hasWindow());
        EXPECT_EQ (session->shownTexts().status, "shown last") << "the session keeps what the window showed";
        session->tick(); // the session runs on without a window
    }
}

// The bar shows the fraction the session hands the window with each progress text, a window opened
// in the middle of a sync included.
TEST (WindowSession, ProgressBarFollowsTheSyncFromItsOwnCopy)
{
    WindowlessSession fixture;
    auto& session = fixture.session;
    auto& unit = fixture.unit;
    auto& engine = session->engine();
    unit.setTicker ([&] { session->tick(); });
    session->tick(); // the first tick connects to the unit's ports
    unit.step (20000);
    ASSERT_TRUE (engine.isInputOpen() && engine.isOutputOpen());

    for (int key = 0; key < 50; ++key)
        unit.storedPrograms[key].name = "Program " + juce::String (key);

    auto editor = std::make_unique<MainComponent> (*session);
    WindowTestAccess w{ *editor };
    EXPECT_EQ (w.progress(), 0.0);
    engine.startFactoryPresetSync();
    ASSERT_TRUE (unit.stepUntil ([&] { return engine.getSyncProgress() > 0.02; }, 60000.0));
    EXPECT_DOUBLE_EQ (w.progress(), engine.getSyncProgress());

    editor = nullptr;
    unit.step (3000);
    editor = std::make_unique<MainComponent> (*session);
    WindowTestAccess again{ *editor };
    EXPECT_GT (engine.getSyncProgress(), 0.02);
    EXPECT_DOUBLE_EQ (again.progress(), engine.getSyncProgress()) << "a window opened mid-sync";

    editor = nullptr;
}

// Rows built anew (another page and back) show the unit's texts the session holds, without asking
// the unit again.
TEST (WindowSession, RebuiltRowsShowTheUnitsTextsTheSessionHolds)
{
    WindowlessSession fixture;
    auto& session = fixture.session;
    auto& unit = fixture.unit;
    auto& engine = session->engine();
    unit.displayText = [] (int, int, int raw, bool) { return "unit " + juce::String (raw); };
    unit.setTicker ([&] { session->tick(); });

    auto editor = std::make_unique<MainComponent> (*session);
    WindowTestAccess w{ *editor };
    session->tick(); // the first tick connects to the unit's ports and reads its program
    unit.step (30000);
    ASSERT_TRUE (engine.isInputOpen() && engine.isOutputOpen());
    ASSERT_GE (engine.getPages().size(), 2);

    const auto firstPage = engine.getPage();
    const auto otherPage = engine.getPages()[engine.getPages()[0] == firstPage ? 1 : 0];
    unit.setSilent (true);
    engine.selectPage (otherPage);
    engine.selectPage (firstPage);

    int fromUnit = 0;
    for (auto* row : w.rows())
        if (auto text = engine.cachedDisplayText (row->getDefinition()))
        {
            EXPECT_EQ (row->getValueText(), *text) << row->getDefinition().name;
            fromUnit += text->startsWith ("unit ") ? 1 : 0;
        }
    EXPECT_GT (fromUnit, 0) << "no row of the page shows a text of the unit's";
    editor = nullptr;
}
