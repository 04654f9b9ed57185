// The engine's side of the preset database: which file belongs to the current selection, and
// telling the user what loading and saving it (ProgramStore) came to.

#include "editor/EditorEngine.h"

#include <utility>

namespace zelvano
{

PresetDatabase::Target EditorEngine::currentDatabaseTarget() const
{
    return { state.model, state.deviceIdChoice, state.pcm70Firmware };
}

juce::File EditorEngine::factoryDatabaseFile() const
{
    return programStore.fileFor (currentDatabaseTarget());
}

void EditorEngine::loadFactoryDatabase()
{
    // A posted save of this file may still be on its way: read what it writes.
    finishPostedDatabaseSaves();
    const auto result = programStore.load (currentDatabaseTarget());
    if (result.message.isNotEmpty())
    {
        // A file that could not be used is worth telling: its programs are not shown.
        logMidiConnection (result.message);
        updateStatus (result.message);
    }
}

bool EditorEngine::saveFactoryDatabase()
{
    return saveFactoryDatabaseTo (currentDatabaseTarget());
}

bool EditorEngine::saveFactoryDatabaseTo (const PresetDatabase::Target& target)
{
    const auto result = programStore.saveNow (target);
    reportPostedDatabaseSaves();
    reportSave (result);
    if (!result.fromFile.empty())
        showProgramSelection(); // names another editor stored
    return result.written || result.skipped;
}

void EditorEngine::postFactoryDatabaseSave (const PresetDatabase::Target& target)
{
    programStore.post (target);
}

void EditorEngine::finishPostedDatabaseSaves()
{
    programStore.waitUntilPostedWritten();
    reportPostedDatabaseSaves();
}

void EditorEngine::reportPostedDatabaseSaves()
{
    const auto posted = programStore.takePostedResults();
    for (const auto& result : posted.results)
        reportSave (result);
    if (posted.tookFromFile)
        showProgramSelection(); // names another editor stored
    // The sync's last save was the latest one posted: once all are written its outcome is known.
    if (posted.idle && syncCompletionStatus)
    {
        const auto texts = *std::exchange (syncCompletionStatus, std::nullopt);
        updateStatus (programStore.lastPostedSaveStored() ? texts.saved : texts.notSaved);
    }
}

void EditorEngine::stepDatabaseRetry (double now)
{
    if (databaseRetryDueMs <= 0.0 || now < databaseRetryDueMs)
        return;
    databaseRetryDueMs = 0.0;
    if (programStore.hasUnsavedChanges())
        postFactoryDatabaseSave (currentDatabaseTarget());
}

void EditorEngine::reportSave (const PresetDatabase::SaveResult& result)
{
    // Another editor's save of the same file is a matter of moments: try again soon rather than
    // wait for the next program to be stored.
    constexpr double retryAfterMs = 1000.0;
    constexpr int retriesInARow = 30;
    if (result.written)
        databaseRetries = 0;
    else if (result.lockBusy && databaseRetries < retriesInARow && databaseRetryDueMs <= 0.0)
    {
        ++databaseRetries;
        databaseRetryDueMs = clock.nowMs() + retryAfterMs;
    }

    if (result.keptCopy != juce::File())
        logMidiConnection ("Preset database: unreadable file kept as " + result.keptCopy.getFileName());
    if (!result.written && result.message.isNotEmpty())
    {
        logMidiConnection (result.message);
        if (!result.skipped)
            updateStatus (result.message);
    }
}

} // namespace zelvano
