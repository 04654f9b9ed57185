#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

namespace zelvano::pcmIo
{

// The thin seam between the editor and the platform's MIDI. Production uses
// JUCE's devices; tests plug in a simulated unit.

class InputPort
{
public:
    virtual ~InputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class OutputPort
{
public:
    virtual ~OutputPort() = default;
    virtual void startBackgroundThread() = 0;
    virtual void stopBackgroundThread() = 0;
    // Hands one message to the sender, to leave about delayMs from now.
    // Call on the message thread.
    virtual void sendSoon (const juce::MidiMessage& message, double delayMs) = 0;
};

class PortSystem
{
public:
    virtual ~PortSystem() = default;
    virtual juce::Array<juce::MidiDeviceInfo> availableInputs() = 0;
    virtual juce::Array<juce::MidiDeviceInfo> availableOutputs() = 0;
    // Null when the device cannot be opened. The input is not started.
    virtual std::unique_ptr<InputPort> openInput (const juce::String& identifier,
                                                  juce::MidiInputCallback* callback) = 0;
    virtual std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) = 0;
};

// JUCE's MidiInput / MidiOutput.
class JucePortSystem final : public PortSystem
{
public:
    juce::Array<juce::MidiDeviceInfo> availableInputs() override;
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override;
    std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback* callback) override;
    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override;
};

PortSystem& juceMidiPorts();

} // namespace zelvano::pcmIo
