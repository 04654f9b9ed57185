#pragma once

namespace zelvano
{

// The unit is asked one thing at a time: the request awaited and until when, the pacing of the next
// message, and the count of requests that went unanswered in a row (three stop the reads until a
// reset). Times are milliseconds on the engine's clock.
class RequestTracker
{
public:
    static constexpr int unansweredLimit = 3;

    bool isAwaiting() const noexcept { return awaitedType >= 0; }
    bool awaits (int type) const noexcept { return awaitedType == type; }
    bool awaits (int type, int first) const noexcept { return awaitedType == type && awaitedFirst == first; }
    bool awaits (int type, int first, int second) const noexcept
    {
        return awaitedType == type && awaitedFirst == first && awaitedSecond == second;
    }

    void await (int type, int first, int second, double deadline) noexcept
    {
        awaitedType = type;
        awaitedFirst = first;
        awaitedSecond = second;
        deadlineMs = deadline;
    }

    // An answer arrived: nothing is awaited and the count starts again; the next message waits.
    void release (double nextSendMs) noexcept
    {
        awaitedType = -1;
        unanswered = 0;
        sendNotBeforeMs = nextSendMs;
    }
    // As release, and reads stopped by the count may start again.
    void reset (double nextSendMs) noexcept
    {
        release (nextSendMs);
        readsStopped = false;
    }

    // A tick's look at the awaited request: past its deadline it counts as unanswered and the next
    // message waits backoffMs. True when this tick may send.
    bool check (double now, double backoffMs) noexcept
    {
        if (awaitedType >= 0)
        {
            if (now >= deadlineMs)
            {
                awaitedType = -1;
                ++unanswered;
                sendNotBeforeMs = now + backoffMs;
            }
            return false;
        }
        return !hasGivenUp() && now >= sendNotBeforeMs;
    }

    // Nothing awaited and the pacing lets the next message go: what starts afresh may start now.
    bool isSettled (double now) const noexcept { return awaitedType < 0 && now >= sendNotBeforeMs; }

    int unansweredCount() const noexcept { return unanswered; }
    bool hasGivenUp() const noexcept { return unanswered >= unansweredLimit; }
    // Given up and the reads not stopped yet: the caller stops them once.
    bool readsStopDue() const noexcept { return hasGivenUp() && !readsStopped; }
    void markReadsStopped() noexcept { readsStopped = true; }

    // The gap between two messages leaving.
    void sent (double now) noexcept { lastSendMs = now; }
    bool gapElapsed (double now, double gapMs) const noexcept { return now - lastSendMs >= gapMs; }

    // Requests wait while a local edit settles.
    void holdRequestsUntil (double ms) noexcept { holdUntilMs = ms; }
    void releaseHold() noexcept { holdUntilMs = 0.0; }
    bool requestsHeld (double now) const noexcept { return now < holdUntilMs; }

    // Read-only: the awaited request's deadline, the last send, the pacing's earliest next send,
    // and whether the reads were stopped.
    double deadline() const noexcept { return deadlineMs; }
    double lastSent() const noexcept { return lastSendMs; }
    double nextSendNotBefore() const noexcept { return sendNotBeforeMs; }
    bool haveReadsStopped() const noexcept { return readsStopped; }

private:
    int awaitedType = -1;
    int awaitedFirst = 0;
    int awaitedSecond = 0;
    double deadlineMs = 0.0;
    int unanswered = 0;
    double sendNotBeforeMs = 0.0;
    bool readsStopped = false;
    double lastSendMs = 0.0;
    double holdUntilMs = 0.0;
};

} // namespace zelvano
