#pragma once

#include "protocol/MidiPorts.h"

namespace zelvano::testSupport
{
// A machine with no MIDI ports at all: for tests, helper programs and benchmarks that need a port
// system but never a port.
class NoPorts final : public pcmIo::PortSystem
{
public:
    juce::Array<juce::MidiDeviceInfo> availableInputs() override { return {}; }
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override { return {}; }
    std::unique_ptr<pcmIo::InputPort> openInput (const juce::String&, juce::MidiInputCallback*) override
    {
        return nullptr;
    }
    std::unique_ptr<pcmIo::OutputPort> openOutput (const juce::String&) override { return nullptr; }
};
} // namespace zelvano::testSupport
