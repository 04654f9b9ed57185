#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <deque>
#include <functional>
#include <map>

#include "protocol/Clock.h"

namespace zelvano
{

namespace pcm91
{

// One scan request.
struct Request
{
    juce::uint8 messageType = 0;
    std::array<juce::uint8, 5> address{};
    juce::String label;
    int type = -1; // -1 when not a parameter request
    int offset = -1;
};

} // namespace pcm91

// Asks a PCM 91 for everything it describes about itself, one request at a time, and collects
// the parameter specifications it finds. Holds no ports: the caller supplies the callbacks,
// calls timerTick periodically and hands over every received message. Not thread-safe: call
// everything on the message thread.
class DiscoveryEngine
{
public:
    struct Item
    {
        int type = 0;
        int offset = 0;
        int flags = 0;
        int max_value = 0;
        int dest_list_id = -1;
        int dest_list_index = -1;
        juce::String row;
        juce::String name;
        juce::String current_display;
    };

    using SendFunction = std::function<void (const juce::MidiMessage&)>;
    using LogFunction = std::function<void (const juce::String&)>;
    using ChangedFunction = std::function<void()>;

    // A request unanswered for longer than this is skipped.
    static constexpr double timeoutMs = 180.0;

    explicit DiscoveryEngine (pcmIo::Clock& clock);

    void setCallbacks (SendFunction send, LogFunction log, ChangedFunction changed);

    // Stops any scan and starts a new one for deviceId (limited to 0..126).
    void start (int deviceId);
    void stop();

    // Sends the next request, or times the outstanding one out.
    void timerTick();
    void handleIncoming (const juce::MidiMessage& message);

    juce::String makeCSV() const;

    const std::map<int, Item>& getResults() const noexcept { return results; }
    bool isRunning() const noexcept { return running; }
    int getDeviceId() const noexcept { return deviceId; }
    // Requests completed in this scan, and all requested so far (display requests added on the
    // way count too), so finished never passes total.
    int getFinished() const noexcept { return finished; }
    int getTotal() const noexcept { return total; }
    double progress() const noexcept;

private:
    void finishOutstanding (const juce::String& reason);
    bool outstandingAsks (juce::uint8 messageType, int type, int offset) const noexcept;
    void log (const juce::String& line) const;
    void notifyChanged() const;

    pcmIo::Clock& clock;
    std::deque<pcm91::Request> queue;
    pcm91::Request outstanding;
    bool hasOutstanding = false;
    std::map<int, Item> results;
    int finished = 0;
    int total = 0;
    SendFunction sendCallback;
    LogFunction logCallback;
    ChangedFunction changedCallback;
    int deviceId = 0;
    bool running = false;
    double sentAtMs = 0.0;
};

} // namespace zelvano
