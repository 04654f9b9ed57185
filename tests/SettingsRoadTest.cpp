/*
 * Puts a saved project into the engine and steps a simulated unit to see what reaches it and when.
 * A restore opens the ports, sends one program recall and holds the snapshot's values for 1500 ms
 * before re-sending them; until then nothing is published. With a port missing, the same road
 * starts from timed reconnect attempts. The tests read logs that grow as the clock is stepped: the
 * messages the unit received, the published settings and the status texts. Counts taken from them
 * are therefore totals, not differences.
 */
#include "SettingsTestSupport.h"

#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace settingstest;
using zelvano::paramKey;

// The restore road against the simulated unit on the stepped clock: reconnect, recall,
// the held project restore and its re-send, the retries of a missing port.
namespace
{
class SettingsRoad : public SettingsTest
{
protected:
    // A saved project: the unit's ports, PCM 91, program 1 / 03 and a snapshot with values.
    juce::ValueTree savedProject (int bank = 1, int preset = 3)
    {
        auto source = makeEngine ("source");
        fillSampleState (*source);
        auto tree = namedPorts();
        tree.setProperty (ids::bankNumber, bank, nullptr);
        tree.setProperty (ids::preset, preset, nullptr);
        tree.setProperty (ids::algorithm, 2, nullptr);
        tree.setProperty (ids::model, zelvano::modelPCM91, nullptr);
        tree.setProperty (ids::deviceId, 0, nullptr);
        tree.appendChild (source->captureParameterSnapshot(), nullptr);
        return tree;
    }

    // The payload is read only after the type has matched, so a shorter message of another type is
    // not indexed. getSysExData leaves out the leading F0, so index 4 is the fifth byte after it.
    static bool isRecallOf (const juce::MidiMessage& m, int bank, int preset)
    {
        return headerType (m) == pcm91::typePresetRecall && m.getSysExData()[4] == bank
               && m.getSysExData()[5] == preset;
    }

    int recallsReceived (int bank, int preset) const
    {
        return unit.countReceived ([=] (const juce::MidiMessage& m) { return isRecallOf (m, bank, preset); });
    }

    int valueMessagesReceived() const
    {
        return unit.countReceived ([] (const juce::MidiMessage& m)
                                   { return headerType (m) == pcm91::typeParameterValue; });
    }

    // Time base for the 1500 ms hold. Without a recall it gives -1.0, which would turn recalled +
    // 1400 into 1399, so call it only after waiting for the recall.
    double arrivalOfFirstRecall() const
    {
        for (auto& a : unit.received)
            if (headerType (a.message) == pcm91::typePresetRecall)
                return a.timeMs;
        return -1.0;
    }

    // Matches kind, type and offset together, since a keyword row can share its key with a
    // control. The result points at out, so the caller's tree must outlive it; with several
    // matches the last one is returned, with none nullptr.
    static const juce::ValueTree* paramOf (const juce::ValueTree& settings, const ParamDef& d, juce::ValueTree& out)
    {
        out = {};
        for (const auto& p : settings.getChildWithName (ids::parameterState))
            if ((int) p[ids::kind] == d.kind && (int) p[ids::type] == d.type && (int) p[ids::offset] == d.offset)
                out = p;
        return out.isValid() ? &out : nullptr;
    }
};
} // namespace

TEST_F (SettingsRoad, NamedPortsConnectRecallAndResendTheStateAfter1500ms)
{
    engine->restoreMidiSettings (savedProject());
    ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
    EXPECT_TRUE (engine->isProjectRestorePending());
    EXPECT_FALSE (engine->isReadingBack()); // the snapshot's values win over a read-back
    EXPECT_EQ (engine->activityData().initialRead.dueMs,
               0.0); // and over the connection's first read

    ASSERT_TRUE (unit.stepUntil ([this] { return recallsReceived (1, 3) == 1; }, 500));
    const double recalled = arrivalOfFirstRecall();

    // Nothing is re-sent, and nothing published, until 1500 ms after the recall left.
    unit.step (recalled + 1400.0 - now());
    EXPECT_TRUE (engine->isProjectRestorePending());
    EXPECT_EQ (valueMessagesReceived(), 0);
    EXPECT_TRUE (published.empty());

    ASSERT_TRUE (unit.stepUntil ([this] { return !engine->isProjectRestorePending(); }, 200));
    // The deadline is noticed on a step of the clock and not between steps, hence the margin of 16
    // ms.
    EXPECT_NEAR (now(), recalled + 1500.0, 16.0);
    EXPECT_EQ (published.size(), 1u);

    // The end of the hold only starts the re-send; the messages need further steps to reach the
    // unit.
    unit.step (3000);
    const auto expected = makeEngine ("expected");
    fillSampleState (*expected);
    // Keyword rows are left out because their key can belong to a control as well; the keywords
    // are compared through their own slots below. Definitions without a sample value have nothing
    // to compare.
    for (const auto& d : expected->getDefinitions())
        if (d.kind == zelvano::kindSysEx && expected->getValues().count (paramKey (d)) > 0)
        {
            EXPECT_EQ (unit.valueOf (d.type, d.offset), expected->getValues().at (paramKey (d))) << d.name;
        }
    EXPECT_EQ (unit.current.keywords, expected->getKeywords());
    EXPECT_EQ (engine->getValues().at (paramKey (expected->getDefinitions()[0])), expected->getDefinitions()[0].max);
}

// A display request still unanswered when the 1500 ms are up: the re-send starts afresh, so it waits
// for the answer or the request's deadline instead of sending while the unit may still answer.
TEST_F (SettingsRoad, ResendWaitsForARequestStillAwaited)
{
    engine->restoreMidiSettings (savedProject());
    ASSERT_TRUE (unit.stepUntil ([this] { return recallsReceived (1, 3) == 1; }, 500));
    const double recalled = arrivalOfFirstRecall();
    unit.step (recalled + 1400.0 - now());
    ASSERT_TRUE (engine->isProjectRestorePending());

    // The unit must fall silent before the page is selected, otherwise it could answer and nothing
    // would stay awaited.
    unit.setSilent (true);
    engine->selectPage (engine->getPage()); // asks for the page's values and texts again
    ASSERT_TRUE (unit.stepUntil ([this] { return engine->isRequestAwaited(); }, 100));
    const double asked = now();

    unit.step (recalled + 1600.0 - now());
    EXPECT_TRUE (engine->isProjectRestorePending());
    EXPECT_EQ (valueMessagesReceived(), 0);

    // The unanswered request stays lost, so the hold ends with its 1500 ms deadline. It was asked
    // near 1400 ms after the recall, so the release comes near 2900, about 1300 ms from here and
    // inside the limit of 2000.
    unit.setSilent (false);
    ASSERT_TRUE (unit.stepUntil ([this] { return !engine->isProjectRestorePending(); }, 2000));
    EXPECT_GE (now(), asked + 1500.0);
    unit.step (1000);
    EXPECT_GT (valueMessagesReceived(), 0);
    EXPECT_TRUE (trace.check());
}

TEST_F (SettingsRoad, MissingPortIsRetried12TimesASecondApartAndTheStateIsPublishedAfter)
{
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedProject());
    EXPECT_EQ (sui.count ("Saved MIDI port is unavailable - automatic reconnect pending"), 1);
    const double start = now();

    // The user changes the program meanwhile: held back while attempts are scheduled.
    engine->selectProgram (8);
    ASSERT_EQ (engine->getPreset(), 8);
    // Asks outright, so that the empty list below shows the hold and not merely that nobody asked.
    engine->publishMidiSettings();
    EXPECT_TRUE (published.empty());

    std::vector<double> attempts;
    // Each pass waits for one more attempt. The limit of 1100 ms covers one interval of 1000 plus
    // slack, so a skipped attempt fails at its own number.
    for (int n = 1; n <= 12; ++n)
    {
        ASSERT_TRUE (
            unit.stepUntil ([this, n] { return engine->unitLink().ports().reconnectAttemptsMade() == n; }, 1100))
            << n;
        attempts.push_back (now());
        if (n < 12)
        {
            EXPECT_TRUE (published.empty()) << n;
        }
    }
    // Measured from the start rather than from the attempt before, so small delays cannot add up
    // unseen: index 0 is due at 1000 ms, index 11 at 12000.
    for (size_t i = 0; i < attempts.size(); ++i)
        EXPECT_NEAR (attempts[i] - start, 1000.0 * (double) (i + 1), 16.0) << i;

    EXPECT_EQ (engine->unitLink().ports().reconnectDueAt(), 0.0);
    EXPECT_EQ (sui.count ("Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry"),
               1);
    unit.step (3000);
    EXPECT_EQ (engine->unitLink().ports().reconnectAttemptsMade(), 12); // no thirteenth attempt

    // The attempts have ended: what changed is published, ports and all.
    ASSERT_FALSE (published.empty());
    const auto last = published.back();
    EXPECT_EQ ((int) last[ids::preset], 8);
    // The port did not open, yet its saved id stays in the published tree, so a later restore can
    // still look for it.
    EXPECT_EQ (last[ids::inputId].toString(), sim::SimulatedUnit::inputId);
}

TEST_F (SettingsRoad, RetryReconnectsWithoutRollingBackWhatChangedMeanwhile)
{
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedProject (1, 3));
    // Attempts fall at 1000 and 2000 ms, so two have failed by now and the third, near 3000, is
    // the one that finds the port.
    unit.step (2000);
    ASSERT_EQ (engine->unitLink().ports().reconnectAttemptsMade(), 2);

    // A program choice and an edit made while the port is missing.
    engine->selectProgram (7);
    ASSERT_EQ (engine->getPreset(), 7);
    const auto editedDef = engine->getDefinitions()[0];
    engine->sendParameter (editedDef, 11);

    unit.setPortsPresent (true);
    ASSERT_TRUE (unit.stepUntil ([this] { return engine->isOutputOpen(); }, 1100));
    EXPECT_EQ (engine->getModel(), zelvano::modelPCM91);
    // A retry that applied the saved tree afresh would put back preset 3 and the snapshot's value
    // here.
    EXPECT_EQ (engine->getPreset(), 7);
    EXPECT_EQ (engine->getValues().at (paramKey (editedDef)), 11);
    EXPECT_TRUE (engine->isProjectRestorePending());

    ASSERT_TRUE (unit.stepUntil ([this] { return !engine->isProjectRestorePending(); }, 2500));
    unit.step (3000);
    EXPECT_EQ (recallsReceived (1, 7), 1);
    EXPECT_EQ (recallsReceived (1, 3), 0);
    EXPECT_EQ (unit.valueOf (editedDef.type, editedDef.offset), 11);
    EXPECT_EQ (engine->getValues().at (paramKey (editedDef)), 11);

    ASSERT_FALSE (published.empty());
    juce::ValueTree param;
    ASSERT_NE (paramOf (published.back(), editedDef, param), nullptr);
    EXPECT_EQ ((int) param[ids::raw], 11);
    EXPECT_EQ ((int) published.back()[ids::preset], 7);
}

TEST_F (SettingsRoad, WithoutBankOrPresetItConnectsButRecallsNothing)
{
    auto tree = savedProject();
    // The bank stays in the tree, which shows that one half of the program address is not enough
    // for a recall.
    tree.removeProperty (ids::preset, nullptr);
    engine->restoreMidiSettings (tree);

    ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
    EXPECT_FALSE (engine->isProjectRestorePending());
    EXPECT_GT (engine->activityData().initialRead.dueMs, 0.0);
    EXPECT_EQ (engine->getValues(),
               [this]
               {
                   auto expected = makeEngine ("expected");
                   fillSampleState (*expected);
                   return expected->getValues();
               }());

    unit.step (1500);
    EXPECT_EQ (
        unit.countReceived ([] (const juce::MidiMessage& m) { return headerType (m) == pcm91::typePresetRecall; }), 0);
    EXPECT_GE (unit.countRequests (pcm91::typeEffectDump), 1); // the connection's own first read
}

TEST_F (SettingsRoad, HeldHostValuesReachTheUnitLatestPerId)
{
    engine->restoreMidiSettings (savedProject());
    ASSERT_TRUE (engine->isProjectRestorePending());
    const auto a = engine->getDefinitions()[0];
    // The sample state has no value for this one, so what the unit gets for it comes from the
    // host.
    const auto b = engine->getDefinitions()[2];
    engine->applyAutomationValue (engine->automationIdFor (a), 20);
    ASSERT_GT (b.max, 0);
    engine->applyAutomationValue (engine->automationIdFor (b), b.max);
    // Replaces the 20 held above: both belong to one automation id, and the hold keeps just the
    // latest value for an id.
    engine->applyAutomationValue (engine->automationIdFor (a), 21);
    EXPECT_EQ (valueMessagesReceived(), 0);

    ASSERT_TRUE (unit.stepUntil ([this] { return !engine->isProjectRestorePending(); }, 3000));
    unit.step (3000);
    EXPECT_EQ (unit.valueOf (a.type, a.offset), 21);
    EXPECT_EQ (unit.valueOf (b.type, b.offset), b.max);
    // The first of the two never left.
    EXPECT_EQ (unit.countReceived (
                   [&a] (const juce::MidiMessage& m)
                   {
                       // Byte 4 is the type, byte 5 the offset, and the value is packed in nibbles
                       // from byte 7 on.
                       return headerType (m) == pcm91::typeParameterValue && m.getSysExData()[4] == a.type
                              && m.getSysExData()[5] == a.offset && pcm91::decodeNibble16 (m.getSysExData() + 7) == 20;
                   }),
               0);
    // The host's own values do not come back to it as edits.
    EXPECT_TRUE (std::none_of (edited.begin(), edited.end(), [] (const Edited& e) { return e.gesture; }));
}

TEST_F (SettingsRoad, FirstTickOfAFreshEditorKeepsTheReadBackOfItsRecall)
{
    // A fresh editor: its snapshot holds definitions but no values.
    auto fresh = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("fresh_db"),
                                                 folder.getChildFile ("fresh_log"));
    fresh->resetForModel (zelvano::modelPCM91);
    fresh->refreshMidiDevices();
    ASSERT_TRUE (fresh->getValues().empty());
    const auto first = fresh->getDefinitions().front();
    // Set straight in the unit and unknown to the editor, so 42 can get into its values only by a
    // read.
    unit.current.algorithm = 4;
    unit.current.values[paramKey (first)] = 42;

    // The fixture's engine goes before the new one gets the ticker, so that two editors do not
    // share the unit.
    engine.reset();
    unit.setTicker ([&fresh] { fresh->tick(); });
    ASSERT_FALSE (fresh->isInputOpen() || fresh->isOutputOpen());
    unit.step (8);
    // The first tick's start-up ran: it restored the settings it published, which connected.
    ASSERT_TRUE (fresh->isInputOpen() && fresh->isOutputOpen());
    EXPECT_TRUE (fresh->isProjectRestorePending());
    // Unlike a snapshot with values, one without them leaves the read-back running, so both states
    // hold at once.
    EXPECT_TRUE (fresh->isReadingBack());

    ASSERT_TRUE (unit.stepUntil ([&fresh] { return !fresh->isReadingBack(); }, 8000));
    ASSERT_EQ (fresh->getValues().count (paramKey (first)), 1u);
    EXPECT_EQ (fresh->getValues().at (paramKey (first)), 42);

    // The held restore does not blank what was read.
    ASSERT_TRUE (unit.stepUntil ([&fresh] { return !fresh->isProjectRestorePending(); }, 3000));
    EXPECT_EQ (fresh->getValues().at (paramKey (first)), 42);
    // The ticker still calls through fresh, so the clock must not be stepped after this.
    fresh.reset();
}
