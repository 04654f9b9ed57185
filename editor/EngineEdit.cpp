// The road of one edit from a row or the host: the value is held and published, the unit's texts
// it makes stale are dropped, and the value goes to the front of the queue with its read-backs.

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
// Requests wait this long after a local edit.
constexpr double localEditHoldMs = 600.0;
} // namespace

void EditorEngine::beginLocalMidiEdit()
{
    const auto now = clock.nowMs();
    raiseDuplexGuard (now + echoWindowMs);

    resetRequestTracker();
    events.forgetDisplayRequest();
    link.tracker().holdRequestsUntil (now + localEditHoldMs);

    link.queue().removeRequests();

    endReads (ActivityEnd::localEdit);
    endActivity (Activity::factorySync, ActivityEnd::localEdit);
}

void EditorEngine::sendParameter (const ParamDef& definition, int value)
{
    const int key = paramKey (definition);

    if (UnitEvents::changesOtherDisplays (definition.name) || definition.kind == kindCustomControl)
    {
        displayTexts.clear();
        if (!settingsPublisher.isReplayingHeldHostValues())
            events.askDisplayRefresh();
    }
    else
    {
        displayTexts.erase (key);
    }

    // Held here once: the publishing, the Soft Row memory and the sending below all read it.
    if (definition.kind == kindKeyword && definition.offset >= 0 && definition.offset <= 3)
        state.keywords[(size_t) definition.offset] = value;
    else
        state.values[key] = value;

    publishAutomationValue (definition, value, true);
    if (definition.kind == kindSoftRow)
        softRows.publishSiblings (definition, value);
    if (!settingsPublisher.isReplayingHeldHostValues())
        settingsChanged();
    refreshDisplayContexts();

    if (link.tracker().hasGivenUp())
        resetRequestTracker (true);

    if (isProjectRestorePending())
    {
        settingsPublisher.holdHostValue (definition, value);
        return;
    }

    if (settingsPublisher.isReplayingHeldHostValues())
        return;

    if (!isOutputOpen())
    {
        updateStatus ("Value changed locally - select MIDI output in Setup");
        return;
    }

    beginLocalMidiEdit();

    if (definition.kind == kindSoftRow)
        softRows.saveCurrentSnapshot();

    link.queueEdit (definition, value, clock.nowMs());

    if (definition.kind == kindSoftRow)
        updateStatus (state.currentModelName() + " Machine " + juce::String (definition.type) + " " + definition.name
                      + " = " + juce::String (value));
}

} // namespace zelvano
