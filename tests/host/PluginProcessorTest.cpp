/*
 * Drives the plug-in's processor in-process against a simulated unit on a hand-stepped clock, and
 * checks what reaches the unit, the host and the saved state. The fixture gives the processor a
 * session factory, so the session and its engine exist once a restore, a window or ensureSession
 * asks for them. Time then moves through unit.step and unit.stepUntil, which also tick that
 * session. Host changes and restored states come in two halves: setValueNotifyingHost or
 * setStateInformation hands them over, and handleAsyncUpdate, called by hand, lets the session act
 * on them. Edits run the other way, from engine().sendParameter to the unit and, within the same
 * call, to the host parameter.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "WindowTestAccess.h"
#include "editor/settings/HostState.h"
#include "presets/Identifiers.h"
#include "model/PCM90Parameters.h"
#include "plugin/HostStateGate.h"
#include "plugin/PluginProcessor.h"
#include "protocol/PCM91SysEx.h"

#include <thread>
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using zelvano::ParamDef;
namespace ids = zelvano::ids;
using sim::SimulatedUnit;

namespace
{
// Counts what the processor tells its host, per parameter index.
struct HostRecorder : juce::AudioProcessorListener
{
    // Keyed by parameter index. Reading a missing index through operator[] yields 0, so a test can
    // compare a count even when no callback came for that parameter.
    std::map<int, int> changes, gestureBegins, gestureEnds;
    // Runs inside the change callback, on the notifying thread, while the processor is still
    // telling its listeners. That lets a test place an event in the middle of a notification.
    std::function<void (int index)> duringChange;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // Counted before the hook runs, so the hook already sees its own notification in the map.
        ++changes[index];
        if (duringChange)
            duringChange (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++gestureBegins[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++gestureEnds[index]; }
};

// A processor whose editor component talks to a simulated PCM 91 on a stepped clock.
class PluginProcessorTest : public ::testing::Test
{
protected:
    // The folder is set before a session can exist, because the factory made in makeProcessor
    // reads it when it builds the session's database, log and library paths.
    void SetUp() override
    {
        folder = enginetest::uniqueTempFolder();
        processor = makeProcessor();
    }

    // The order matters: the ticker holds a raw session pointer, so it goes first. The processor
    // with its session goes next, and the folder that session was given comes last.
    void TearDown() override
    {
        unit.setTicker ({});
        processor = nullptr;
        folder.deleteRecursively();
    }

    // Builds a processor whose session comes from the lambda below, which runs later, when the
    // processor wants a session. Calling this again for a second processor is allowed; the unit
    // then ticks whichever session was created last.
    std::unique_ptr<ZelvanoAudioProcessor> makeProcessor()
    {
        // Drops the previous session's tick before that session can be destroyed by the assignment
        // at the caller, since the callback keeps a bare pointer.
        unit.setTicker ({});
        return std::make_unique<ZelvanoAudioProcessor> (
            [this] (zelvano::AutomationCallbacks callbacks)
            {
                auto session = std::make_unique<zelvano::Session> (
                    zelvano::Session::Environment{ unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"),
                                                   folder.getChildFile ("library"), std::move (callbacks) });
                session->stopTicking(); // ticks are driven by the simulated unit
                // The pointer is taken before the unique_ptr is returned and stays valid after the
                // move, as the object itself does not move. It lasts as long as the processor
                // keeps the session, hence the resets in makeProcessor and TearDown.
                unit.setTicker ([s = session.get()] { s->tick(); });
                return session;
            });
    }

    // Needs a running session: getSession() is null on a fresh processor, and this dereferences it
    // unchecked. Tests that expect no session ask the processor directly.
    zelvano::EditorEngine& engine() { return processor->getSession()->engine(); }

    // Nothing of the window exists: no editor, no component on the desktop, no window on the session.
    void expectNoWidgets() const
    {
        // Can be used before a session exists too: the window check on the session is skipped when
        // there is none, while the other checks still apply.
        EXPECT_EQ (processor->getActiveEditor(), nullptr);
        EXPECT_EQ (processor->getControls(), nullptr);
        if (auto* session = processor->getSession())
        {
            EXPECT_FALSE (session->hasWindow());
        }
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    }

    // The saved settings of a project whose unit is the simulated PCM 91, bank 0, program 0.
    static juce::ValueTree projectSettings()
    {
        // Holds no parameter snapshot. Tests that want one append a PARAMETER_STATE child
        // themselves, and its absence decides whether the host's values are applied after the
        // restore.
        juce::ValueTree settings (ids::midiSettings);
        settings.setProperty (ids::inputId, SimulatedUnit::inputId, nullptr);
        settings.setProperty (ids::inputName, SimulatedUnit::inputName, nullptr);
        settings.setProperty (ids::outputId, SimulatedUnit::outputId, nullptr);
        settings.setProperty (ids::outputName, SimulatedUnit::outputName, nullptr);
        settings.setProperty (ids::bankNumber, 0, nullptr);
        settings.setProperty (ids::preset, 0, nullptr);
        settings.setProperty (ids::algorithm, 0, nullptr);
        settings.setProperty (ids::model, zelvano::modelPCM91, nullptr);
        settings.setProperty (ids::deviceId, 0, nullptr);
        return settings;
    }

    // Builds the processor's own state chunk: a ZELVANO_AUTOMATION root with one PARAM child for
    // each host value, then the settings. Values are raw parameter numbers, such as 30, not
    // normalised 0 to 1. Parameters left out of the list are not mentioned in the state.
    static juce::MemoryBlock stateWith (const juce::ValueTree& settings,
                                        const std::vector<std::pair<juce::String, int>>& hostValues = {})
    {
        juce::ValueTree root ("ZELVANO_AUTOMATION");
        for (const auto& [id, value] : hostValues)
        {
            juce::ValueTree p ("PARAM");
            p.setProperty ("id", id, nullptr);
            p.setProperty ("value", value, nullptr);
            root.appendChild (p, nullptr);
        }
        // An invalid tree, as given by {}, leaves the settings child out altogether. The copy is
        // needed because a ValueTree is a shared reference with one parent at a time: appending
        // the caller's own tree would tie it to this root.
        if (settings.isValid())
            root.appendChild (settings.createCopy(), nullptr);
        juce::MemoryBlock block;
        // Writes JUCE's binary frame around the text: a 4-byte magic number, a 4-byte length, the
        // text and a closing zero byte. Several tests below take that frame apart or rebuild it.
        juce::AudioProcessor::copyXmlToBinary (*root.createXml(), block);
        return block;
    }

    // Host restores a project naming the unit's ports; the editor component connects, recalls the
    // program and finishes its project restore.
    void restoreConnectedProject()
    {
        // Puts the fixture into the state most tests start from: session running, ports open,
        // queues empty. Call it before engine() or firstSysExParameter().
        const auto state = stateWith (projectSettings());
        processor->setStateInformation (state.getData(), (int) state.getSize());
        // No message loop runs in these tests, so the deferred half of the restore is called by
        // hand. It creates the session that engine() on the next line dereferences.
        processor->handleAsyncUpdate();
        ASSERT_TRUE (engine().isOutputOpen());
        // Waits for three things together: the project restore has ended, no message is queued,
        // and the read-back sequence is back at step 0. A test that starts counting messages
        // earlier would count the restore's own traffic.
        ASSERT_TRUE (unit.stepUntil (
            [this]
            {
                return !engine().isProjectRestorePending()
                       && zelvano::EngineTestAccess::outgoingMessages (engine()).empty()
                       && engine().activityData().readBack.step == 0;
            },
            20000));
        unit.step (3000);  // replies, display texts and read-backs settle
        expectNoWidgets(); // restoring the host's state builds no widget
    }

    // A parameter of the program the editor shows, with its host parameter.
    struct Target
    {
        // The definition is the editor's view of the parameter, while id, index and parameter are
        // the host's. An index of -1 with a null parameter means that no match was found.
        ParamDef def;
        juce::String id;
        int index = -1;
        juce::RangedAudioParameter* parameter = nullptr;
    };

    // Walks the current definitions and takes the first of kind 0 that has enough room and a
    // registered host parameter. The result depends on the program shown, so a connected project
    // should be restored first.
    Target firstSysExParameter()
    {
        Target t;
        for (const auto& d : engine().getDefinitions())
        {
            // A span of at least 4 keeps min + 2 and min + 3, which the tests send, distinct and
            // inside the range. A parameter running 0 to 3 is passed over; one running 0 to 4 is
            // taken.
            if (d.kind != 0 || d.max - d.min < 4)
                continue;
            // Filled in before the lookup below, so after an unsuccessful search def and id still
            // describe the last candidate. Callers therefore test parameter, not id.
            t.def = d;
            t.id = engine().automationIdFor (d);
            t.parameter = processor->getParameterState().getParameter (t.id);
            if (t.parameter != nullptr)
                break;
        }
        if (t.parameter != nullptr)
            t.index = t.parameter->getParameterIndex();
        return t;
    }

    // Linear map from a raw value to the host's 0 to 1 scale: with a range of 0 to 127, raw 2
    // becomes 2/127, about 0.016. It divides by the span, which firstSysExParameter keeps at 4 or
    // more.
    float normalised (const Target& t, int value) const
    {
        return (float) (value - t.def.min) / (float) (t.def.max - t.def.min);
    }

    // Messages that reached the unit from index on, and of them those that set parameter t.
    std::vector<SimulatedUnit::Arrival> since (size_t index) const
    {
        // Returns a copy, so the result stays as it was when the unit is stepped further. The
        // index is a size of unit.received noted earlier, and must not exceed the present size.
        return { unit.received.begin() + (long) index, unit.received.end() };
    }

    // Counts messages that carry this exact value for t, from the given position on. Type, offset
    // and value must all agree; messages that do not parse as a parameter value are skipped, so
    // requests and display traffic do not disturb the count.
    int valueMessagesFor (const Target& t, size_t from, int value) const
    {
        int n = 0;
        for (const auto& a : since (from))
        {
            if (auto pv = pcm91::parseParameterValue (a.message))
                n += (pv->type == t.def.type && pv->offset == t.def.offset && pv->value == value) ? 1 : 0;
        }
        return n;
    }

    // Declared before the unit because the unit is constructed from it. Members are built in this
    // order and destroyed in reverse.
    pcmIo::ManualClock clock;
    SimulatedUnit unit{ clock };
    juce::File folder;
    std::unique_ptr<ZelvanoAudioProcessor> processor;
};
} // namespace

TEST (PluginProcessorLayout, EveryHostParameterHasARealRange)
{
    // A single-valued record would make AudioParameterInt's normalised value NaN: it is widened.
    std::vector<zelvano::AutomationParameter> list{ { "fixed", "Fixed", 5, 5, 5 }, { "span", "Span", 0, 127, 63 } };
    // The first entry has min, max and default all 5 and is the case under test; the second is an
    // ordinary range that must come through unchanged.
    auto layout = ZelvanoAudioProcessor::createParameterLayout (list);
    // AudioProcessorValueTreeState has to attach its parameters to some processor. This stub fills
    // in the pure virtual methods and does nothing, so the layout is tested apart from the
    // plug-in's processor.
    struct Shell : juce::AudioProcessor
    {
        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } shell;
    juce::AudioProcessorValueTreeState state (shell, nullptr, "T", std::move (layout));
    auto* fixed = dynamic_cast<juce::AudioParameterInt*> (state.getParameter ("fixed"));
    ASSERT_NE (fixed, nullptr);
    EXPECT_EQ (fixed->getRange().getStart(), 5);
    // The range 5 to 5 grows to 5 to 6 and the default stays 5, which normalises to (5 - 5) / (6 -
    // 5) = 0. Without the widening the same sum would be 0 / 0.
    EXPECT_EQ (fixed->getRange().getEnd(), 6);
    EXPECT_EQ (fixed->get(), 5);
    // getValue is private in AudioParameterInt but public in the base class, hence the cast.
    EXPECT_TRUE (std::isfinite (static_cast<juce::AudioProcessorParameter*> (fixed)->getValue()));
    auto* span = dynamic_cast<juce::AudioParameterInt*> (state.getParameter ("span"));
    ASSERT_NE (span, nullptr);
    EXPECT_EQ (span->get(), 63);
    EXPECT_EQ (span->getName (100), "Span");

    // The list the plug-in registers needs no widening today; keep it that way.
    for (const auto& p : pcmAutomation::createAutomationParameterList())
        EXPECT_LT (p.min, p.max) << p.id;
}

// Parameters must be registered in list order, because hosts address them by index; index i is
// compared with list entry i.
TEST_F (PluginProcessorTest, RegistersEveryAutomationParameterWithoutAnEditor)
{
    const auto list = pcmAutomation::createAutomationParameterList();
    ASSERT_EQ ((size_t) processor->getParameters().size(), list.size());
    // Samples one parameter in 97, starting with the first. The size check above covers the total,
    // so a missing or extra entry still shows.
    for (size_t i = 0; i < list.size(); i += 97)
    {
        auto* p = dynamic_cast<juce::AudioParameterInt*> (processor->getParameters()[(int) i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, list[i].id);
        EXPECT_EQ (p->get(), list[i].defaultValue);
        EXPECT_EQ (p->getRange().getStart(), list[i].min);
        EXPECT_EQ (p->getRange().getEnd(), list[i].max);
    }
    EXPECT_EQ (processor->getControls(), nullptr);
    EXPECT_EQ (processor->getSession(), nullptr); // nothing runs before a restore or a window
    EXPECT_EQ (processor->getProgramName (0), "Zelvano");
}

// An accepted layout has the same set on both sides, mono or stereo. The unequal pairs, the
// six-channel pair and the disabled input are refused.
TEST_F (PluginProcessorTest, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    for (const auto& c : cases)
    {
        // One bus in each direction, matching the processor. JUCE refuses a layout with a
        // different number of buses before it asks the processor about the channel sets.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// A host change alone must not start a session. The value stays in the host parameter and is taken
// over when the window brings the session up.
TEST_F (PluginProcessorTest, HostValueWaitsUntilTheWindowOpens)
{
    // Defaults of the editor: PCM 91, algorithm 0 after the first program is shown.
    const auto defs = zelvano::makePCM90AlgorithmParameters (0);
    ASSERT_FALSE (defs.empty());
    const auto& def = defs.front();
    // The id is worked out without an engine, from the model, the algorithm and the definition,
    // since no session exists yet to ask.
    const auto id = pcmAutomation::automationIdFor (zelvano::modelPCM91, 0, { { 1, 1, 1, 1 } }, def);
    auto* parameter = processor->getParameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;

    const int value = def.min + 1;
    parameter->setValueNotifyingHost ((float) (value - def.min) / (float) (def.max - def.min));
    processor->handleAsyncUpdate();
    EXPECT_EQ (processor->getSession(), nullptr); // no window, no settings: the value waits
    expectNoWidgets();

    // createEditorIfNeeded hands ownership to the caller. The unique_ptr closes the window at the
    // end of the test body, before TearDown destroys the processor.
    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
    ASSERT_NE (processor->getSession(), nullptr);
    ASSERT_NE (processor->getControls(), nullptr);
    // The engine's id for this definition depends on the algorithm it shows. If that differs from
    // algorithm 0, the value belongs to a parameter that is not on show and the check would not
    // apply.
    if (engine().automationIdFor (def) == id) // only when the session starts on that algorithm
    {
        // The engine's value map is keyed by type and offset packed into one int: type 2 with
        // offset 5 gives 2 * 256 + 5 = 517.
        const auto key = def.type * 256 + def.offset;
        ASSERT_EQ (engine().getValues().count (key), 1u);
        EXPECT_EQ (engine().getValues().at (key), value);
    }
}

// Sends the same value twice, once as host automation and once as an edit, and compares the two
// message sequences byte for byte and gap for gap.
TEST_F (PluginProcessorTest, HostAutomationReachesTheUnitLikeAnEdit)
{
    restoreConnectedProject();
    const auto t = firstSysExParameter();
    ASSERT_NE (t.parameter, nullptr);
    // Two different values, both above the minimum and inside the range. y serves to move the
    // parameter away from x between the two recordings.
    const int x = t.def.min + 2, y = t.def.min + 3;

    const auto hostStart = unit.received.size();
    t.parameter->setValueNotifyingHost (normalised (t, x));
    processor->handleAsyncUpdate();
    unit.step (2000);
    const auto hostMessages = since (hostStart);

    // Without this step the parameter would already stand at x, and the recorded edit below would
    // not be a change of value like the host's.
    engine().sendParameter (t.def, y);
    unit.step (2000);
    // Taken after the messages for y have gone out, so the second recording starts with the edit
    // to x.
    const auto editStart = unit.received.size();
    engine().sendParameter (t.def, x);
    unit.step (2000);
    const auto editMessages = since (editStart);

    ASSERT_FALSE (hostMessages.empty());
    ASSERT_EQ (hostMessages.size(), editMessages.size());
    for (size_t i = 0; i < hostMessages.size(); ++i)
    {
        const auto& h = hostMessages[i].message;
        const auto& e = editMessages[i].message;
        // The raw bytes are compared through memory blocks, which compare by length and content.
        EXPECT_EQ (juce::MemoryBlock (h.getRawData(), (size_t) h.getRawDataSize()),
                   juce::MemoryBlock (e.getRawData(), (size_t) e.getRawDataSize()))
            << "message " << i;
        if (i > 0)
        {
            const double hostGap = hostMessages[i].timeMs - hostMessages[i - 1].timeMs;
            // Consecutive messages must be at least 50 ms apart on the simulated clock, so host
            // automation cannot bypass the pacing that edits get.
            EXPECT_GE (hostGap, 50.0);
            // Exact equality is possible because time is stepped by the simulation and not read
            // from the machine.
            EXPECT_DOUBLE_EQ (hostGap, editMessages[i].timeMs - editMessages[i - 1].timeMs);
        }
    }
    // Counted from the start of the first recording: one message from the host change and one from
    // the later edit to x. The message for y carries another value and does not count.
    EXPECT_EQ (valueMessagesFor (t, hostStart, x), 2);
    expectNoWidgets(); // host automation built no widget either
}

TEST_F (PluginProcessorTest, EditorEditReachesTheHostOnceAndDoesNotComeBack)
{
    restoreConnectedProject();
    const auto t = firstSysExParameter();
    ASSERT_NE (t.parameter, nullptr);
    HostRecorder host;
    // Attached after the restore, so changes made while the project was loading are not counted.
    processor->addListener (&host);

    const int v = t.def.min + 2;
    const auto start = unit.received.size();
    // The host must hear of the edit within this call: the counts are checked before an update
    // runs or the clock moves. One change is expected, wrapped in one gesture.
    engine().sendParameter (t.def, v);
    EXPECT_EQ (host.changes[t.index], 1);
    EXPECT_EQ (host.gestureBegins[t.index], 1);
    EXPECT_EQ (host.gestureEnds[t.index], 1);
    // getRawParameterValue holds the value in the parameter's own range, not normalised, so it
    // compares directly with v.
    EXPECT_EQ (juce::roundToInt (processor->getParameterState().getRawParameterValue (t.id)->load()), v);

    // If the change just passed to the host were mistaken for host automation, it would be pending
    // now, and this update would send v a second time.
    processor->handleAsyncUpdate();
    unit.step (2000);
    EXPECT_EQ (valueMessagesFor (t, start, v), 1); // the edit itself, not a host echo
    EXPECT_EQ (host.changes[t.index], 1);
    // The recorder is a local object and dies before the processor does, so it has to be detached
    // here.
    processor->removeListener (&host);
}

// The notification for an editor edit must be told apart from a real host change that arrives at
// the same moment, with the same parameter and the same value, from another thread. One that is
// swallowed would leave the unit without the host's change.
TEST_F (PluginProcessorTest, HostChangeDuringAnEditorEchoIsNotSwallowed)
{
    restoreConnectedProject();
    const auto t = firstSysExParameter();
    ASSERT_NE (t.parameter, nullptr);
    const int v = t.def.min + 2;
    // The value is sent and settled first, so the message counted at the end cannot come from this
    // edit.
    engine().sendParameter (t.def, v);
    unit.step (2000);

    // The editor passes the value the host already has; meanwhile the host's automation thread
    // reports a change of the same parameter.
    HostRecorder host;
    host.duringChange = [&] (int index)
    {
        if (index != t.index)
            return;
        // The join inside the callback keeps the editor's notification open until the other thread
        // has reported its change, so the overlap happens on each run and does not depend on
        // timing.
        std::thread automation ([&] { processor->parameterChanged (t.id, (float) v); });
        automation.join();
    };
    processor->addListener (&host);
    const auto start = unit.received.size();
    processor->setParameterFromEditor (t.id, v, false);
    processor->removeListener (&host);

    processor->handleAsyncUpdate();
    unit.step (2000);
    // The unit has held v since the first edit. A count of 0 would mean that the host's change was
    // taken for the echo.
    EXPECT_EQ (valueMessagesFor (t, start, v), 1); // the host's change was applied
}

// The host values and the snapshot disagree on purpose. The snapshot must win in the engine and
// the unit, even when an update runs halfway through the restore.
TEST_F (PluginProcessorTest, SnapshotRestoreIsNotUndoneByAnUpdateInsideTheRestore)
{
    // A project whose parameter snapshot holds raw 7 for a parameter whose host value is 30.
    const auto defs = zelvano::makePCM90AlgorithmParameters (0);
    const ParamDef* def = nullptr;
    // Looks for a parameter of kind 0 whose maximum is at least 40, so that 30 fits as the host
    // value and stays clear of the snapshot's 7.
    for (const auto& d : defs)
        if (d.kind == 0 && d.max >= 40)
        {
            def = &d;
            break;
        }
    ASSERT_NE (def, nullptr);
    const auto id = pcmAutomation::automationIdFor (zelvano::modelPCM91, 0, { { 1, 1, 1, 1 } }, *def);
    auto settings = projectSettings();
    juce::ValueTree snapshot (ids::parameterState);
    snapshot.setProperty (ids::algorithm, 0, nullptr);
    juce::ValueTree p (ids::param);
    // The snapshot entry repeats the definition's identity and range along with the value, copied
    // from the definition so that both describe the same parameter.
    p.setProperty ("page", def->page, nullptr);
    p.setProperty ("name", def->name, nullptr);
    p.setProperty ("kind", def->kind, nullptr);
    p.setProperty ("type", def->type, nullptr);
    p.setProperty ("offset", def->offset, nullptr);
    p.setProperty ("min", def->min, nullptr);
    p.setProperty ("max", def->max, nullptr);
    p.setProperty ("raw", 7, nullptr);
    snapshot.appendChild (p, nullptr);
    settings.appendChild (snapshot, nullptr);
    // The same parameter appears twice in this state: as host value 30 and, inside the settings,
    // as raw 7.
    const auto state = stateWith (settings, { { id, 30 } });

    // The message thread runs the asynchronous update while the host values are being replaced.
    struct InsideRestore : juce::AudioProcessorValueTreeState::Listener
    {
        ZelvanoAudioProcessor& processor;
        int calls = 0;
        explicit InsideRestore (ZelvanoAudioProcessor& p) : processor (p) {}
        void parameterChanged (const juce::String& changed, float value) override
        {
            // Acts on the first call alone. The counter goes up before the work starts, so a
            // nested notification returns here, and the test can check below that the hook ran
            // exactly once.
            if (calls++ != 0)
                return;
            processor.parameterChanged (changed, value); // whichever listener the state calls first
            // At this point the host value is already 30 but the restore has not returned. An
            // update that sent 30 now, or marked it as newer than the snapshot, would show as 30
            // in the checks at the end.
            processor.handleAsyncUpdate();
        }
    } inside (*processor);
    processor->getParameterState().addParameterListener (id, &inside);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    // Removed before the final update, since the hook belongs to the restore call and is a local
    // object.
    processor->getParameterState().removeParameterListener (id, &inside);
    ASSERT_EQ (inside.calls, 1);
    // The host parameter keeps the 30 from its own list; the snapshot's 7 shows in the engine and
    // the unit. The two may differ after such a restore.
    EXPECT_EQ (juce::roundToInt (processor->getParameterState().getRawParameterValue (id)->load()), 30);

    processor->handleAsyncUpdate();
    ASSERT_TRUE (unit.stepUntil ([this] { return !engine().isProjectRestorePending(); }, 20000));
    unit.step (2000);
    const int key = def->type * 256 + def->offset;
    ASSERT_EQ (engine().getValues().count (key), 1u);
    EXPECT_EQ (engine().getValues().at (key), 7);
    EXPECT_EQ (unit.valueOf (def->type, def->offset), 7);
}

// With neither settings nor a snapshot in the state, the host's values are the sole source, so
// they are applied to the program already on show. The connection stays as it was.
TEST_F (PluginProcessorTest, StateWithoutSnapshotAppliesTheHostValues)
{
    restoreConnectedProject();
    const auto t = firstSysExParameter();
    ASSERT_NE (t.parameter, nullptr);
    const int v = t.def.min + 3;
    const auto state = stateWith ({}, { { t.id, v } }); // no MIDI_SETTINGS at all
    processor->setStateInformation (state.getData(), (int) state.getSize());
    processor->handleAsyncUpdate();
    // Every host value of the shown algorithm goes out (the others keep their defaults).
    ASSERT_TRUE (
        unit.stepUntil ([this] { return zelvano::EngineTestAccess::outgoingMessages (engine()).empty(); }, 60000));
    // An empty queue means the last message has left. The extra time lets the unit's answers come
    // back before the values are compared.
    unit.step (2000);
    EXPECT_EQ (engine().getValues().at (t.def.type * 256 + t.def.offset), v);
    EXPECT_EQ (unit.valueOf (t.def.type, t.def.offset), v);
}

TEST_F (PluginProcessorTest, StateRoundTripsIntoASecondInstance)
{
    restoreConnectedProject();
    const auto t = firstSysExParameter();
    ASSERT_NE (t.parameter, nullptr);
    engine().sendParameter (t.def, t.def.min + 2);
    unit.step (2000);

    juce::MemoryBlock first;
    processor->getStateInformation (first);
    // The frame alone takes 9 bytes: 8 of header and 1 closing zero. More than that means there is
    // text inside.
    ASSERT_GT (first.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (first.getData());
    // The magic number of JUCE's binary XML frame, stored little-endian. getXmlFromBinary needs it
    // to recognise the block.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (bytes[first.getSize() - 1], 0);
    auto xml = juce::AudioProcessor::getXmlFromBinary (first.getData(), (int) first.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZELVANO_AUTOMATION"));
    const auto* settings = xml->getChildByName ("MIDI_SETTINGS");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getStringAttribute ("inputId"), SimulatedUnit::inputId);
    ASSERT_NE (settings->getChildByName ("PARAMETER_STATE"), nullptr);

    processor = nullptr; // one editor on the simulated ports at a time
    processor = makeProcessor();
    // No update follows yet, so the second save is made without a session. The settings just
    // restored must be kept and written back as they are, down to the byte.
    processor->setStateInformation (first.getData(), (int) first.getSize());
    juce::MemoryBlock second;
    processor->getStateInformation (second);
    EXPECT_EQ (first, second);
    EXPECT_EQ (juce::roundToInt (processor->getParameterState().getRawParameterValue (t.id)->load()), t.def.min + 2);

    processor->handleAsyncUpdate(); // the session reconnects without a window
    EXPECT_TRUE (engine().isOutputOpen());
    EXPECT_TRUE (engine().isInputOpen());
    expectNoWidgets();
}

// States saved before the plug-in wrote its own text (through JUCE's XML objects, one line), and
// the same tree as other text (indented, a second settings tree after the first): each restores
// the same host values and settings, and is saved again as the XML route would save it.
TEST_F (PluginProcessorTest, OlderStateTextsRestoreTheSameValues)
{
    const auto& list = processor->getAutomationParameters();
    ASSERT_GT (list.size(), 2u);
    std::vector<std::pair<juce::String, int>> hostValues;
    // Takes the first two parameters and the last, at their maximum. The jmax covers a list entry
    // with a single value, which the layout widens by one: 5 to 5 would give 6.
    for (size_t i : { (size_t) 0, (size_t) 1, list.size() - 1 })
        hostValues.emplace_back (list[i].id, juce::jmax (list[i].max, list[i].min + 1));
    auto settings = projectSettings();
    // A name with an accented letter, which takes two bytes in UTF-8, and with characters that XML
    // must escape. It shows differences in encoding or escaping between the two ways of writing.
    settings.setProperty (ids::inputName, juce::String::fromUTF8 ("PCM \xc3\xa9 <In> & \"Out\""), nullptr);
    juce::ValueTree snapshot (ids::parameterState);
    snapshot.setProperty (ids::page, "Time", nullptr);
    settings.appendChild (snapshot, nullptr);

    const auto singleLine = stateWith (settings, hostValues);
    // Wraps arbitrary text in the binary frame. The length field counts UTF-8 bytes, not
    // characters, which matters here because of the accented name.
    const auto asText = [] (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return block;
    };
    const auto xml = juce::AudioProcessor::getXmlFromBinary (singleLine.getData(), (int) singleLine.getSize());
    ASSERT_NE (xml, nullptr);
    const auto indented = asText (xml->toString());
    auto twice = *xml;
    // A second settings tree with a different model, placed after the first. The first one must be
    // used: if the second were, the saved states compared below would differ.
    juce::XmlElement other ("MIDI_SETTINGS");
    other.setAttribute ("model", 96);
    // addChildElement takes ownership of the pointer, so it gets a heap copy and not the local
    // element.
    twice.addChildElement (new juce::XmlElement (other));
    const auto secondSettings = asText (twice.toString (juce::XmlElement::TextFormat().singleLine()));

    std::vector<juce::MemoryBlock> saved;
    for (const auto* state : { &singleLine, &indented, &secondSettings })
    {
        // A fresh processor for each text, so a value left over from the previous one cannot make
        // a failed restore look right.
        processor = makeProcessor();
        processor->setStateInformation (state->getData(), (int) state->getSize());
        for (const auto& [id, value] : hostValues)
            EXPECT_EQ (juce::roundToInt (processor->getParameterState().getRawParameterValue (id)->load()), value)
                << id;
        juce::MemoryBlock again, viaXml;
        processor->getStateInformation (again);
        // Writes the same parameter tree and settings through JUCE's XML classes. The processor's
        // own writer must produce identical bytes, which keeps the format readable by either
        // route.
        zelvano::hostState::writeThroughXmlElement (processor->getParameterState().copyState(), settings, viaXml);
        EXPECT_EQ (again, viaXml);
        saved.push_back (again);
    }
    // Three different texts of one project end up as the same saved bytes, so formatting and the
    // extra tree leave no trace.
    EXPECT_EQ (saved[0], saved[1]);
    EXPECT_EQ (saved[0], saved[2]);
    // The same tree read back from the saved state, the settings with it.
    const auto reread = zelvano::hostState::read (saved[0].getData(), (int) saved[0].getSize());
    EXPECT_TRUE (reread.getChildWithName (ids::midiSettings).isEquivalentTo (settings));
}

// Feeds a series of unusable blocks to one processor in turn. The state saved at the end must
// equal the state saved at the start, so a block that was partly applied would show.
TEST_F (PluginProcessorTest, GarbageAndForeignStateAreIgnored)
{
    restoreConnectedProject();
    juce::MemoryBlock before;
    processor->getStateInformation (before);

    // The fixed seed makes the random block the same on each run.
    juce::Random random (8);
    juce::MemoryBlock garbage (512);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_PLUGIN"), foreign);
    // The header is intact but announces more text than the half block holds.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    // A valid header around text that is not UTF-8, and one whose length runs past the data.
    juce::MemoryBlock badText (before);
    // Offset 20 lies 12 bytes into the text, after the 8-byte header. 0xC3 opens a two-byte UTF-8
    // sequence, and 0x28 cannot continue one.
    static_cast<juce::uint8*> (badText.getData())[20] = 0xC3;
    static_cast<juce::uint8*> (badText.getData())[21] = 0x28;
    // Bytes 4 to 7 hold the text length. Writing the whole block size there overstates it by the 9
    // bytes of framing: a block of 1009 bytes holds 1000 of text but would claim 1009.
    juce::MemoryBlock longLength (before);
    *reinterpret_cast<juce::uint32*> (static_cast<char*> (longLength.getData()) + 4) =
        juce::ByteOrder::swapIfBigEndian ((juce::uint32) longLength.getSize());

    for (const auto* block : { &garbage, &foreign, &truncated, &badText, &longLength })
        processor->setStateInformation (block->getData(), (int) block->getSize());
    processor->setStateInformation (nullptr, 0);
    processor->handleAsyncUpdate();

    juce::MemoryBlock after;
    processor->getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_TRUE (engine().isOutputOpen());
}

// A state that cannot be read, whether the processor refuses it or the check in front of the VST3
// wrapper does, leaves the settings alone and says so in the status line (and the connection log):
// at once when the session runs, when it starts otherwise. A state read after it takes that back.
TEST_F (PluginProcessorTest, ARefusedStateSaysSoOnceTheSessionShowsIt)
{
    const juce::String refusal = "Project state could not be read - settings left as they were";
    const auto good = stateWith (projectSettings());
    juce::MemoryBlock garbage (300);
    juce::Random (5).fillBitsRandomly (garbage.getData(), garbage.getSize());
    // The size is given explicitly because the literal contains zero bytes and would otherwise end
    // at the first. These 8 bytes are half of the wrapper's 16-byte header.
    const juce::MemoryBlock shortFrame ("VstW\0\0\0\x08", 8);

    // Without a session: nothing is built for the report, the first session shows it.
    processor->setStateInformation (garbage.getData(), (int) garbage.getSize());
    processor->handleAsyncUpdate();
    // A refused state alone must not start a session. The report is kept until one is started for
    // another reason, here by ensureSession.
    EXPECT_EQ (processor->getSession(), nullptr);
    processor->ensureSession();
    processor->handleAsyncUpdate();
    processor->getSession()->tick(); // the start-up's own texts come first
    EXPECT_EQ (processor->getSession()->shownTexts().status, refusal);
    EXPECT_TRUE (engine().connectionLogFile().loadFileAsString().contains (refusal));

    // A readable state after a refused one: no report.
    processor = makeProcessor();
    // The gate answers false for a frame it refuses, and it also notes the refusal on the
    // processor. The readable state that follows must clear that note before the session starts.
    EXPECT_FALSE (admitHostState (*processor, shortFrame.getData(), (int) shortFrame.getSize()));
    processor->setStateInformation (good.getData(), (int) good.getSize());
    processor->handleAsyncUpdate();
    ASSERT_NE (processor->getSession(), nullptr);
    EXPECT_NE (processor->getSession()->shownTexts().status, refusal);

    // With the session running: the state stays, the status says so.
    restoreConnectedProject();
    juce::MemoryBlock before;
    processor->getStateInformation (before);
    // as_const gives both list entries the same pointer type, which the braced list needs: garbage
    // is not const, shortFrame is.
    for (const juce::MemoryBlock* block : { &std::as_const (garbage), &shortFrame })
    {
        // Overwrites the status first, so the second round cannot pass on the text left by the
        // first.
        engine().updateStatus ("READY");
        // The two blocks take the two routes: garbage goes to the processor itself, the short
        // frame to the check in front of it. Both must end in the same message.
        if (block == &garbage)
            processor->setStateInformation (block->getData(), (int) block->getSize());
        else
            EXPECT_FALSE (admitHostState (*processor, block->getData(), (int) block->getSize()));
        processor->handleAsyncUpdate();
        EXPECT_EQ (processor->getSession()->shownTexts().status, refusal);
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_EQ (after, before);
    }
    EXPECT_TRUE (engine().isOutputOpen());
}

// A project whose state text is damaged in ways JUCE's parser lets through (cut inside a closing
// tag), would crash on (deep nesting) or expands (entities): the state is ignored as a whole.
TEST_F (PluginProcessorTest, DamagedStateTextIsIgnored)
{
    restoreConnectedProject();
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    // Unpacks the frame by hand: the length stands at byte 4 and the text begins at byte 8, so the
    // damaged variants can be cut from the bare text.
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (saved.getData()) + 4);
    std::string text (static_cast<const char*> (saved.getData()) + 8, length);
    // Strips trailing white space so that the last character is the '>' of the root's closing tag.
    // The case that removes one character depends on it.
    text = text.substr (0, text.find_last_not_of (" \r\n") + 1);

    // The current state differs from the damaged texts, so any part of them taken would show.
    auto* changed = processor->getParameters()[0];
    const auto savedValue = changed->getValue();
    // Moves the first parameter to the end of its range farther from its present value, so it
    // differs from the saved text whatever it held.
    changed->setValueNotifyingHost (changed->getValue() > 0.5f ? 0.0f : 1.0f);
    processor->handleAsyncUpdate();
    juce::MemoryBlock before;
    processor->getStateInformation (before);
    // Guards the test itself: if the two states were equal, a damaged text that was wrongly
    // applied would go unnoticed.
    ASSERT_NE (before, saved);

    // Gives each damaged text a correct length and terminator, so a refusal comes from the text
    // and not from the frame around it.
    auto wrap = [] (const std::string& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.size());
        out.write (xml.data(), xml.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    auto repeated = [] (const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };

    std::vector<std::pair<std::string, std::string>> cases;
    // Nine cuts, from one tenth to nine tenths of the text: 1000 bytes would give lengths of 100,
    // 200 and so on up to 900.
    for (int tenth = 1; tenth < 10; ++tenth)
        cases.emplace_back ("cut at " + std::to_string (tenth) + "/10",
                            text.substr (0, text.size() * (size_t) tenth / 10));
    const auto rootEnd = text.rfind ("</ZELVANO_AUTOMATION>");
    ASSERT_NE (rootEnd, std::string::npos);
    cases.emplace_back ("cut inside the root's closing tag", text.substr (0, text.size() - 1));
    const auto settingsEnd = text.rfind ("</MIDI_SETTINGS>");
    ASSERT_NE (settingsEnd, std::string::npos);
    // The closing tag is 16 characters long; keeping 10 of them leaves the text ending in
    // "</MIDI_SET".
    cases.emplace_back ("cut inside an inner closing tag", text.substr (0, settingsEnd + 10));
    // The added elements are properly closed and sit just before the root's closing tag, so the
    // text is well formed and the depth is the sole reason to refuse it.
    for (const int depth : { 40, 50000 })
        cases.emplace_back ("nested " + std::to_string (depth) + " deep",
                            text.substr (0, rootEnd) + repeated ("<X>", depth) + repeated ("</X>", depth)
                                + text.substr (rootEnd));
    // Replaces what stands before the root with a document type that declares an entity. No
    // reference uses it: the declaration is enough for the text to be refused.
    cases.emplace_back ("entities",
                        "<!DOCTYPE ZELVANO_AUTOMATION [<!ENTITY e \"x\">]>" + text.substr (text.find ("<ZELVANO")));

    for (const auto& [label, xml] : cases)
    {
        SCOPED_TRACE (label);
        const auto block = wrap (xml);
        processor->setStateInformation (block.getData(), (int) block.getSize());
        processor->handleAsyncUpdate();
        juce::MemoryBlock after;
        processor->getStateInformation (after);
        EXPECT_EQ (before, after);
    }
    EXPECT_TRUE (engine().isOutputOpen());

    // The control case: the same wrapping around the undamaged text must restore the saved value.
    // This shows that the refusals above were not caused by the wrapping.
    const auto again = wrap (text);
    processor->setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (changed->getValue(), savedValue) << "the undamaged text still restores";
}

TEST_F (PluginProcessorTest, ClosingAndReopeningTheWindowKeepsTheConnectionAndTheValues)
{
    restoreConnectedProject();
    // A parameter shown as a row on the current page.
    Target t;
    // Looks at the page on show, because the parameter must have a row in the reopened window. The
    // null check keeps the first match.
    for (const auto& d : engine().currentPageDefinitions())
        if (d.kind == 0 && d.max - d.min >= 4 && t.parameter == nullptr)
        {
            t.def = d;
            t.id = engine().automationIdFor (d);
            t.parameter = processor->getParameterState().getParameter (t.id);
        }
    ASSERT_NE (t.parameter, nullptr);
    const int edited = t.def.min + 2;
    const int key = t.def.type * 256 + t.def.offset;

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    auto* controls = processor->getControls();
    ASSERT_NE (controls, nullptr);
    EXPECT_TRUE (processor->getSession()->hasWindow());
    EXPECT_EQ (window->getWidth(), 688);
    EXPECT_EQ (window->getHeight(), 720);
    EXPECT_EQ (controls->getParentComponent(), window.get());
    // Half of 688 by 720. The controls must fill the window at the new size.
    window->setSize (344, 360);
    EXPECT_EQ (controls->getBounds(), juce::Rectangle<int> (0, 0, 344, 360));

    // An edit while the window is open reaches the unit; closing the window keeps the session.
    engine().sendParameter (t.def, edited);
    unit.step (2000);
    ASSERT_EQ (unit.valueOf (t.def.type, t.def.offset), edited);
    const auto sent = unit.received.size();
    // Noted while the window is open, to compare later with the status the session takes on after
    // it closes.
    const auto shownStatus = WindowTestAccess{ *controls }.statusLabel().getText();
    // Deleting the editor is how a host closes the window. The controls go with it, while the
    // session, its ports and its values must remain.
    window = nullptr;
    expectNoWidgets();
    EXPECT_TRUE (engine().isOutputOpen());
    EXPECT_TRUE (engine().isInputOpen());
    EXPECT_EQ (engine().getValues().at (key), edited);

    // The session keeps ticking without a window: a change made on the unit still arrives (once the
    // edit's own echo window is over).
    unit.step (8000);
    // Simulates a change made on the unit itself. Its arrival shows that the session still
    // receives and ticks with no window attached.
    unit.frontPanelValue (t.def.type, t.def.offset, edited + 1);
    unit.step (2000);
    EXPECT_EQ (engine().getValues().at (key), edited + 1);

    // A new window shows the session as it stands, and opening it sends nothing.
    const auto beforeReopen = unit.received.size();
    window.reset (processor->createEditorIfNeeded());
    // Fetched again because the earlier pointer belonged to the window that was closed.
    controls = processor->getControls();
    ASSERT_NE (controls, nullptr);
    EXPECT_EQ (controls->getParentComponent(), window.get());
    WindowTestAccess shown{ *controls };
    // The status the session kept while no window was open (the unit's change), not the start-up text.
    const auto keptStatus = processor->getSession()->shownTexts().status;
    // The change on the unit altered the status while no window was open. If the two texts were
    // equal, the next check could not tell a kept status from an old one.
    EXPECT_NE (keptStatus, shownStatus);
    EXPECT_EQ (shown.statusLabel().getText(), keptStatus);
    EXPECT_NE (shown.statusLabel().getText(), "Select Direct MIDI In and Out, then Connect");
    EXPECT_EQ (shown.modelCombo().getSelectedId(), engine().getModel());
    // Combo box ids start at 1, since 0 means no selection in JUCE, so bank 0 has id 1. The model
    // number is itself used as the id.
    EXPECT_EQ (shown.bankCombo().getSelectedId(), engine().getBank() + 1);
    EXPECT_EQ (shown.presetCombo().getSelectedId(), engine().getPreset() + 1);
    bool rowFound = false;
    // Rows are matched by type, offset and kind together. The flag makes the test fail if the row
    // is absent, where the loop alone would pass without a check.
    for (auto* row : shown.rows())
        if (row->getDefinition().type == t.def.type && row->getDefinition().offset == t.def.offset
            && row->getDefinition().kind == t.def.kind)
        {
            rowFound = true;
            EXPECT_EQ (row->getRawValue(), edited + 1);
            // The unit's own text for that value, from the display cache, at once.
            EXPECT_EQ (row->getValueText(), "V" + juce::String (edited + 1));
        }
    EXPECT_TRUE (rowFound) << engine().getPage() << " / " << t.def.page;
    // Time for a delayed message to go out before the count is compared. Opening the window must
    // leave the unit's received list unchanged.
    unit.step (2000);
    EXPECT_EQ (unit.received.size(), beforeReopen); // nothing was applied or re-sent
    EXPECT_GE (beforeReopen, sent);
    EXPECT_TRUE (engine().isOutputOpen());
    window = nullptr;
    expectNoWidgets();
}

TEST_F (PluginProcessorTest, ProcessBlockPassesAudioThrough)
{
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256), original;
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 256; ++s)
            buffer.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);
    // processBlock works in place, so the input has to be copied beforehand. The comparison is on
    // bytes: a gain or a rounding step would fail it.
    original.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);
    processor->processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), original.getReadPointer (c), 256 * sizeof (float)), 0);
    processor->releaseResources();
}

// The settings name the unit but hold no snapshot, so the host's value of 30 must reach both the
// engine and the unit once the project restore is over.
TEST_F (PluginProcessorTest, SettingsWithoutSnapshotApplyTheHostValuesAfterTheProjectRestore)
{
    const auto defs = zelvano::makePCM90AlgorithmParameters (0);
    const auto match =
        std::find_if (defs.begin(), defs.end(), [] (const ParamDef& d) { return d.kind == 0 && d.max >= 40; });
    ASSERT_NE (match, defs.end());
    const auto id = pcmAutomation::automationIdFor (zelvano::modelPCM91, 0, { { 1, 1, 1, 1 } }, *match);
    // Compare the snapshot test above, where the same host value loses to a raw 7 stored in the
    // settings.
    const auto state = stateWith (projectSettings(), { { id, 30 } });
    processor->setStateInformation (state.getData(), (int) state.getSize());
    processor->handleAsyncUpdate();
    ASSERT_TRUE (engine().isOutputOpen());
    // Both conditions are needed: the host values go out after the restore, so the end of the
    // restore alone would be too early to compare.
    ASSERT_TRUE (unit.stepUntil (
        [this] {
            return !engine().isProjectRestorePending()
                   && zelvano::EngineTestAccess::outgoingMessages (engine()).empty();
        },
        60000));
    unit.step (2000);
    EXPECT_EQ (engine().getValues().at (match->type * 256 + match->offset), 30);
    EXPECT_EQ (unit.valueOf (match->type, match->offset), 30);
}

// The session publishes its settings once a tick; a host that saves between an edit and that tick
// still gets the edit.
TEST_F (PluginProcessorTest, StateSavedBeforeTheNextTickHoldsTheEdits)
{
    restoreConnectedProject();
    const auto t = firstSysExParameter();
    ASSERT_NE (t.parameter, nullptr);
    // Sends four values in a row, min to min + 3, with no step of the clock between or after them,
    // so the session has had no tick in which to publish them.
    for (int v = t.def.min; v <= t.def.min + 3; ++v)
        engine().sendParameter (t.def, v);

    juce::MemoryBlock saved;
    // The save itself has to collect the current settings; relying on those of the last tick would
    // store a value from before the edits.
    processor->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* settings = xml->getChildByName ("MIDI_SETTINGS");
    ASSERT_NE (settings, nullptr);
    const auto* snapshot = settings->getChildByName ("PARAMETER_STATE");
    ASSERT_NE (snapshot, nullptr);
    const juce::XmlElement* param = nullptr;
    // Finds the edited parameter in the snapshot by type, offset and kind, the same three fields
    // that identify a definition.
    for (const auto* p : snapshot->getChildWithTagNameIterator ("PARAM"))
        if (p->getIntAttribute ("type") == t.def.type && p->getIntAttribute ("offset") == t.def.offset
            && p->getIntAttribute ("kind") == t.def.kind)
            param = p;
    ASSERT_NE (param, nullptr);
    // The last of the four edits must be the one saved. The fallback of -1 makes a missing
    // attribute fail unless min + 3 is itself -1.
    EXPECT_EQ (param->getIntAttribute ("raw", -1), t.def.min + 3);
}
