#include "protocol/PhasedTicker.h"

#include <cmath>

namespace zelvano::pcmIo
{

PhasedTicker::PhasedTicker (Clock& c, double period, std::function<void()> tick, std::function<bool()> work, int rest)
    : clock (c), periodMs (period), restMs (rest), tickBody (std::move (tick)), hasWork (std::move (work))
{
}

PhasedTicker::~PhasedTicker()
{
    halt();
}

void PhasedTicker::start()
{
    const std::lock_guard<std::mutex> hold (lock);
    halted = false;
    lastTickMs = clock.nowMs();
    startTimer ((int) periodMs);
}

void PhasedTicker::halt()
{
    const std::lock_guard<std::mutex> hold (lock);
    halted = true;
    stopTimer();
}

void PhasedTicker::wake()
{
    const std::lock_guard<std::mutex> hold (lock);
    if (halted || (isTimerRunning() && !resting()))
        return;
    // Where the stopped ticks would be now: the next one is the rest of the current period away.
    const double into = std::fmod (juce::jmax (0.0, clock.nowMs() - lastTickMs), periodMs);
    const int period = (int) periodMs;
    startTimer (juce::jlimit (1, period, (int) std::ceil (periodMs - into)));
}

void PhasedTicker::fire()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        restTick = resting();
        if (!halted && !restTick && getTimerInterval() != (int) periodMs)
            startTimer ((int) periodMs); // a wake's first, shorter delay is over
        lastTickMs = clock.nowMs();
    }
    tickBody();
    const bool more = hasWork();
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (halted)
            return;
        if (more)
        {
            if (getTimerInterval() != (int) periodMs)
                startTimer ((int) periodMs); // a rest tick found work
            return;
        }
        if (restMs > 0)
        {
            if (!resting())
                startTimer (restMs);
        }
        else
        {
            stopTimer();
        }
    }
    // Work handed over by another thread while the tick looked: it would have seen a running timer.
    if (hasWork())
        wake();
}

} // namespace zelvano::pcmIo
