#include "protocol/PhasedTicker.h"

#include <cmath>

namespace zelvano::pcmIo
{

PhasedTicker::PhasedTicker (Clock& c, double period, std::function<void()> tick, std::function<bool()> work)
    : clock (c), periodMs (period), tickBody (std::move (tick)), hasWork (std::move (work))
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
    if (halted || isTimerRunning())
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
        if (!halted && getTimerInterval() != (int) periodMs)
            startTimer ((int) periodMs); // a wake's first, shorter delay is over
        lastTickMs = clock.nowMs();
    }
    tickBody();
    if (hasWork())
        return;
    {
        const std::lock_guard<std::mutex> hold (lock);
        stopTimer();
    }
    // Work handed over by another thread while the tick looked: it would have seen a running timer.
    if (hasWork())
        wake();
}

} // namespace zelvano::pcmIo
