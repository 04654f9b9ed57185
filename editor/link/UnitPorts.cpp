/*
 * Keeps the lists of MIDI inputs and outputs, a selected index into each, and the one open pair,
 * and writes the connection log. refresh() has to run before open(), because the selections are
 * indices into the lists it fills. open() closes whatever was open, takes the output and then the
 * input, and leaves the input silent until startInput(). The reconnect methods only keep the due
 * time and the attempt count: scheduleReconnect() sets the time, takeDueReconnect() consumes it,
 * and the caller does the opening.
 */
#include "editor/link/UnitPorts.h"

namespace zelvano
{

namespace
{
constexpr double reconnectIntervalMs = 1000.0;
constexpr int maxReconnectAttempts = 12;
constexpr const char* logFileName = "MIDI_CONNECT_" ZELVANO_VERSION_STRING ".log";

// A port's name as the log may show it: the platform hands over whatever the device calls itself,
// so line breaks and other control characters are dropped and no name can forge a log line.
juce::String logSafeName (const juce::String& name)
{
    juce::String safe;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Drops the C0 range, DEL with the C1 range, and the Unicode line and paragraph
        // separators. A name of "A", line feed, "B" is logged as "AB".
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        if (!control)
            safe += juce::String::charToString (c);
    }
    return safe.trim();
}

int indexOfName (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    int found = -1;
    for (int i = 0; i < devices.size(); ++i)
        if (devices.getReference (i).name == name)
            found = i; // the last of several ports with that name
    return found;
}

// Applies a saved port to one selection: exact identifier match first, else the only port of that name.
void matchSavedPort (int& selection, const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& savedId,
                     const juce::String& savedName)
{
    if (savedId.isEmpty() && savedName.isEmpty())
    {
        // With nothing saved, a valid selection is kept. An empty device list leaves the index as
        // it was, so it never points at a port that does not exist.
        if (!juce::isPositiveAndBelow (selection, devices.size()) && !devices.isEmpty())
            selection = 0;
        return;
    }

    int exact = -1, byName = -1, nameCount = 0;
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);
        // When a name was saved too, the identifier alone is not enough: a device with the saved
        // identifier but another name is passed over and the name count decides.
        if (device.identifier == savedId && (savedName.isEmpty() || device.name == savedName))
            exact = i;
        if (device.name == savedName)
        {
            byName = i;
            ++nameCount;
        }
    }

    // Two ports sharing the saved name and no exact match end in -1, even if refresh() had just
    // found the earlier selection again. No port is picked by guesswork.
    if (exact >= 0)
        selection = exact;
    else if (nameCount == 1)
        selection = byName;
    else
        selection = -1;
}
} // namespace

UnitPorts::UnitPorts (pcmIo::PortSystem& portSystem, juce::File folder)
    : ports (portSystem), logFolder (std::move (folder))
{
}

UnitPorts::~UnitPorts()
{
    close();
}

juce::File UnitPorts::logFile() const
{
    return logFolder.getChildFile (logFileName);
}

void UnitPorts::log (const juce::String& text) const
{
    // The folder is checked on each call, so logging resumes once the folder can be created.
    if (!logFolder.isDirectory() && !logFolder.createDirectory().wasOk())
        return;

    juce::FileOutputStream stream (logFile()); // appends
    if (!stream.openedOk())
        return;

    // One line per entry, CR LF, UTF-8 without a byte-order mark.
    const auto line =
        (juce::Time::getCurrentTime().toISO8601 (true) + " " + text).replace ("\r\n", "\n").replace ("\n", "\r\n");
    // Existing CR LF pairs were first reduced to LF, so none turns into CR CR LF here. The null
    // line ending makes writeText leave the text as it is.
    stream.writeText (line + "\r\n", false, false, nullptr);
    stream.flush();
}

//==============================================================================
void UnitPorts::refresh (const SavedPort& savedInput, const SavedPort& savedOutput)
{
    // The names are copied before the lists are replaced, since the indices mean nothing in the
    // new lists.
    const auto shownInput = hasSelectedInput() ? inputDevices.getReference (selectedInputIndex).name : juce::String();
    const auto shownOutput =
        hasSelectedOutput() ? outputDevices.getReference (selectedOutputIndex).name : juce::String();

    inputDevices = ports.availableInputs();
    outputDevices = ports.availableOutputs();

    selectedInputIndex = shownInput.isNotEmpty() ? indexOfName (inputDevices, shownInput) : -1;
    selectedOutputIndex = shownOutput.isNotEmpty() ? indexOfName (outputDevices, shownOutput) : -1;

    matchSavedPort (selectedInputIndex, inputDevices, savedInput.identifier, savedInput.name);
    matchSavedPort (selectedOutputIndex, outputDevices, savedOutput.identifier, savedOutput.name);
}

juce::String UnitPorts::selectedInputIdentifier() const
{
    return hasSelectedInput() ? inputDevices.getReference (selectedInputIndex).identifier : juce::String();
}

//==============================================================================
UnitPorts::Opened UnitPorts::open (juce::MidiInputCallback& callback)
{
    close();
    if (!hasSelectedInput() || !hasSelectedOutput())
        return Opened::notSelected;

    // Copies, so the entries stay valid whatever happens to the lists during opening.
    const auto input = inputDevices.getReference (selectedInputIndex);
    const auto output = outputDevices.getReference (selectedOutputIndex);

    log ("Opening OUT: " + logSafeName (output.name));
    auto openedOutput = ports.openOutput (output.identifier);
    if (openedOutput == nullptr)
    {
        log ("FAILED: output open returned null");
        return Opened::outputFailed;
    }

    log ("OUT opened; opening IN: " + logSafeName (input.name));
    auto openedInput = pcm91::SafeMidiInput::openDevice (ports, input.identifier, &callback,
                                                         [this] (const juce::String& text) { log (text); });
    if (openedInput == nullptr)
    {
        log ("FAILED: input open returned null");
        return Opened::inputFailed; // the output just opened is released here
    }

    log ("IN opened");
    // The members are set only once both ports are open, so a failed open leaves both null and
    // never half a pair.
    midiOutput = std::move (openedOutput);
    midiInput = std::move (openedInput);

    log ("Starting output thread");
    midiOutput->startBackgroundThread();
    return Opened::both;
}

void UnitPorts::startInput()
{
    if (midiInput == nullptr)
        return;

    log ("Starting input");
    midiInput->start();
}

void UnitPorts::close()
{
    // The input is stopped before it is destroyed, and goes before the output. The null checks let
    // close() run repeatedly, as open() and the destructor rely on.
    if (midiInput != nullptr)
    {
        midiInput->stop();
        midiInput.reset();
    }

    if (midiOutput != nullptr)
    {
        midiOutput->stopBackgroundThread();
        midiOutput.reset();
    }
}

void UnitPorts::send (const juce::MidiMessage& message, double delayMs)
{
    // Without an open output the message is dropped, not kept for later.
    if (midiOutput != nullptr)
        midiOutput->sendSoon (message, delayMs);
}

//==============================================================================
UnitPorts::Reconnect UnitPorts::scheduleReconnect (double now, bool portsSaved)
{
    // Cleared first, so every result except scheduled leaves no attempt due.
    reconnectRetryAtMs = 0.0;
    if (isInputOpen() && isOutputOpen())
    {
        reconnectRetryCount = 0;
        return Reconnect::notNeeded;
    }

    if (!portsSaved)
        return Reconnect::notNeeded;

    // The count stays at 12 after giving up, so later calls give up too until cancelReconnect() or
    // an open pair resets it.
    if (reconnectRetryCount >= maxReconnectAttempts)
        return Reconnect::givenUp;

    reconnectRetryAtMs = now + reconnectIntervalMs;
    return Reconnect::scheduled;
}

bool UnitPorts::takeDueReconnect (double now)
{
    if (reconnectRetryAtMs <= 0.0 || reconnectRetryAtMs > now)
        return false;

    // Consuming the due time makes each schedule good for one attempt. Scheduled at 5000, it is
    // due at 6000: a call at 5999 returns false, one at 6000 returns true, and the next needs a
    // new scheduleReconnect().
    reconnectRetryAtMs = 0.0;
    if (isInputOpen() && isOutputOpen())
    {
        reconnectRetryCount = 0;
        return false;
    }

    ++reconnectRetryCount;
    log ("PROJECT auto-connect retry " + juce::String (reconnectRetryCount));
    return true;
}

void UnitPorts::cancelReconnect() noexcept
{
    reconnectRetryAtMs = 0.0;
    reconnectRetryCount = 0;
}

} // namespace zelvano
