/*
 * Runs one end-to-end scenario twice, once with the session owned by the desktop application and
 * once by the plug-in processor, against a simulated unit on a manual clock. The fixture builds
 * the chosen shell around a shared session factory and keeps a plain pointer to the resulting
 * session. Stepping the unit ticks that session, so time and message traffic advance together
 * under the test's control. The scenario must run in order: restore settings and let the traffic
 * settle, send edits, read the unit back, then check the window or its absence.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "WindowTestSupport.h"
#include "app/App.h"
#include "presets/Identifiers.h"
#include "plugin/PluginProcessor.h"
#include "protocol/PCM91SysEx.h"
#include "tests/sim/SendTraceChecker.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using zelvano::ParamDef;
namespace ids = zelvano::ids;
using sim::SimulatedUnit;

// The application and the plug-in each own one session; whichever shell holds it, the same
// session drives the simulated unit: settings restored, an edit sent paced, a dump read back.
namespace
{
struct ShellSession : ::testing::TestWithParam<const char*>
{
    void SetUp() override
    {
        windowTest::prepareDesktop();
        folder = enginetest::uniqueTempFolder();
        // Both shells get their session from this one lambda, so the test compares owners and not
        // differently configured sessions. It captures the fixture, whose clock, unit and folder
        // must therefore exist before it is called.
        auto factory = [this] (zelvano::AutomationCallbacks callbacks)
        {
            auto s = std::make_unique<zelvano::Session> (
                zelvano::Session::Environment{ unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"),
                                               folder.getChildFile ("library"), std::move (callbacks) });
            s->stopTicking(); // the simulated unit ticks it
            // The ticker holds a bare pointer to the session, so the unit must not be stepped once
            // the shell has destroyed it.
            unit.setTicker ([p = s.get()] { p->tick(); });
            return s;
        };
        // Wrapping in juce::String compares text; comparing the const char* parameters directly
        // would compare addresses.
        if (juce::String (GetParam()) == "application")
        {
            // App takes a factory without arguments, so empty automation callbacks are supplied
            // here; the processor passes its own.
            app = std::make_unique<App> ([factory] { return factory ({}); });
            app->initialise ({});
            ASSERT_NE (app->getMainWindow(), nullptr);
            session = app->getSession();
        }
        else
        {
            processor = std::make_unique<ZelvanoAudioProcessor> (factory);
            processor->ensureSession(); // what a restore or the first window does
            session = processor->getSession();
        }
        ASSERT_NE (session, nullptr);
    }

    void TearDown() override
    {
        // Null for the plug-in, and also if setup stopped early. After a full application run this
        // is the second shutdown, since the test body already made one.
        if (app != nullptr)
            app->shutdown(); // the window, then the session
        processor = nullptr;
        app = nullptr;
        unit.setTicker ({});
        folder.deleteRecursively();
    }

    zelvano::EditorEngine& engine() { return session->engine(); }

    static juce::ValueTree projectSettings()
    {
        juce::ValueTree settings (ids::midiSettings);
        settings.setProperty (ids::inputId, SimulatedUnit::inputId, nullptr);
        settings.setProperty (ids::inputName, SimulatedUnit::inputName, nullptr);
        settings.setProperty (ids::outputId, SimulatedUnit::outputId, nullptr);
        settings.setProperty (ids::outputName, SimulatedUnit::outputName, nullptr);
        settings.setProperty (ids::bankNumber, 0, nullptr);
        settings.setProperty (ids::preset, 0, nullptr);
        settings.setProperty (ids::model, zelvano::modelPCM91, nullptr);
        settings.setProperty (ids::deviceId, 0, nullptr);
        return settings;
    }

    // The clock is declared before the unit because the unit's initialiser uses it.
    pcmIo::ManualClock clock{ 1000.0 };
    SimulatedUnit unit{ clock };
    juce::File folder;
    std::unique_ptr<App> app;
    std::unique_ptr<ZelvanoAudioProcessor> processor;
    // Not owned: the app or the processor holds the session.
    zelvano::Session* session = nullptr;
};
} // namespace

TEST_P (ShellSession, RestoresEditsPacedAndReadsTheUnitBack)
{
    session->restoreMidiSettings (projectSettings());
    ASSERT_TRUE (engine().isOutputOpen());
    ASSERT_TRUE (unit.stepUntil (
        [this]
        {
            // An empty queue alone is not enough: the restore may still be pending or a read-back
            // in progress.
            return !engine().isProjectRestorePending() && zelvano::EngineTestAccess::outgoingMessages (engine()).empty()
                   && !engine().isReadingBack();
        },
        20000));
    unit.step (3000);

    // A span of at least 4 keeps min + 1, min + 2 and min + 3 in range. With min 0 and max 4 the
    // test uses 1, 2 and 3.
    const auto found = std::find_if (engine().getDefinitions().begin(), engine().getDefinitions().end(),
                                     [] (const ParamDef& d) { return d.kind == 0 && d.max - d.min >= 4; });
    ASSERT_NE (found, engine().getDefinitions().end());
    const ParamDef def = *found;
    // Values are keyed by type and offset together: type 2, offset 5 gives 2 * 256 + 5 = 517.
    const int key = def.type * 256 + def.offset;

    // Two quick edits: both reach the unit, no closer together than the send loop allows.
    {
        sim::SendTraceChecker checker (unit);
        // Marks where the edits' traffic starts, so messages from the restore are not counted
        // below.
        const auto from = unit.received.size();
        checker.noteLocalEdit (clock.nowMs());
        engine().sendParameter (def, def.min + 1);
        checker.noteLocalEdit (clock.nowMs());
        engine().sendParameter (def, def.min + 2);
        unit.step (2000);
        EXPECT_TRUE (checker.violations().isEmpty()) << checker.violations().joinIntoString ("\n");
        EXPECT_EQ (unit.valueOf (def.type, def.offset), def.min + 2);
        int edits = 0;
        for (auto i = from; i < unit.received.size(); ++i)
            if (auto v = pcm91::parseParameterValue (unit.received[i].message))
                edits += (v->type == def.type && v->offset == def.offset) ? 1 : 0;
        EXPECT_GE (edits, 1);
    }

    // A value changed on the unit without a word shows after the Dump command reads it back.
    unit.current.values[key] = def.min + 3;
    engine().readHardwareSound();
    ASSERT_TRUE (unit.stepUntil (
        [this] { return !engine().isReadingBack() && zelvano::EngineTestAccess::outgoingMessages (engine()).empty(); },
        20000));
    unit.step (2000);
    // at() throws on a missing key, so an absent value fails the test instead of reading as zero.
    EXPECT_EQ (engine().getValues().at (key), def.min + 3);

    // The application's window shows the same values; the plug-in has none and needs none.
    if (app != nullptr)
    {
        auto* editor = dynamic_cast<MainComponent*> (app->getMainWindow()->getContentComponent());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (&editor->getSession(), session);
        app->shutdown();
        EXPECT_EQ (unit.openOutputCount(), 0) << "shutting down closes the connection";
        EXPECT_EQ (unit.openInputCount(), 0);
    }
    else
    {
        EXPECT_FALSE (session->hasWindow());
        // The desktop is shared by the whole process, so a window left open by another test would
        // also fail this.
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    }
}

// The parameter text becomes the test name suffix, so a new entry may hold only letters, digits
// and underscores. Any text other than "application" selects the plug-in branch in SetUp.
INSTANTIATE_TEST_SUITE_P (Shells, ShellSession, ::testing::Values ("application", "plugin"),
                          [] (const auto& testInfo) { return std::string (testInfo.param); });
