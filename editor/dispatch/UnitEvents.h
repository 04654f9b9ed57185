#pragma once

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/dispatch/DisplayTexts.h"
#include "editor/link/LocalEdits.h"
#include "editor/link/RequestTracker.h"
#include "editor/soft/SoftRows.h"
#include "model/PCMDisplay.h"
#include "model/ParamDef.h"
#include "protocol/Clock.h"
#include "protocol/MidiReceiveQueue.h"
#include "protocol/PCM91SysEx.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace zelvano
{
namespace unitEvents
{
struct Controller;
struct ProgramChange;
struct ProgramChanged;
struct CustomControl;
} // namespace unitEvents

// What each message received from the unit changes: the gate it passes first, then the session
// state and the unit's texts (DisplayTexts, with the contexts values are read in). What
// follows elsewhere (the rows and the host hear a value, a program dump for the program reader, a
// specification for the list learner, a text to ask for) goes to the session through Root.
// Message thread only.
class UnitEvents
{
public:
    // What a received event tells the session or asks of it.
    struct Root
    {
        virtual void updateStatus (const juce::String& text) = 0;
        // A change the saved settings must show.
        virtual void settingsChanged() = 0;
        // The awaited request was answered: the next send waits a little.
        virtual void requestAnswered() = 0;
        // The unit went to another program: what was queued or awaited for the old one is dropped.
        virtual void forgetQueuedTraffic() = 0;
        virtual bool endActivity (Activity which, ActivityEnd reason) = 0;
        // The stored program's values are shown (true when one is stored for bank and preset).
        virtual bool showStoredProgram (int bank, int preset) = 0;
        // bank / preset changed from the unit's side.
        virtual void programSelectionChanged() = 0;
        // A value the unit sent: the host hears it (no gesture).
        virtual void valueReachesHost (const ParamDef& definition, int value) = 0;
        // What the rows of the current page show (matching as EditorEngine::Ui's rows calls).
        virtual void showReceivedValue (int kind, int type, int offset, int value) = 0;
        virtual void showReceivedTempoMode (int type, int offset, bool tempo) = 0;
        virtual void showReceivedText (int type, int offset, const juce::String& text) = 0;
        virtual void showReceivedControlName (int offset, const juce::String& name) = 0;
        virtual void displayContextsChanged (const PageContexts& contexts) = 0;
        // The unit's text of this definition is wanted (its value changed on the unit).
        virtual void displayTextWanted (const ParamDef& definition) = 0;
        virtual void logConnection (const juce::String& text) = 0;
        // A program dump for the program reader; answered: it answered the awaited request (which
        // is released already).
        virtual void programDumpReceived (const pcm91::EffectDump& dump, juce::uint8 channelByte, bool answered,
                                          double now) = 0;
        // A parameter's specification for the list learner.
        virtual void parameterSpecReceived (const pcm91::ParameterSpec& spec, double now) = 0;

    protected:
        ~Root() = default;
    };

    UnitEvents (SessionState& sessionState, SoftRows& softRows, RequestTracker& requestTracker, LocalEdits& localEdits,
                const pcm91::MidiDuplexGuard& duplexGuard, ActivityState& activityState, DisplayTexts& displayTexts,
                pcmIo::Clock& sessionClock, Root& sessionRoot) noexcept
        : state (sessionState), soft (softRows), requests (requestTracker), edits (localEdits), guard (duplexGuard),
          activity (activityState), texts (displayTexts), clock (sessionClock), root (sessionRoot)
    {
    }

    // A message taken from the receive queue with the guard's generation it arrived under.
    void process (const juce::MidiMessage& message, juce::uint64 generation);

    // The cached text of a kind-0 definition when it is valid for the current value and tempo flag.
    std::optional<juce::String> cachedDisplayText (const ParamDef& definition) const;
    pcmDisplay::Context displayContextForPage (const juce::String& page) const;
    PageContexts displayContexts() const { return texts.pageContexts (state.isPcm70()); }
    // Works the contexts out again and hands them to the rows (not on PCM 92/96, nor during a drain).
    void refreshDisplayContexts();

    // Every text is to be asked for again once reads may go.
    bool isDisplayRefreshPending() const noexcept { return refreshPending; }
    void askDisplayRefresh() noexcept { refreshPending = true; }
    void cancelDisplayRefresh() noexcept { refreshPending = false; }

    // A parameter whose value changes how the texts of others read.
    static bool changesOtherDisplays (const juce::String& name);

    // The display-text request that left last; its reply is taken only while all of it still holds.
    struct PendingDisplayRequest
    {
        int generation = 0;
        int key = -1; // -1 = none
        int raw = -1;
        bool tempo = false;
    };
    // A text request for this key left: the value, tempo mode and texts it asks about are kept.
    void displayRequestSent (int key);
    // An edit or a new pair: no reply to an earlier request is taken.
    void forgetDisplayRequest() noexcept { pending.key = -1; }
    const PendingDisplayRequest& pendingDisplayRequest() const noexcept { return pending; }

private:
    friend struct EngineTestAccess;

    // Stale when a send, raise or reset happened after it arrived, or inside the echo window.
    bool passesGate (juce::uint64 generation, double now) const;
    bool isReadingProgram() const noexcept
    {
        return activity.isRunning (Activity::factorySync) || activity.isRunning (Activity::readBack);
    }

    void handleController (const unitEvents::Controller& received);
    void handleProgramChange (const unitEvents::ProgramChange& received);
    void handleFailureReply (double now);
    void handleProgramChanged (const unitEvents::ProgramChanged& changed);
    void handleParameterValue (const pcm91::ParameterValue& value, double now);
    void handleCustomControl (const unitEvents::CustomControl& received);
    void handleParameterDisplay (const pcm91::ParameterDisplay& display);
    void handleProgramDump (const pcm91::EffectDump& dump, juce::uint8 channelByte, double now);
    void handleKeywordDump (const pcm91::KeywordDump& dump);
    void handleCustomControlName (const pcm91::CustomControlName& name);

    SessionState& state;
    SoftRows& soft;
    RequestTracker& requests;
    LocalEdits& edits;
    const pcm91::MidiDuplexGuard& guard;
    ActivityState& activity;
    DisplayTexts& texts;
    pcmIo::Clock& clock;
    Root& root;

    bool refreshPending = false;
    PendingDisplayRequest pending;
};

} // namespace zelvano
