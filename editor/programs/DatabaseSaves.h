#pragma once

#include "editor/SessionState.h"
#include "editor/programs/ProgramStore.h"
#include "protocol/Clock.h"

#include <optional>

namespace zelvano
{

// The preset database of the current selection: which file it is, loading it and saving it
// (ProgramStore), and telling the user what that came to. A save another editor's lock kept out
// is tried again from the tick; a finished sync's status line waits for its last save.
// Message thread only.
class DatabaseSaves
{
public:
    // What the saves tell the session.
    struct Root
    {
        virtual ~Root() = default;
        virtual void updateStatus (const juce::String& text) = 0;
        virtual void logMidiConnection (const juce::String& text) const = 0;
        // Names another editor stored came into the store: the program list reads them again.
        virtual void programNamesChanged() = 0;
    };

    DatabaseSaves (const SessionState& session, pcmIo::Clock& clock, juce::File folder, Root& root);

    ProgramStore& store() noexcept { return programStore; }
    const ProgramStore& store() const noexcept { return programStore; }

    // The file of the current model, Device ID and firmware.
    PresetDatabase::Target currentTarget() const;
    juce::File currentFile() const;

    // Reads the current selection's file into the store (a file that could not be used is reported).
    void load();
    // False when the file could not be written (the status line and the connection log say why).
    bool saveNow();
    // A save from the tick (a sync's, a read-back's, a learnt list's): written off the message
    // thread; a failure is reported on a later tick.
    void post (const PresetDatabase::Target& target) { programStore.post (target); }
    // Reports the posted saves written since the last call (and a finished sync's status).
    void reportPosted();
    // Waits until the saves posted to the writer thread are on disk, and reports their failures.
    void finishPosted();
    // Posts the save a busy lock kept out, once its time has come.
    void stepRetry (double now);

    // A completed sync's last save was posted: its status line (one text for a stored file, one
    // for a failed save) waits for that write.
    struct SyncCompletionTexts
    {
        juce::String saved, notSaved;
    };
    void awaitSyncSave (SyncCompletionTexts texts) { syncCompletionStatus = std::move (texts); }
    void forgetSyncSave() noexcept { syncCompletionStatus.reset(); }
    bool isSyncSaveBeingWritten() const noexcept { return syncCompletionStatus.has_value(); }

    // A posted save, a retry or a sync's status line waits for a tick.
    bool hasTickWork() const
    {
        return programStore.hasPostedWork() || syncCompletionStatus.has_value() || retryDueMs > 0.0;
    }

private:
    void report (const PresetDatabase::SaveResult& result);

    const SessionState& state;
    pcmIo::Clock& clock;
    Root& root;

    // The programs and learnt lists held, and their files.
    ProgramStore programStore;
    std::optional<SyncCompletionTexts> syncCompletionStatus;
    // A save another editor's lock kept out is tried again from the tick, at most a few times in
    // a row (0: none due).
    double retryDueMs = 0.0;
    int retries = 0;
};

} // namespace zelvano
