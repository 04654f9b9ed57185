#pragma once

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "editor/link/UnitPorts.h"
#include "model/ParamDef.h"
#include "protocol/Clock.h"
#include "protocol/PCM91SysEx.h"

namespace zelvano
{

// Asks the unit for the values and texts of the parameters held: the visible page's, one row's
// text, or every row's. Nothing is asked while a sync or a read-back runs (they read the whole
// program), nor of a PCM 92/96, which sends its changes by itself. Message thread only.
class ParameterReads
{
public:
    // What the reads tell the session root or ask of it.
    struct Root
    {
        virtual ~Root() = default;
        // A PCM 70 has no parameter requests: the unit's current program is read instead.
        virtual void readCurrentProgram() = 0;
        // Every row is being read: the state indicator says so until the answers are in.
        virtual void wholeReadStarted() = 0;
    };

    ParameterReads (const SessionState& state, const ActivityState& activity, const UnitPorts& ports,
                    OutgoingQueue& outgoing, RequestTracker& requests, pcmIo::Clock& clock, Root& root);

    // The values and texts of the current page's rows (PCM 90/91 "Custom": the control names and
    // keywords too).
    void requestVisibleValues();
    // One row's text, unless its request is queued already.
    void requestParameterDisplay (const ParamDef& definition);
    // Every row's text, and with displaysOnly false its value too (each key asked for once).
    void requestAllParameterDisplays (bool displaysOnly);

private:
    // A sync or a read-back reads the whole program: single reads would only get in its way.
    bool wholeProgramBeingRead() const noexcept;
    // Reads that three unanswered requests stopped start again, paced as after an answer.
    void restartGivenUpReads();

    const SessionState& state;
    const ActivityState& activity;
    const UnitPorts& ports;
    OutgoingQueue& outgoing;
    RequestTracker& requests;
    pcmIo::Clock& clock;
    Root& root;

    JUCE_DECLARE_NON_COPYABLE (ParameterReads)
};

} // namespace zelvano
