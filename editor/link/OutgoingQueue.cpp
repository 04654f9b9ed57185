/*
 * Builds each outgoing message as MIDI bytes plus a few fields saying what those bytes mean, and
 * keeps the waiting ones in order. The factories all end in one helper that fills the fields, and
 * the queue's searches and removals then compare those fields, not the bytes. The exception is the
 * duplicate check on appending, which looks at the bytes too. An edit must remove its stale
 * entries before its own messages are prepended, or the removal would take the new ones as well.
 */
#include "editor/link/OutgoingQueue.h"

#include "protocol/PCM91SysEx.h"

#include <algorithm>
#include <cstring>

namespace zelvano
{
namespace
{
OutgoingMessage make (OutgoingMessage::Kind kind, juce::MidiMessage message, int what = -1, int first = 0,
                      int second = 0)
{
    OutgoingMessage m;
    m.kind = kind;
    m.what = what;
    m.first = first;
    m.second = second;
    // The default message being replaced is short and owns no heap block, so JUCE's own move
    // assignment loses nothing here.
    m.message = std::move (message);
    return m;
}
} // namespace

OutgoingMessage& OutgoingMessage::operator= (OutgoingMessage&& other) noexcept
{
    // Without this check a self-assignment would move the message into the local below and lose
    // it.
    if (this == &other)
        return *this;
    kind = other.kind;
    what = other.what;
    first = other.first;
    second = other.second;
    // A moved-from message owns nothing, so the assignment below overwrites no block; the old one
    // goes with the local.
    const juce::MidiMessage replaced (std::move (message));
    message = std::move (other.message);
    return *this;
}

bool OutgoingMessage::isSameRequest (const OutgoingMessage& other) const noexcept
{
    // The fields hold only two of the five address bytes and neither product nor device, so the
    // bytes decide the rest. Sizes are compared first, which keeps memcmp within both buffers.
    return kind == Kind::request && other.kind == Kind::request && what == other.what && first == other.first
           && second == other.second && message.getRawDataSize() == other.message.getRawDataSize()
           && std::memcmp (message.getRawData(), other.message.getRawData(), (size_t) message.getRawDataSize()) == 0;
}

OutgoingMessage OutgoingMessage::parameterValue (juce::uint8 product, juce::uint8 device, int type, int offset,
                                                 int value, bool tempo)
{
    auto built = pcm91::makeParameterValue (product, device, type, offset, value, tempo);
    // The fields hold what the bytes say: the builder clamps type and offset.
    return make (Kind::parameterValue, std::move (built), juce::jlimit (0, 2, type), juce::jlimit (0, 127, offset));
}

OutgoingMessage OutgoingMessage::request (juce::uint8 product, juce::uint8 device, juce::uint8 type,
                                          const std::array<juce::uint8, 5>& address)
{
    // The builder clamps every byte to seven bits; the fields hold the same.
    return make (Kind::request, pcm91::makeDataRequest (product, device, type, address), juce::jmin (127, (int) type),
                 juce::jmin (127, (int) address[0]), juce::jmin (127, (int) address[1]));
}

OutgoingMessage OutgoingMessage::customControl (juce::uint8 product, juce::uint8 device, int control, int value)
{
    // A control of 7 is stored as 4; the value is in the bytes only.
    return make (Kind::customControl, pcm91::makeCustomControlValue (product, device, control, value), -1,
                 juce::jlimit (0, 4, control));
}

OutgoingMessage OutgoingMessage::keywordDump (juce::uint8 product, juce::uint8 device,
                                              const std::array<int, 4>& keywords)
{
    return make (Kind::keywordDump, pcm91::makeKeywordDump (product, device, keywords));
}

OutgoingMessage OutgoingMessage::presetRecall (juce::uint8 product, juce::uint8 device, int bank, int preset)
{
    // Bank and preset are not kept in the fields, so a queued recall can be recognised as one but
    // not told from another by them.
    return make (Kind::recall, pcm91::makePresetRecallMessage (product, device, bank, preset));
}

OutgoingMessage OutgoingMessage::programChange (int channel, int program)
{
    return make (Kind::recall, juce::MidiMessage::programChange (channel, program));
}

OutgoingMessage OutgoingMessage::controller (int channel, int number, int value)
{
    auto built = juce::MidiMessage::controllerEvent (channel, number, value);
    // The fields are read back from the finished message. It is passed as a copy because argument
    // order is unspecified: a move could empty it before the channel is read.
    return make (Kind::controller, built, -1, built.getChannel(), built.getControllerNumber());
}

OutgoingMessage OutgoingMessage::pcm70Value (juce::uint8 channel, int parameter, int value)
{
    return make (Kind::pcm70Value, pcm91::makePCM70ParameterValue (channel, parameter, value), -1,
                 juce::jlimit (0, 89, parameter));
}

OutgoingMessage OutgoingMessage::pcm70Request (juce::uint8 channel, bool current, int program)
{
    // The send loop looks for 0x60 to start waiting for an answer; a 0x61 request is sent without
    // one being awaited.
    return make (Kind::pcm70Request, pcm91::makePCM70EffectRequest (channel, current, program), current ? 0x60 : 0x61);
}

//==============================================================================
void OutgoingQueue::append (OutgoingMessage message)
{
    // The newcomer is dropped and the earlier request keeps its place. Other kinds, PCM 70
    // requests included, are appended even when identical. A request already sent has left the
    // queue, so it can be queued again.
    if (message.kind == OutgoingMessage::Kind::request
        && std::any_of (entries.begin(), entries.end(),
                        [&message] (const OutgoingMessage& queued) { return queued.isSameRequest (message); }))
        return;

    entries.push_back (std::move (message));
}

void OutgoingQueue::removeIf (const std::function<bool (const OutgoingMessage&)>& shouldRemove)
{
    // remove_if moves kept entries over removed ones: OutgoingMessage's own move assignment frees
    // what it overwrites (juce::MidiMessage's does not).
    entries.erase (std::remove_if (entries.begin(), entries.end(), shouldRemove), entries.end());
}

void OutgoingQueue::removeRequests()
{
    // Takes PCM 70 requests too, unlike the removal by type below; values, controllers and recalls
    // keep their order.
    removeIf ([] (const OutgoingMessage& m) { return m.isRequest(); });
}

void OutgoingQueue::removeRequestsFor (int type)
{
    removeIf ([type] (const OutgoingMessage& m) { return m.kind == OutgoingMessage::Kind::request && m.what == type; });
}

bool OutgoingQueue::holdsRequest (int type) const
{
    // Sees waiting requests only: one that was sent and is still awaited is not found here.
    return std::any_of (entries.begin(), entries.end(),
                        [type] (const OutgoingMessage& m)
                        { return m.kind == OutgoingMessage::Kind::request && m.what == type; });
}

bool OutgoingQueue::holdsRequest (int type, int first, int second) const
{
    return std::any_of (entries.begin(), entries.end(),
                        [&] (const OutgoingMessage& m) {
                            return m.kind == OutgoingMessage::Kind::request && m.what == type && m.first == first
                                   && m.second == second;
                        });
}

bool OutgoingQueue::holdsRecall() const
{
    return std::any_of (entries.begin(), entries.end(), [] (const OutgoingMessage& m) { return m.isRecall(); });
}

void OutgoingQueue::removeCustomControlValues (int control, bool singleControl)
{
    // With singleControl set, the control number is ignored and every queued custom control value
    // goes.
    removeIf ([&] (const OutgoingMessage& m)
              { return m.kind == OutgoingMessage::Kind::customControl && (singleControl || m.first == control); });
}

void OutgoingQueue::removeKeywordDumps()
{
    removeIf ([] (const OutgoingMessage& m) { return m.kind == OutgoingMessage::Kind::keywordDump; });
}

void OutgoingQueue::removeControllers (int channel, int number)
{
    // Both must match: controller 7 on channel 2 stays when controller 7 on channel 1 is replaced.
    removeIf ([&] (const OutgoingMessage& m)
              { return m.kind == OutgoingMessage::Kind::controller && m.first == channel && m.second == number; });
}

void OutgoingQueue::removePcm70Values (int parameter)
{
    removeIf ([&] (const OutgoingMessage& m)
              { return m.kind == OutgoingMessage::Kind::pcm70Value && m.first == parameter; });
}

void OutgoingQueue::removeParameterTraffic (int type, int offset)
{
    removeIf (
        [&] (const OutgoingMessage& m)
        {
            // The two kinds keep the parameter in different fields. For type 1, offset 20, a value
            // has what = 1 and first = 20, while a request has the message type in what, first = 1
            // and second = 20.
            if (m.kind == OutgoingMessage::Kind::parameterValue)
                return m.what == type && m.first == offset;
            if (m.kind == OutgoingMessage::Kind::request)
                return (m.what == pcm91::typeParameterValue || m.what == pcm91::typeParameterDisplay) && m.first == type
                       && m.second == offset;
            // Everything else stays, including effect dump requests, whose address is not a
            // parameter's.
            return false;
        });
}

} // namespace zelvano
