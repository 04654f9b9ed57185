/*
 * Tests drive an EditorEngine against a simulated unit and check three flows: a settings tree
 * going in through restoreMidiSettings, the tree that publishMidiSettings hands to the host, and
 * single parameter values passing between engine and host. The fixtures share the engine, the unit
 * and lists that record what the engine gave out: published for settings trees, edited for values
 * sent to the host, and sui for statuses and shown values. Those lists only grow, so a test clears
 * the one it counts just before the step it measures. Much of the checking concerns silence,
 * meaning that nothing may go out while a restore or a host value is being applied.
 */
#include "ProgramsFixture.h"
#include "SettingsTestSupport.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace settingstest;

namespace
{
// The sample rows under algorithm 2, as a project's snapshot brings them.
inline void holdSample (EditorEngine& e, int algorithm = 2, std::vector<ParamDef> rows = sampleDefinitions())
{
    // Goes through the snapshot restore, so the list, the algorithm and whatever depends on them
    // change together as they would for a project.
    programstest::HeldSet set;
    set.algorithm = algorithm;
    set.definitions = std::move (rows);
    e.restoreParameterSnapshot (programstest::snapshotOf (set));
    // A failed ASSERT leaves only this helper, not the test that called it; the caller carries on
    // with the list it had.
    ASSERT_EQ (e.getAlgorithm(), algorithm);
    ASSERT_EQ (e.getDefinitions().size(), set.definitions.size());
}

// Fixture for restoring with no ports to open, so a restore is over when the call returns unless
// the tree itself names ports.
class SettingsRestore : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        unit.setPortsPresent (false); // nothing here connects
    }

    // Builds a tree holding just the given properties. What is left out is truly absent, which is
    // how the tables below tell a missing setting from a zero one.
    static juce::ValueTree settingsWith (std::initializer_list<std::pair<juce::Identifier, juce::var>> properties)
    {
        juce::ValueTree tree (ids::midiSettings);
        for (auto& [name, value] : properties)
            tree.setProperty (name, value, nullptr);
        return tree;
    }
};

// Unlike SettingsRestore it leaves the unit's ports as the base set-up has them, because several
// tests here need refreshMidiDevices to find them.
class SettingsPublish : public SettingsTest
{
};

// Starts each test with the sample rows under algorithm 2, so an index given to def or idOf names
// a known row.
class SettingsAutomation : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        holdSample (*engine);
    }

    // Refers into the engine's present list without a bounds check. Restoring another snapshot
    // replaces that list, so call this again afterwards instead of keeping the reference.
    const ParamDef& def (size_t i) const { return engine->getDefinitions()[i]; }
    // Worked out afresh from the present list and algorithm. A test that needs the id from before
    // a change must copy it first.
    juce::String idOf (size_t i) const { return engine->automationIdFor (def (i)); }
};
} // namespace

//==============================================================================
TEST_F (SettingsRestore, StoredSettingsAreClampedAsTheTablesSay)
{
    using zelvano::modelPCM70;
    using zelvano::modelPCM91;
    using zelvano::modelPCM96;
    // One stored tree and the full state expected after it, so a row also proves that the settings
    // it does not mention fall back to their defaults.
    struct Case
    {
        const char* what;
        juce::ValueTree tree;
        int model, firmware, deviceIdChoice, bank, preset;
    };
    // The stored deviceId is one lower than the choice shown: 5 gives 6, and 200 is held to 127 on
    // the PCM 91 but to 16 on the PCM 70. Numbers out of range go to the nearest end, as model 8
    // does, while text that is no number gives the default model. Bank and preset count only as a
    // pair: bank 4 without a preset gives 0 and 0.
    const Case cases[] = {
        { "empty tree: the defaults", settingsWith ({}), modelPCM91, 3, 1, 0, 0 },
        { "model 0", settingsWith ({ { ids::model, 0 } }), modelPCM70, 3, 1, 0, 0 },
        { "model -3", settingsWith ({ { ids::model, -3 } }), modelPCM70, 3, 1, 0, 0 },
        { "model 8", settingsWith ({ { ids::model, 8 } }), modelPCM96, 3, 1, 0, 0 },
        { "model as text", settingsWith ({ { ids::model, "PCM 70" } }), modelPCM91, 3, 1, 0, 0 },
        { "model 7 as XML text", settingsWith ({ { ids::model, "7" } }), modelPCM96, 3, 1, 0, 0 },
        { "firmware 2", settingsWith ({ { ids::pcm70Firmware, 2 } }), modelPCM91, 2, 1, 0, 0 },
        { "firmware 1", settingsWith ({ { ids::pcm70Firmware, 1 } }), modelPCM91, 3, 1, 0, 0 },
        { "deviceId 200 on the PCM 91", settingsWith ({ { ids::deviceId, 200 } }), modelPCM91, 3, 127, 0, 0 },
        { "deviceId 126 on the PCM 91", settingsWith ({ { ids::deviceId, 126 } }), modelPCM91, 3, 127, 0, 0 },
        { "deviceId 200 on the PCM 70", settingsWith ({ { ids::model, 1 }, { ids::deviceId, 200 } }), modelPCM70, 3, 16,
          0, 0 },
        { "deviceId -4", settingsWith ({ { ids::deviceId, -4 } }), modelPCM91, 3, 1, 0, 0 },
        { "deviceId 5", settingsWith ({ { ids::deviceId, 5 } }), modelPCM91, 3, 6, 0, 0 },
        { "bank 9 of 10", settingsWith ({ { ids::bankNumber, 9 }, { ids::preset, 49 } }), modelPCM91, 3, 1, 9, 49 },
        { "bank beyond the list", settingsWith ({ { ids::bankNumber, 10 }, { ids::preset, 0 } }), modelPCM91, 3, 1, 9,
          0 },
        { "bank negative", settingsWith ({ { ids::bankNumber, -1 }, { ids::preset, 3 } }), modelPCM91, 3, 1, 0, 3 },
        { "preset beyond the list", settingsWith ({ { ids::bankNumber, 2 }, { ids::preset, 50 } }), modelPCM91, 3, 1, 2,
          49 },
        { "preset negative", settingsWith ({ { ids::bankNumber, 2 }, { ids::preset, -7 } }), modelPCM91, 3, 1, 2, 0 },
        { "bank without preset", settingsWith ({ { ids::bankNumber, 4 } }), modelPCM91, 3, 1, 0, 0 },
        { "preset without bank", settingsWith ({ { ids::preset, 4 } }), modelPCM91, 3, 1, 0, 0 },
        { "PCM 96 card bank", settingsWith ({ { ids::model, 7 }, { ids::bankNumber, 17 }, { ids::preset, 127 } }),
          modelPCM96, 3, 1, 17, 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each row starts from a model, bank and preset that no row expects, so a value left over
        // from before the restore cannot pass as a restored one. The model goes first because the
        // bank range depends on it: 17 is a bank on the PCM 96, but the PCM 91 stops at 9.
        engine->selectModel (zelvano::modelPCM80);
        engine->selectDeviceId (1);
        engine->selectBank (3);
        engine->selectProgram (7);
        // Checks that the starting state was really reached; otherwise the comparisons after the
        // restore would prove little.
        ASSERT_EQ (engine->getModel(), zelvano::modelPCM80);
        ASSERT_EQ (engine->getBank(), 3);
        ASSERT_EQ (engine->getPreset(), 7);
        ASSERT_EQ (engine->getDeviceIdChoice(), 1);
        engine->restoreMidiSettings (c.tree);
        EXPECT_EQ (engine->getModel(), c.model);
        EXPECT_EQ (engine->getPcm70Firmware(), c.firmware);
        EXPECT_EQ (engine->getDeviceIdChoice(), c.deviceIdChoice);
        EXPECT_EQ (engine->getBank(), c.bank);
        EXPECT_EQ (engine->getPreset(), c.preset);
        EXPECT_FALSE (engine->isProjectRestorePending());
        // The restore is over: the settings publish again, and a value of ours reaches the host.
        published.clear();
        // Clearing the list first ties the single entry to this call and not to anything the
        // selections above sent.
        engine->publishMidiSettings();
        EXPECT_EQ (published.size(), 1u);
        edited.clear();
        engine->publishAutomationValue (engine->getDefinitions().front(), 1, false);
        EXPECT_EQ (edited.size(), 1u);
    }
}

// Tries a tree of another type, one whose type name is merely similar, and an invalid one. A
// restore must turn each away before reading a single property.
TEST_F (SettingsRestore, WrongTreeTypeChangesNothing)
{
    engine->selectModel (zelvano::modelPCM80);
    engine->selectBank (2);
    sui.statuses.clear();
    const auto before = engine->getMidiSettings();
    for (auto tree : { juce::ValueTree (ids::parameterState), juce::ValueTree ("midi_settings"), juce::ValueTree() })
    {
        // Model 1 would show up as the PCM 70 if the tree were read in spite of its type.
        tree.setProperty (ids::model, 1, nullptr);
        engine->restoreMidiSettings (tree);
        EXPECT_EQ (engine->getModel(), zelvano::modelPCM80);
        EXPECT_EQ (engine->getBank(), 2);
        // For a ValueTree, == holds only when both refer to the same underlying tree. A settings
        // tree rebuilt with equal content would therefore fail here as well.
        EXPECT_TRUE (engine->getMidiSettings() == before);
    }
    EXPECT_TRUE (sui.statuses.isEmpty());
}

TEST_F (SettingsRestore, StoredAlgorithmBuildsItsSetWhenNoProgramIsStored)
{
    struct Case
    {
        int model;
        int algorithm;
        int expected;
    };
    // An algorithm out of range is not moved to the nearest valid one: 15 on the PCM 91 ends at 4,
    // although 14 is accepted. On the PCM 80 the stored 3 is ignored and the algorithm reads -1.
    const Case cases[] = {
        { zelvano::modelPCM91, 2, 2 },  { zelvano::modelPCM91, 14, 14 },
        { zelvano::modelPCM91, 15, 4 }, // the model's default set stays
        { zelvano::modelPCM90, 4, 4 },  { zelvano::modelPCM90, 5, 4 },
        { zelvano::modelPCM80, 3, -1 }, // only the PCM 90/91 do this
    };
    // The engine is not reset between rows, so each restore must also replace what the row before
    // it left. The third row, for example, starts from algorithm 14 and has to come back to 4.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " / " + juce::String (c.algorithm));
        // Bank 1, preset 3 has no stored program here, so the algorithm in the settings is what
        // decides. With a stored program, its own algorithm is used, as
        // RestoredDeviceIdBringsItsOwnDatabase shows.
        engine->restoreMidiSettings (settingsWith (
            { { ids::model, c.model }, { ids::bankNumber, 1 }, { ids::preset, 3 }, { ids::algorithm, c.algorithm } }));
        EXPECT_EQ (engine->getAlgorithm(), c.expected);
        if (c.expected >= 0 && c.model != zelvano::modelPCM80)
        {
            // The PCM 91 rows are measured against the same builder as the PCM 90 ones. It is
            // asked for the expected algorithm, so a right number with a wrong list still fails.
            EXPECT_EQ (engine->getDefinitions().size(), zelvano::makePCM90AlgorithmParameters (c.expected).size());
        }
    }
}

TEST_F (SettingsRestore, SettingsRoundTripThroughXmlIntoAFreshEngine)
{
    engine->restoreMidiSettings (settingsWith ({ { ids::model, 4 },
                                                 { ids::deviceId, 17 },
                                                 { ids::bankNumber, 5 },
                                                 { ids::preset, 12 },
                                                 { ids::algorithm, 3 } }));
    // Gives the engine values and keywords to save, so that the comparison further down is not
    // between two empty states.
    fillSampleState (*engine);
    engine->publishMidiSettings();
    ASSERT_EQ (published.size(), 1u);
    const auto saved = published.back();

    std::vector<juce::ValueTree> again;
    EditorEngine::AutomationCallbacks freshHost;
    freshHost.midiSettingsChanged = [&again] (const juce::ValueTree& t) { again.push_back (t); };
    // The second engine has a database and log of its own. Whatever it knows after the restore
    // must have come through the tree and not from files the first engine wrote.
    auto fresh = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("fresh_db"),
                                                 folder.getChildFile ("fresh_log"), freshHost);
    // Properties read back from XML are text, so this also proves that the restore accepts numbers
    // in that form.
    fresh->restoreMidiSettings (throughXml (saved));
    EXPECT_EQ (fresh->getModel(), zelvano::modelPCM90);
    // Stored 17 is choice 18, the same step of one as in the table above.
    EXPECT_EQ (fresh->getDeviceIdChoice(), 18);
    EXPECT_EQ (fresh->getBank(), 5);
    EXPECT_EQ (fresh->getPreset(), 12);
    EXPECT_EQ (fresh->getValues(), engine->getValues());
    EXPECT_EQ (fresh->getKeywords(), engine->getKeywords());

    again.clear();
    fresh->publishMidiSettings();
    ASSERT_EQ (again.size(), 1u);
    // Compares content to full depth, which also covers properties and children that have no check
    // of their own above.
    EXPECT_TRUE (again.back().isEquivalentTo (saved)) << again.back().toXmlString() << "\n---\n" << saved.toXmlString();
}

// The programs shown after a restore are the restored Device ID's, not those of the ID held before.
TEST_F (SettingsRestore, RestoredDeviceIdBringsItsOwnDatabase)
{
    // Choice 6 is stored as deviceId 5, the number used in the restore below. The program is filed
    // under whichever ID is selected at the time, so this must come before storeInDatabase.
    engine->selectDeviceId (6);
    ASSERT_EQ (engine->getDeviceIdChoice(), 6);
    pcm91::EffectDump stored;
    stored.bank = 1;
    stored.preset = 3;
    stored.algorithm = 2;
    stored.name = "Filed Under 5";
    stored.type1[0] = 9;
    // The key is bank times 50 plus preset, here 1 * 50 + 3 = 53.
    programstest::storeInDatabase (*engine, { { 1 * 50 + 3, stored } });
    ASSERT_EQ (engine->getPresetDatabase().count (1 * 50 + 3), 1u);

    // Leaves that ID, and the next check shows that key 53 is gone. Only the restore can bring the
    // program back into view.
    engine->selectDeviceId (1);
    ASSERT_EQ (engine->getPresetDatabase().count (1 * 50 + 3), 0u);

    engine->restoreMidiSettings (settingsWith ({ { ids::deviceId, 5 }, { ids::bankNumber, 1 }, { ids::preset, 3 } }));
    EXPECT_EQ (engine->getDeviceIdChoice(), 6);
    // The settings hold no algorithm, so this 2 comes from the stored program; likewise its
    // type1[0] appears as the value 9 under key 0x100.
    EXPECT_EQ (engine->getAlgorithm(), 2);
    EXPECT_EQ (engine->getValues().at (0x100), 9);
    ASSERT_EQ (engine->getPresetDatabase().count (1 * 50 + 3), 1u);
    EXPECT_EQ (engine->getPresetDatabase().at (1 * 50 + 3).name, "Filed Under 5");
}

TEST_F (SettingsRestore, NothingIsPublishedWhileRestoringAndTheFlagsComeBack)
{
    // A restore made while a host value is applied (from the row that shows the value): the
    // caller's own state is given back, so the value still does not go back to the host.
    holdSample (*engine);
    struct RestoringRow : SettingsUi
    {
        std::function<void()> during;
        void valueChanged (int, int, int, int) override
        {
            // Emptying the hook before calling it makes it run once. The restore inside may itself
            // cause values to be shown, and without this the row would start another restore each
            // time.
            if (auto f = std::exchange (during, nullptr))
                f();
        }
    } row;
    bool restored = false;
    row.during = [&]
    {
        engine->restoreMidiSettings (settingsWith ({ { ids::model, 2 }, { ids::bankNumber, 0 }, { ids::preset, 1 } }));
        EXPECT_TRUE (published.empty());
        // This runs after the inner restore but still inside applyAutomationValue. If the restore
        // switched sending back on at its end, instead of returning to the state it found, this
        // value would reach the host.
        engine->publishAutomationValue (engine->getDefinitions().front(), 1, true);
        EXPECT_TRUE (edited.empty());
        restored = true;
    };
    engine->setUi (&row);
    engine->applyAutomationValue (engine->automationIdFor (engine->getDefinitions()[0]), 1);
    // The row is a local object and the engine holds a pointer to it, so the usual window is put
    // back before the row goes away.
    engine->setUi (&sui);
    // Proves that the row was called. Without it, the checks inside the hook could be skipped and
    // the test would still pass.
    ASSERT_TRUE (restored);
    EXPECT_EQ (engine->getModel(), 2);
    EXPECT_TRUE (published.empty());
    EXPECT_TRUE (edited.empty());

    // Over: the settings publish again.
    engine->publishMidiSettings();
    EXPECT_EQ (published.size(), 1u);
}

TEST_F (SettingsRestore, StatusOfAMissingPortOnlyWhenAnAttemptIsComing)
{
    const juce::String pending = "Saved MIDI port is unavailable - automatic reconnect pending";
    const juce::String stopped =
        "Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry";

    // "connected" without a named port: nothing will be retried.
    engine->restoreMidiSettings (settingsWith ({ { ids::connected, true } }));
    EXPECT_EQ (sui.count (pending), 0);
    // A due time of 0.0 stands for no attempt scheduled; the rest of the test reads it that way
    // too.
    EXPECT_EQ (engine->unitLink().ports().reconnectDueAt(), 0.0);

    // Named ports, attempts left: said, and one is scheduled.
    engine->restoreMidiSettings (namedPorts());
    EXPECT_EQ (sui.count (pending), 1);
    EXPECT_GT (engine->unitLink().ports().reconnectDueAt(), 0.0);

    // Named ports, attempts used up (the ports never came): only the stop is said.
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->unitLink().ports().reconnectDueAt() == 0.0; }, 60000.0));
    ASSERT_EQ (engine->unitLink().ports().reconnectAttemptsMade(), 12);
    sui.statuses.clear();
    // Restoring the same ports again does not hand out a fresh set of attempts, so no new one is
    // scheduled.
    engine->restoreMidiSettings (namedPorts());
    EXPECT_EQ (sui.count (pending), 0);
    EXPECT_EQ (sui.count (stopped), 1);
    EXPECT_EQ (engine->unitLink().ports().reconnectDueAt(), 0.0);
}

//==============================================================================
TEST_F (SettingsPublish, FirstPublishWritesPropertiesAndChildrenInOrder)
{
    juce::ValueTree library (ids::userPresets);
    library.appendChild (juce::ValueTree (ids::bank), nullptr);
    // The hooks are given by position. The third supplies the library that a publish adds to the
    // tree, and the others are left empty, which publishing must cope with.
    engine->setUserLibraryHooks ({ nullptr, nullptr, [library] { return library; }, nullptr });
    engine->refreshMidiDevices(); // selects the unit's ports
    engine->selectDeviceId (6);
    published.clear(); // the command's own publish waits for the tick

    engine->publishMidiSettings();
    ASSERT_EQ (published.size(), 1u);
    const auto tree = published.back();
    // A ValueTree keeps its properties in the order they were first set, so this pins the order as
    // well as the names.
    EXPECT_EQ (propertyNames (tree),
               juce::StringArray ({ "inputId", "inputName", "outputId", "outputName", "bank", "preset", "algorithm",
                                    "model", "pcm70Firmware", "deviceId", "connected" }));
    EXPECT_EQ (tree[ids::inputId].toString(), sim::SimulatedUnit::inputId);
    // The choice was 6, and the tree holds the number one lower.
    EXPECT_EQ ((int) tree[ids::deviceId], 5);
    EXPECT_FALSE ((bool) tree[ids::connected]);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_TRUE (tree.getChild (0).hasType (ids::parameterState));
    EXPECT_TRUE (tree.getChild (1).isEquivalentTo (library));
    // A ValueTree can have only one parent, so putting the library itself into the settings would
    // tie its owner's tree to them.
    EXPECT_FALSE (tree.getChild (1) == library); // a copy, not the library's own tree

    // Later publishes replace the children and keep the properties' places.
    engine->selectDeviceId (1);
    engine->publishMidiSettings();
    const auto next = published.back();
    // Setting a property that already exists keeps its place, so equal lists show that the tree
    // was updated and not put together in another order.
    EXPECT_EQ (propertyNames (next), propertyNames (tree));
    EXPECT_EQ ((int) next[ids::deviceId], 0);
    // Still two children: the new parameter state and library take the place of the old ones
    // instead of being added behind them.
    EXPECT_EQ (next.getNumChildren(), 2);

    // The handed tree is a copy: the host changing it does not change the editor's.
    published.back().setProperty (ids::model, 99, nullptr);
    EXPECT_EQ ((int) engine->getMidiSettings()[ids::model], zelvano::modelPCM91);
}

TEST_F (SettingsPublish, WithoutASelectedInputTheEarlierPortsStay)
{
    engine->refreshMidiDevices();
    engine->publishMidiSettings();
    // The index -1 selects no port. The publish before this had written the unit's ports, and the
    // next one must not blank them, since a restore finds its ports by what is saved here.
    engine->selectInputPort (-1);
    engine->selectOutputPort (-1);
    engine->publishMidiSettings();
    const auto tree = published.back();
    EXPECT_EQ (tree[ids::inputId].toString(), sim::SimulatedUnit::inputId);
    EXPECT_EQ (tree[ids::inputName].toString(), sim::SimulatedUnit::inputName);
    EXPECT_EQ (tree[ids::outputName].toString(), sim::SimulatedUnit::outputName);
}

TEST_F (SettingsPublish, HeldBackWhileRestoringPendingOrARetryIsScheduled)
{
    // A project's settings: its ports, and a program recalled when they open.
    auto projectWithProgram = namedPorts();
    // Bank and preset must both be present for a program to be recalled; together with the ports,
    // that recall is what keeps the restore pending.
    projectWithProgram.setProperty (ids::bankNumber, 2, nullptr);
    projectWithProgram.setProperty (ids::preset, 5, nullptr);
    struct Case
    {
        const char* what;
        std::function<void (EditorEngine&)> set;
        bool publishes;
    };
    const Case cases[] = {
        { "idle", [] (EditorEngine&) {}, true },
        { "project restore pending",
          [&] (EditorEngine& e)
          {
              // With the ports there, they can open and the program is what the restore waits for.
              // The next row takes the ports away, so it waits for a retry instead.
              unit.setPortsPresent (true);
              e.restoreMidiSettings (projectWithProgram);
              ASSERT_TRUE (e.isProjectRestorePending());
          },
          false },
        { "retry scheduled",
          [&] (EditorEngine& e)
          {
              unit.setPortsPresent (false);
              e.restoreMidiSettings (namedPorts());
              ASSERT_GT (e.unitLink().ports().reconnectDueAt(), 0.0);
          },
          false },
    };
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A session of its own each: nothing restored, pending or scheduled, no settings yet.
        std::vector<juce::ValueTree> told;
        EditorEngine::AutomationCallbacks host;
        host.midiSettingsChanged = [&told] (const juce::ValueTree& t) { told.push_back (t); };
        const auto name = "session" + juce::String (++round);
        auto e = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile (name + "_db"),
                                                 folder.getChildFile (name + "_log"), host);
        // A new engine has no bank in its saved settings, which makes that property a sign of
        // whether they were rebuilt.
        ASSERT_FALSE (e->getMidiSettings().hasProperty (ids::bankNumber));

        c.set (*e);
        // Drops anything the set-up step caused, so the count below belongs to the explicit
        // publish alone.
        told.clear();
        e->selectBank (4);
        ASSERT_EQ (e->getBank(), 4);
        e->publishMidiSettings();
        EXPECT_EQ (told.size(), c.publishes ? 1u : 0u);
        // The saved settings hold the bank only when they were rebuilt.
        EXPECT_EQ (e->getMidiSettings().hasProperty (ids::bankNumber)
                       && (int) e->getMidiSettings()[ids::bankNumber] == 4,
                   c.publishes);
        e.reset();
    }

    // In the middle of a restore: a window that selects a bank and publishes as the model is
    // configured gets nothing published, and the saved settings are not rebuilt.
    struct SelectingWindow : RecordingUi
    {
        // Called from inside the restore, this is the test's way to act at a moment when the
        // engine is only partly set up.
        std::function<void()> configured;
        void modelConfigured() override
        {
            if (configured)
                configured();
        }
    } window;
    std::vector<juce::ValueTree> told;
    EditorEngine::AutomationCallbacks host;
    host.midiSettingsChanged = [&told] (const juce::ValueTree& t) { told.push_back (t); };
    auto e = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("restoring_db"),
                                             folder.getChildFile ("restoring_log"), host);
    int configurations = 0;
    window.configured = [&]
    {
        ++configurations;
        e->selectBank (4);
        e->publishMidiSettings();
        EXPECT_TRUE (told.empty());
        // The restored tree holds nothing but a model, so a bank here could only come from
        // settings rebuilt too early.
        EXPECT_FALSE (e->getMidiSettings().hasProperty (ids::bankNumber));
    };
    e->setUi (&window);
    unit.setPortsPresent (false);
    juce::ValueTree otherModel (ids::midiSettings);
    otherModel.setProperty (ids::model, 4, nullptr);
    e->restoreMidiSettings (otherModel);
    e->setUi (nullptr);
    // One call shows that the hook ran, and that selecting a bank inside it did not configure the
    // model a second time.
    EXPECT_EQ (configurations, 1);
    EXPECT_TRUE (told.empty());
}

TEST_F (SettingsPublish, UserLibraryIsHandedOverOnlyWhenItDiffers)
{
    juce::ValueTree library (ids::userPresets);
    library.appendChild (juce::ValueTree (ids::bank), nullptr);
    std::vector<juce::ValueTree> restored;
    juce::StringArray globalInputs;
    engine->setUserLibraryHooks ({ nullptr, [&globalInputs] (const juce::String& id) { globalInputs.add (id); },
                                   [&library] { return library; },
                                   [&restored] (const juce::ValueTree& t) { restored.push_back (t); } });
    engine->refreshMidiDevices();

    juce::ValueTree settings (ids::midiSettings);
    // A copy, so the engine has to recognise the library as equal by content, not by being the
    // same tree.
    settings.appendChild (library.createCopy(), nullptr);
    engine->restoreUserPresetLibrary (settings);
    EXPECT_TRUE (restored.empty()); // equal: the library and its file are left alone
    EXPECT_EQ (globalInputs, juce::StringArray (sim::SimulatedUnit::inputId));

    // Changes only the copy in the settings; the library returned by the hook stays as it was, so
    // the two now differ.
    settings.getChild (0).setProperty ("name", "changed", nullptr);
    engine->restoreUserPresetLibrary (settings);
    ASSERT_EQ (restored.size(), 1u);
    EXPECT_TRUE (restored[0].isEquivalentTo (settings.getChild (0)));
    // The hook receives a tree of its own, so later changes to the library cannot reach into the
    // project's settings.
    EXPECT_FALSE (restored[0] == settings.getChild (0));

    engine->restoreUserPresetLibrary (juce::ValueTree (ids::midiSettings)); // no library in it
    // A project without a library is not taken for one with an empty library, which would wipe the
    // user's presets.
    EXPECT_EQ (restored.size(), 1u);
}

//==============================================================================
TEST_F (SettingsAutomation, PublishedValuesAreClampedNamedAndSilencedWhileApplying)
{
    // The value is held to the row's range before it leaves: the maximum plus 50 arrives as the
    // maximum, and -3 on the row with minimum 2 arrives as 2.
    engine->publishAutomationValue (def (0), def (0).max + 50, true);
    engine->publishAutomationValue (def (8), -3, false); // "Ranged", min 2
    ASSERT_EQ (edited.size(), 2u);
    EXPECT_EQ (edited[0].id, idOf (0));
    // The id begins with the model and the algorithm, so the same row has another id under another
    // algorithm.
    EXPECT_TRUE (edited[0].id.startsWith ("m5_a2_k0_t1_"));
    EXPECT_EQ (edited[0].value, def (0).max);
    EXPECT_TRUE (edited[0].gesture);
    EXPECT_EQ (edited[1].value, 2);
    EXPECT_FALSE (edited[1].gesture);

    // A row that hands on the value it is shown, as while the host's own value is applied.
    struct EchoingRow : SettingsUi
    {
        std::function<void()> echo;
        void valueChanged (int, int, int, int) override
        {
            if (echo)
                echo();
        }
    } row;
    int echoes = 0;
    row.echo = [&]
    {
        ++echoes;
        engine->publishAutomationValue (def (0), 1, true);
    };
    engine->setUi (&row);
    engine->applyAutomationValue (idOf (0), 1);
    engine->setUi (&sui);
    // Shows that the row did try to send the value back. The count staying at the two entries from
    // the start is then due to the engine holding it in.
    EXPECT_EQ (echoes, 1);
    EXPECT_EQ (edited.size(), 2u);

    // The standalone application: nothing to tell.
    auto standalone = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("alone_db"),
                                                      folder.getChildFile ("alone_log"));
    holdSample (*standalone);
    standalone->publishAutomationValue (standalone->getDefinitions()[0], 1, true);
}

TEST_F (SettingsAutomation, HostValuesAreClampedAppliedAndNotEchoed)
{
    struct Case
    {
        size_t index;
        int value;
        int expected;
    };
    const int max0 = def (0).max;
    // The second row asks for the maximum when it is already held, and must still show the value
    // once. Row 8 lifts 0 to its minimum of 2, and row 7 brings 60 down to 49.
    const Case cases[] = { { 0, max0, max0 }, { 0, max0 + 1, max0 }, { 0, -9, 0 }, { 8, 0, 2 }, { 7, 60, 49 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.index) + " = " + juce::String (c.value));
        sui.shownValues.clear();
        engine->applyAutomationValue (idOf (c.index), c.value);
        const auto& d = def (c.index);
        // Keywords are kept in a list by offset and all other kinds in a map by paramKey, so the
        // kind decides where to look.
        const int held = d.kind == zelvano::kindKeyword ? engine->getKeywords()[(size_t) d.offset]
                                                        : engine->getValues().at (zelvano::paramKey (d));
        EXPECT_EQ (held, c.expected);
        ASSERT_EQ (sui.shownValues.size(), 1u);
        EXPECT_EQ (sui.shownValues[0].value, c.expected);
        EXPECT_TRUE (edited.empty()); // the host's own values do not come back to it
        // Applied and done: a value of ours reaches the host again.
        engine->publishAutomationValue (d, held, false);
        EXPECT_EQ (edited.size(), 1u);
        edited.clear();
    }

    // Another model's, algorithm's or unknown id: dropped silently.
    const auto values = engine->getValues();
    engine->applyAutomationValue ("m2_a-1_k0_t1_o4_time_decay", 10);
    engine->applyAutomationValue (idOf (0).replace ("_a2_", "_a3_"), 10);
    // Ids are matched exactly, so a difference in case alone is enough for the value to be
    // dropped.
    engine->applyAutomationValue (idOf (0).toUpperCase(), 10);
    EXPECT_EQ (engine->getValues(), values);
}

TEST_F (SettingsAutomation, HeldWhileARestoreIsPendingLatestPerIdInAscendingOrder)
{
    // A project with its ports, its program and a snapshot with values: the restore waits to re-send.
    auto project = namedPorts();
    project.setProperty (ids::bankNumber, 1, nullptr);
    project.setProperty (ids::preset, 2, nullptr);
    programstest::HeldSet set;
    set.algorithm = 2;
    set.definitions = sampleDefinitions();
    set.values[zelvano::paramKey (set.definitions[0])] = 1;
    project.appendChild (programstest::snapshotOf (set), nullptr);
    engine->restoreMidiSettings (project);
    ASSERT_TRUE (engine->isProjectRestorePending());
    sui.shownValues.clear();
    // Deliberately out of order, so that the ascending sequence checked below cannot simply be the
    // order of arrival.
    std::vector<size_t> order{ 3, 0, 5, 1 };
    for (size_t i : order)
        engine->applyAutomationValue (idOf (i), 1);
    engine->applyAutomationValue (idOf (3), 2); // replaces the earlier one
    // Five values came in, but id 3 came twice and keeps one entry with the later value, so four
    // are held.
    EXPECT_EQ (engine->settings().heldHostValues().size(), 4u);
    EXPECT_EQ (engine->settings().heldHostValues().at (idOf (3)), 2);
    EXPECT_TRUE (sui.shownValues.empty());

    sui.shownValues.clear();
    // Up to the tick whose restore step is due.
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isProjectRestorePending(); }, 10000.0));
    EXPECT_TRUE (engine->settings().heldHostValues().empty());

    std::vector<std::pair<juce::String, int>> expected;
    for (size_t i : order)
        expected.emplace_back (idOf (i), i == 3 ? 2 : 1);
    // Pairs sort by id first, and no id appears twice, so the values never affect the order.
    std::sort (expected.begin(), expected.end());
    ASSERT_EQ (sui.shownValues.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n)
    {
        const auto& shown = sui.shownValues[n];
        // The window is told type, offset and kind but no id, so the row is looked up again to get
        // the id it stands for.
        const auto match =
            std::find_if (engine->getDefinitions().begin(), engine->getDefinitions().end(),
                          [&] (const ParamDef& d)
                          { return d.type == shown.type && d.offset == shown.offset && d.kind == shown.kind; });
        ASSERT_NE (match, engine->getDefinitions().end());
        EXPECT_EQ (engine->automationIdFor (*match), expected[n].first);
        EXPECT_EQ (shown.value, expected[n].second);
    }
    EXPECT_EQ (engine->getValues().at (zelvano::paramKey (def (3))), 2);
}

TEST_F (SettingsAutomation, FactorySyncStartDropsHeldValues)
{
    // A project restore waits for its program's read-back, which a silent unit never gives.
    unit.setSilent (true);
    auto project = namedPorts();
    project.setProperty (ids::bankNumber, 1, nullptr);
    project.setProperty (ids::preset, 2, nullptr);
    project.appendChild (programstest::snapshotOf ({ 2, "", sampleDefinitions(), {}, {}, {} }), nullptr);
    engine->restoreMidiSettings (project);
    // The restore must be waiting for the program and not for a port, so both ports have to be
    // open before the pending check means anything.
    ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
    ASSERT_TRUE (engine->isProjectRestorePending());
    engine->applyAutomationValue (idOf (0), 5);
    ASSERT_EQ (engine->settings().heldHostValues().size(), 1u);

    engine->startFactoryPresetSync();
    // Checked with no tick in between, so it is the start of the sync itself that has to drop the
    // values.
    EXPECT_TRUE (engine->settings().heldHostValues().empty());
}

// Host values find their parameter by id through an index of the list: whatever the id depends on
// (the list, the algorithm, a definition changed in place) changing between two values sends the
// second to the parameter that has the id now, and the old id no longer reaches anything.
TEST_F (SettingsAutomation, HostValuesFollowTheListTheAlgorithmAndTheirIds)
{
    const auto oldId = idOf (0);
    // A first value makes the engine look the id up before anything changes, so a lookup kept for
    // too long would show up in the rounds below.
    engine->applyAutomationValue (oldId, 3);
    ASSERT_EQ (engine->getValues().at (zelvano::paramKey (def (0))), 3);

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    // Each change alters something different that the id is made from: the algorithm alone, the
    // name of one row with the list otherwise equal, and the whole list.
    const Case cases[] = {
        { "another algorithm", [this] { holdSample (*engine, 3); } },
        { "a renamed definition",
          [this]
          {
              auto rows = sampleDefinitions();
              rows[0].name = "Renamed";
              holdSample (*engine, 2, rows);
          } },
        { "a new list", [this] { holdSample (*engine, 2, { makeDef ("B", "Other", 1, 9) }); } },
    };
    int value = 4;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Back to the sample list, where the old id is valid again, and then one value through it,
        // so each change meets an engine that has just used that id.
        holdSample (*engine);
        engine->applyAutomationValue (oldId, 3);
        c.change();
        // Taken after the change, because restoring a snapshot may alter the values by itself;
        // only the effect of the old id is to be seen.
        const auto values = engine->getValues();
        engine->applyAutomationValue (oldId, 9);
        EXPECT_EQ (engine->getValues(), values); // the old id names nothing now

        const auto newId = idOf (0);
        ASSERT_NE (newId, oldId);
        // The rounds use 5, 6 and 7, so a value left from the round before cannot satisfy the next
        // check.
        engine->applyAutomationValue (newId, ++value);
        EXPECT_EQ (engine->getValues().at (zelvano::paramKey (def (0))), value);
    }
}

// Edits between two ticks publish nothing until the tick, which publishes once, with the last value
// of every edit; a tick without changes publishes nothing.
TEST_F (SettingsPublish, EditsArePublishedOnceATickWithTheirLastValues)
{
    holdSample (*engine);
    // Lets the publish that the snapshot left waiting go out first, so that it is not counted with
    // the edits.
    engine->tick();
    published.clear();

    const auto& list = engine->getDefinitions();
    // Fifty edits over five rows. Each value steps through its row's range and wraps: a row from 0
    // to 3 has four steps, so round 9 sends 9 % 4 = 1. The jmax keeps the divisor at 1 or more.
    for (int round = 0; round < 10; ++round)
        for (size_t i = 0; i < 5; ++i)
            engine->sendParameter (list[i], list[i].min + round % juce::jmax (1, list[i].max - list[i].min + 1));
    EXPECT_TRUE (published.empty());

    engine->tick();
    ASSERT_EQ (published.size(), 1u);
    for (size_t i = 0; i < 5; ++i)
    {
        juce::ValueTree param;
        // The published tree is searched by type, offset and kind together, since none of the
        // three names a row by itself.
        for (const auto& p : published.back().getChildWithName (ids::parameterState))
            if ((int) p[ids::type] == list[i].type && (int) p[ids::offset] == list[i].offset
                && (int) p[ids::kind] == list[i].kind)
                param = p;
        ASSERT_TRUE (param.isValid()) << (int) i;
        if (list[i].kind != zelvano::kindKeyword)
        {
            // The 9 is the index of the last round, so it has to change along with the number of
            // rounds above.
            EXPECT_EQ ((int) param[ids::raw], list[i].min + 9 % juce::jmax (1, list[i].max - list[i].min + 1))
                << (int) i;
        }
    }

    // The tick before must have cleared its note of changes, or this one would publish the same
    // settings again.
    engine->tick();
    EXPECT_EQ (published.size(), 1u);
}
