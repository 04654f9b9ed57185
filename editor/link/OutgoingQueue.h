#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <deque>
#include <functional>

namespace zelvano
{

// A message waiting for the unit, with what it is written down where it was built: the queue's
// rules and the send loop compare these fields instead of parsing the bytes again.
struct OutgoingMessage
{
    enum class Kind
    {
        parameterValue, // PCM 80..91: what = parameter type, first = offset
        request,        // PCM 80..91 data request: what = type asked for, first and second = address
        customControl,  // first = control
        keywordDump,
        recall,       // a SysEx program recall or a program change
        controller,   // first = channel (1..16), second = controller number
        pcm70Value,   // first = parameter
        pcm70Request, // what = 0x60 (current program) or 0x61 (a stored one)
        other
    };

    Kind kind = Kind::other;
    int what = -1;
    int first = 0;
    int second = 0;
    juce::MidiMessage message;

    OutgoingMessage() = default;
    OutgoingMessage (const OutgoingMessage&) = default;
    OutgoingMessage (OutgoingMessage&&) noexcept = default;
    OutgoingMessage& operator= (const OutgoingMessage&) = default;
    // JUCE's MidiMessage move assignment takes the other message's heap block without freeing its
    // own, so a container that shifts entries (the queue's removals) would leak every SysEx it
    // overwrites. This one frees it.
    OutgoingMessage& operator= (OutgoingMessage&& other) noexcept;
    ~OutgoingMessage() = default;

    bool isRequest() const noexcept { return kind == Kind::request || kind == Kind::pcm70Request; }
    bool isRecall() const noexcept { return kind == Kind::recall; }
    // The same request of the same unit: what the queue keeps only once.
    bool isSameRequest (const OutgoingMessage& other) const noexcept;

    static OutgoingMessage parameterValue (juce::uint8 product, juce::uint8 device, int type, int offset, int value,
                                           bool tempo);
    static OutgoingMessage request (juce::uint8 product, juce::uint8 device, juce::uint8 type,
                                    const std::array<juce::uint8, 5>& address);
    static OutgoingMessage customControl (juce::uint8 product, juce::uint8 device, int control, int value);
    static OutgoingMessage keywordDump (juce::uint8 product, juce::uint8 device, const std::array<int, 4>& keywords);
    static OutgoingMessage presetRecall (juce::uint8 product, juce::uint8 device, int bank, int preset);
    static OutgoingMessage programChange (int channel, int program);
    static OutgoingMessage controller (int channel, int number, int value);
    static OutgoingMessage pcm70Value (juce::uint8 channel, int parameter, int value);
    static OutgoingMessage pcm70Request (juce::uint8 channel, bool current, int program);
};

// The messages waiting for the unit, front first. Edits go to the front and replace what they make
// stale; reads join at the back.
class OutgoingQueue
{
public:
    using Entries = std::deque<OutgoingMessage>;

    bool empty() const noexcept { return entries.empty(); }
    size_t size() const noexcept { return entries.size(); }
    const OutgoingMessage& front() const { return entries.front(); }
    Entries::const_iterator begin() const noexcept { return entries.begin(); }
    Entries::const_iterator end() const noexcept { return entries.end(); }

    // At the back; a data request already waiting is not queued twice.
    void append (OutgoingMessage message);
    // At the front, ahead of every read.
    void prepend (OutgoingMessage message) { entries.push_front (std::move (message)); }
    void popFront() { entries.pop_front(); }
    void clear() noexcept { entries.clear(); }

    void removeRequests();
    // Data requests for a type of message (and, with an address, for that parameter).
    void removeRequestsFor (int type);
    bool holdsRequest (int type) const;
    bool holdsRequest (int type, int first, int second) const;
    bool holdsRecall() const;

    // What a new edit makes stale.
    // PCM 80/81 have one custom control (singleControl): any value of it; others: that control's.
    void removeCustomControlValues (int control, bool singleControl);
    void removeKeywordDumps();
    void removeControllers (int channel, int number);
    void removePcm70Values (int parameter);
    // A value of the parameter, and the value and display requests for it.
    void removeParameterTraffic (int type, int offset);

private:
    void removeIf (const std::function<bool (const OutgoingMessage&)>& shouldRemove);

    Entries entries;
};

} // namespace zelvano
