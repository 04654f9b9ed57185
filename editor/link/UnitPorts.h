#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "protocol/MidiPorts.h"
#include "protocol/SafeMidiInput.h"

#include <memory>

namespace zelvano
{

// The unit's pair of ports over the port system: the lists to choose from, the chosen pair,
// the open input and output, the project's reconnect schedule and the connection log.
// Message thread only.
class UnitPorts
{
public:
    // logFolder holds the connection log; it is created when first written.
    UnitPorts (pcmIo::PortSystem& ports, juce::File logFolder);
    ~UnitPorts();

    //==============================================================================
    juce::File logFile() const;
    // Appends one line, stamped with the time; an unwritable folder loses it silently.
    void log (const juce::String& text) const;

    //==============================================================================
    // A port remembered in the saved settings (both empty = none).
    struct SavedPort
    {
        juce::String identifier, name;
    };
    // Lists the ports again. A selection stays on a port of the name it showed; a saved port is
    // then taken by exact identifier, else by its name when only one port has it; with nothing
    // saved an empty selection takes the first port.
    void refresh (const SavedPort& savedInput, const SavedPort& savedOutput);
    const juce::Array<juce::MidiDeviceInfo>& inputs() const noexcept { return inputDevices; }
    const juce::Array<juce::MidiDeviceInfo>& outputs() const noexcept { return outputDevices; }
    // Indices into the lists, -1 = none; nothing opens until open().
    int selectedInput() const noexcept { return selectedInputIndex; }
    int selectedOutput() const noexcept { return selectedOutputIndex; }
    void selectInput (int index) noexcept { selectedInputIndex = index; }
    void selectOutput (int index) noexcept { selectedOutputIndex = index; }
    bool hasSelectedInput() const noexcept
    {
        return juce::isPositiveAndBelow (selectedInputIndex, inputDevices.size());
    }
    bool hasSelectedOutput() const noexcept
    {
        return juce::isPositiveAndBelow (selectedOutputIndex, outputDevices.size());
    }
    // Empty when no input is selected.
    juce::String selectedInputIdentifier() const;

    //==============================================================================
    enum class Opened
    {
        both,
        notSelected,
        outputFailed,
        inputFailed // the output opened for it is released again
    };
    // Opens the selected pair, the output first, and starts the output's thread. The input stays
    // quiet until startInput(), so the receiving side can get ready first.
    Opened open (juce::MidiInputCallback& callback);
    void startInput();
    void close();
    bool isInputOpen() const noexcept { return midiInput != nullptr; }
    bool isOutputOpen() const noexcept { return midiOutput != nullptr; }
    // Hands a message to the open output, to leave about delayMs from now.
    void send (const juce::MidiMessage& message, double delayMs);

    //==============================================================================
    // The project's reconnect: after a restore the saved ports are tried again every 1000 ms
    // while they stay closed, 12 attempts in all.
    enum class Reconnect
    {
        notNeeded, // the pair is open, or no port was saved
        scheduled,
        givenUp
    };
    Reconnect scheduleReconnect (double now, bool portsSaved);
    // True when an attempt is due and the pair is still closed; the attempt is counted and logged.
    bool takeDueReconnect (double now);
    bool isReconnectScheduled() const noexcept { return reconnectRetryAtMs > 0.0; }
    // When the next attempt is due (0 = none scheduled), and the attempts made so far.
    double reconnectDueAt() const noexcept { return reconnectRetryAtMs; }
    int reconnectAttemptsMade() const noexcept { return reconnectRetryCount; }
    void cancelReconnect() noexcept;

private:
    pcmIo::PortSystem& ports;
    const juce::File logFolder;

    juce::Array<juce::MidiDeviceInfo> inputDevices, outputDevices;
    int selectedInputIndex = -1;
    int selectedOutputIndex = -1;
    std::unique_ptr<pcm91::SafeMidiInput> midiInput;
    std::unique_ptr<pcmIo::OutputPort> midiOutput;
    double reconnectRetryAtMs = 0.0;
    int reconnectRetryCount = 0;

    JUCE_DECLARE_NON_COPYABLE (UnitPorts)
};

} // namespace zelvano
