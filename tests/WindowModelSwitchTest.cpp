#include "WindowTestEditor.h"
#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestSupport.h"
#include "presets/Identifiers.h"
#include "model/ModelCatalogue.h"
#include "model/PCM92Parameters.h"
#include "model/ProgramLists.h"
#include "tests/sim/SimulatedUnit.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

// The model command through the window: every list and text it rebuilds, what it drops, and the
// order in which it publishes the settings.
namespace
{
class WindowSwitchFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zelvano::AutomationCallbacks callbacks;
        callbacks.midiSettingsChanged = [this] (const juce::ValueTree& tree) { published.push_back (tree); };
        holder = std::make_unique<windowTest::TestEditor> (unit, clock, callbacks); // timer stopped: ticks by hand
        editor = holder->editor.get();
    }

    void TearDown() override
    {
        editor = nullptr;
        holder = nullptr;
    }

    WindowTestAccess w() { return { *editor }; }
    EditorEngine& engine() { return editor->editableSession().engine(); }
    void chooseModel (int model) { w().modelCombo().setSelectedId (model, juce::sendNotificationSync); }

    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    std::unique_ptr<windowTest::TestEditor> holder;
    windowTest::EditorWithSession* editor = nullptr;
    std::vector<juce::ValueTree> published;
};

juce::String lastItem (juce::ComboBox& combo)
{
    return combo.getNumItems() > 0 ? combo.getItemText (combo.getNumItems() - 1) : juce::String();
}
} // namespace

TEST_F (WindowSwitchFixture, EveryModelGetsItsListsCaptionsAndHeadings)
{
    const auto shared = factoryNames::pcm91FactoryPresetNames();
    struct Case
    {
        int model;
        int banks;
        const char *firstBank, *lastBank;
        int programs;
        juce::String firstProgram, lastProgram;
        const char* deviceCaption;
        int deviceIds;
        const char* heading;
        const char* sync;
        const char* firstPage; // nullptr: the first page of the model's list
    };
    const auto pcm80Names = factoryNames::pcm80FactoryPresetNames();
    const auto pcm81Names = factoryNames::pcm81FactoryPresetNames();
    const Case cases[] = {
        { modelPCM80, 5, "P0", "REGISTER", 50, "00 - " + pcm80Names[0], "49 - " + pcm80Names[49], "Device ID", 127,
          "PCM80 READY", "Sync 200 Factory Presets", "Controls" },
        { modelPCM81, 7, "P0", "REGISTER", 50, "00 - " + pcm81Names[0], "49 - " + pcm81Names[49], "Device ID", 127,
          "PCM81 READY", "Sync 300 Factory Presets", "Controls" },
        { modelPCM90, 7, "P0", "R1", 50, "00 - Deep Blue", "49 - " + shared[49], "Device ID", 127,
          "CHAMBER / ROOM - OFFLINE MAP", "Sync 250 Factory Presets", "Time A" },
        { modelPCM91, 10, "P0", "REGISTER", 50, "00 - Deep Blue", "49 - " + shared[49], "Device ID", 127,
          "CHAMBER / ROOM - OFFLINE MAP", "Sync 450 Factory Presets", "Time A" },
        { modelPCM70, 8, "P0", "REGISTER", pcm70::factoryCounts (pcm70::firmware3)[0], "0.0 - Mod Wobble",
          "0." + juce::String (pcm70::factoryCounts (pcm70::firmware3)[0] - 1) + " - "
              + pcm70::factoryName (pcm70::firmware3, 0, pcm70::factoryCounts (pcm70::firmware3)[0] - 1),
          "MIDI Channel (1-16)", 16, "PCM70 READY", "Sync 42 Factory Presets", nullptr },
        { modelPCM92, 6, "INT MONO 1 [72]", "INT SYSTEM 2 [77]", 128, "000 - USER PRESET", "127 - USER PRESET",
          "Base MIDI Ch (1-16)", 16, "PCM92 HALL", "Soft Row MIDI feedback is automatic", nullptr },
        { modelPCM96, 18, "INT MONO 1 [72]", "CARD SYSTEM 4 [111]", 128, "000 - USER PRESET", "127 - USER PRESET",
          "Base MIDI Ch (1-16)", 16, "PCM96 HALL", "Soft Row MIDI feedback is automatic", nullptr },
    };

    auto a = w();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        a.bankCombo().setSelectedItemIndex (1, juce::sendNotificationSync);
        a.presetCombo().setSelectedItemIndex (2, juce::dontSendNotification);
        chooseModel (c.model);
        auto& e = engine();
        const auto name = e.currentModelName();

        EXPECT_EQ (a.bankCombo().getNumItems(), c.banks);
        EXPECT_EQ (a.bankCombo().getItemText (0), c.firstBank);
        EXPECT_EQ (lastItem (a.bankCombo()), c.lastBank);
        EXPECT_EQ (a.bankCombo().getSelectedId(), 1);
        EXPECT_EQ (a.presetCombo().getNumItems(), c.programs);
        EXPECT_EQ (a.presetCombo().getItemText (0), c.firstProgram);
        EXPECT_EQ (lastItem (a.presetCombo()), c.lastProgram);
        EXPECT_EQ (a.presetCombo().getSelectedId(), 1);
        EXPECT_EQ (a.deviceIdCaption().getText(), c.deviceCaption);
        EXPECT_EQ (a.deviceIdCombo().getNumItems(), c.deviceIds);
        EXPECT_EQ (a.algorithmTitle().getText(), c.heading);
        EXPECT_EQ (a.syncButton().getButtonText(), c.sync);
        EXPECT_EQ (a.versionLabel().getText(), "ZELVANO " ZELVANO_VERSION_STRING " - " + name + " PROFILE");
        EXPECT_EQ (a.statusLabel().getText(), name + " selected");

        // Header fields: first bank and program, the channel of ID 0 or of machine 1.
        const bool soft = e.isSoftRowModel();
        EXPECT_EQ (a.bankValue().getText(), soft ? "72" : "P0");
        EXPECT_EQ (a.programValue().getText(), soft ? "000" : "00");
        EXPECT_EQ (a.channelValue().getText(), soft ? "02" : "01");

        // First page, its tab on, its rows.
        ASSERT_FALSE (e.getPages().isEmpty());
        EXPECT_EQ (e.getPage(), c.firstPage != nullptr ? juce::String (c.firstPage) : e.getPages()[0]);
        ASSERT_EQ (a.tabs().size(), e.getPages().size());
        for (int i = 0; i < a.tabs().size(); ++i)
        {
            EXPECT_EQ (a.tabs()[i]->getButtonText(), e.getPages()[i].toUpperCase());
            EXPECT_EQ (a.tabs()[i]->getToggleState(), e.getPages()[i] == e.getPage());
        }
        const auto shown = programLists::rowsOfPage (e.getDefinitions(), e.getPage());
        ASSERT_EQ (a.rows().size(), (int) shown.size());
        EXPECT_GT (a.rows().size(), 0);
        for (int i = 0; i < a.rows().size(); ++i)
            EXPECT_EQ (paramKey (a.rows()[i]->getDefinition()), paramKey (shown[(size_t) i]));
        EXPECT_EQ (e.getBank(), 0);
        EXPECT_EQ (e.getPreset(), 0);
    }
}

TEST_F (WindowSwitchFixture, SwitchDropsEverythingOfThePreviousModel)
{
    auto& e = engine();
    unit.setTicker ([this] { editor->editableSession().tick(); });
    w().midiInCombo().setSelectedItemIndex (0, juce::sendNotificationSync);
    w().midiOutCombo().setSelectedItemIndex (0, juce::sendNotificationSync);
    // One activity at a time: a read-back, a sync and a spec load never run together.
    for (const auto running : { Activity::readBack, Activity::factorySync, Activity::specLoad })
    {
        SCOPED_TRACE ((int) running);
        chooseModel (modelPCM91);
        e.connect();
        ASSERT_TRUE (e.isOutputOpen());

        // A busy PCM 91: values, keywords, edits, requests, a read-back, a sync, a spec load, a cache.
        zelvano::EngineTestAccess::values (e)[0x105] = 77;
        zelvano::EngineTestAccess::tempoFlags (e)[0x105] = true;
        zelvano::EngineTestAccess::keywords (e) = { { 5, 6, 7, 8 } };
        zelvano::EngineTestAccess::localEdits (e)[0x105] = { 77, clock.nowMs() + 15000.0, false };
        zelvano::EngineTestAccess::queueMessage (e, juce::MidiMessage::programChange (1, 3));
        zelvano::EngineTestAccess::awaitedType (e) = 0x10;
        zelvano::EngineTestAccess::unansweredCount (e) = 2;
        zelvano::EngineTestAccess::readsStopped (e) = true;
        zelvano::EngineTestAccess::activityState (e).begin (running);
        if (running == Activity::readBack)
            zelvano::EngineTestAccess::activityState (e).readBack = { 3, clock.nowMs() + 100.0 };
        if (running == Activity::factorySync)
            zelvano::EngineTestAccess::activityState (e).sync.requestOutstanding = true;
        if (running == Activity::specLoad)
        {
            zelvano::EngineTestAccess::activityState (e).specLoad.algorithm = 9;
            zelvano::EngineTestAccess::activityState (e).specLoad.received[0x101] = ParamDef();
        }
        zelvano::EngineTestAccess::displayCache (e).store (0x105, 77, true, "77 sec");
        zelvano::EngineTestAccess::displayRefreshPending (e) = true;
        zelvano::EngineTestAccess::heldAutomation (e)["some.id"] = 4;
        zelvano::EngineTestAccess::presetDatabase (e)[0] = pcm91::EffectDump();
        zelvano::EngineTestAccess::algorithmDefinitions (e)[9] = {};
        const int cacheGeneration = zelvano::EngineTestAccess::displayCacheGeneration (e);
        const auto guardGeneration = zelvano::EngineTestAccess::duplexGuard (e).generation.load();

        chooseModel (modelPCM80);

        EXPECT_EQ (e.getModel(), modelPCM80);
        EXPECT_EQ (e.getValues().count (0x105), 0u);
        EXPECT_TRUE (e.getTempoFlags().empty());
        EXPECT_EQ (e.getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } }));
        EXPECT_TRUE (zelvano::EngineTestAccess::localEdits (e).empty());
        EXPECT_EQ (zelvano::EngineTestAccess::awaitedType (e) == 0x10, false);
        EXPECT_EQ (zelvano::EngineTestAccess::unansweredCount (e), 0);
        EXPECT_FALSE (zelvano::EngineTestAccess::readsStopped (e));
        EXPECT_EQ (zelvano::EngineTestAccess::activityState (e).readBack.step, 0);
        EXPECT_EQ (zelvano::EngineTestAccess::activityState (e).readBack.deadlineMs, 0.0);
        EXPECT_FALSE (e.isSyncing());
        EXPECT_FALSE (zelvano::EngineTestAccess::activityState (e).sync.requestOutstanding);
        EXPECT_EQ (zelvano::EngineTestAccess::activityState (e).specLoad.algorithm, -1);
        EXPECT_TRUE (zelvano::EngineTestAccess::activityState (e).specLoad.received.empty());
        EXPECT_TRUE (zelvano::EngineTestAccess::displayCache (e).entries.empty());
        EXPECT_GT (zelvano::EngineTestAccess::displayCacheGeneration (e), cacheGeneration);
        EXPECT_GT (zelvano::EngineTestAccess::duplexGuard (e).generation.load(), guardGeneration);
        EXPECT_FALSE (zelvano::EngineTestAccess::displayRefreshPending (e));
        EXPECT_TRUE (zelvano::EngineTestAccess::heldAutomation (e).empty());
        EXPECT_TRUE (e.getPresetDatabase().empty()); // the PCM 80's own file has nothing yet
        EXPECT_EQ (e.getAlgorithmDefinitions().count (9), 0u);
        EXPECT_TRUE (w().syncButton().isEnabled());

        // The connection stays; the only thing queued is the request for the unit's current program.
        EXPECT_TRUE (e.isOutputOpen());
        EXPECT_EQ (zelvano::EngineTestAccess::outgoing (e).size(), 1u);
        for (const auto& m : zelvano::EngineTestAccess::outgoingMessages (e))
            EXPECT_FALSE (m.isProgramChange());
    }
}

TEST_F (WindowSwitchFixture, KeywordsOfTheLastModelDoNotReachTheNewOne)
{
    auto& e = engine();
    chooseModel (modelPCM91);
    zelvano::EngineTestAccess::keywords (e) = { { 5, 6, 7, 8 } };
    chooseModel (modelPCM80);
    chooseModel (modelPCM91);
    EXPECT_EQ (e.getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } }));

    // A keyword row shows the first keyword, and a captured sound holds none of the old ones.
    const auto keyword = std::find_if (e.getDefinitions().begin(), e.getDefinitions().end(),
                                       [] (const ParamDef& d) { return d.kind == kindKeyword; });
    ASSERT_NE (keyword, e.getDefinitions().end());
    editor->selectPage (keyword->page);
    for (auto* row : w().rows())
        if (row->getDefinition().kind == kindKeyword)
        {
            EXPECT_EQ (row->getRawValue(), 0) << row->getDefinition().name;
        }

    const auto snapshot = editor->getEngine().captureParameterSnapshot();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ ((int) snapshot.getProperty (ids::keywordSlot (slot), 0), 0) << slot;

    // The window-free switch is the same operation.
    zelvano::EngineTestAccess::keywords (e) = { { 9, 9, 9, 9 } };
    e.resetForModel (modelPCM81);
    EXPECT_EQ (e.getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } }));
}

TEST_F (WindowSwitchFixture, DeviceIdChangePublishesOnlyTheNewDevicesState)
{
    auto a = w();
    auto& e = engine();
    a.bankCombo().setSelectedItemIndex (3, juce::sendNotificationSync);
    a.presetCombo().setSelectedItemIndex (5, juce::sendNotificationSync);
    const auto edited = e.getDefinitions().front();
    zelvano::EngineTestAccess::values (e)[paramKey (edited)] = edited.min == 77 ? 78 : 77;
    const int oldRaw = e.getValues().at (paramKey (edited));
    ASSERT_EQ (e.getBank(), 3);

    published.clear();
    a.deviceIdCombo().setSelectedId (6, juce::sendNotificationSync); // Device ID 5
    e.flushMidiSettings();                                           // the settings go out at the end of a tick
    ASSERT_FALSE (published.empty());
    for (const auto& tree : published)
    {
        EXPECT_EQ ((int) tree.getProperty (ids::deviceId), 5);
        EXPECT_EQ ((int) tree.getProperty (ids::bankNumber), 0);
        EXPECT_EQ ((int) tree.getProperty (ids::preset), 0);
        const auto state = tree.getChildWithName (ids::parameterState);
        for (const auto& param : state)
            if ((int) param.getProperty (ids::type) == edited.type
                && (int) param.getProperty (ids::offset) == edited.offset)
            {
                EXPECT_NE ((int) param.getProperty (ids::raw, -1), oldRaw);
            }
    }
    EXPECT_EQ (a.statusLabel().getText(), "PCM91 Device ID 5 database loaded");
    EXPECT_EQ (a.bankValue().getText(), "P0");
    EXPECT_EQ (a.channelValue().getText(), "06");

    // On the soft-row models the base channel moves the machines' channels before anything is saved.
    chooseModel (modelPCM92);
    published.clear();
    a.deviceIdCombo().setSelectedId (9, juce::sendNotificationSync);
    e.flushMidiSettings();
    ASSERT_FALSE (published.empty());
    EXPECT_EQ ((int) published.back().getProperty (ids::deviceId), 8);
    EXPECT_EQ (a.channelValue().getText(), "10");
}

TEST_F (WindowSwitchFixture, StoredFirstProgramIsShownAtOnceOnThePcm80)
{
    auto& e = engine();
    chooseModel (modelPCM80);
    ASSERT_EQ (w().algorithmTitle().getText(), "PCM80 READY");

    pcm91::EffectDump stored;
    stored.algorithm = 2;
    stored.name = "Stored Zero";
    stored.type1[0] = 9;
    zelvano::EngineTestAccess::presetDatabase (e)[0] = stored;
    ASSERT_TRUE (zelvano::EngineTestAccess::saveFactoryDatabase (e));

    chooseModel (modelPCM91);
    chooseModel (modelPCM80);
    EXPECT_EQ (e.getAlgorithm(), 2);
    EXPECT_EQ (w().algorithmTitle().getText(), e.algorithmName (2));
    EXPECT_EQ (e.getValues().at (0x100), 9);
    EXPECT_EQ (w().presetCombo().getSelectedItemIndex(), 0);
    EXPECT_EQ (w().statusLabel().getText(), "PCM80 selected");
    for (auto* row : w().rows())
        if (paramKey (row->getDefinition()) == 0x100)
        {
            EXPECT_EQ (row->getRawValue(), juce::jlimit (row->getDefinition().min, row->getDefinition().max, 9));
        }
}
