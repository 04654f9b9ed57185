#include "editor/EditorEngine.h"
#include "presets/Identifiers.h"

namespace zelvano
{

namespace
{
constexpr double initialReadDelayMs = 500.0;
constexpr double reconnectIntervalMs = 1000.0;
constexpr int maxReconnectAttempts = 12;

// A port's name as the log may show it: the platform hands over whatever the device calls itself,
// so line breaks and other control characters are dropped and no name can forge a log line.
juce::String logSafeName (const juce::String& name)
{
    juce::String safe;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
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
        if (!juce::isPositiveAndBelow (selection, devices.size()) && !devices.isEmpty())
            selection = 0;
        return;
    }

    int exact = -1, byName = -1, nameCount = 0;
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);
        if (device.identifier == savedId && (savedName.isEmpty() || device.name == savedName))
            exact = i;
        if (device.name == savedName)
        {
            byName = i;
            ++nameCount;
        }
    }

    if (exact >= 0)
        selection = exact;
    else if (nameCount == 1)
        selection = byName;
    else
        selection = -1;
}
} // namespace

juce::File EditorEngine::connectionLogFile() const
{
    return connectionLogFolder.getChildFile (connectionLogFileName);
}

void EditorEngine::logMidiConnection (const juce::String& text) const
{
    if (!connectionLogFolder.isDirectory() && !connectionLogFolder.createDirectory().wasOk())
        return;

    juce::FileOutputStream stream (connectionLogFile()); // appends
    if (!stream.openedOk())
        return;

    // One line per entry, CR LF, UTF-8 without a byte-order mark.
    const auto line =
        (juce::Time::getCurrentTime().toISO8601 (true) + " " + text).replace ("\r\n", "\n").replace ("\n", "\r\n");
    stream.writeText (line + "\r\n", false, false, nullptr);
    stream.flush();
}

//==============================================================================
void EditorEngine::refreshMidiDevices()
{
    const auto shownInput = hasSelectedInput() ? inputDevices.getReference (selectedInputIndex).name : juce::String();
    const auto shownOutput =
        hasSelectedOutput() ? outputDevices.getReference (selectedOutputIndex).name : juce::String();

    inputDevices = ports.availableInputs();
    outputDevices = ports.availableOutputs();

    selectedInputIndex = shownInput.isNotEmpty() ? indexOfName (inputDevices, shownInput) : -1;
    selectedOutputIndex = shownOutput.isNotEmpty() ? indexOfName (outputDevices, shownOutput) : -1;

    matchSavedPort (selectedInputIndex, inputDevices, midiSettings.getProperty (ids::inputId).toString(),
                    midiSettings.getProperty (ids::inputName).toString());
    matchSavedPort (selectedOutputIndex, outputDevices, midiSettings.getProperty (ids::outputId).toString(),
                    midiSettings.getProperty (ids::outputName).toString());

    ui->midiDevicesChanged();
    updateStatus ("MIDI devices refreshed");
}

void EditorEngine::closeMidiConnection()
{
    receiveQueue.close();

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

void EditorEngine::connectMidi()
{
    logMidiConnection ("CONNECT begin");

    closeMidiConnection();
    resetDuplexGuard();

    outgoing.clear();
    displayRefreshPending = false;
    pendingDisplayRequest.key = -1;
    resetRequestTracker();

    endActivity (Activity::factorySync, ActivityEnd::reconnect);
    endReads (ActivityEnd::reconnect);
    endActivity (Activity::initialRead, ActivityEnd::reconnect);

    if (!hasSelectedInput() || !hasSelectedOutput())
    {
        logMidiConnection ("FAILED: select both input and output");
        updateStatus ("MIDI CONNECTION FAILED - select MIDI IN and OUT");
        return;
    }

    const auto input = inputDevices.getReference (selectedInputIndex);
    const auto output = outputDevices.getReference (selectedOutputIndex);

    if (userLibrary.globalInput)
        userLibrary.globalInput (input.identifier);

    logMidiConnection ("Opening OUT: " + logSafeName (output.name));
    auto openedOutput = ports.openOutput (output.identifier);
    if (openedOutput == nullptr)
    {
        logMidiConnection ("FAILED: output open returned null");
        updateStatus ("MIDI OUT could not be opened - check whether another application owns the port");
        return;
    }

    logMidiConnection ("OUT opened; opening IN: " + logSafeName (input.name));
    auto openedInput = pcm91::SafeMidiInput::openDevice (
        ports, input.identifier, this, [this] (const juce::String& text) { logMidiConnection (text); });
    if (openedInput == nullptr)
    {
        logMidiConnection ("FAILED: input open returned null");
        updateStatus ("MIDI IN unavailable - free this port in Nuendo / other apps; see connection log");
        return; // the output just opened is released here
    }

    logMidiConnection ("IN opened");
    midiOutput = std::move (openedOutput);
    midiInput = std::move (openedInput);

    logMidiConnection ("Starting output thread");
    midiOutput->startBackgroundThread();

    receiveQueue.open();

    logMidiConnection ("Starting input");
    midiInput->start();

    logMidiConnection ("Input started; delayed initial read scheduled");
    activityState.begin (Activity::initialRead);
    activityState.initialRead.dueMs = clock.nowMs() + initialReadDelayMs;
    updateStatus ("DIRECT MIDI IN / OUT: OPEN - INITIALIZING");
}

void EditorEngine::retryProjectMidiConnection (double now)
{
    if (reconnectRetryAtMs <= 0.0 || reconnectRetryAtMs > now)
        return;

    reconnectRetryAtMs = 0.0;
    if (isInputOpen() && isOutputOpen())
    {
        reconnectRetryCount = 0;
        return;
    }

    ++reconnectRetryCount;
    logMidiConnection ("PROJECT auto-connect retry " + juce::String (reconnectRetryCount));
    retrySavedMidiConnection();
}

void EditorEngine::scheduleProjectReconnect (const juce::ValueTree& tree)
{
    reconnectRetryAtMs = 0.0;
    if (isInputOpen() && isOutputOpen())
    {
        reconnectRetryCount = 0;
        return;
    }

    if (!tree.hasProperty (ids::inputId) && !tree.hasProperty (ids::inputName))
        return;

    if (reconnectRetryCount >= maxReconnectAttempts)
        updateStatus ("Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry");
    else
        reconnectRetryAtMs = clock.nowMs() + reconnectIntervalMs;
}

} // namespace zelvano
