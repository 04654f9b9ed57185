// The preset database of the current selection: which file it is, and telling the user what
// loading and saving it (ProgramStore) came to.

#include "editor/programs/DatabaseSaves.h"

#include <utility>

namespace zelvano
{

DatabaseSaves::DatabaseSaves (const SessionState& session, pcmIo::Clock& clockToUse, juce::File folder,
                              Root& rootToTell)
    : state (session), clock (clockToUse), root (rootToTell), programStore (std::move (folder))
{
}

PresetDatabase::Target DatabaseSaves::currentTarget() const
{
    return { state.model, state.deviceIdChoice, state.pcm70Firmware };
}

juce::File DatabaseSaves::currentFile() const
{
    return programStore.fileFor (currentTarget());
}

void DatabaseSaves::load()
{
    // A posted save of this file may still be on its way: read what it writes.
    finishPosted();
    const auto result = programStore.load (currentTarget());
    if (result.message.isNotEmpty())
    {
        // A file that could not be used is worth telling: its programs are not shown.
        root.logMidiConnection (result.message);
        root.updateStatus (result.message);
    }
}

bool DatabaseSaves::saveNow()
{
    const auto result = programStore.saveNow (currentTarget());
    reportPosted();
    report (result);
    if (!result.fromFile.empty())
        root.programNamesChanged(); // names another editor stored
    return result.written || result.skipped;
}

void DatabaseSaves::finishPosted()
{
    programStore.waitUntilPostedWritten();
    reportPosted();
}

void DatabaseSaves::reportPosted()
{
    const auto posted = programStore.takePostedResults();
    for (const auto& result : posted.results)
        report (result);
    if (posted.tookFromFile)
        root.programNamesChanged(); // names another editor stored
    // The sync's last save was the latest one posted: once all are written its outcome is known.
    if (posted.idle && syncCompletionStatus)
    {
        const auto texts = *std::exchange (syncCompletionStatus, std::nullopt);
        root.updateStatus (programStore.lastPostedSaveStored() ? texts.saved : texts.notSaved);
    }
}

void DatabaseSaves::stepRetry (double now)
{
    if (retryDueMs <= 0.0 || now < retryDueMs)
        return;
    retryDueMs = 0.0;
    if (programStore.hasUnsavedChanges())
        post (currentTarget());
}

void DatabaseSaves::report (const PresetDatabase::SaveResult& result)
{
    // Another editor's save of the same file is a matter of moments: try again soon rather than
    // wait for the next program to be stored.
    constexpr double retryAfterMs = 1000.0;
    constexpr int retriesInARow = 30;
    if (result.written)
        retries = 0;
    else if (result.lockBusy && retries < retriesInARow && retryDueMs <= 0.0)
    {
        ++retries;
        retryDueMs = clock.nowMs() + retryAfterMs;
    }

    if (result.keptCopy != juce::File())
        root.logMidiConnection ("Preset database: unreadable file kept as " + result.keptCopy.getFileName());
    if (!result.written && result.message.isNotEmpty())
    {
        root.logMidiConnection (result.message);
        if (!result.skipped)
            root.updateStatus (result.message);
    }
}

} // namespace zelvano
