#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/UserLibraryHooks.h"
#include "protocol/Clock.h"
#include "protocol/PCM91SysEx.h"

namespace zelvano
{
class DisplayTexts;
class OutgoingQueue;
class ProgramStore;
class RequestTracker;
class SettingsPublisher;
class SoftRows;
class UnitPorts;

// The road back from saved settings: restoring MIDI_SETTINGS or a PARAMETER_STATE snapshot, the
// first tick's start-up with the settings the host handed over, connecting to the saved ports
// (the reconnect attempts are handed to the ports while they stay closed) and the project
// restore that re-sends the state once the recall's read-back is over. Message thread only.
class ProjectRestore
{
public:
    // What the restore asks of the session: the model switch, the program shown, the connection,
    // the activities and the window's side of a restored parameter set.
    struct Root
    {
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

    // Everything referenced must outlive the restore.
    ProjectRestore (SessionState& session, DisplayTexts& displayTexts, ProgramStore& programStore, SoftRows& softRows,
                    UnitPorts& unitPorts, ActivityState& activities, const OutgoingQueue& outgoing,
                    const RequestTracker& requests, const UserLibraryHooks& userLibrary, SettingsPublisher& settings,
                    pcmIo::Clock& clock, Root& root);

    // Replaces the parameter set, the values and the texts by a PARAMETER_STATE; one that is not
    // (or holds no valid PARAM) changes nothing.
    void restoreSnapshot (const juce::ValueTree& tree);
    // Replaces the session by a MIDI_SETTINGS (anything else changes nothing): model, program,
    // snapshot, ports and library, then connects as saved.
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
    void step (double now);

private:
    friend struct EngineTestAccess;

    // Connects to the saved ports and, with a saved program, recalls it and arms the project
    // restore; otherwise schedules the next attempt while the saved ports stay closed.
    void connectForSaved (const juce::ValueTree& saved, bool recallSavedProgram);
    // After a restore of saved settings: schedules the next reconnect attempt 1000 ms
    // from now while the saved ports stay closed, at most 12 attempts in all.
    void scheduleReconnect (const juce::ValueTree& saved);

    SessionState& state;
    DisplayTexts& displayTexts;
    ProgramStore& programStore;
    SoftRows& softRows;
    UnitPorts& unitPorts;
    ActivityState& activityState;
    const OutgoingQueue& outgoing;
    const RequestTracker& requests;
    const UserLibraryHooks& userLibrary;
    SettingsPublisher& settings;
    pcmIo::Clock& clock;
    Root& root;

    bool startedUp = false;
    // A refused host state reported before the first tick: shown after its start-up, whose own
    // texts would cover it.
    bool unreadableHostStateWaiting = false;

    JUCE_DECLARE_NON_COPYABLE (ProjectRestore)
};

} // namespace zelvano
