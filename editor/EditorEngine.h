#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include "editor/DefinitionList.h"
#include "editor/SessionState.h"
#include "editor/EngineActivity.h"
#include "editor/SessionCommands.h"
#include "editor/dispatch/DisplayTexts.h"
#include "editor/dispatch/UnitEvents.h"
#include "editor/link/LocalEdits.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitPorts.h"
#include "editor/programs/FactorySyncWalk.h"
#include "editor/programs/PresetDatabase.h"
#include "editor/programs/ProgramStore.h"
#include "editor/settings/AutomationIndex.h"
#include "editor/settings/HostAutomation.h"
#include "editor/settings/SavedSettings.h"
#include "editor/soft/SoftRows.h"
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
                     private UnitEvents::Root
{
public:
    //==============================================================================
    // What the engine needs from the window. Every call comes on the message
    // thread; the default bodies do nothing, so tests override only what they watch.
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

        // Rows of the current page. Matching: kind 0 and 3 by type and offset,
        // kind 1 (custom control) and kind 2 (keyword slot) by offset alone.
        // Showing a value never sends it back to the unit.
        virtual void rowsShowValue (int kind, int type, int offset, int value)
        {
            juce::ignoreUnused (kind, type, offset, value);
        }
        virtual void rowsSetTempoMode (int type, int offset, bool tempo) { juce::ignoreUnused (type, offset, tempo); }
        virtual void rowsSetDisplayText (int type, int offset, const juce::String& text)
        {
            juce::ignoreUnused (type, offset, text);
        }
        // Custom control rows (kind 1) with this offset; an empty name is ignored by the row.
        virtual void rowsSetName (int offset, const juce::String& name) { juce::ignoreUnused (offset, name); }
        // New display contexts: each row takes its page's.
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
    using ReceiveQueue = pcm91::MidiReceiveQueue<juce::MidiMessage>;

    // The display-text request that left last; the reply is taken only while all of it still holds.
    struct PendingDisplayRequest
    {
        int generation = 0;
        int key = -1; // -1 = none
        int raw = -1;
        bool tempo = false;
    };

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
    void setReceivedHook (std::function<void()> hook) { receivedHook = std::move (hook); }

    // Whether a tick would change anything now. False once nothing is queued to go, awaited, due,
    // pending or received, so the timer may rest until a received message, a command, a restore
    // or a host value gives it work again.
    bool hasTickWork() const;

    // What the engine tells the user library and asks of it; any of them may be empty.
    struct UserLibraryHooks
    {
        // Every received message but Active Sensing and Clock, on the input thread (the user
        // library's pushGlobal).
        std::function<void (const juce::MidiMessage&)> input;
        // Told the Direct MIDI In's identifier when connecting (the user library's setGlobalInput).
        std::function<void (const juce::String& identifier)> globalInput;
        // The user library's USER_PRESETS tree (its state) and the restore of one (a copy is handed over).
        std::function<juce::ValueTree()> state;
        std::function<void (const juce::ValueTree& userPresets)> restore;
    };
    // Set them before connecting (and clear them after closing): the input thread reads them
    // without a lock.
    void setUserLibraryHooks (UserLibraryHooks hooks) { userLibrary = std::move (hooks); }
    const UserLibraryHooks& getUserLibraryHooks() const noexcept { return userLibrary; }

    //==============================================================================
    // Connection
    void refreshMidiDevices() override;
    juce::File connectionLogFile() const;
    bool isInputOpen() const noexcept { return unitPorts.isInputOpen(); }
    bool isOutputOpen() const noexcept { return unitPorts.isOutputOpen(); }
    // The selected ports of the setup panel (index into inputDevices / outputDevices, -1 = none).
    bool hasSelectedInput() const noexcept { return unitPorts.hasSelectedInput(); }
    bool hasSelectedOutput() const noexcept { return unitPorts.hasSelectedOutput(); }
    // Closes the pair: receive queue, input, output (restore and shutdown).
    void closeMidiConnection();

    //==============================================================================
    // Display cache and contexts (worked out again by the engine whenever what they depend on changes)
    // Tells the Ui the cached texts of the current page's rows.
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
    bool isRequestAwaited() const noexcept { return requests.isAwaiting(); }

    //==============================================================================
    // Receive path: what the input thread queued, and the guard its packets are judged by.
    const ReceiveQueue& getReceiveQueue() const noexcept { return receiveQueue; }
    const pcm91::MidiDuplexGuard& getDuplexGuard() const noexcept { return duplexGuard; }
    // The unit's texts by value, with the generation every clear moves on.
    const DisplayTexts& getDisplayTexts() const noexcept { return events.displayTexts(); }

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
    const std::map<int, pcm91::EffectDump>& getPresetDatabase() const noexcept { return programStore.programs(); }
    // The parameter lists learnt from the unit, by algorithm (kept with the preset database).
    const std::map<int, std::vector<ParamDef>>& getAlgorithmDefinitions() const noexcept
    {
        return programStore.learntDefinitions();
    }
    const juce::Array<juce::MidiDeviceInfo>& getInputDevices() const noexcept { return unitPorts.inputs(); }
    const juce::Array<juce::MidiDeviceInfo>& getOutputDevices() const noexcept { return unitPorts.outputs(); }
    int getSelectedInputIndex() const noexcept { return unitPorts.selectedInput(); }
    int getSelectedOutputIndex() const noexcept { return unitPorts.selectedOutput(); }
    const juce::ValueTree& getMidiSettings() const noexcept { return savedSettings.tree(); }
    // The factory sync's progress (0..1), also handed to the window with each progress text.
    double getSyncProgress() const noexcept { return syncWalk.progress(); }
    // The session's clock (the window's fades run on it, so tests step them).
    pcmIo::Clock& getClock() const noexcept { return clock; }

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
    // The selection, the parameter set and the values, with the model facts worked out from them.
    const SessionState& session() const noexcept { return state; }
    // Model facts of the current selection (the session's).
    juce::uint8 currentProductCode() const { return state.currentProductCode(); }
    juce::String currentModelName() const { return state.currentModelName(); }
    bool acceptsProduct (juce::uint8 product) const { return state.acceptsProduct (product); }
    bool isSoftRowModel() const noexcept { return state.isSoftRowModel(); }
    bool isPcm70() const noexcept { return state.isPcm70(); }
    int factoryBankCount() const { return state.factoryBankCount(); }
    int factoryPresetCount() const { return state.factoryPresetCount(); }
    int selectedSoftMachine() const { return state.selectedSoftMachine(); }
    int midiChannelForMachine (int machine) const { return state.midiChannelForMachine (machine); }
    int currentMidiBankNumber() const { return state.currentMidiBankNumber(); }
    juce::String algorithmName (int algorithmNumber) const { return state.algorithmName (algorithmNumber); }
    ModelCatalogue catalogue() const { return state.catalogue(); }

    //==============================================================================
    // Program recall and read-back
    void recallPreset() override;
    void readHardwareSound() override;
    void resendCurrentState() override;
    // The window-free part of a model switch (also a reload of the current model): ends every
    // activity of the previous model, clamps deviceIdChoice into the model's list, builds its
    // default parameter set and page, loads its preset database and reports the heading.
    // Widgets, the request for the unit's program and the status text are the caller's.
    void resetForModel (int newModel);

    // Factory sync
    void startFactoryPresetSync() override;

    // Preset database
    juce::File factoryDatabaseFile() const;
    // Waits until the saves handed to the writer thread are on disk, and reports their failures
    // (and a finished sync's status) as the tick would.
    void finishPendingSaves() { finishPostedDatabaseSaves(); }
    // A finished sync's last save is still being written: its status line waits for it.
    bool isSyncSaveBeingWritten() const noexcept { return syncCompletionStatus.has_value(); }

    // Settings and snapshot trees, host automation
    juce::ValueTree captureParameterSnapshot() const;
    void restoreParameterSnapshot (const juce::ValueTree& tree);
    // Rebuilds the saved settings and tells the host now (when publishing is not held back).
    void publishMidiSettings();
    // A change the saved settings must show: published once, at the end of the tick, with every
    // change made until then. Nothing is marked while publishing is held back.
    void settingsChanged() override;
    // Makes a publish that is due now (the host saves the state between ticks, a restore replaces it).
    void flushMidiSettings();
    bool isSettingsPublishDue() const noexcept { return savedSettings.isPublishDue(); }
    void restoreMidiSettings (const juce::ValueTree& tree);
    // A state the host handed back that could not be read: the status line and the connection log
    // say so (after the first tick's start-up); nothing else changes.
    void reportUnreadableHostState();
    void restoreUserPresetLibrary (const juce::ValueTree& tree);
    void publishAutomationValue (const ParamDef& definition, int value, bool gesture);
    void applyAutomationValue (const juce::String& id, int value);
    juce::String automationIdFor (const ParamDef& definition) const;

    // Soft-row presets and the machine profile (PCM 92/96; on other models these change nothing),
    // held by SoftRows.
    int currentSoftPresetKey() const { return softRows.currentPresetKey(); }
    // The machine and algorithm combos' commands (published like every other command).
    void selectSoftMachine (int machineId) override { softRows.selectMachine (machineId); }
    void selectSoftAlgorithm (int algorithmId) override { softRows.selectAlgorithm (algorithmId); }

private:
    friend struct EngineTestAccess;

    //==============================================================================
    // Internal steps of the commands, the send loop and the dispatch.

    // Send loop and connection
    void drainIncomingMidi();
    // Appends at the back; a data request identical to one already queued is dropped.
    void queueMessage (OutgoingMessage message) { outgoing.append (std::move (message)); }
    void beginLocalMidiEdit();
    void retryProjectMidiConnection (double now);
    void logMidiConnection (const juce::String& text) const;
    void connectMidi();
    // After a restore of saved settings: schedules the next reconnect attempt 1000 ms
    // from now while the saved ports stay closed, at most 12 attempts in all.
    void scheduleProjectReconnect (const juce::ValueTree& savedSettings);
    // A scheduled project reconnect attempt: reconnects with the current state, so nothing
    // changed since the restore is rolled back.
    void retrySavedMidiConnection();
    // Lists the ports again and selects the ports saved in these settings' properties.
    void refreshMidiDevicesFor (const juce::ValueTree& saved);

    // Dispatch (message thread, from drainIncomingMidi), held by UnitEvents.
    void processIncomingMidi (const juce::MidiMessage& message, juce::uint64 generation)
    {
        events.process (message, generation);
    }
    // Display cache and contexts
    void clearDisplayCache() { events.clearDisplayCache(); } // empties the cache and bumps its generation
    void refreshDisplayContexts() { events.refreshDisplayContexts(); }

    // Request tracker
    void releaseRequestTracker();                          // an answer arrived: next send not before now + 75
    void resetRequestTracker (bool delayNextSend = false); // next send now, or now + 75
    // Duplex guard: raising only ever moves the window later; both bump the generation.
    void raiseDuplexGuard (double untilMs);
    void resetDuplexGuard();

    // The one way an activity ends: its whole clean-up, and the texts the reason calls for. Does
    // nothing when it is not running. A sync ended by completion or time-out recalls the user's
    // program before its text. True: a sync's last save is written off the message thread, and its
    // failure is reported on a later tick (and named in the completion's status).
    bool endActivity (Activity which, ActivityEnd reason) override;
    // The read-back and the specification load, whichever runs.
    void endReads (ActivityEnd reason);

    void clearOutgoing() { outgoing.clear(); }

    // Program recall and read-back
    void requestCurrentEffect (bool current);
    bool applyStoredPreset (int bankNumber, int presetNumber);
    void applyEffectData (const pcm91::EffectDump& dump);
    // PCM 70: installs the parameter set of a program type (definitions, pages, algorithm).
    // Tabs and rows are the caller's.
    void setPCM70ProgramType (int programType);

    // Factory sync and preset database
    void beginFactorySyncPreset();
    void advanceFactorySync();
    void loadFactoryDatabase();
    // False when the file could not be written (the status line and the connection log say why).
    bool saveFactoryDatabase();
    // Waits until the saves posted to the writer thread are on disk, and reports their failures.
    void finishPostedDatabaseSaves();
    // Posts the save a busy lock kept out, once its time has come.
    void stepDatabaseRetry (double now);

    // Parameter reads and specification load
    void requestVisibleValues();
    void requestParameterDisplay (const ParamDef& definition);
    void requestAllParameterDisplays (bool displaysOnly);
    void requestCurrentParameterSpecs();
    void finishDynamicParameterLoad();

    // The soft rows' steps other concerns take (SoftRows says what each does).
    void saveCurrentSoftPresetSnapshot() { softRows.saveCurrentSnapshot(); }
    bool loadCurrentSoftPresetSnapshot() { return softRows.loadCurrentSnapshot(); }
    void buildSoftModelRows() { softRows.buildRows(); }
    void softBaseChannelChanged (int previousChoice) { softRows.baseChannelChanged (previousChoice); }
    void adoptCurrentSoftPresetKey() noexcept { softRows.adoptCurrentKey(); }
    void publishSoftRowSiblings (const ParamDef& edited, int value) { softRows.publishSiblings (edited, value); }

    // What the soft rows tell the session (SoftRows::Root).
    void softProfileChanged (const juce::String& heading) override;
    void softRowSiblingFollows (const ParamDef& sibling, int value) override;

    //==============================================================================
    // State. A window reads it through the accessors and writes none of it; tests that must set
    // up or inspect an internal go through EngineTestAccess. Times are milliseconds on the clock.

    // The selection, the parameter set and the values (SessionState.h).
    SessionState state;

    // PCM 92/96: the local recall memory, the bank selects a program change is read by, and the
    // machine profile.
    SoftRows softRows{ state, *this };

    // Outgoing queue and request tracker
    OutgoingQueue outgoing;
    RequestTracker requests;
    PendingDisplayRequest pendingDisplayRequest;
    LocalEdits localEdits;
    bool readyPending = false;

    // Receive path
    ReceiveQueue receiveQueue;
    pcm91::MidiDuplexGuard duplexGuard;

    // Connection: the ports, the reconnect schedule and the connection log
    UnitPorts unitPorts;

    // The activity and its data (EngineActivity.h).
    ActivityState activityState;

    // Where the factory sync is (the running flags and times are activityState.sync)
    FactorySyncWalk syncWalk;
    // A completed sync's last save is written off the message thread; its status line (one text
    // for a stored file, one for a failed save) waits for that write.
    struct SyncCompletionTexts
    {
        juce::String saved, notSaved;
    };
    std::optional<SyncCompletionTexts> syncCompletionStatus;
    // A database save another editor's lock kept out is tried again from the tick, at most a few
    // times in a row (0: none due).
    double databaseRetryDueMs = 0.0;
    int databaseRetries = 0;

    // Preset database: its programs and learnt lists, and their files.
    ProgramStore programStore;

    // Settings trees and project restore, and the host's side of automation
    SavedSettings savedSettings;
    HostAutomation hostAutomation;
    AutomationIndex automationIndex; // the definitions by id, for host values
    bool firstTickDone = false;
    // A refused host state reported before the first tick: shown after its start-up, whose own
    // texts would cover it.
    bool unreadableHostStateWaiting = false;
    UserLibraryHooks userLibrary;
    std::function<void()> receivedHook;

    pcmIo::Clock& clock;

    // What each received event changes, and the unit's texts and contexts (after the clock it reads).
    UnitEvents events{ state, softRows, requests, localEdits, duplexGuard, activityState, clock, *this };

    //==============================================================================
    // Timer steps, in the order tick() runs them. The read-back, sync, spec-load
    // and restore steps test their own times.
    void oneTimeStartup();
    void stepProjectRestore (double now);
    void stepInitialRead (double now);
    void stepFactorySync (double now);
    void stepReadBack (double now);
    void stepSpecLoad (double now);
    void stepDisplayRefresh (double now);
    bool stepRequestTracking (double now); // true when this tick may send
    bool stepSend (double now);            // false when a held request ends the tick
    void stepReady();

    // The program clamped into the current bank's list; show also has the window refill and select it.
    void clampProgram();
    void showProgramSelection();
    // The one writer of the header's "CH" value.
    void showChannel();

    bool saveFactoryDatabaseTo (const PresetDatabase::Target& target);
    PresetDatabase::Target currentDatabaseTarget() const;
    // A save from the tick (a sync's, a read-back's, a learnt list's): written off the message
    // thread; a failure is reported on a later tick.
    void postFactoryDatabaseSave (const PresetDatabase::Target& target);
    void reportPostedDatabaseSaves();
    void reportSave (const PresetDatabase::SaveResult& result);
    void carryOutReadsStop();
    // The factory sync's part of endActivity; a completion's status follows its last save's result.
    bool endFactorySync (ActivityEnd reason);

    // Settings restore (EngineSettings.cpp)
    bool settingsMayPublish(); // false while publishing is held back (asked for in a drain: remembered)
    void connectForSavedSettings (const juce::ValueTree& saved, bool recallSavedProgram);
    void replayHeldAutomation(); // takes the held host values out and applies them, ascending id order

    // A learnt list's specification (EngineDispatchHandlers.cpp).
    void handleParameterSpec (const pcm91::ParameterSpec& spec, double now);

    // What a program dump changes (programs/EngineProgramDump.cpp), and where a PCM 70 read-back's
    // dump is kept.
    void programDumpReceived (const pcm91::EffectDump& dump, juce::uint8 channelByte, bool answered,
                              double now) override;
    void storePCM70ReadBack (pcm91::EffectDump dump);

    // A parameter whose value changes how the texts of others read.
    static bool changesOtherDisplays (const juce::String& name) { return UnitEvents::changesOtherDisplays (name); }

    // What received events tell the session (UnitEvents::Root; updateStatus, settingsChanged and
    // endActivity serve it too).
    void requestAnswered() override { releaseRequestTracker(); }
    void forgetQueuedTraffic() override;
    bool showStoredProgram (int bankNumber, int presetNumber) override
    {
        return applyStoredPreset (bankNumber, presetNumber);
    }
    void programSelectionChanged() override { showProgramSelection(); }
    void valueReachesHost (const ParamDef& definition, int value) override
    {
        publishAutomationValue (definition, value, false);
    }
    void showReceivedValue (int kind, int type, int offset, int value) override
    {
        ui->rowsShowValue (kind, type, offset, value);
    }
    void showReceivedTempoMode (int type, int offset, bool tempo) override
    {
        ui->rowsSetTempoMode (type, offset, tempo);
    }
    void showReceivedText (int type, int offset, const juce::String& text) override
    {
        ui->rowsSetDisplayText (type, offset, text);
    }
    void showReceivedControlName (int offset, const juce::String& name) override { ui->rowsSetName (offset, name); }
    void displayContextsChanged (const PageContexts& contexts) override { ui->displayContextsChanged (contexts); }
    void displayTextWanted (const ParamDef& definition) override { requestParameterDisplay (definition); }
    bool takeDisplayRequest (int key, int raw, int generation, bool tempo) override;
    void logConnection (const juce::String& text) override { logMidiConnection (text); }
    void parameterSpecReceived (const pcm91::ParameterSpec& spec, double now) override
    {
        handleParameterSpec (spec, now);
    }

    Ui nullUi;
    Ui* ui = &nullUi;

    JUCE_DECLARE_NON_COPYABLE (EditorEngine)
};

} // namespace zelvano
