#pragma once

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/dispatch/DisplayTexts.h"
#include "editor/link/LocalEdits.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitPorts.h"
#include "editor/programs/DatabaseSaves.h"
#include "editor/programs/FactorySync.h"
#include "model/ParamDef.h"
#include "protocol/Clock.h"
#include "protocol/PCM91SysEx.h"

namespace zelvano
{

// Program recall, the read-back that follows it, the Dump and Resend commands and applying a
// program dump to the session's values and parameter set. The read-back's step and time are the
// activity's (ActivityState::readBack). Message thread only.
class ProgramReader
{
public:
    // What the reader tells the session or needs from it.
    struct Root
    {
        virtual ~Root() = default;
        virtual void updateStatus (const juce::String& text) = 0;
        virtual void logMidiConnection (const juce::String& text) const = 0;
        virtual bool endActivity (Activity which, ActivityEnd reason) = 0;
        virtual void resetRequestTracker (bool delayNextSend) = 0;
        virtual void connectMidi() = 0;
        virtual void settingsChanged() = 0;
        // The unit's echo of what is sent is ignored until untilMs; a reset makes everything
        // received before it stale.
        virtual void raiseDuplexGuard (double untilMs) = 0;
        virtual void resetDuplexGuard() = 0;
        // The values or the parameter set changed: the display contexts are worked out again.
        virtual void refreshDisplayContexts() = 0;
        // Whether every row's text is to be asked for again once the link is quiet.
        virtual void setDisplayRefreshDue (bool due) = 0;
        // "READY" is due once what was queued has gone.
        virtual void readyDue() = 0;
        // PCM 92/96: the current program's values from the local recall memory; true when remembered.
        virtual bool loadCurrentSoftPresetSnapshot() = 0;
        // The resend is an edit of the unit's program: reads and the sync give way to it.
        virtual void beginLocalMidiEdit() = 0;
        virtual void publishAutomationValue (const ParamDef& definition, int value, bool gesture) = 0;
        // The Dump command started reading the unit's program.
        virtual void unitReadStarted() = 0;
        virtual void algorithmTitleChanged (const juce::String& title) = 0;
        // The definitions and pages were replaced (tabs and rows follow).
        virtual void parameterSetChanged() = 0;
        // Host values held for a restore must not be replayed after this recall or read.
        virtual void dropHeldHostValues() = 0;
        // The bank and program shown changed (the program list follows).
        virtual void programSelectionChanged() = 0;
        // Every row's text is to be asked for (a program of a known list arrived).
        virtual void allDisplayTextsWanted() = 0;
    };

    ProgramReader (SessionState& session, ActivityState& activity, OutgoingQueue& outgoing, RequestTracker& requests,
                   LocalEdits& localEdits, UnitPorts& ports, DisplayTexts& displayTexts, DatabaseSaves& saves,
                   FactorySync& sync, pcmIo::Clock& clock, Root& root);

    // The commands: recall of the selected program (and its read-back), Dump and Resend.
    void recallPreset();
    void readHardwareSound();
    void resendCurrentState();

    // The tick's step of the read-back: the edit-buffer requests, the stored program's, the time-out.
    void stepReadBack (double now);
    // Asks the unit for its edit buffer (current) or the selected stored program.
    void requestCurrentEffect (bool current);

    // Shows a program of the preset database; false when none is stored there.
    bool applyStoredPreset (int bankNumber, int presetNumber);
    // A program dump's values, algorithm and parameter set become the session's.
    void applyEffectData (const pcm91::EffectDump& dump);
    // PCM 70: installs the parameter set of a program type (definitions, pages, algorithm).
    // Tabs and rows are the caller's.
    void setPCM70ProgramType (int programType);

    // A program dump from the unit (answered: it answers the request awaited): a factory sync's
    // or a read-back's step, or the program the unit shows.
    void dumpReceived (const pcm91::EffectDump& dump, juce::uint8 channelByte, bool answered, double now);

private:
    // Where a PCM 70 read-back's dump is kept.
    void storePCM70ReadBack (pcm91::EffectDump dump);
    // Selects the dump's program, keeps the dump under its key, saves the database and shows the
    // selection.
    void fileProgram (const pcm91::EffectDump& dump);

    SessionState& state;
    ActivityState& activity;
    OutgoingQueue& outgoing;
    RequestTracker& requests;
    LocalEdits& localEdits;
    UnitPorts& unitPorts;
    DisplayTexts& displayTexts;
    DatabaseSaves& saves;
    FactorySync& sync;
    pcmIo::Clock& clock;
    Root& root;
};

} // namespace zelvano
