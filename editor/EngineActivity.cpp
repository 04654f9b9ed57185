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
        return endFactorySync (reason);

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

// What the sync read is saved to the file of the model and Device ID it was reading for (even
// when the selection has just changed): up to nine programs are read since the last periodic save.
// The save is written on the writer thread like the periodic ones (on a busy disk a save on the
// message thread was the longest tick of a sync); a failure is reported on a later tick.
bool EditorEngine::endFactorySync (ActivityEnd reason)
{
    activityState.remove (Activity::factorySync);
    ui->setSyncButtonEnabled (true);
    postFactoryDatabaseSave (syncWalk.fileToFill());

    switch (reason)
    {
    case ActivityEnd::superseded:
        ui->setProgress ("SYNC STOPPED - PRESET SELECTED", syncWalk.progress());
        break;

    case ActivityEnd::localEdit:
        ui->setProgress ("SYNC STOPPED - PARAMETER EDITED", syncWalk.progress());
        break;

    case ActivityEnd::completed:
    {
        const int count = state.factoryPresetCount();
        outgoing.clear();
        resetRequestTracker();

        syncWalk.complete();
        ui->setProgress (juce::String (count) + " / " + juce::String (count) + " (100%)", syncWalk.progress());

        // Each program was either stored or skipped; a skipped one keeps the copy an earlier sync stored.
        const int skipped = syncWalk.skippedCount();
        const int stored = count - skipped;

        recallPreset(); // recalls and reads back the user's program
        DatabaseSaves::SyncCompletionTexts texts{
            "SYNC COMPLETE - " + juce::String (stored) + " " + state.currentModelName() + " factory presets saved"
                + (skipped > 0 ? ", " + juce::String (skipped) + " skipped (no dump received)" : juce::String()),
            "SYNC COMPLETE - " + juce::String (stored) + " " + state.currentModelName()
                + " factory presets read, but the preset database could not be saved - see the connection log"
        };
        databaseSaves.awaitSyncSave (std::move (texts));
        databaseSaves.reportPosted(); // shows it now if the write is already done
        break;
    }

    case ActivityEnd::timedOut: // the PCM 70 did not change program three times
        recallPreset();
        updateStatus ("PCM70 SYNC STOPPED at " + juce::String (syncWalk.index() + 1) + "/"
                      + juce::String (state.factoryPresetCount())
                      + " - no new sound received. Check PGM CHANGE = FIX, channel and MIDI OUT.");
        break;

    case ActivityEnd::readsStopped:
    case ActivityEnd::userStop:
    case ActivityEnd::reconnect:
    case ActivityEnd::modelChange:
        break;
    }
    return true;
}

} // namespace zelvano
