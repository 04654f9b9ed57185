#pragma once

#include <juce_core/juce_core.h>

// Every file we write may be shared: the application beside a host running several instances of
// the plug-in, or two projects open at once. A save reads, merges and writes its file while it
// holds this lock, so two editors never overwrite each other's work.
namespace zelvano::storage
{
// Long enough for another editor's save of a full library or database to finish; short enough
// that the message thread never stalls for long when a lock is stuck.
constexpr int defaultLockTimeoutMs = 250;

// The real file a path names: symbolic links followed (relative ones from the link's folder) and
// the folder made canonical, so that two paths to one file give one answer. A missing file, or a
// link whose target is missing, resolves to where the file would be. Links nested more deeply
// than the system follows give the last one reached.
juce::File resolveLinks (const juce::File& file);

// Whether file is a symbolic link (or a chain of them) whose final target does not exist: a synced
// folder not mounted, say. Such a file is neither read as empty nor replaced.
bool isDanglingLink (const juce::File& file);

// The lock file beside target's real file: ".<name>.lock". It is never removed: removing a lock
// file another editor has open would let a third lock a fresh one beside it.
juce::File lockFileFor (const juce::File& target);

// An exclusive advisory lock (flock) on lockFileFor (target), held for the object's life. flock
// locks belong to an open file, so two instances in one process exclude each other as two
// processes do. Tries for at most timeoutMs (0: once) and never blocks longer.
class FileLock
{
public:
    explicit FileLock (const juce::File& target, int timeoutMs = defaultLockTimeoutMs);
    ~FileLock();

    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

    bool isHeld() const noexcept { return fd >= 0; }

    // Why the lock is not held ("held by another editor", or the system's words); empty when held.
    const juce::String& reason() const noexcept { return why; }
    // Not held because another editor held it for the whole wait (worth trying again soon).
    bool wasBusy() const noexcept { return busy; }

private:
    int fd = -1;
    juce::String why;
    bool busy = false;
};
} // namespace zelvano::storage
