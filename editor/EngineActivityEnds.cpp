// The ends of the engine's activities: each one's clean-up and the texts its reason calls for.

#include "editor/EditorEngine.h"

namespace zelvano
{

namespace
{
constexpr const char* readBackStoppedByEditText =
    "Edit stopped the read-back - program not read, the rows show the values held before (Dump reads it)";
} // namespace

bool EditorEngine::endActivity (Activity which, ActivityEnd reason)
{
    if (!activityState.isRunning (which))
        return true;

    if (which == Activity::factorySync)
        return factorySync.end (reason);

    activityState.remove (which);

    if (which == Activity::readBack)
    {
        if (reason == ActivityEnd::timedOut)
            updateStatus ("Preset recalled, but no parameter dump was received - check MIDI OUT from "
                          + state.currentModelName() + " and SysEx receive/transmit settings");
        else if (reason == ActivityEnd::localEdit)
            // The rows still show what was there before the recall: say that the program was not read.
            updateStatus (readBackStoppedByEditText);
    }
    return true;
}

void EditorEngine::endReads (ActivityEnd reason)
{
    endActivity (Activity::readBack, reason);
    endActivity (Activity::specLoad, reason);
}

} // namespace zelvano
