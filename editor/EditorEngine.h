#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include "editor/DefinitionList.h"
#include "editor/SessionState.h"
#include "editor/EngineActivity.h"
#include "editor/SessionCommands.h"
#include "editor/UserLibraryHooks.h"
#include "editor/dispatch/DisplayTexts.h"
#include "editor/dispatch/UnitEvents.h"
#include "editor/link/LocalEdits.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitLink.h"
#include "editor/link/UnitPorts.h"
#include "editor/programs/DatabaseSaves.h"
#include "editor/programs/FactorySync.h"
#include "editor/programs/PresetDatabase.h"
#include "editor/programs/ProgramReader.h"
#include "editor/programs/ProgramStore.h"
#include "editor/settings/ProjectRestore.h"
#include "editor/settings/SettingsPublisher.h"
#include "editor/soft/SoftRows.h"
#include "editor/specload/ListLearner.h"
#include "editor/specload/ParameterReads.h"
#include "model/AutomationIds.h"
#include "model/ModelCatalogue.h"
#include "model/PCMDisplay.h"
#include "model/ParamDef.h"
#include "presets/Identifiers.h"
#include "protocol/Clock.h"
#include "protocol/MidiPorts.h"
#include "protocol/MidiReceiveQueue.h"
#include "protocol/PCM91SysEx.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelvano
{
// The window-free half of the editor: everything that talks to the unit and the
// state it keeps. A window reads the session through the const accessors, changes
// it only through the commands and shows what the Ui calls tell it; tests drive it
// headless with a simulated unit and a ManualClock.
//
// Threads: handleIncomingMidiMessage runs on a MIDI input thread and touches only
// the receive queue, the duplex guard and the user library hook. Everything else
// runs on the message thread (tick() is the 8 ms timer's body).
class EditorEngine : public juce::MidiInputCallback,
                     public SessionCommands,
                     private SoftRows::Root,
                     private SettingsPublisher::Root,
                     private ProjectRestore::Root,
                     private UnitLink::Root,
                     private ParameterReads::Root,
                     private ListLearner::Root,
                     private DatabaseSaves::Root,
                     private FactorySync::Root,
                     private ProgramReader::Root,
                     private UnitEvents::Root
{
public:
    //==============================================================================
    // What the engine tells the window: what changed, in the session's words; the window reads
    // what it needs through the const accessors. Every call comes on the message thread; the
    // default bodies do nothing, so tests override only what they watch.
    class Ui
    {
    public:
        virtual ~Ui() = default;

        // The status line alone; the state indicator comes through setStateText.
        virtual void showStatus (const juce::String& text) { juce::ignoreUnused (text); }
        // The state indicator alone ("READING").
        virtual void setStateText (const juce::String& text) { juce::ignoreUnused (text); }
        virtual void setSyncButtonEnabled (bool enabled) { juce::ignoreUnused (enabled); }
        // Progress bar of the factory sync: its text and getSyncProgress() (0..1).
        virtual void setProgress (const juce::String& text, double fraction) { juce::ignoreUnused (text, fraction); }
        virtual void setAlgorithmTitle (const juce::String& text) { juce::ignoreUnused (text); }
        // definitions / pages / page changed: rebuild tabs and rows from the engine.
        virtual void parameterSetChanged() {}
        // Many values changed at once (rows re-read the engine's maps).
        virtual void valuesChanged() {}
        // bank / preset changed from the unit's side, or the program list's names
        // changed: refill the program list, select bank and preset, write the header.
        virtual void programSelectionChanged() {}
        // inputDevices / outputDevices or the chosen port indices changed.
        virtual void midiDevicesChanged() {}

        // One parameter's value changed (on the unit, from the host or a restore): kind 0 and 3 are
        // named by type and offset, kind 1 (custom control) and kind 2 (keyword slot) by offset
        // alone. Showing it never sends it back to the unit.
        virtual void valueChanged (int kind, int type, int offset, int value)
        {
            juce::ignoreUnused (kind, type, offset, value);
        }
        // A parameter's tempo mode, or the unit's text for its value, changed.
        virtual void tempoModeChanged (int type, int offset, bool tempo) { juce::ignoreUnused (type, offset, tempo); }
        virtual void displayTextChanged (int type, int offset, const juce::String& text)
        {
            juce::ignoreUnused (type, offset, text);
        }
        // The unit named the custom control (kind 1) at this offset; an empty name changes nothing.
        virtual void controlNameChanged (int offset, const juce::String& name) { juce::ignoreUnused (offset, name); }
        // The contexts the unit's values are read in changed, page by page.
        virtual void displayContextsChanged (const PageContexts& contexts) { juce::ignoreUnused (contexts); }

        // The engine switched to (or reloaded) a model: rebuild every model-dependent widget from
        // the engine's state (lists, captions, headings, tabs and rows), selecting without notification.
        virtual void modelConfigured() {}
        // machineChoice / softAlgorithmChoice were set from code: select them without notification.
        virtual void machineSelectionChanged() {}
        // The header's "CH" value (channelHeaderText()).
        virtual void setChannelText (const juce::String& text) { juce::ignoreUnused (text); }
    };

    // Host side of automation (empty in the standalone application).
    using AutomationCallbacks = zelvano::AutomationCallbacks;

    using ParamDef = zelvano::ParamDef;
    using ReceiveQueue = UnitLink::ReceiveQueue;
    using PendingDisplayRequest = UnitEvents::PendingDisplayRequest;

    //==============================================================================
    // presetDatabaseFolder holds the preset database files; connectionLogFolder the
    // connection log. Both are created when first written.
    EditorEngine (pcmIo::PortSystem& ports, pcmIo::Clock& clock, juce::File presetDatabaseFolder,
                  juce::File connectionLogFolder, AutomationCallbacks callbacks = {});
    ~EditorEngine() override;

    // The default folders the shells hand to the constructor: documents/Orbiquent/Zelvano for the
    // connection log, the user application data's Zelvano for the preset databases.
    static juce::File defaultConnectionLogFolder();
    static juce::File defaultPresetDatabaseFolder();

    // Null means no window (tests); the Ui must outlive the engine or be reset first.
    void setUi (Ui* newUi) noexcept;

    //==============================================================================
    // Send loop
    void tick(); // the 8 ms timer's body
    // A value the user, a row or the host changed: recorded, published and queued for the unit.
    void sendParameter (const ParamDef& definition, int value) override;

    // Input thread: the Direct MIDI In's callback.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    // Told on the input thread after a message joined the receive queue (the session wakes its
    // timer). Set it before connecting and clear it after closing: the input thread reads it unlocked.
    void setReceivedHook (std::function<void()> hook) { link.setReceivedHook (std::move (hook)); }

    // Whether a tick would change anything now. False once nothing is queued to go, awaited, due,
    // pending or received, so the timer may rest until a received message, a command, a restore
    // or a host value gives it work again.
    bool hasTickWork() const;

    // What the engine tells the user library and asks of it (UserLibraryHooks.h).
    using UserLibraryHooks = zelvano::UserLibraryHooks;
    // Set them before connecting (and clear them after closing): the input thread reads them
    // without a lock.
    void setUserLibraryHooks (UserLibraryHooks hooks) { userLibrary = std::move (hooks); }

    //==============================================================================
    // Connection
    void refreshMidiDevices() override;
    juce::File connectionLogFile() const { return link.logFile(); }
    bool isInputOpen() const noexcept { return link.ports().isInputOpen(); }
    bool isOutputOpen() const noexcept { return link.ports().isOutputOpen(); }
    // The selected ports of the setup panel (index into inputDevices / outputDevices, -1 = none).
    bool hasSelectedInput() const noexcept { return link.ports().hasSelectedInput(); }
    bool hasSelectedOutput() const noexcept { return link.ports().hasSelectedOutput(); }
    // Closes the pair: receive queue, input, output (restore and shutdown).
    void closeMidiConnection();

    //==============================================================================
    // Display cache and contexts (worked out again by the engine whenever what they depend on changes)
    // The context the unit's values on this page are read in.
    pcmDisplay::Context displayContextForPage (const juce::String& page) const
    {
        return events.displayContextForPage (page);
    }
    // Every page's context as the rows read values in them (what displayContextsChanged hands over).
    PageContexts displayContexts() const { return events.displayContexts(); }
    // The cached text of a kind-0 definition when it is valid for the current value and tempo flag.
    std::optional<juce::String> cachedDisplayText (const ParamDef& definition) const
    {
        return events.cachedDisplayText (definition);
    }
    // Definitions shown as rows on the current page: the window's rows (programLists::rowsOfPage).
    std::vector<ParamDef> currentPageDefinitions() const { return state.currentPageDefinitions(); }

    //==============================================================================
    // Request tracker
    bool isRequestAwaited() const noexcept { return link.tracker().isAwaiting(); }

    //==============================================================================
    // Receive path: what the input thread queued, and the guard its packets are judged by.
    const ReceiveQueue& getReceiveQueue() const noexcept { return link.receiveQueue(); }
    const pcm91::MidiDuplexGuard& getDuplexGuard() const noexcept { return link.duplexGuard(); }
    // The unit's texts by value, with the generation every clear moves on.
    const DisplayTexts& getDisplayTexts() const noexcept { return displayTexts; }

    //==============================================================================
    // What the engine is doing. activity() is the outer activity; activityStep() a read running
    // inside it (a project restore waits for its recall's read-back; a first read may be due
    // beside a read-back or specification load).
    Activity activity() const noexcept { return activityState.main; }
    Activity activityStep() const noexcept { return activityState.step; }
    bool isRunning (Activity a) const noexcept { return activityState.isRunning (a); }
    bool isSyncing() const noexcept { return isRunning (Activity::factorySync); }
    bool isReadingBack() const noexcept { return isRunning (Activity::readBack); }
    bool isProjectRestorePending() const noexcept { return isRunning (Activity::projectRestore); }
    // The state indicator's "reading": a first read due, a restore pending, a read-back or a sync.
    bool isReadingHardware() const noexcept
    {
        return isRunning (Activity::initialRead) || isRunning (Activity::projectRestore) || isReadingBack()
               || isSyncing();
    }

    // Shows a status text, and in the state indicator what stateIndicatorFor gives.
    void updateStatus (const juce::String& text) override;
    // The header indicator's text for a status text: "READY" for "READY", "READING" while the
    // engine reads from the unit, nothing (keep the shown text) while connected and healthy, and
    // the status text itself otherwise.
    std::optional<juce::String> stateIndicatorFor (const juce::String& status) const;

    //==============================================================================
    // Commands: what the window (or any other front) asks for. Each runs the whole sequence and
    // publishes the saved settings itself. Message thread. EngineCommands.cpp.

    // Model combo: switches model (configureModel) and publishes.
    void selectModel (int newModel) override;
    // PCM 70 firmware (2 or 3; anything else is 3): reloads the model.
    void selectFirmware (int firmwareNumber) override;
    // Device ID (or MIDI channel) choice, 1-based as the combo's ids: ends a sync and empties the
    // queue and the request tracker, then reloads the model's database for that ID (PCM 92/96:
    // refiles the Soft Row memory under the new base channel).
    void selectDeviceId (int choice) override;
    // Bank list index; on PCM 92/96 the values held are filed first. The program is clamped into
    // the new bank's list; nothing is sent to the unit.
    void selectBank (int bankIndex) override;
    // Program list index (clamped into the list); files the Soft Row values held, then recalls.
    void selectProgram (int programIndex) override;
    // Page of the current parameter list: tabs and rows follow, the visible values are asked for.
    void selectPage (const juce::String& newPage) override;
    // Index into inputDevices / outputDevices (-1 = none); nothing opens until connect().
    void selectInputPort (int index) override;
    void selectOutputPort (int index) override;
    // Opens the selected pair (connectMidi) and publishes.
    void connect() override;

    // Switches to (or reloads) a model: resetForModel, the window rebuilds (Ui::modelConfigured),
    // the unit's program is asked for when both ports are open, status "<model> selected".
    // Does not publish: the commands above do.
    void configureModel (int newModel);

    //==============================================================================
    // Read-only view of the session for the window and tests.
    int getModel() const noexcept { return state.model; }
    int getBank() const noexcept { return state.bank; }
    int getPreset() const noexcept { return state.preset; }
    int getAlgorithm() const noexcept { return state.algorithm; }
    int getPcm70Firmware() const noexcept { return state.pcm70Firmware; }
    int getDeviceIdChoice() const noexcept { return state.deviceIdChoice; }
    int getMachineChoice() const noexcept { return state.machineChoice; }
    int getSoftAlgorithmChoice() const noexcept { return state.softAlgorithmChoice; }
    const std::array<int, 4>& getMachineAlgorithms() const noexcept { return state.machineAlgorithm; }
    const std::vector<ParamDef>& getDefinitions() const noexcept { return state.definitions.all(); }
    const juce::StringArray& getPages() const noexcept { return state.pages; }
    const juce::String& getPage() const noexcept { return state.page; }
    const std::map<int, int>& getValues() const noexcept { return state.values; }
    const std::map<int, bool>& getTempoFlags() const noexcept { return state.tempoFlags; }
    const std::array<int, 4>& getKeywords() const noexcept { return state.keywords; }
    const std::map<int, pcm91::EffectDump>& getPresetDatabase() const noexcept
    {
        return databaseSaves.store().programs();
    }
    // The parameter lists learnt from the unit, by algorithm (kept with the preset database).
    const std::map<int, std::vector<ParamDef>>& getAlgorithmDefinitions() const noexcept
    {
        return databaseSaves.store().learntDefinitions();
    }
    const juce::Array<juce::MidiDeviceInfo>& getInputDevices() const noexcept { return link.ports().inputs(); }
    const juce::Array<juce::MidiDeviceInfo>& getOutputDevices() const noexcept { return link.ports().outputs(); }
    int getSelectedInputIndex() const noexcept { return link.ports().selectedInput(); }
    int getSelectedOutputIndex() const noexcept { return link.ports().selectedOutput(); }
    const juce::ValueTree& getMidiSettings() const noexcept { return settingsPublisher.tree(); }
    // The factory sync's progress (0..1), also handed to the window with each progress text.
    double getSyncProgress() const noexcept { return factorySync.walk().progress(); }
    // The session's clock (the window's fades run on it, so tests step them).
    pcmIo::Clock& getClock() const noexcept { return clock; }

    // The parts' own state, read-only, for tests and diagnostics: what each running activity has
    // done so far, the exchange with the unit, and the saved settings with the host's side.
    const ActivityState& activityData() const noexcept { return activityState; }
    const UnitLink& unitLink() const noexcept { return link; }
    const SettingsPublisher& settings() const noexcept { return settingsPublisher; }

    // The raw value a row of this definition shows: the keyword slot, the value held, or the
    // middle of its range.
    int rowValueFor (const ParamDef& definition) const { return state.rowValueFor (definition); }
    // Item texts of the program list for the current model, bank and firmware.
    juce::StringArray programListItems() const;
    // Header texts: "CH" (the unit's channel, on PCM 92/96 the selected machine's), "BANK"
    // (the bank's item text, on PCM 92/96 the MIDI bank number) and "PROG" (2 digits, 3 on PCM 92/96).
    juce::String channelHeaderText() const;
    juce::String bankHeaderText() const;
    juce::String programHeaderText() const;

    //==============================================================================
    // Model facts of the current selection (the session's).
    juce::uint8 currentProductCode() const { return state.currentProductCode(); }
    juce::String currentModelName() const { return state.currentModelName(); }
    bool isSoftRowModel() const noexcept { return state.isSoftRowModel(); }
    bool isPcm70() const noexcept { return state.isPcm70(); }
    int factoryBankCount() const { return state.factoryBankCount(); }
    int factoryPresetCount() const { return state.factoryPresetCount(); }
    int midiChannelForMachine (int machine) const { return state.midiChannelForMachine (machine); }
    int currentMidiBankNumber() const { return state.currentMidiBankNumber(); }
    juce::String algorithmName (int algorithmNumber) const { return state.algorithmName (algorithmNumber); }
    ModelCatalogue catalogue() const { return state.catalogue(); }

    //==============================================================================
    // Program recall and read-back
    void recallPreset() override { programReader.recallPreset(); }
    void readHardwareSound() override { programReader.readHardwareSound(); }
    void resendCurrentState() override { programReader.resendCurrentState(); }
    // The window-free part of a model switch (also a reload of the current model): ends every
    // activity of the previous model, clamps deviceIdChoice into the model's list, builds its
    // default parameter set and page, loads its preset database and reports the heading.
    // Widgets, the request for the unit's program and the status text are the caller's.
    void resetForModel (int newModel);

    // Factory sync
    void startFactoryPresetSync() override { factorySync.start(); }

    // Preset database
    juce::File factoryDatabaseFile() const { return databaseSaves.currentFile(); }
    // Waits until the saves handed to the writer thread are on disk, and reports their failures
    // (and a finished sync's status) as the tick would.
    void finishPendingSaves() { databaseSaves.finishPosted(); }
    // A finished sync's last save is still being written: its status line waits for it.
    bool isSyncSaveBeingWritten() const noexcept { return databaseSaves.isSyncSaveBeingWritten(); }

    // Settings and snapshot trees, host automation (SettingsPublisher.h, ProjectRestore.h)
    juce::ValueTree captureParameterSnapshot() const { return settingsPublisher.captureSnapshot(); }
    void restoreParameterSnapshot (const juce::ValueTree& tree) { projectRestore.restoreSnapshot (tree); }
    // Rebuilds the saved settings and tells the host now (when publishing is not held back).
    void publishMidiSettings() { settingsPublisher.publish(); }
    // A change the saved settings must show: published once, at the end of the tick, with every
    // change made until then. Nothing is marked while publishing is held back.
    void settingsChanged() override { settingsPublisher.changed(); }
    // Makes a publish that is due now (the host saves the state between ticks, a restore replaces it).
    void flushMidiSettings() { settingsPublisher.flush(); }
    bool isSettingsPublishDue() const noexcept { return settingsPublisher.isPublishDue(); }
    void restoreMidiSettings (const juce::ValueTree& tree) { projectRestore.restoreSettings (tree); }
    // A state the host handed back that could not be read: the status line and the connection log
    // say so (after the first tick's start-up); nothing else changes.
    void reportUnreadableHostState() { projectRestore.reportUnreadableHostState(); }
    void restoreUserPresetLibrary (const juce::ValueTree& tree) { projectRestore.restoreUserLibrary (tree); }
    void publishAutomationValue (const ParamDef& definition, int value, bool gesture) override
    {
        settingsPublisher.publishAutomationValue (definition, value, gesture);
    }
    void applyAutomationValue (const juce::String& id, int value)
    {
        settingsPublisher.applyAutomationValue (id, value);
    }
    juce::String automationIdFor (const ParamDef& definition) const
    {
        return settingsPublisher.automationIdFor (definition);
    }

    // Soft-row presets and the machine profile (PCM 92/96; on other models these change nothing),
    // held by SoftRows.
    int currentSoftPresetKey() const { return softRows.currentPresetKey(); }
    // The machine and algorithm combos' commands (published like every other command).
    void selectSoftMachine (int machineId) override { softRows.selectMachine (machineId); }
    void selectSoftAlgorithm (int algorithmId) override { softRows.selectAlgorithm (algorithmId); }

private:
    friend struct EngineTestAccess;

    //==============================================================================
    // The root's own steps: what no single part owns, because each touches several.

    // Tick steps, in the order tick() runs them between the parts' own steps. Each tests its own time.
    void stepInitialRead (double now);
    void stepDisplayRefresh (double now);
    void stepReady(); // after the link's sending
    // Hands what the input thread queued to the dispatch, with the settings and texts held for it.
    void drainIncomingMidi();

    // Connection: the link opens and closes; ending activities and the status texts are here.
    void connectMidi() override;
    // Lists the ports again and selects the ports saved in these settings' properties.
    void refreshMidiDevicesFor (const juce::ValueTree& saved);
    // Before a local edit goes out: the echo window opens, queued requests are dropped and held
    // back, and the reads and a sync end.
    void beginLocalMidiEdit() override;

    // The one way an activity ends: its whole clean-up, and the texts the reason calls for. Does
    // nothing when it is not running. A sync ended by completion or time-out recalls the user's
    // program before its text. True: a sync's last save is written off the message thread, and its
    // failure is reported on a later tick (and named in the completion's status).
    bool endActivity (Activity which, ActivityEnd reason) override;
    // The read-back and the specification load, whichever runs.
    void endReads (ActivityEnd reason);

    // The program clamped into the current bank's list; show also has the window refill and select it.
    void clampProgram();
    void showProgramSelection();
    // The one writer of the header's "CH" value.
    void showChannel();

    //==============================================================================
    // The parts, in construction order (each is handed the ones above it). A window reads them
    // through the accessors and writes none of them; tests that must set up or inspect an
    // internal go through EngineTestAccess. Times are milliseconds on the clock.

    // The selection, the parameter set and the values (SessionState.h).
    SessionState state;

    // PCM 92/96: the local recall memory, the bank selects a program change is read by, and the
    // machine profile.
    SoftRows softRows{ state, *this };

    // "READY" is due once the queue and the activity have run out.
    bool readyPending = false;

    // The unit's texts by value, read by the dispatch, the reader and the settings.
    DisplayTexts displayTexts;

    // The exchange with the unit: queue, request tracker, local edits, ports, receive queue and
    // duplex guard (UnitLink.h).
    UnitLink link;

    // The activity and its data (EngineActivity.h).
    ActivityState activityState;

    UserLibraryHooks userLibrary;

    // Preset database: its programs and learnt lists, their files and what saving them came to.
    DatabaseSaves databaseSaves;
    // The factory sync and where its walk is (its running flags and times are activityState.sync).
    FactorySync factorySync;
    // Recall, read-back, Dump and Resend, and applying a program dump.
    ProgramReader programReader;

    pcmIo::Clock& clock;

    // The saved settings and their publishing with the host's side of automation, and the road
    // back from them.
    SettingsPublisher settingsPublisher;
    ProjectRestore projectRestore;

    // Parameter reads and learning an algorithm's parameter list (specload/).
    ParameterReads parameterReads;
    ListLearner listLearner;

    // What each received event changes (after the link and the clock it reads).
    UnitEvents events{ state,        softRows, link.tracker(), link.localEdits(), link.duplexGuard(), activityState,
                       displayTexts, clock,    *this };

    Ui nullUi;
    Ui* ui = &nullUi;

    //==============================================================================
    // What the parts tell the root, one block per part. updateStatus, settingsChanged,
    // publishAutomationValue, recallPreset and refreshMidiDevices serve as commands too (public);
    // endActivity, connectMidi and beginLocalMidiEdit are the root's own steps above.

    // Several parts': the link's and the dispatch's pieces they reach through the root.
    void logMidiConnection (const juce::String& text) const override { link.log (text); }
    void resetRequestTracker (bool delayNextSend = false) override { link.resetRequestTracker (delayNextSend); }
    void raiseDuplexGuard (double untilMs) override { link.raiseDuplexGuard (untilMs); }
    void resetDuplexGuard() override { link.resetDuplexGuard(); }
    void refreshDisplayContexts() override { events.refreshDisplayContexts(); }
    void dropHeldHostValues() override { settingsPublisher.dropHeldHostValues(); }
    void programSelectionChanged() override { showProgramSelection(); }
    bool showStoredProgram (int bankNumber, int presetNumber) override
    {
        return programReader.applyStoredPreset (bankNumber, presetNumber);
    }

    // SoftRows::Root
    void softProfileChanged (const juce::String& heading) override;
    void softRowSiblingFollows (const ParamDef& sibling, int value) override;

    // UnitLink::Root
    void unitMessageReceived (const juce::MidiMessage& message, juce::uint64 generation) override;
    void readsStopped() override;
    void dumpRequestSent (int bank, int program, double replyDeadlineMs) override;
    bool pcm70ProgramRequestSent (double replyDeadlineMs) override;
    void recallSent (double now) override;
    void pcm70ProgramChangeSent (double settledMs) override;
    void displayRequestSent (int key) override { events.displayRequestSent (key); }

    // UnitEvents::Root
    void requestAnswered() override { link.releaseRequestTracker(); }
    void forgetQueuedTraffic() override;
    void valueReachesHost (const ParamDef& definition, int value) override
    {
        publishAutomationValue (definition, value, false);
    }
    void showReceivedValue (int kind, int type, int offset, int value) override
    {
        ui->valueChanged (kind, type, offset, value);
    }
    void showReceivedTempoMode (int type, int offset, bool tempo) override
    {
        ui->tempoModeChanged (type, offset, tempo);
    }
    void showReceivedText (int type, int offset, const juce::String& text) override
    {
        ui->displayTextChanged (type, offset, text);
    }
    void showReceivedControlName (int offset, const juce::String& name) override
    {
        ui->controlNameChanged (offset, name);
    }
    void displayContextsChanged (const PageContexts& contexts) override { ui->displayContextsChanged (contexts); }
    void displayTextWanted (const ParamDef& definition) override
    {
        parameterReads.requestParameterDisplay (definition);
    }
    void logConnection (const juce::String& text) override { link.log (text); }
    // What a program dump changes is the program reader's.
    void programDumpReceived (const pcm91::EffectDump& dump, juce::uint8 channelByte, bool answered,
                              double now) override
    {
        programReader.dumpReceived (dump, channelByte, answered, now);
    }
    void parameterSpecReceived (const pcm91::ParameterSpec& spec, double now) override
    {
        listLearner.handleParameterSpec (spec, now);
    }

    // DatabaseSaves::Root
    void programNamesChanged() override { showProgramSelection(); }

    // FactorySync::Root
    void showSyncProgress (const juce::String& text, double fraction) override { ui->setProgress (text, fraction); }
    void syncRunningChanged (bool running) override { ui->setSyncButtonEnabled (!running); }
    void pcm70SyncStarting() override;

    // ProgramReader::Root
    void setDisplayRefreshDue (bool due) override
    {
        if (due)
            events.askDisplayRefresh();
        else
            events.cancelDisplayRefresh();
    }
    void readyDue() override { readyPending = true; }
    bool loadCurrentSoftPresetSnapshot() override { return softRows.loadCurrentSnapshot(); }
    void unitReadStarted() override { ui->setStateText ("READING"); }
    void algorithmTitleChanged (const juce::String& title) override { ui->setAlgorithmTitle (title); }
    void parameterSetChanged() override { ui->parameterSetChanged(); }
    void allDisplayTextsWanted() override { parameterReads.requestAllParameterDisplays (true); }

    // ParameterReads::Root
    void readCurrentProgram() override;
    void wholeReadStarted() override;

    // ListLearner::Root
    void endListLoad (ActivityEnd reason) override;
    void saveLearntList() override;
    void parameterListReplaced() override;

    // SettingsPublisher::Root
    void applyHostValue (const ParamDef& definition, int value) override;

    // ProjectRestore::Root
    void switchToSavedModel (int newModel) override { configureModel (newModel); }
    void showRestoredProgramSelection() override { showProgramSelection(); }
    void showProgramData (const pcm91::EffectDump& dump) override { programReader.applyEffectData (dump); }
    void parameterSnapshotRestored (const juce::String& heading) override;
    void restoredPagesChanged() override;
    void closeUnitConnection() override { closeMidiConnection(); }
    void listPorts() override { refreshMidiDevices(); }
    void listPortsFor (const juce::ValueTree& saved) override { refreshMidiDevicesFor (saved); }
    void openSelectedPorts() override { connectMidi(); }
    void recallProgramOnUnit() override { recallPreset(); }
    void resendStateToUnit() override { resendCurrentState(); }

    JUCE_DECLARE_NON_COPYABLE (EditorEngine)
};

} // namespace zelvano
