/*
 * Runs a Session against a simulated unit and a manual clock, with no window open. Stepping the
 * unit calls the session's tick, so the tests decide when time passes and when messages move. They
 * check the texts kept for a later window, the capture of the engine's state as a sound, the
 * recall of a stored sound by a note, and the closing of the ports on destruction. Most of them
 * call connect() first, because the ports start closed.
 */
#include "UserPresetTestSupport.h"
#include "WindowTestSupport.h"

#include "presets/Identifiers.h"
#include "editor/session/Session.h"
#include "tests/sim/SimulatedUnit.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace userPresetTest;
using namespace zelvano;

// The session alone, without any window: the user library is wired to the engine, and what a
// window would have shown is kept for the next one.
namespace
{
struct SessionAlone : ::testing::Test
{
    void SetUp() override
    {
        windowTest::prepareDesktop(); // the desktop is asked below; before JUCE first talks to the display
        session = std::make_unique<Session> (Session::Environment{ unit,
                                                                   clock,
                                                                   temp.folder.getChildFile ("db"),
                                                                   temp.folder.getChildFile ("log"),
                                                                   temp.folder.getChildFile ("library"),
                                                                   {} });
        // The session's own timer is stopped so that ticks come only from the unit's steps;
        // otherwise real time could add ticks between the checks.
        session->stopTicking();
        unit.setTicker ([this] { session->tick(); });
    }

    void TearDown() override
    {
        // The ticker's lambda calls through the session pointer, so it is removed before the
        // pointer is cleared.
        unit.setTicker ({});
        session = nullptr;
    }

    void connect()
    {
        auto& engine = session->engine();
        engine.selectInputPort (0);
        engine.selectOutputPort (0);
        engine.connect();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on without the settling step below.
        ASSERT_TRUE (engine.isInputOpen() && engine.isOutputOpen());
        unit.step (3000); // the connection's own first reads settle
    }

    // The order of these members matters: the unit is built with the clock, and the session with
    // the unit, the clock and the folder. Members are destroyed in reverse, so the session goes
    // before the things it was given.
    TempFolder temp;
    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    std::unique_ptr<Session> session;
};
} // namespace

TEST_F (SessionAlone, StartsWithoutAWindowAndKeepsWhatAWindowWouldShow)
{
    EXPECT_FALSE (session->hasWindow());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    EXPECT_EQ (session->shownTexts().status, "Select Direct MIDI In and Out, then Connect");
    const auto& engine = session->engine();
    EXPECT_EQ (session->shownTexts().algorithmTitle, engine.algorithmName (engine.getAlgorithm()) + " - OFFLINE MAP");

    connect();
    EXPECT_NE (session->shownTexts().status, "Select Direct MIDI In and Out, then Connect");
    EXPECT_FALSE (session->shownTexts().status.isEmpty());
}

// The state indicator a later window starts from follows the engine's rule, READY included.
TEST_F (SessionAlone, KeepsTheStateIndicatorTheEngineGives)
{
    auto& engine = session->engine();
    // Without a connection the indicator follows each status text. Once connected and settled,
    // "Parameter sent" changes the status line alone.
    engine.updateStatus ("READY");
    EXPECT_EQ (session->shownTexts().state, "READY");
    engine.updateStatus ("Not connected yet");
    EXPECT_EQ (session->shownTexts().state, "Not connected yet");

    connect();
    unit.step (20000.0);
    engine.updateStatus ("READY");
    EXPECT_EQ (session->shownTexts().state, "READY");
    engine.updateStatus ("Parameter sent");
    EXPECT_EQ (session->shownTexts().status, "Parameter sent");
    EXPECT_EQ (session->shownTexts().state, "READY"); // connected and healthy: the indicator keeps it
}

TEST_F (SessionAlone, CaptureReadsTheEngineState)
{
    auto& engine = session->engine();
    // The device comes first because selecting it resets bank and program; made later, it would
    // undo the 1 and 7 expected below. The selection is one above the stored ID, so 5 is captured
    // as 4.
    engine.selectDeviceId (5); // Device ID 4 (reloads the model: bank and program start again)
    engine.selectBank (1);
    engine.selectProgram (7);
    const auto sound = session->library().capture();
    ASSERT_TRUE (sound.hasType (ids::userSound));
    EXPECT_EQ ((int) sound[ids::model], modelPCM91);
    EXPECT_EQ ((int) sound[ids::bankNumber], 1);
    EXPECT_EQ ((int) sound[ids::preset], 7);
    EXPECT_EQ ((int) sound[ids::deviceId], 4);
    EXPECT_EQ ((int) sound[ids::algorithm], engine.getAlgorithm());
    EXPECT_TRUE (sound.getChildWithName (ids::parameterState).isValid());
}

TEST_F (SessionAlone, NoteOnFromTheDirectMidiInRecallsTheStoredSoundWithoutAWindow)
{
    connect();
    auto& engine = session->engine();
    auto& library = session->library();
    EXPECT_EQ (library.globalInput(), sim::SimulatedUnit::inputId) << "the session names its Direct MIDI In";

    engine.selectBank (1);
    engine.selectProgram (7);
    unit.step (3000);
    // The slot takes the state captured at bank 1, program 7, and is tied to note 60 at velocity
    // 100, the same values the note-on below carries.
    Access::slot (library, 3).sound = library.capture();
    Access::slot (library, 3).note = 60;
    Access::slot (library, 3).velocity = 100;
    library.commit();

    // Moving away to bank 0, program 0 is what gives the later checks their meaning: 1 and 7 can
    // then only come back through the recall. The asserts make sure the unit itself has followed.
    engine.selectBank (0);
    engine.selectProgram (0);
    unit.step (3000);
    ASSERT_EQ (unit.currentBank, 0);
    ASSERT_EQ (unit.currentPreset, 0);
    unit.sendToEditor (noteOn (1, 60, 100));
    // Delivery only queues the note. The recall happens in the library's timer callback, called by
    // hand here, and changes the engine at once, while the unit follows during the steps after it.
    unit.deliver();
    EXPECT_EQ (library.queuedEventCount(), 1u);
    library.timerCallback();
    EXPECT_EQ (library.lastRecalledSlot(), 3);
    EXPECT_EQ (engine.getBank(), 1);
    EXPECT_EQ (engine.getPreset(), 7);

    unit.step (200);
    EXPECT_EQ (unit.currentBank, 1) << "the recall reaches the unit";
    EXPECT_EQ (unit.currentPreset, 7);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
}

TEST_F (SessionAlone, DestroyingTheSessionClosesTheConnection)
{
    connect();
    // Both ports must be open first, or the zeros at the end would prove nothing.
    ASSERT_EQ (unit.openOutputCount(), 1);
    ASSERT_EQ (unit.openInputCount(), 1);
    // The same order as in TearDown, which runs again afterwards and finds the pointer already
    // null.
    unit.setTicker ({});
    session = nullptr;
    EXPECT_EQ (unit.openOutputCount(), 0);
    EXPECT_EQ (unit.openInputCount(), 0);
    EXPECT_EQ (unit.runningSenderThreads(), 0);
}
