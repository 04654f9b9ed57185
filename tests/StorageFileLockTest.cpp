/*
 * Checks that a storage lock keeps out a second holder, within this process and from a forked one,
 * and that it ends with its FileLock object. Further tests cover symbolic links: paths that lead
 * to the same real file must share one lock, and a link whose target is missing must still resolve
 * to a definite path.
 */
#include "storage/FileLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace storage = zelvano::storage;

namespace
{
struct LockFolder
{
    // The random name keeps test runs apart. Tests declare this object before their locks, so the
    // locks are released before the folder is deleted.
    LockFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano-lock-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~LockFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// Whether a child process gets the lock within timeoutMs.
bool otherProcessGets (const juce::File& target, int timeoutMs)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The child leaves through _exit, which runs no destructors and no exit handlers. A normal
        // exit could run clean-up that belongs to the parent; the system closes the child's files
        // anyway.
        storage::FileLock lock (target, timeoutMs);
        ::_exit (lock.isHeld() ? 0 : 1);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    // A child that was ended by a signal counts as not getting the lock.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

TEST (StorageFileLock, ExcludesAnotherInstanceAndAnotherProcessUntilReleased)
{
    LockFolder scratch;
    const auto target = scratch.folder.getChildFile ("user_presets.xml");
    {
        storage::FileLock first (target, 0);
        ASSERT_TRUE (first.isHeld()) << first.reason();

        // Tested apart from the other process because POSIX record locks do not conflict within a
        // single process.
        storage::FileLock second (target, 20);
        EXPECT_FALSE (second.isHeld());
        EXPECT_EQ (second.reason(), "held by another editor");
        EXPECT_TRUE (second.wasBusy());
        EXPECT_FALSE (otherProcessGets (target, 20));
    }
    EXPECT_TRUE (otherProcessGets (target, 0));
    storage::FileLock again (target, 0);
    EXPECT_TRUE (again.isHeld());
    // The lock file stays behind after release; its presence does not mean that the lock is held.
    EXPECT_TRUE (storage::lockFileFor (target).existsAsFile());
}

TEST (StorageFileLock, PathsThroughLinksShareTheRealFilesLock)
{
    LockFolder scratch;
    const auto real = scratch.folder.getChildFile ("synced").getChildFile ("user_presets.xml");
    real.getParentDirectory().createDirectory();
    real.replaceWithText ("x");
    const auto link = scratch.folder.getChildFile ("user_presets.xml");
    // A relative target counts from the folder of the link, not from the working directory.
    ASSERT_EQ (::symlink ("synced/user_presets.xml", link.getFullPathName().toRawUTF8()), 0);
    const auto chained = scratch.folder.getChildFile ("again.xml");
    ASSERT_EQ (::symlink (link.getFullPathName().toRawUTF8(), chained.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (storage::resolveLinks (chained), storage::resolveLinks (real));
    // The lock file lies beside the real file in "synced", so users of the link and of the file
    // meet at the same one.
    EXPECT_EQ (storage::lockFileFor (link).getParentDirectory(), storage::resolveLinks (real).getParentDirectory());

    storage::FileLock viaLink (link, 0);
    ASSERT_TRUE (viaLink.isHeld());
    storage::FileLock viaFile (real, 0);
    EXPECT_FALSE (viaFile.isHeld());
}

TEST (StorageFileLock, DanglingLinkResolvesToWhereItsTargetWouldBe)
{
    LockFolder scratch;
    const auto link = scratch.folder.getChildFile ("user_presets.xml");
    ASSERT_EQ (::symlink ("missing/user_presets.xml", link.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (storage::isDanglingLink (link));
    EXPECT_FALSE (storage::isDanglingLink (scratch.folder));
    EXPECT_FALSE (storage::isDanglingLink (scratch.folder.getChildFile ("absent.xml")));
    // The scratch folder is resolved too, as the path of the temporary directory may itself lead
    // through a link.
    EXPECT_EQ (storage::resolveLinks (link).getFullPathName(),
               storage::resolveLinks (scratch.folder).getChildFile ("missing/user_presets.xml").getFullPathName());
}
