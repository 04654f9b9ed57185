#pragma once

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/UnitPorts.h"
#include "editor/programs/DatabaseSaves.h"
#include "editor/programs/FactorySyncWalk.h"
#include "protocol/Clock.h"

namespace zelvano
{

// The factory preset sync: recalls every factory program of a PCM 70 to PCM 91 in turn, reads its
// dump back and keeps it in the preset database. Its running flag and times are the activity's
// (ActivityState::sync); where the walk is, is its own. Message thread only.
class FactorySync
{
public:
    // What the sync tells the session or needs from it.
    struct Root
    {
        virtual ~Root() = default;
        virtual void updateStatus (const juce::String& text) = 0;
        // The progress bar's text and fraction (0..1).
        virtual void showSyncProgress (const juce::String& text, double fraction) = 0;
        virtual void syncRunningChanged (bool running) = 0;
        // Opens the selected ports (the sync needs both).
        virtual void connectMidi() = 0;
        // Another activity gives way to the sync (or the sync ends itself through the session).
        virtual bool endActivity (Activity which, ActivityEnd reason) = 0;
        virtual void resetRequestTracker (bool delayNextSend) = 0;
        // A PCM 70 walk starts: nothing left from before (a display refresh, "READY", edits the
        // unit has not confirmed, the echo window, a held request) may act on its answers.
        virtual void pcm70SyncStarting() = 0;
        // The sync is over: the user's program is recalled and read back.
        virtual void recallPreset() = 0;
        // Host values held for a restore must not be replayed once the sync has taken over.
        virtual void dropHeldHostValues() = 0;
    };

    FactorySync (const SessionState& session, ActivityState& activity, OutgoingQueue& outgoing, const UnitPorts& ports,
                 DatabaseSaves& saves, pcmIo::Clock& clock, Root& root);

    // The Sync command: starts the walk from the first factory program.
    void start();
    // The tick's step: the request after the recall's echo window, and the time-outs.
    void step (double now);
    // The current program was stored: on to the next one, or the end.
    void advance();
    // The sync's part of ending the activity; a completion's status follows its last save's result.
    bool end (ActivityEnd reason);

    FactorySyncWalk& walk() noexcept { return syncWalk; }
    const FactorySyncWalk& walk() const noexcept { return syncWalk; }

private:
    bool isSyncing() const noexcept { return activity.isRunning (Activity::factorySync); }
    void beginPreset();

    const SessionState& state;
    ActivityState& activity;
    OutgoingQueue& outgoing;
    const UnitPorts& unitPorts;
    DatabaseSaves& saves;
    pcmIo::Clock& clock;
    Root& root;

    FactorySyncWalk syncWalk;
};

} // namespace zelvano
