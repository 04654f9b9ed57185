// The session root: it builds and wires the parts, runs the tick's steps in order and hears what
// the link reports.

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"
#include "presets/Identifiers.h"

#include <utility>

namespace zelvano
{
using namespace engineTiming;

namespace
{
constexpr double initialReadDelayMs = 500.0;
} // namespace

EditorEngine::EditorEngine (pcmIo::PortSystem& portSystem, pcmIo::Clock& clockToUse, juce::File databaseFolder,
                            juce::File logFolder, AutomationCallbacks callbacks)
    : link (portSystem, std::move (logFolder), state, clockToUse, *this),
      databaseSaves (state, clockToUse, std::move (databaseFolder), *this),
      factorySync (state, activityState, link.queue(), link.ports(), databaseSaves, clockToUse, *this),
      programReader (state, activityState, link.queue(), link.tracker(), link.localEdits(), link.ports(), displayTexts,
                     databaseSaves, factorySync, clockToUse, *this),
      clock (clockToUse),
      settingsPublisher (state, displayTexts, link.ports(), activityState, userLibrary, std::move (callbacks), *this),
      projectRestore (state, displayTexts, databaseSaves.store(), softRows, link.ports(), activityState, link.queue(),
                      link.tracker(), userLibrary, settingsPublisher, clock, *this),
      parameterReads (state, activityState, link.ports(), link.queue(), link.tracker(), clock, *this),
      listLearner (state, activityState, link.ports(), link.queue(), link.tracker(), databaseSaves.store(),
                   parameterReads, clock, *this)
{
}

EditorEngine::~EditorEngine()
{
    // A sync cut short by closing keeps what it read; the window may already be gone.
    setUi (nullptr);
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    closeMidiConnection();
    // What a busy lock kept out of the file gets one more try: nothing else would write it.
    databaseSaves.finishPosted();
    if (databaseSaves.store().hasUnsavedChanges())
        databaseSaves.saveNow();
}

juce::File EditorEngine::defaultConnectionLogFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orbiquent")
        .getChildFile ("Zelvano");
}

juce::File EditorEngine::defaultPresetDatabaseFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zelvano");
}

void EditorEngine::setUi (Ui* newUi) noexcept
{
    ui = newUi != nullptr ? newUi : &nullUi;
}

//==============================================================================
// What the parameter reads and the list learner tell the root.
void EditorEngine::readCurrentProgram()
{
    programReader.requestCurrentEffect (true);
}

void EditorEngine::wholeReadStarted()
{
    readyPending = true;
    ui->setStateText ("READING");
}

void EditorEngine::endListLoad (ActivityEnd reason)
{
    endActivity (Activity::specLoad, reason);
}

void EditorEngine::saveLearntList()
{
    databaseSaves.post (databaseSaves.currentTarget());
}

void EditorEngine::parameterListReplaced()
{
    refreshDisplayContexts();
    ui->parameterSetChanged();
    settingsChanged();
}

//==============================================================================
void EditorEngine::updateStatus (const juce::String& text)
{
    ui->showStatus (text);
    if (auto indicator = stateIndicatorFor (text))
        ui->setStateText (*indicator);
}

//==============================================================================
// The tick
void EditorEngine::tick()
{
    if (!projectRestore.hasStartedUp())
        projectRestore.startUp();

    drainIncomingMidi();

    const auto now = clock.nowMs();
    // A scheduled project reconnect reconnects with the current state: nothing changed since the
    // restore is rolled back.
    if (link.ports().takeDueReconnect (now))
        projectRestore.retrySavedConnection();

    // Waits, among other things, for a recall still in the queue to leave before re-sending the state.
    projectRestore.step (now);

    stepInitialRead (now);
    // What the writer thread finished since the last tick: failures, names another editor stored,
    // a finished sync's status line.
    databaseSaves.reportPosted();
    factorySync.step (now);
    programReader.stepReadBack (now);
    listLearner.step (now);
    stepDisplayRefresh (now);
    databaseSaves.stepRetry (now);

    const bool maySend = link.stepRequestTracking (now);
    if (!maySend || link.stepSend (now)) // a held request ends the tick's sending
        stepReady();

    // Once a tick, after its work: every change the tick (and the time since the last one) made,
    // in one tree.
    flushMidiSettings();
}

bool EditorEngine::hasTickWork() const
{
    // The settings' one publish of a tick waits for that tick.
    if (!projectRestore.hasStartedUp() || link.hasWork() || isSettingsPublishDue())
        return true;
    // Every activity waits for a time or an answer that a tick looks for.
    if (activityState.main != Activity::idle || activityState.step != Activity::idle)
        return true;
    if (events.isDisplayRefreshPending() || databaseSaves.hasTickWork())
        return true;
    // "READY" is due on the next tick; while reads are stopped it waits for a command.
    return readyPending && link.queue().empty() && !link.tracker().hasGivenUp();
}

void EditorEngine::stepInitialRead (double now)
{
    if (!isRunning (Activity::initialRead) || activityState.initialRead.dueMs > now)
        return;

    endActivity (Activity::initialRead, ActivityEnd::completed);
    if (!isInputOpen() || !isOutputOpen())
        return;
    if (state.isSoftRowModel())
    {
        // Nothing is read from these: the status keeps its Soft Row text and the indicator goes idle.
        programReader.requestCurrentEffect (true);
        ui->setStateText ("READY");
        return;
    }
    link.log ("Queuing initial hardware read");
    programReader.requestCurrentEffect (true);
    updateStatus ("DIRECT MIDI IN / OUT: OPEN - READING HARDWARE");
}

void EditorEngine::stepDisplayRefresh (double now)
{
    if (events.isDisplayRefreshPending() && !isProjectRestorePending() && !isSyncing() && !isReadingBack()
        && isInputOpen() && isOutputOpen() && !link.tracker().requestsHeld (now))
    {
        events.cancelDisplayRefresh();
        parameterReads.requestAllParameterDisplays (false);
    }
}

void EditorEngine::stepReady()
{
    if (readyPending && link.queue().empty() && !link.tracker().isAwaiting() && !link.tracker().hasGivenUp()
        && !events.isDisplayRefreshPending() && activity() == Activity::idle)
    {
        readyPending = false;
        updateStatus ("READY");
    }
}

//==============================================================================
// What the link reports
void EditorEngine::unitMessageReceived (const juce::MidiMessage& message, juce::uint64 generation)
{
    events.process (message, generation);
}

void EditorEngine::readsStopped()
{
    endReads (ActivityEnd::readsStopped);
    endActivity (Activity::factorySync, ActivityEnd::readsStopped);

    updateStatus ("MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then Connect or Resend");
}

void EditorEngine::dumpRequestSent (int bank, int program, double replyDeadlineMs)
{
    // The sync's own time-out runs from here, not from when the request joined the queue
    // behind the recall's echo window.
    if (isSyncing() && activityState.sync.requestOutstanding && !state.isPcm70()
        && factorySync.walk().reads (bank, program))
        activityState.sync.deadlineMs = replyDeadlineMs;
}

bool EditorEngine::pcm70ProgramRequestSent (double replyDeadlineMs)
{
    if (!isSyncing())
        return false;
    activityState.sync.requestOutstanding = true;
    activityState.sync.deadlineMs = replyDeadlineMs;
    return true;
}

void EditorEngine::recallSent (double now)
{
    if (isProjectRestorePending())
        activityState.restore.notBeforeMs = now + projectRestoreDelayMs;
}

void EditorEngine::pcm70ProgramChangeSent (double settledMs)
{
    if (isSyncing())
        activityState.sync.requestDueMs = settledMs;
    else if (activityState.readBack.step == 1)
        activityState.readBack.deadlineMs = settledMs;
}

//==============================================================================
// Receive
void EditorEngine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    // The library sees every message, whatever the echo window says.
    link.receive (message, userLibrary.input);
}

void EditorEngine::drainIncomingMidi()
{
    if (link.receiveQueue().size() == 0)
        return;

    settingsPublisher.holdForDrain();
    displayTexts.holdForDrain();
    link.drainReceived();
    if (displayTexts.releaseAfterDrain())
        refreshDisplayContexts();
    if (settingsPublisher.releaseAfterDrain())
        settingsChanged();
}

//==============================================================================
// Connection
void EditorEngine::refreshMidiDevices()
{
    flushMidiSettings(); // the saved ports are read from the settings as last changed
    refreshMidiDevicesFor (getMidiSettings());
}

void EditorEngine::refreshMidiDevicesFor (const juce::ValueTree& saved)
{
    link.ports().refresh (
        { saved.getProperty (ids::inputId).toString(), saved.getProperty (ids::inputName).toString() },
        { saved.getProperty (ids::outputId).toString(), saved.getProperty (ids::outputName).toString() });

    ui->midiDevicesChanged();
    updateStatus ("MIDI devices refreshed");
}

void EditorEngine::closeMidiConnection()
{
    link.close();
}

void EditorEngine::connectMidi()
{
    link.log ("CONNECT begin");

    link.closeAndForget();
    events.forgetDisplayRequest();
    events.cancelDisplayRefresh();

    endActivity (Activity::factorySync, ActivityEnd::reconnect);
    endReads (ActivityEnd::reconnect);
    endActivity (Activity::initialRead, ActivityEnd::reconnect);

    if (!hasSelectedInput() || !hasSelectedOutput())
    {
        link.log ("FAILED: select both input and output");
        updateStatus ("MIDI CONNECTION FAILED - select MIDI IN and OUT");
        return;
    }

    if (userLibrary.globalInput)
        userLibrary.globalInput (link.ports().selectedInputIdentifier());

    switch (link.open (*this))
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

    link.log ("Input started; delayed initial read scheduled");
    activityState.begin (Activity::initialRead);
    activityState.initialRead.dueMs = clock.nowMs() + initialReadDelayMs;
    updateStatus ("DIRECT MIDI IN / OUT: OPEN - INITIALIZING");
}

//==============================================================================
// What the settings publisher and the project restore ask of the session.
void EditorEngine::applyHostValue (const ParamDef& definition, int value)
{
    ui->valueChanged (definition.kind, definition.type, definition.offset, value);
    sendParameter (definition, value);
}

void EditorEngine::parameterSnapshotRestored (const juce::String& heading)
{
    refreshDisplayContexts();
    ui->machineSelectionChanged();
    ui->setAlgorithmTitle (heading);
    ui->parameterSetChanged();
}

void EditorEngine::restoredPagesChanged()
{
    ui->parameterSetChanged();
}

//==============================================================================
void EditorEngine::softProfileChanged (const juce::String& heading)
{
    ui->machineSelectionChanged();
    ui->setAlgorithmTitle (heading);
    showChannel();
    ui->parameterSetChanged();
}

void EditorEngine::softRowSiblingFollows (const ParamDef& sibling, int value)
{
    publishAutomationValue (sibling, value, false);
}

void EditorEngine::pcm70SyncStarting()
{
    events.cancelDisplayRefresh();
    readyPending = false;
    link.localEdits().clear();
    resetDuplexGuard();
    link.tracker().releaseHold();
}

void EditorEngine::forgetQueuedTraffic()
{
    link.queue().clear();
    resetRequestTracker();
}

} // namespace zelvano
