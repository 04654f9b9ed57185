#pragma once

#include <juce_core/juce_core.h>

namespace zelvano::pcmIo
{

// Millisecond time source. Production reads JUCE's high-resolution counter;
// tests hand in a clock they step by hand.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    double nowMs() const override { return juce::Time::getMillisecondCounterHiRes(); }
};

// The real clock, which only the shells and the session's environment name; stateless, so a
// single instance is safe on every thread.
Clock& systemClock();

// Hand-stepped clock for tests and offline tools.
class ManualClock final : public Clock
{
public:
    explicit ManualClock (double startMs = 1000.0) : now (startMs) {}
    double nowMs() const override { return now.load(); }
    void set (double ms) { now.store (ms); }
    void advance (double ms) { now.store (now.load() + ms); }

private:
    std::atomic<double> now;
};

} // namespace zelvano::pcmIo
