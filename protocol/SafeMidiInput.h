#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <functional>
#include <memory>

#include "protocol/MidiPorts.h"

namespace zelvano::pcm91
{

// An owned MIDI input opened by identifier. Exists only behind the pointer openDevice returns;
// the owner calls stop() before releasing it. start, stop and destruction: message thread.
class SafeMidiInput
{
public:
    using LogFunction = std::function<void (const juce::String&)>;

    ~SafeMidiInput();

    // Opens the input through the given port system (JUCE's MIDI, or simulated units in tests).
    // Null when it cannot be opened; the input is not started. A non-empty log is called once
    // before the attempt.
    static std::unique_ptr<SafeMidiInput> openDevice (pcmIo::PortSystem& ports, const juce::String& identifier,
                                                      juce::MidiInputCallback* callback, const LogFunction& log);

    // The callback begins to receive on the platform's MIDI thread.
    bool start();
    void stop();

private:
    struct Impl
    {
        std::unique_ptr<pcmIo::InputPort> input;
    };

    explicit SafeMidiInput (std::unique_ptr<Impl> implementation);

    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (SafeMidiInput)
};

} // namespace zelvano::pcm91
