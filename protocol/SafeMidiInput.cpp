/*
 * Wraps an input port from a port system for one owner. openDevice builds the object only once the
 * port has opened, so start and stop use the port without checking for null.
 */
#include "protocol/SafeMidiInput.h"

namespace zelvano::pcm91
{

SafeMidiInput::SafeMidiInput (std::unique_ptr<Impl> implementation) : impl (std::move (implementation)) {}

SafeMidiInput::~SafeMidiInput() = default;

std::unique_ptr<SafeMidiInput> SafeMidiInput::openDevice (pcmIo::PortSystem& ports, const juce::String& identifier,
                                                          juce::MidiInputCallback* callback, const LogFunction& log)
{
    if (log)
        log ("Opening JUCE/CoreMIDI input"); // the connection log's own words on every platform

    auto input = ports.openInput (identifier, callback);
    if (input == nullptr)
        return nullptr;

    auto impl = std::make_unique<Impl>();
    impl->input = std::move (input);
    // The constructor is private and out of std::make_unique's reach, so the object is made with
    // new.
    return std::unique_ptr<SafeMidiInput> (new SafeMidiInput (std::move (impl)));
}

bool SafeMidiInput::start()
{
    impl->input->start();
    return true;
}

void SafeMidiInput::stop()
{
    impl->input->stop();
}

} // namespace zelvano::pcm91
