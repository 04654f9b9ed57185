/*
 * Opens, closes and reopens the MIDI ports and reports the outcome in the log and the status line.
 * connectMidi() is the main path: it closes the old connection, drops what was queued or running
 * for it, opens the ports, then the receive queue, and starts the input last. The first read is
 * only scheduled there, and a saved connection is retried when unitPorts says it is due.
 */
#include "editor/EditorEngine.h"
#include "presets/Identifiers.h"

namespace zelvano
{

namespace
{
constexpr double initialReadDelayMs = 500.0;
} // namespace

juce::File EditorEngine::connectionLogFile() const
{
    return unitPorts.logFile();
}

void EditorEngine::logMidiConnection (const juce::String& text) const
{
    unitPorts.log (text);
}

void EditorEngine::reportUnreadableHostState()
{
    // Before the first tick only the flag is set; nothing is logged or shown yet.
    if (!firstTickDone)
    {
        unreadableHostStateWaiting = true;
        return;
    }
    const juce::String text ("Project state could not be read - settings left as they were");
    logMidiConnection (text);
    updateStatus (text);
}

//==============================================================================
void EditorEngine::refreshMidiDevices()
{
    flushMidiSettings(); // the saved ports are read from the settings as last changed
    refreshMidiDevicesFor (savedSettings.tree());
}

void EditorEngine::refreshMidiDevicesFor (const juce::ValueTree& saved)
{
    unitPorts.refresh (
        { saved.getProperty (ids::inputId).toString(), saved.getProperty (ids::inputName).toString() },
        { saved.getProperty (ids::outputId).toString(), saved.getProperty (ids::outputName).toString() });

    ui->midiDevicesChanged();
    updateStatus ("MIDI devices refreshed");
}

void EditorEngine::closeMidiConnection()
{
    // The queue closes first, so that messages still arriving while the ports close are not kept.
    receiveQueue.close();
    unitPorts.close();
}

void EditorEngine::connectMidi()
{
    logMidiConnection ("CONNECT begin");

    closeMidiConnection();
    resetDuplexGuard();

    // All of this comes before the port checks, so a connection attempt that fails leaves no old
    // requests, reads or syncs behind.
    outgoing.clear();
    events.cancelDisplayRefresh();
    pendingDisplayRequest.key = -1;
    resetRequestTracker();

    endActivity (Activity::factorySync, ActivityEnd::reconnect);
    endReads (ActivityEnd::reconnect);
    endActivity (Activity::initialRead, ActivityEnd::reconnect);

    // The old ports are already closed here, so a missing selection leaves the editor
    // disconnected.
    if (!hasSelectedInput() || !hasSelectedOutput())
    {
        logMidiConnection ("FAILED: select both input and output");
        updateStatus ("MIDI CONNECTION FAILED - select MIDI IN and OUT");
        return;
    }

    if (userLibrary.globalInput)
        userLibrary.globalInput (unitPorts.selectedInputIdentifier());

    // Every outcome but both returns with the receive queue still closed and no initial read
    // scheduled.
    switch (unitPorts.open (*this))
    {
    case UnitPorts::Opened::both:
        break;
    case UnitPorts::Opened::notSelected: // tested above
        return;
    case UnitPorts::Opened::outputFailed:
        updateStatus ("MIDI OUT could not be opened - check whether another application owns the port");
        return;
    case UnitPorts::Opened::inputFailed:
        updateStatus ("MIDI IN unavailable - free this port in Nuendo / other apps; see connection log");
        return;
    }

    // Open before the input starts, so its first message is not dropped.
    receiveQueue.open();
    unitPorts.startInput();

    logMidiConnection ("Input started; delayed initial read scheduled");
    // Only a deadline is set: connecting at 10000 ms makes the read due at 10500 ms.
    activityState.begin (Activity::initialRead);
    activityState.initialRead.dueMs = clock.nowMs() + initialReadDelayMs;
    updateStatus ("DIRECT MIDI IN / OUT: OPEN - INITIALIZING");
}

void EditorEngine::retryProjectMidiConnection (double now)
{
    if (unitPorts.takeDueReconnect (now))
        retrySavedMidiConnection();
}

void EditorEngine::scheduleProjectReconnect (const juce::ValueTree& tree)
{
    // Either the identifier or the name is enough to count as a saved port. The status line
    // changes only when the attempts are given up.
    const bool portsSaved = tree.hasProperty (ids::inputId) || tree.hasProperty (ids::inputName);
    if (unitPorts.scheduleReconnect (clock.nowMs(), portsSaved) == UnitPorts::Reconnect::givenUp)
        updateStatus ("Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry");
}

} // namespace zelvano
