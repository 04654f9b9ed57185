#include "UserPresetTestSupport.h"
#include "WindowTestSupport.h"

#include "editor/session/Session.h"
#include "presets/Identifiers.h"
#include "protocol/PhasedTicker.h"
#include "tests/sim/SimulatedUnit.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace userPresetTest;
using namespace zelvano;

namespace zelvano
{
// What the session's timer does when it fires.
struct SessionTestAccess
{
    static void fireTimer (Session& s) { s.ticker.fire(); }
    static int timerDelayMs (const Session& s) { return s.ticker.currentDelayMs(); }
};
} // namespace zelvano

// The tick alone: it rests when told there is nothing to do and wakes on the tick its old phase
// gives, whatever the time of the wake.
namespace
{
struct Ticker : ::testing::Test
{
    pcmIo::ManualClock clock{ 1000.0 };
    int ticks = 0;
    bool work = false;
    pcmIo::PhasedTicker ticker{ clock, 8.0, [this] { ++ticks; }, [this] { return work; } };
};
} // namespace

TEST_F (Ticker, RestsWithoutWorkAndWakesOnTheNextTickOfItsPhase)
{
    struct Case
    {
        double wakeAfterMs; // after the tick that went to rest
        int firstDelayMs;
    };
    const Case cases[] = { { 0.0, 8 }, { 3.0, 5 }, { 7.5, 1 }, { 8.0, 8 }, { 19.0, 5 }, { 800.25, 8 } };
    ticker.start();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.wakeAfterMs);
        clock.advance (8.0);
        ticker.fire();
        EXPECT_FALSE (ticker.isRunning());
        const double restedAt = clock.nowMs();

        clock.set (restedAt + c.wakeAfterMs);
        ticker.wake();
        ASSERT_TRUE (ticker.isRunning());
        EXPECT_EQ (ticker.currentDelayMs(), c.firstDelayMs);

        // A second wake, or more work, leaves the running timer's delay alone.
        ticker.wake();
        EXPECT_EQ (ticker.currentDelayMs(), c.firstDelayMs);

        // After the first tick the period is whole again.
        work = true;
        ticker.fire();
        EXPECT_TRUE (ticker.isRunning());
        EXPECT_EQ (ticker.currentDelayMs(), 8);
        work = false;
    }
}

TEST_F (Ticker, KeepsRunningWhileThereIsWorkAndStaysHaltedWhateverWakesIt)
{
    ticker.start();
    work = true;
    for (int i = 0; i < 5; ++i)
    {
        clock.advance (8.0);
        ticker.fire();
        EXPECT_TRUE (ticker.isRunning());
    }
    EXPECT_EQ (ticks, 5);

    ticker.halt();
    ticker.wake();
    EXPECT_FALSE (ticker.isRunning());
    ticker.fire(); // a tick stepped by hand while halted starts nothing
    EXPECT_FALSE (ticker.isRunning());
    EXPECT_EQ (ticks, 6);

    ticker.start();
    EXPECT_TRUE (ticker.isRunning());
    EXPECT_EQ (ticker.currentDelayMs(), 8);
}

// With a rest interval it never stops: without work it ticks that seldom, each such tick says so,
// and a wake brings it back to the period in its old phase.
TEST (TickerResting, TicksSeldomWithoutWorkAndWakesInPhase)
{
    pcmIo::ManualClock clock{ 1000.0 };
    bool work = false;
    std::vector<bool> restTicks;
    pcmIo::PhasedTicker* self = nullptr;
    pcmIo::PhasedTicker ticker{ clock, 16.0, [&] { restTicks.push_back (self->isRestTick()); },
                                [&work] { return work; }, 512 };
    self = &ticker;
    ticker.start();
    clock.advance (16.0);
    ticker.fire();
    EXPECT_FALSE (ticker.isRunning());
    EXPECT_EQ (ticker.currentDelayMs(), 512);
    clock.advance (512.0);
    ticker.fire();
    EXPECT_EQ (ticker.currentDelayMs(), 512);
    EXPECT_EQ (restTicks, (std::vector<bool>{ false, true }));

    clock.advance (100.0); // 6 periods and 4 ms after the last tick
    ticker.wake();
    EXPECT_TRUE (ticker.isRunning());
    EXPECT_EQ (ticker.currentDelayMs(), 12);
    work = true;
    clock.advance (12.0);
    ticker.fire();
    EXPECT_FALSE (restTicks.back());
    EXPECT_EQ (ticker.currentDelayMs(), 16);

    // A rest tick that finds work goes back to the period.
    work = false;
    clock.advance (16.0);
    ticker.fire();
    EXPECT_EQ (ticker.currentDelayMs(), 512);
    work = true;
    clock.advance (512.0);
    ticker.fire();
    EXPECT_TRUE (restTicks.back());
    EXPECT_TRUE (ticker.isRunning());
    EXPECT_EQ (ticker.currentDelayMs(), 16);
}

// The one order that could lose a wake: work handed over, and the wake made, just after the tick
// found nothing left and before the timer stopped. The wake saw a running timer and did nothing;
// the timer must notice the work itself.
TEST (TickerRace, WorkArrivingAsTheTickGoesToRestKeepsItRunning)
{
    pcmIo::ManualClock clock;
    int queued = 0;
    bool arriveLate = false;
    pcmIo::PhasedTicker* self = nullptr;
    pcmIo::PhasedTicker ticker{ clock, 8.0, [&queued] { queued = 0; },
                                [&]
                                {
                                    const bool work = queued > 0;
                                    if (std::exchange (arriveLate, false))
                                    {
                                        ++queued; // from the input thread, in between
                                        self->wake();
                                    }
                                    return work;
                                } };
    self = &ticker;
    ticker.start();
    arriveLate = true;
    clock.advance (8.0);
    ticker.fire();
    EXPECT_EQ (queued, 1);
    EXPECT_TRUE (ticker.isRunning());
    clock.advance (8.0);
    ticker.fire();
    EXPECT_EQ (queued, 0);
    EXPECT_FALSE (ticker.isRunning());
}

// A wake from an input thread never gets lost against the message thread's decision to rest:
// whenever work is left, the timer runs.
TEST (TickerThreads, AWakeFromAnotherThreadIsNeverLostWhileTheTickGoesToRest)
{
    pcmIo::ManualClock clock;
    std::atomic<int> queued{ 0 };
    pcmIo::PhasedTicker ticker{ clock, 8.0, [&queued] { queued.store (0); }, [&queued] { return queued.load() > 0; } };
    ticker.start();
    std::atomic<bool> done{ false };
    std::thread input (
        [&]
        {
            for (int i = 0; i < 20000; ++i)
            {
                queued.fetch_add (1);
                ticker.wake();
            }
            done.store (true);
        });
    int rests = 0;
    while (!done.load())
    {
        if (!ticker.isRunning())
            continue;
        ticker.fire();
        rests += ticker.isRunning() ? 0 : 1;
    }
    input.join();
    EXPECT_TRUE (queued.load() == 0 || ticker.isRunning()) << queued.load() << " left after " << rests << " rests";
    ticker.halt();
}

// The session's 8 ms timer: it rests once nothing is queued, awaited, due or received, and each
// thing that gives it work restarts it on the tick it would have had, so that work is done on the
// same tick as by a timer that never stopped.
namespace
{
struct SessionTimer : ::testing::Test, sim::SeamObserver
{
    void SetUp() override
    {
        windowTest::prepareDesktop();
        session = std::make_unique<Session> (Session::Environment{ unit,
                                                                   clock,
                                                                   temp.folder.getChildFile ("db"),
                                                                   temp.folder.getChildFile ("log"),
                                                                   temp.folder.getChildFile ("library"),
                                                                   {} });
        // The unit's steps fire the timer only while it runs, as JUCE's timer would.
        unit.setTicker (
            [this]
            {
                if (session->isTicking())
                    SessionTestAccess::fireTimer (*session);
            });
        unit.setSeamObserver (this);
    }

    void TearDown() override
    {
        unit.setSeamObserver (nullptr);
        unit.setTicker ({});
        session = nullptr;
    }

    void sent (double nowMs, const juce::MidiMessage&) override { sentAt.push_back (nowMs); }

    // The timer's callback at time ms, if it runs, after the unit's messages due by then.
    void tickAt (double ms)
    {
        clock.set (ms);
        unit.deliver();
        if (session->isTicking())
            SessionTestAccess::fireTimer (*session);
    }

    // Steps until the timer rests; the time of its last tick.
    double rest()
    {
        EXPECT_TRUE (unit.stepUntil ([this] { return !session->isTicking(); }, 30000.0));
        return clock.nowMs();
    }

    void connect()
    {
        auto& commands = session->commands();
        commands.selectInputPort (0);
        commands.selectOutputPort (0);
        commands.connect();
        ASSERT_TRUE (session->engine().isInputOpen() && session->engine().isOutputOpen());
    }

    // A kind-0 definition of the current page, for edits.
    ParamDef editable() const
    {
        for (const auto& d : session->engine().currentPageDefinitions())
            if (d.kind == 0 && d.max > d.min)
                return d;
        ADD_FAILURE() << "no editable row";
        return {};
    }

    TempFolder temp;
    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    std::unique_ptr<Session> session;
    std::vector<double> sentAt;
};
} // namespace

TEST_F (SessionTimer, RestsOnceTheStartAndAConnectionHaveSettled)
{
    EXPECT_TRUE (session->isTicking()); // the first tick restores the settings
    rest();

    connect();
    EXPECT_TRUE (session->isTicking());
    const auto sentBeforeConnect = sentAt.size();
    rest();
    EXPECT_GT (sentAt.size(), sentBeforeConnect); // the first read went out and was answered
    EXPECT_EQ (session->shownTexts().status, "READY");
    EXPECT_FALSE (session->engine().isRequestAwaited());

    // Nothing wakes a rested session by itself.
    const auto sent = sentAt.size();
    unit.step (2000.0);
    EXPECT_FALSE (session->isTicking());
    EXPECT_EQ (sentAt.size(), sent);
}

TEST_F (SessionTimer, WorkArrivingBetweenTicksRunsOnTheTickTheOldPhaseGives)
{
    struct Case
    {
        const char* what;
        bool connected;
        std::function<void()> giveWork;
        bool sendsOnFirstTick; // the work's first message leaves on the woken tick
    };
    const Case cases[] = {
        { "a received message", true,
          [this]
          {
              const auto d = editable();
              unit.frontPanelValue (d.type, d.offset, d.min + 1);
              unit.deliver(); // reaches the input callback, as a MIDI input thread would
          },
          true }, // the value's display text is asked for
        { "an edit", true,
          [this]
          {
              const auto d = editable();
              session->commands().sendParameter (d, d.max);
          },
          true },
        { "a connect", false, [this] { connect(); }, false }, // the first read waits for its time
        { "a host restore", true,
          [this]
          {
              auto tree = session->engine().getMidiSettings().createCopy();
              tree.setProperty (ids::preset, (int) tree[ids::preset] == 3 ? 4 : 3, nullptr);
              session->restoreMidiSettings (tree);
          },
          true }, // the recall of the restored program
        { "a host value", true,
          [this]
          {
              const auto d = editable();
              session->applyAutomationValue (session->engine().automationIdFor (d), d.min);
          },
          true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TearDown();
        sentAt.clear();
        SetUp();
        if (c.connected)
            connect();
        // Long enough at rest for every echo window and pacing gap to have passed; a tick of the
        // old phase falls on t0.
        const double t0 = rest() + 100 * 8.0;
        ASSERT_FALSE (session->isTicking());

        clock.set (t0 + 3.0);
        const auto sentBefore = sentAt.size();
        c.giveWork();
        ASSERT_TRUE (session->isTicking());
        EXPECT_EQ (SessionTestAccess::timerDelayMs (*session), 5);
        EXPECT_EQ (sentAt.size(), sentBefore); // nothing leaves outside a tick

        tickAt (t0 + 8.0);
        if (c.sendsOnFirstTick)
        {
            ASSERT_EQ (sentAt.size(), sentBefore + 1);
            EXPECT_EQ (sentAt.back(), t0 + 8.0);
        }
        rest(); // and it rests again once the work is done
    }
}

// A note-on on the Direct MIDI In wakes the library's own timer; its trigger recalls the sound,
// which wakes the session's timer in its phase, and the sound is sent on that tick.
TEST_F (SessionTimer, ANoteTriggerWakesTheLibraryAndItsRecallWakesTheSession)
{
    connect();
    auto& library = session->library();
    auto& slot = UserPresetTestAccess::slot (library, 0);
    slot.sound = makeSound (modelPCM91, 5);
    slot.note = 60;
    slot.velocity = 100;
    UserPresetTestAccess::fireTimer (library);
    EXPECT_FALSE (library.isTicking());
    const double t0 = rest() + 100 * 8.0;

    clock.set (t0 + 2.0);
    library.pushGlobal (noteOn (1, 60, 100)); // as the Direct MIDI In's thread does
    EXPECT_TRUE (library.isTicking());
    EXPECT_FALSE (session->isTicking());
    const auto sentBefore = sentAt.size();
    UserPresetTestAccess::fireTimer (library); // the trigger recalls the sound
    EXPECT_FALSE (library.isTicking());
    ASSERT_TRUE (session->isTicking());
    EXPECT_EQ (SessionTestAccess::timerDelayMs (*session), 6);

    tickAt (t0 + 8.0);
    ASSERT_GT (sentAt.size(), sentBefore);
    EXPECT_EQ (sentAt[sentBefore], t0 + 8.0);
}
