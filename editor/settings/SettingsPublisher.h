#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/UserLibraryHooks.h"
#include "editor/settings/AutomationIndex.h"
#include "editor/settings/HostAutomation.h"
#include "editor/settings/SavedSettings.h"
#include "model/AutomationIds.h"
#include "model/ParamDef.h"
#include "protocol/Clock.h"
#include "protocol/PCM91SysEx.h"

namespace zelvano
{
class DisplayTexts;
class OutgoingQueue;
class ProgramStore;
class RequestTracker;
class SoftRowMemory;
class UnitPorts;

// The saved settings (MIDI_SETTINGS with its PARAMETER_STATE snapshot), published once per tick,
// the host's side of automation, and the road back: restoring saved settings or a snapshot, the
// project restore that re-sends them once the unit answered, and the reconnect attempts handed to
// the ports while the saved ones stay closed. Message thread only.
class SettingsPublisher
{
public:
    // What the publisher asks of the session: the model switch, the program shown, the connection,
    // the activities and the window's side of a restored parameter set.
    struct Root
    {
        // A host value found its parameter: the rows show it and it goes on as the user's own edit.
        virtual void applyHostValue (const ParamDef& definition, int value) = 0;
        // Switches to (or reloads) the saved model, as the model combo does.
        virtual void switchToSavedModel (int model) = 0;
        // The restored bank and program: clamp the program into the bank's list and show both.
        virtual void showRestoredProgramSelection() = 0;
        // Shows a program from the preset database; false when it holds none there.
        virtual bool showStoredProgram (int bank, int preset) = 0;
        // Shows a program from its dump (a restore's saved algorithm when the database has none).
        virtual void showProgramData (const pcm91::EffectDump& dump) = 0;
        // A snapshot replaced the parameter set: contexts, machine selection, heading and rows follow.
        virtual void parameterSnapshotRestored (const juce::String& heading) = 0;
        // The page list was narrowed after the rows were told: they are built again.
        virtual void restoredPagesChanged() = 0;
        // Connection: close the pair, list the ports (from the saved settings, or from these
        // settings' port properties) and open the selected pair.
        virtual void closeUnitConnection() = 0;
        virtual void listPorts() = 0;
        virtual void listPortsFor (const juce::ValueTree& saved) = 0;
        virtual void openSelectedPorts() = 0;
        // Recalls the program shown on the unit, and re-sends the whole state to it.
        virtual void recallProgramOnUnit() = 0;
        virtual void resendStateToUnit() = 0;
        virtual bool endActivity (Activity which, ActivityEnd reason) = 0;
        virtual void updateStatus (const juce::String& text) = 0;

    protected:
        ~Root() = default;
    };

    // Everything referenced must outlive the publisher; callbacks go to the host.
    SettingsPublisher (SessionState& session, DisplayTexts& displayTexts, ProgramStore& programStore,
                       SoftRowMemory& softRows, UnitPorts& unitPorts, ActivityState& activities,
                       const OutgoingQueue& outgoing, const RequestTracker& requests,
                       const UserLibraryHooks& userLibrary, pcmIo::Clock& clock, AutomationCallbacks callbacks,
                       Root& root);

    //==============================================================================
    // Publishing
    const juce::ValueTree& tree() const noexcept { return saved.tree(); }
    // Rebuilds the saved settings and tells the host now (when publishing is not held back).
    void publish();
    // A change the saved settings must show: published once, at the end of the tick, with every
    // change made until then. Nothing is marked while publishing is held back.
    void changed();
    // Makes a publish that is due now (the host saves the state between ticks, a restore replaces it).
    void flush();
    bool isPublishDue() const noexcept { return saved.isPublishDue(); }
    // A drain of received messages publishes once, at its end: release says whether one was asked for.
    void holdForDrain() noexcept { saved.holdForDrain(); }
    bool releaseAfterDrain() noexcept { return saved.releaseAfterDrain(); }

    // The PARAMETER_STATE of the session as it is now.
    juce::ValueTree captureSnapshot() const;

    //==============================================================================
    // Restoring
    void restoreSnapshot (const juce::ValueTree& tree);
    void restoreSettings (const juce::ValueTree& tree);
    void restoreUserLibrary (const juce::ValueTree& tree);
    // A state the host handed back that could not be read: the status line and the connection log
    // say so (after the first tick's start-up); nothing else changes.
    void reportUnreadableHostState();
    // A scheduled project reconnect attempt: reconnects with the current state, so nothing
    // changed since the restore is rolled back.
    void retrySavedConnection();

    // The first tick's start-up: held host values, the first publish and the restore of the
    // settings the host handed over before it.
    bool hasStartedUp() const noexcept { return startedUp; }
    void startUp();
    // The tick's step: once the recall's read-back is over and the unit settled, the snapshot and
    // the held host values are applied and the state re-sent.
    void stepProjectRestore (double now);

    //==============================================================================
    // Host automation
    juce::String automationIdFor (const ParamDef& definition) const;
    void publishAutomationValue (const ParamDef& definition, int value, bool gesture);
    void applyAutomationValue (const juce::String& id, int value);
    // While a project restore is pending the session's edits are held under their ids, not sent.
    void holdHostValue (const ParamDef& definition, int value) { host.hold (automationIdFor (definition), value); }
    // Forgets the held values (the restore they were held for was given up).
    void dropHeldHostValues() noexcept { host.dropHeld(); }
    bool isReplayingHeldHostValues() const noexcept { return host.isReplayingHeld(); }

private:
    friend struct EngineTestAccess;

    bool mayPublish(); // false while publishing is held back (asked for in a drain: remembered)
    juce::ValueTree portProperties() const;
    juce::ValueTree buildTree() const;
    void connectForSaved (const juce::ValueTree& savedTree, bool recallSavedProgram);
    // After a restore of saved settings: schedules the next reconnect attempt 1000 ms
    // from now while the saved ports stay closed, at most 12 attempts in all.
    void scheduleReconnect (const juce::ValueTree& savedTree);
    void replayHeld(); // takes the held host values out and applies them, ascending id order

    SessionState& state;
    DisplayTexts& displayTexts;
    ProgramStore& programStore;
    SoftRowMemory& softRows;
    UnitPorts& unitPorts;
    ActivityState& activityState;
    const OutgoingQueue& outgoing;
    const RequestTracker& requests;
    const UserLibraryHooks& userLibrary;
    pcmIo::Clock& clock;
    Root& root;

    SavedSettings saved;
    HostAutomation host;
    AutomationIndex automationIndex; // the definitions by id, for host values
    bool startedUp = false;
    // A refused host state reported before the first tick: shown after its start-up, whose own
    // texts would cover it.
    bool unreadableHostStateWaiting = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsPublisher)
};

} // namespace zelvano
