#pragma once

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitPorts.h"
#include "editor/programs/ProgramStore.h"
#include "editor/specload/ParameterReads.h"
#include "protocol/Clock.h"
#include "protocol/PCM91SysEx.h"

namespace zelvano
{

// Learns the parameter list of an algorithm that has no built-in table from the unit's parameter
// specifications: asks for every address, collects the answers while they come, and once they
// have settled installs the list, keeps it with the programs and reads every row's text. Its data
// is the activity's share (ActivityState::specLoad), which the root clears when the load ends.
// Message thread only.
class ListLearner
{
public:
    // What the learner tells the session root or asks of it.
    struct Root
    {
        virtual ~Root() = default;
        virtual void updateStatus (const juce::String& text) = 0;
        // The load is over: the root ends the activity with its clean-up.
        virtual void endListLoad (ActivityEnd reason) = 0;
        // A learnt list joined the programs: the current database file wants saving.
        virtual void saveLearntList() = 0;
        // The parameter set was replaced: contexts, rows and the saved settings follow it.
        virtual void parameterListReplaced() = 0;
    };

    ListLearner (SessionState& state, ActivityState& activity, const UnitPorts& ports, OutgoingQueue& outgoing,
                 RequestTracker& requests, ProgramStore& programs, ParameterReads& reads, pcmIo::Clock& clock,
                 Root& root);

    // Asks for the current algorithm's specifications, unless it is built in, unknown or being
    // learnt already.
    void requestCurrentParameterSpecs();
    // The tick's step: sends a load that is due, and finishes one whose answers have settled.
    void step (double now);
    // Installs what was received (PCM 90/91 algorithm 0: its built-in list) and ends the load.
    void finishLoad();
    // A specification the unit answered; kept when it answers the request awaited for the
    // algorithm being learnt.
    void handleParameterSpec (const pcm91::ParameterSpec& spec, double now);

private:
    SessionState& state;
    ActivityState& activity;
    const UnitPorts& ports;
    OutgoingQueue& outgoing;
    RequestTracker& requests;
    ProgramStore& programs;
    ParameterReads& reads;
    pcmIo::Clock& clock;
    Root& root;

    JUCE_DECLARE_NON_COPYABLE (ListLearner)
};

} // namespace zelvano
