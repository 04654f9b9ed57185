#pragma once

#include "protocol/Clock.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

namespace zelvano::pcmIo
{

// A periodic tick on the message thread that stops while its owner has nothing for it to do, so an
// idle editor does not wake the machine every few milliseconds, and is woken when work arrives. A
// wake keeps the phase of the ticks that ran before: work that arrives between two ticks runs on
// the tick it would have run on had the timer never stopped.
class PhasedTicker : private juce::Timer
{
public:
    // tick is the body; hasWork is asked after each tick (and may be asked on the message thread
    // only), and when it says there is nothing left for a later tick the timer stops or, with a
    // restMs, ticks only that often (a multiple of the period) until a wake.
    PhasedTicker (Clock& clock, double periodMs, std::function<void()> tick, std::function<bool()> hasWork,
                  int restMs = 0);
    ~PhasedTicker() override;

    // Message thread. Ticks from now on, the first one a period from now.
    void start();
    // Message thread. Stops until the next start(); wakes meanwhile are ignored (tests that step the
    // tick by hand, and an owner on its way out).
    void halt();
    // Any thread: something gave the tick work. A stopped timer restarts at the next tick of its
    // phase; a running one is left as it is.
    void wake();

    // Any thread: whether it ticks at its period (not stopped, not resting).
    bool isRunning() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return isTimerRunning() && !resting();
    }
    // Message thread, inside the tick: whether this tick came at the rest interval.
    bool isRestTick() const noexcept { return restTick; }
    // The delay the timer waits now, in milliseconds: the period, or a wake's shorter first delay.
    int currentDelayMs() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return getTimerInterval();
    }

    // What each timer callback does: the tick, then a stop when nothing is left for a later tick.
    void fire();

private:
    void timerCallback() override { fire(); }
    bool resting() const { return restMs > 0 && getTimerInterval() == restMs; }

    Clock& clock;
    const double periodMs;
    const int restMs;
    std::function<void()> tickBody;
    std::function<bool()> hasWork;
    // Every start and stop of the timer happens under it, so a wake from an input thread and the
    // message thread's stop cannot miss each other.
    mutable std::mutex lock;
    bool halted = true;
    double lastTickMs = 0.0;
    bool restTick = false;
};

} // namespace zelvano::pcmIo
