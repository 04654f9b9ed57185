#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace zelvano::pcm91
{

// Echo window shared by the MIDI input thread (reads) and the message thread (raises, resets).
// Lock-free: both fields are atomics.
struct MidiDuplexGuard
{
    // Millisecond-counter time; anything received before it is discarded. Only ever raised,
    // except by reset().
    std::atomic<double> ignoreUntilMs{ 0.0 };
    // Moves on with every raise and reset; a packet remembers the one it arrived in.
    std::atomic<juce::uint64> generation{ 0 };

    // Extends the window to untilMs (never shortens it) and bumps the generation.
    // Message thread.
    void raise (double untilMs) noexcept
    {
        double seen = ignoreUntilMs.load();
        while (untilMs > seen && !ignoreUntilMs.compare_exchange_weak (seen, untilMs)) {}
        ++generation;
    }

    // Opens the gate at once: everything received earlier becomes stale. Message thread.
    void reset() noexcept
    {
        ignoreUntilMs.store (0.0);
        ++generation;
    }
};

// Received messages carried from the MIDI input thread to the message thread. At most
// maxPackets are held; a full queue drops its oldest packet rather than block the input thread.
template <typename T> class MidiReceiveQueue
{
public:
    static constexpr size_t maxPackets = 4096;

    struct Packet
    {
        T message;
        juce::uint64 generation = 0;
    };

    // Message thread. Both discard whatever was queued.
    void open()
    {
        std::lock_guard<std::mutex> hold (lock);
        packets.clear();
        isOpen = true;
    }

    void close()
    {
        std::lock_guard<std::mutex> hold (lock);
        isOpen = false;
        packets.clear();
    }

    // MIDI input thread. timeMs is the arrival time on the same counter as the guard.
    void push (const T& message, double timeMs, const MidiDuplexGuard& guard)
    {
        std::lock_guard<std::mutex> hold (lock);
        if (!isOpen || guard.ignoreUntilMs.load() > timeMs)
            return;

        const auto generation = guard.generation.load();
        if (guard.generation.load() != generation)
            return; // a send happened meanwhile
        if (guard.ignoreUntilMs.load() > timeMs)
            return;

        if (packets.size() >= maxPackets)
            packets.pop_front();
        packets.push_back (Packet{ message, generation });
    }

    // Message thread. Up to max packets from the front, in arrival order.
    std::vector<Packet> take (int max)
    {
        std::lock_guard<std::mutex> hold (lock);
        const auto count = std::min (packets.size(), (size_t) std::max (0, max));
        std::vector<Packet> result;
        result.reserve (count);
        for (size_t i = 0; i < count; ++i)
        {
            result.push_back (std::move (packets.front()));
            packets.pop_front();
        }
        return result;
    }

    // Message thread. The front packet when fits (its message) says so; nothing otherwise.
    template <typename Predicate> std::optional<Packet> takeFrontIf (Predicate fits)
    {
        std::lock_guard<std::mutex> hold (lock);
        if (packets.empty() || !fits (packets.front().message))
            return std::nullopt;
        auto packet = std::move (packets.front());
        packets.pop_front();
        return packet;
    }

    size_t size() const
    {
        std::lock_guard<std::mutex> hold (lock);
        return packets.size();
    }

private:
    mutable std::mutex lock;
    std::deque<Packet> packets;
    bool isOpen = false;
};

} // namespace zelvano::pcm91
