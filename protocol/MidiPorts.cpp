#include "protocol/MidiPorts.h"
#include "protocol/Clock.h"

namespace zelvano::pcmIo
{

Clock& systemClock()
{
    // Built on first use; C++ guarantees that this happens once even if several threads arrive
    // together.
    static SystemClock clock;
    return clock;
}

namespace
{
class JuceInput final : public InputPort
{
public:
    explicit JuceInput (std::unique_ptr<juce::MidiInput> in) : input (std::move (in)) {}
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutput final : public OutputPort
{
public:
    explicit JuceOutput (std::unique_ptr<juce::MidiOutput> out) : output (std::move (out)) {}
    void startBackgroundThread() override { output->startBackgroundThread(); }
    void stopBackgroundThread() override { output->stopBackgroundThread(); }
    void sendSoon (const juce::MidiMessage& message, double delayMs) override
    {
        // The sender thread runs on the plain millisecond counter and drops
        // anything scheduled in the past, so never pass it a test clock's time.
        juce::MidiBuffer buffer;
        buffer.addEvent (message, 0);
        // At 1000 samples per second one buffer position equals one millisecond, and the event at
        // position 0 leaves at the start time. A negative delay counts as zero.
        output->sendBlockOfMessages (buffer, juce::Time::getMillisecondCounter() + juce::jmax (0.0, delayMs), 1000.0);
    }

private:
    std::unique_ptr<juce::MidiOutput> output;
};
} // namespace

juce::Array<juce::MidiDeviceInfo> JucePortSystem::availableInputs()
{
    return juce::MidiInput::getAvailableDevices();
}
juce::Array<juce::MidiDeviceInfo> JucePortSystem::availableOutputs()
{
    return juce::MidiOutput::getAvailableDevices();
}

std::unique_ptr<InputPort> JucePortSystem::openInput (const juce::String& identifier, juce::MidiInputCallback* callback)
{
    // The wrappers use their device pointer without a test, so one is created only when the device
    // did open.
    if (auto in = juce::MidiInput::openDevice (identifier, callback))
        return std::make_unique<JuceInput> (std::move (in));
    return nullptr;
}

std::unique_ptr<OutputPort> JucePortSystem::openOutput (const juce::String& identifier)
{
    if (auto out = juce::MidiOutput::openDevice (identifier))
        return std::make_unique<JuceOutput> (std::move (out));
    return nullptr;
}

PortSystem& juceMidiPorts()
{
    static JucePortSystem ports;
    return ports;
}

} // namespace zelvano::pcmIo
