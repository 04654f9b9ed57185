/*
 * Drives the editor window against a simulated unit on a manual clock and checks what a change of
 * model or device ID leaves behind, on screen and in the engine. The tests act mainly through the
 * window's combo boxes with synchronous notification, so each handler has run before the next line
 * reads a widget or the engine. Where the engine must be in the middle of something, the unit is
 * stepped until that state is reached and then kept silent so that it lasts. Old state is first
 * shown to exist, because a zero or an empty list after the switch proves nothing otherwise.
 * Published settings arrive through a callback and are collected in a list.
 */
#include "WindowTestEditor.h"
#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestSupport.h"
#include "presets/Identifiers.h"
#include "model/ModelCatalogue.h"
#include "model/PCM92Parameters.h"
#include "editor/programs/PresetDatabase.h"
#include "model/ProgramLists.h"
#include "tests/sim/SimulatedUnit.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

// The model command through the window: every list and text it rebuilds, what it drops, and the
// order in which it publishes the settings.
namespace
{
// Members are destroyed in reverse order, so the published list would go before the editor whose
// callback writes to it. TearDown therefore destroys the editor first, while the list, the unit
// and the clock still exist. Keep the clock declared before the unit, which is constructed from
// it.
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
        // The raw pointer refers to an object owned by the holder, so it is cleared before the
        // holder lets go of it.
        editor = nullptr;
        holder = nullptr;
    }

    WindowTestAccess w() { return { *editor }; }
    EditorEngine& engine() { return editor->editableSession().engine(); }
    // The item ID is the model number itself. A JUCE combo box sends no change when the ID is
    // already selected, so choosing the current model does not repeat the switch; a test that
    // needs a reload has to go to another model and back.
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

// The keyword slots set as their rows set them.
void setKeywords (EditorEngine& e, const std::array<int, 4>& keywords)
{
    // Records which slots had a definition. Without it, a model lacking one of the four keyword
    // rows would go unnoticed until the comparison at the end, which could not say which row was
    // absent.
    std::array<bool, 4> set{};
    for (const auto& d : e.getDefinitions())
        if (d.kind == kindKeyword && d.offset >= 0 && d.offset < 4)
        {
            e.sendParameter (d, keywords[(size_t) d.offset]);
            set[(size_t) d.offset] = true;
        }
    // ASSERT leaves this helper only, not the test that called it; the failure is still recorded.
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE (set[(size_t) slot]) << "no keyword row " << slot;
    ASSERT_EQ (e.getKeywords(), keywords);
}
} // namespace

TEST_F (WindowSwitchFixture, EveryModelGetsItsListsCaptionsAndHeadings)
{
    const auto shared = factoryNames::pcm91FactoryPresetNames();
    struct Case
    {
        // The program labels own their text because some are joined from name tables at run time;
        // the other texts are literals and can stay plain pointers.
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
    // Values follow the member order of Case, and the program count is that of the first bank.
    // Labels count from zero, so 50 programs end at 49 and 128 end at 127. Bank numbers in
    // brackets need not be consecutive: PCM92 has 6 banks from 72 to 77, but PCM96 has 18 between
    // 72 and 111.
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
        // Moves both lists off their first entry, so that finding ID 1 selected after the switch
        // shows a real reset. The bank change runs its handler; the program change moves just the
        // combo box and leaves the engine alone.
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
        // The soft-row bank value is the number in brackets of the first bank, 72 for "INT MONO 1
        // [72]", and programs there have three digits. With device choice 0 the channel reads 01
        // on the other models and 02 on these.
        EXPECT_EQ (a.bankValue().getText(), soft ? "72" : "P0");
        EXPECT_EQ (a.programValue().getText(), soft ? "000" : "00");
        EXPECT_EQ (a.channelValue().getText(), soft ? "02" : "01");

        // First page, its tab on, its rows.
        ASSERT_FALSE (e.getPages().isEmpty());
        EXPECT_EQ (e.getPage(), c.firstPage != nullptr ? juce::String (c.firstPage) : e.getPages()[0]);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ (a.tabs().size(), e.getPages().size());
        for (int i = 0; i < a.tabs().size(); ++i)
        {
            EXPECT_EQ (a.tabs()[i]->getButtonText(), e.getPages()[i].toUpperCase());
            EXPECT_EQ (a.tabs()[i]->getToggleState(), e.getPages()[i] == e.getPage());
        }
        const auto shown = programLists::rowsOfPage (e.getDefinitions(), e.getPage());
        ASSERT_EQ (a.rows().size(), (int) shown.size());
        // Two empty lists would also match in size, so at least one row is required.
        EXPECT_GT (a.rows().size(), 0);
        for (int i = 0; i < a.rows().size(); ++i)
            EXPECT_EQ (paramKey (a.rows()[i]->getDefinition()), paramKey (shown[(size_t) i]));
        // The combo boxes were checked above; this checks that the engine's own position went back
        // too.
        EXPECT_EQ (e.getBank(), 0);
        EXPECT_EQ (e.getPreset(), 0);
    }
}

// What a busy PCM 91 can be doing when the model changes, one state at a time (an edit ends a
// read-back or a sync, a restore holds back edits): each is reached through the session's
// commands and the unit's answers.
enum class Busy
{
    readBack,
    factorySync,
    listLoad,
    editInFlight,
    readsStopped,
    restoreHolding
};

TEST_F (WindowSwitchFixture, SwitchDropsEverythingOfThePreviousModel)
{
    auto& e = engine();
    // The window's timer is stopped, so the session gets its ticks from the unit as simulated time
    // is stepped.
    unit.setTicker ([this] { editor->editableSession().tick(); });
    w().midiInCombo().setSelectedItemIndex (0, juce::sendNotificationSync);
    w().midiOutCombo().setSelectedItemIndex (0, juce::sendNotificationSync);
    const auto step = [this] (double ms) { unit.step (ms); };

    for (const auto busy : { Busy::readBack, Busy::factorySync, Busy::listLoad, Busy::editInFlight, Busy::readsStopped,
                             Busy::restoreHolding })
    {
        // The trace shows the enumerator's position, counted from 0: a failure marked 3 belongs to
        // editInFlight.
        SCOPED_TRACE ((int) busy);
        // Every pass ends on the PCM80, so from the second pass on this is a real switch back and
        // starts from a freshly reset engine. The unit also has to answer again, since the
        // previous pass left it silent.
        chooseModel (modelPCM91);
        unit.setSilent (false);
        // The unit's program: a value in tempo mode and keywords; for the parameter-list load an
        // algorithm the editor has to learn, whose first row the unit describes.
        unit.current = {};
        unit.current.algorithm = busy == Busy::listLoad ? 20 : 2;
        unit.current.name = "Busy";
        // Key 0x105 is the value followed through the whole test: 77 read from the unit, perhaps
        // edited, and gone after the switch.
        unit.current.values[0x105] = 77;
        unit.current.tempo[0x105] = true;
        unit.current.keywords = { { 5, 6, 7, 8 } };
        unit.specs.clear();
        if (busy == Busy::listLoad)
            unit.specs[0x101] = { "Time A", "Decay", 100 };
        e.connect();
        ASSERT_TRUE (e.isOutputOpen());

        // A list learnt for algorithm 9, as a restored state teaches it.
        auto learnt = e.captureParameterSnapshot();
        // Relabelling a captured snapshot as algorithm 9 is enough to make the engine keep a list
        // under that number. The entry must not survive the switch.
        learnt.setProperty (ids::algorithm, 9, nullptr);
        e.restoreParameterSnapshot (learnt);
        ASSERT_EQ (e.getAlgorithmDefinitions().count (9), 1u);

        // The first read: values, tempo flags, keywords, the stored program and the display texts.
        if (busy == Busy::listLoad)
        {
            // Waits for the first answered row and then silences the unit, which freezes the load
            // halfway. Silencing it earlier would leave the received list empty, and the check
            // that the switch clears it would be worthless.
            ASSERT_TRUE (unit.stepUntil ([&] { return !e.activityData().specLoad.received.empty(); }, 30000.0));
            unit.setSilent (true); // the rest of the load waits for answers
        }
        else
        {
            // The limit is simulated time in milliseconds. After the main read goes idle, another
            // 3000 ms let the follow-up reads arrive, among them the display texts asserted below.
            ASSERT_TRUE (unit.stepUntil ([&] { return !e.isReadingHardware() && !e.isRequestAwaited(); }, 30000.0));
            step (3000);
        }
        ASSERT_EQ (e.getValues().count (0x105), 1u);
        ASSERT_EQ (e.getValues().at (0x105), 77);
        ASSERT_TRUE (e.getTempoFlags().at (0x105));
        ASSERT_EQ (e.getKeywords(), (std::array<int, 4>{ { 5, 6, 7, 8 } }));
        ASSERT_FALSE (e.getPresetDatabase().empty());
        // A list load is stopped before the display texts are due, so they are not demanded in
        // that case.
        if (busy != Busy::listLoad)
        {
            ASSERT_FALSE (e.getDisplayTexts().entries().entries.empty());
        }

        // Returns a copy, so the caller holds no reference into a list the model switch replaces.
        // The lambda returns a value, which rules out ASSERT, hence ADD_FAILURE and a default
        // definition when the key has no row.
        const auto definitionOf = [&e] (int key)
        {
            for (const auto& d : e.getDefinitions())
                if (d.kind == kindSysEx && paramKey (d) == key)
                    return d;
            ADD_FAILURE() << "no row " << key;
            return ParamDef();
        };

        // From here requests stay unanswered, so the state built below cannot complete before the
        // model changes.
        unit.setSilent (true);
        switch (busy)
        {
        case Busy::readBack:
            e.selectProgram (3); // a recall reads its program back
            ASSERT_TRUE (unit.stepUntil ([&] { return e.isRequestAwaited(); }, 5000.0));
            ASSERT_TRUE (e.isReadingBack());
            // Step and deadline must both be above zero here, since the switch is expected to
            // return both to zero.
            ASSERT_GT (e.activityData().readBack.step, 0);
            ASSERT_GT (e.activityData().readBack.deadlineMs, 0.0);
            break;
        case Busy::factorySync:
            e.startFactoryPresetSync();
            ASSERT_TRUE (unit.stepUntil ([&] { return e.activityData().sync.requestOutstanding; }, 5000.0));
            ASSERT_TRUE (e.isSyncing());
            break;
        case Busy::listLoad:
            // The unit has been silent since the first row arrived, so stepping on makes a request
            // go unanswered. That gives the tracker a count above zero for the switch to clear.
            ASSERT_TRUE (unit.stepUntil ([&] { return e.unitLink().tracker().unansweredCount() > 0; }, 30000.0));
            ASSERT_TRUE (e.isRunning (Activity::specLoad));
            ASSERT_EQ (e.activityData().specLoad.algorithm, 20);
            break;
        case Busy::editInFlight:
        {
            // Unconfirmed and still queued; the custom control makes every display text stale.
            e.sendParameter (definitionOf (0x105), 78);
            ParamDef control;
            control.kind = kindCustomControl;
            control.offset = 1;
            control.max = 127;
            control.name = "Control 1";
            e.sendParameter (control, 3);
            ASSERT_FALSE (e.unitLink().localEdits().empty());
            ASSERT_TRUE (zelvano::EngineTestAccess::isDisplayRefreshPending (e));
            // No time is stepped after the two edits, so more than one message is still waiting.
            // After the switch exactly one may be queued, which shows that these were dropped.
            ASSERT_GT (zelvano::EngineTestAccess::outgoingMessages (e).size(), 1u);
            break;
        }
        case Busy::readsStopped:
            e.selectPage (e.getPage()); // asks for the page's values, which go unanswered
            ASSERT_TRUE (unit.stepUntil ([&] { return e.unitLink().tracker().haveReadsStopped(); }, 60000.0));
            break;
        case Busy::restoreHolding:
        {
            // A ValueTree is a handle to shared data, so the changes go into a deep copy and not
            // into the engine's own settings.
            auto settings = e.getMidiSettings().createCopy();
            settings.setProperty (ids::bankNumber, 2, nullptr);
            settings.setProperty (ids::preset, 9, nullptr);
            e.restoreMidiSettings (settings);
            ASSERT_TRUE (e.isProjectRestorePending());
            // While the restore is pending, this host value of 4 is held back; the held list must
            // be empty after the switch.
            e.applyAutomationValue (e.automationIdFor (definitionOf (0x105)), 4);
            ASSERT_FALSE (e.settings().heldHostValues().empty());
            break;
        }
        }
        // Both counters are noted before the switch and must have risen after it. For the list
        // load, the text cache may be empty anyway, so the higher generation is what shows that it
        // was reset.
        const int cacheGeneration = e.getDisplayTexts().generation();
        const auto guardGeneration = e.getDuplexGuard().generation.load();

        chooseModel (modelPCM80);

        EXPECT_EQ (e.getModel(), modelPCM80);
        EXPECT_EQ (e.getValues().count (0x105), 0u);
        EXPECT_TRUE (e.getTempoFlags().empty());
        EXPECT_EQ (e.getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } }));
        EXPECT_TRUE (e.unitLink().localEdits().empty());
        EXPECT_FALSE (e.isRequestAwaited());
        EXPECT_EQ (e.unitLink().tracker().unansweredCount(), 0);
        EXPECT_FALSE (e.unitLink().tracker().haveReadsStopped());
        EXPECT_EQ (e.activityData().readBack.step, 0);
        EXPECT_EQ (e.activityData().readBack.deadlineMs, 0.0);
        EXPECT_FALSE (e.isSyncing());
        EXPECT_FALSE (e.isReadingBack());
        EXPECT_FALSE (e.isRunning (Activity::specLoad));
        EXPECT_FALSE (e.isProjectRestorePending());
        EXPECT_FALSE (e.activityData().sync.requestOutstanding);
        EXPECT_EQ (e.activityData().specLoad.algorithm, -1);
        EXPECT_TRUE (e.activityData().specLoad.received.empty());
        EXPECT_TRUE (e.getDisplayTexts().entries().entries.empty());
        EXPECT_GT (e.getDisplayTexts().generation(), cacheGeneration);
        EXPECT_GT (e.getDuplexGuard().generation.load(), guardGeneration);
        EXPECT_FALSE (zelvano::EngineTestAccess::isDisplayRefreshPending (e));
        EXPECT_TRUE (e.settings().heldHostValues().empty());
        EXPECT_TRUE (e.getPresetDatabase().empty()); // the PCM 80's own file has nothing yet
        EXPECT_EQ (e.getAlgorithmDefinitions().count (9), 0u);
        EXPECT_TRUE (w().syncButton().isEnabled());

        // The connection stays; the only thing queued is the request for the unit's current program.
        EXPECT_TRUE (e.isOutputOpen());
        const auto queued = zelvano::EngineTestAccess::outgoingMessages (e);
        ASSERT_EQ (queued.size(), 1u);
        // JUCE leaves the leading F0 out of the SysEx data, so index 3 is the fifth byte on the
        // wire. The size test comes first and keeps that index in range.
        ASSERT_TRUE (queued[0].isSysEx() && queued[0].getSysExDataSize() > 4);
        EXPECT_EQ (queued[0].getSysExData()[3], pcm91::typeRequest);
    }
}

TEST_F (WindowSwitchFixture, KeywordsOfTheLastModelDoNotReachTheNewOne)
{
    auto& e = engine();
    chooseModel (modelPCM91);
    setKeywords (e, { { 5, 6, 7, 8 } });
    // Going to another model and back forces two resets. The keywords must come back as zeros, not
    // as the 5, 6, 7, 8 set before.
    chooseModel (modelPCM80);
    chooseModel (modelPCM91);
    EXPECT_EQ (e.getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } }));

    // A keyword row shows the first keyword, and a captured sound holds none of the old ones.
    const auto keyword = std::find_if (e.getDefinitions().begin(), e.getDefinitions().end(),
                                       [] (const ParamDef& d) { return d.kind == kindKeyword; });
    ASSERT_NE (keyword, e.getDefinitions().end());
    // The window holds rows for the page on show, so the page with the keyword row has to be
    // opened before its rows can be read.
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
    setKeywords (e, { { 9, 9, 9, 9 } });
    // Calls the engine directly, without the combo box, so clearing the keywords cannot depend on
    // the window's handler.
    e.resetForModel (modelPCM81);
    EXPECT_EQ (e.getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } }));
}

TEST_F (WindowSwitchFixture, DeviceIdChangePublishesOnlyTheNewDevicesState)
{
    auto a = w();
    auto& e = engine();
    a.bankCombo().setSelectedItemIndex (3, juce::sendNotificationSync);
    a.presetCombo().setSelectedItemIndex (5, juce::sendNotificationSync);
    // Copied, because the definition is still needed after the device change, when a reference
    // into the engine's list might no longer hold.
    const auto edited = e.getDefinitions().front();
    // Picks a value that differs from the row's minimum: 77 normally, 78 if the minimum is 77. The
    // stored value is then read back from the engine instead of being assumed.
    e.sendParameter (edited, edited.min == 77 ? 78 : 77);
    const int oldRaw = e.getValues().at (paramKey (edited));
    ASSERT_EQ (e.getBank(), 3);

    // Drops what the bank, program and edit published, so that the loop below judges just the
    // trees sent by the device change.
    published.clear();
    // Item IDs start at 1 and device IDs at 0, so item 6 is device 5, shown as channel 06.
    a.deviceIdCombo().setSelectedId (6, juce::sendNotificationSync); // Device ID 5
    e.flushMidiSettings();                                           // the settings go out at the end of a tick
    ASSERT_FALSE (published.empty());
    for (const auto& tree : published)
    {
        EXPECT_EQ ((int) tree.getProperty (ids::deviceId), 5);
        EXPECT_EQ ((int) tree.getProperty (ids::bankNumber), 0);
        EXPECT_EQ ((int) tree.getProperty (ids::preset), 0);
        const auto state = tree.getChildWithName (ids::parameterState);
        // A parameter missing from the tree passes, and one without a raw value reads as -1. The
        // check fails when the old device's edited value appears under the new device ID.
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
    // Item 9 is base channel choice 8. Machine 1 sits two above that number, so the header reads
    // 10, just as choice 0 reads 02.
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
    // This entry belongs to parameter key 0x100, where the value 9 is looked for after the switch.
    stored.type1[0] = 9;
    // Stored by an earlier session.
    PresetDatabase::Presets presets{ { 0, stored } };
    // Saved in the folder the engine itself uses, under its current model, device and firmware, so
    // that the engine finds it as its own database. The write is asserted, or a failed save would
    // look like a failed load.
    ASSERT_TRUE (PresetDatabase (e.factoryDatabaseFile().getParentDirectory())
                     .save ({ e.getModel(), e.getDeviceIdChoice(), e.getPcm70Firmware() }, presets, {})
                     .written);

    // The PCM80 is already selected, and choosing it again would send no change. Leaving and
    // returning makes the engine load the file just written. No time is stepped before the checks,
    // so the program has to come from the file.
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
            // The engine keeps the stored 9, while a row shows it limited to its own range: a row
            // with a maximum of 5 would show 5.
            EXPECT_EQ (row->getRawValue(), juce::jlimit (row->getDefinition().min, row->getDefinition().max, 9));
        }
}
