/*
 * Tests the storage functions that replace, read, copy, clean up and syntax-check files, using
 * real files in throwaway folders. replaceFile takes a storage::FileCalls object, so the classes
 * here derive from it, forward to the real system calls and make a chosen call fail, pause or be
 * recorded. After a save the tests compare the ReplaceResult with what is on disk: the target's
 * bytes and mode, its links and the names beside it. FolderAwareCalls keeps the set of descriptors
 * opened as folders, which lets its subclasses tell a folder's sync from the data's. The last
 * tests feed the readers and checkers input at and past their limits.
 */
#include "storage/SafeFile.h"

#include "storage/FileLock.h"

#include <cerrno>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zelvano;

namespace storage = zelvano::storage;
using Step = storage::ReplaceResult::Step;

namespace
{
// Owns one uniquely named folder and deletes it with its contents when the scope ends, also when
// an ASSERT returns early. Tests that loop declare it inside the loop, so no case sees the files
// of the case before.
struct Folder
{
    Folder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano-storage-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~Folder() { folder.deleteRecursively(); }

    // Lists the names directly inside the folder, not deeper, subfolders included. Directory order
    // is not defined, so the list is sorted, with case counting, and can be compared with a
    // literal one. A forgotten temporary or second name shows up here as an extra entry.
    juce::StringArray names() const
    {
        juce::StringArray out;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            out.add (f.getFileName());
        out.sort (false);
        return out;
    }

    juce::File folder;
};

// A missing file gives an empty string just as an empty one does; a test that must tell the two
// apart asks exists() as well.
std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// The real calls, knowing which descriptors are folders (opened for their fsync).
class FolderAwareCalls : public storage::FileCalls
{
public:
    // A descriptor is just a number, so it is recorded at the moment it is opened as a folder. A
    // failed open, below zero, is not recorded.
    int openFolder (const char* path) override
    {
        const int fd = FileCalls::openFolder (path);
        if (fd >= 0)
            folderFds.insert (fd);
        return fd;
    }
    int close (int fd) override
    {
        // Dropped before the real close: the system may hand the same number out again afterwards,
        // and a data file that got it would pass for a folder.
        folderFds.erase (fd);
        return FileCalls::close (fd);
    }

protected:
    bool isFolder (int fd) const { return folderFds.count (fd) > 0; }

    // Imitates a failed system call, which returns -1 and leaves the cause in errno. The overrides
    // return its result at once, so no other call comes in between that could overwrite errno.
    static int failWith (int error)
    {
        errno = error;
        return -1;
    }

private:
    std::set<int> folderFds;
};

// The real calls, except one step that fails with EIO. A failing write first writes a few bytes,
// so the temporary file is partly written when the failure comes.
class FailingCalls final : public FolderAwareCalls
{
public:
    // Step::none matches no branch below, which leaves calls that succeed but write in short
    // pieces.
    explicit FailingCalls (Step step) : failing (step) {}

    int openNew (const char* path) override
    {
        if (failing == Step::create)
            return failWith (EACCES);
        return FileCalls::openNew (path);
    }
    ssize_t write (int fd, const void* data, size_t size) override
    {
        // The first write goes through and the next one fails. With "one sound", 9 bytes, the
        // first call stores "one" and the second reports a full disk, so the save has a partial
        // temporary to clear away.
        if (failing == Step::write && wroteSome)
            return failWith (ENOSPC);
        wroteSome = true;
        // At most 3 bytes are taken per call and the number written is returned, so the caller has
        // to loop until the rest is out. This holds whichever step is set to fail.
        return FileCalls::write (fd, data, juce::jmin<size_t> (size, 3));
    }
    int fsync (int fd) override
    {
        // The same call syncs the data and the folder, so the descriptor decides which of the two
        // steps this is.
        const bool folder = isFolder (fd);
        if ((failing == Step::fsync && !folder) || (failing == Step::folderFsync && folder))
            return failWith (EIO);
        return FileCalls::fsync (fd);
    }
    int close (int fd) override
    {
        // Asked before the close, which takes the descriptor out of the set. Asked afterwards, a
        // folder would look like a file and Step::close would fail for it too.
        const bool folder = isFolder (fd);
        const int result = FolderAwareCalls::close (fd);
        if (failing == Step::close && !folder)
            return failWith (EIO); // the descriptor is gone all the same, as on Linux
        return result;
    }
    int rename (const char* from, const char* to) override
    {
        // Fails just the first rename, the one that would put the new file in place; a later one
        // reaches the real call.
        if (failing == Step::rename && !renamed)
        {
            renamed = true;
            return failWith (EXDEV);
        }
        return FileCalls::rename (from, to);
    }

private:
    Step failing;
    bool wroteSome = false;
    bool renamed = false;
};

// The real calls, remembering where the temporary file was made.
struct Spy final : storage::FileCalls
{
    int openNew (const char* path) override
    {
        // Noted before the real call, so the path is known even if the open fails. A second save
        // with the same Spy would overwrite it.
        opened = juce::File (juce::String::fromUTF8 (path));
        return FileCalls::openNew (path);
    }
    juce::File opened;
};

// Goes by the file name alone, so it also works for a path that no longer exists.
bool isTemporary (const char* path)
{
    return juce::File (juce::String::fromUTF8 (path)).getFileName().startsWith (storage::temporaryPrefix);
}

// The real calls, with the faults that may follow a rename: the folder sync, the rename that
// undoes it, the old file's second name, the removal of a file that did not exist before; and the
// owner or the mode that may not be set.
struct FaultyCalls final : FolderAwareCalls
{
    // Each flag arms one fault and they can be combined; with all of them false these are the real
    // calls. folderSync makes a save want to take its rename back, and undo, secondName and
    // removeNew each block one way of doing that.
    bool folderSync = false, undo = false, secondName = false, removeNew = false, owner = false, mode = false;

    // The data file's own sync still succeeds, so the save gets past the rename before this fault
    // shows.
    int fsync (int fd) override { return folderSync && isFolder (fd) ? failWith (EIO) : FileCalls::fsync (fd); }
    int rename (const char* from, const char* to) override
    {
        // The first rename is let through and later ones fail: the first call tests 0 > 0, the
        // second 1 > 0. The count moves only while undo is set, because && stops before renames++
        // otherwise.
        return undo && renames++ > 0 ? failWith (EIO) : FileCalls::rename (from, to);
    }
    int link (const char* from, const char* to) override
    {
        // Without this second name there is nothing to bring the old file back from once the
        // rename has taken its place.
        return secondName ? failWith (EPERM) : FileCalls::link (from, to);
    }
    int unlink (const char* path) override
    {
        // Temporaries can still be removed. The refusal is for other names, such as a target that
        // the save has just created.
        return removeNew && !isTemporary (path) ? failWith (EBUSY) : FileCalls::unlink (path);
    }
    int fchown (int fd, uid_t u, gid_t g) override { return owner ? failWith (EPERM) : FileCalls::fchown (fd, u, g); }
    int fchmod (int fd, mode_t m) override { return mode ? failWith (EPERM) : FileCalls::fchmod (fd, m); }

    int renames = 0;
};

// The real calls, with a hook run once at one point of a save: while the data is written, while
// the temporary is synced, or while the folder is synced after the rename (when the old file's
// second name exists too).
class PausingCalls final : public FolderAwareCalls
{
public:
    enum class At
    {
        write,
        fsync,
        folderFsync
    };

    PausingCalls (At point, std::function<void()> hookToRun) : at (point), hook (std::move (hookToRun)) {}

    ssize_t write (int fd, const void* data, size_t size) override
    {
        // The hook runs ahead of the real call, so the step is reached but not done while it
        // waits. At At::write the temporary exists and is still empty.
        reach (At::write);
        return FileCalls::write (fd, data, size);
    }
    int fsync (int fd) override
    {
        reach (isFolder (fd) ? At::folderFsync : At::fsync);
        return FileCalls::fsync (fd);
    }

private:
    void reach (At point)
    {
        // exchange empties the member before the old hook is called, so a second write or sync
        // finds nullptr and goes straight on. Without that, the test's hook would run again at a
        // later call of the same kind.
        if (point == at && hook != nullptr)
            std::exchange (hook, nullptr)();
    }

    At at;
    std::function<void()> hook;
};

// Follows links and keeps the permission, set-id and sticky bits. A file that cannot be examined
// gives 0, which matches none of the modes the tests expect.
mode_t modeOf (const juce::File& f)
{
    struct stat info;
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// lstat looks at the entry itself, where stat would follow the link and describe the file behind
// it. A missing entry counts as no link.
bool isLink (const juce::File& f)
{
    struct stat info;
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

juce::String linkText (const juce::File& f)
{
    char buffer[4096];
    // readlink adds no terminating zero, so the length it returns says how much of the buffer to
    // use. An error gives -1 and so an empty string.
    const auto n = ::readlink (f.getFullPathName().toRawUTF8(), buffer, sizeof (buffer));
    return n > 0 ? juce::String::fromUTF8 (buffer, (int) n) : juce::String();
}

// The text is stored as given: a relative one counts from the link's own folder, and it need not
// lead anywhere yet. ASSERT_EQ returns from this helper alone, so after a failure the calling test
// goes on with the failure recorded.
void makeLink (const juce::File& at, const juce::String& text)
{
    ASSERT_EQ (::symlink (text.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
}
} // namespace

//==============================================================================
TEST (StorageReplace, EachFailingStepKeepsTheOldFileRemovesTheTemporaryAndSaysWhy)
{
    // Twelve cases, each step with and without an old file. The first five fail before the new
    // file is in place, so the target is untouched. Step::folderFsync fails after the rename, so
    // the old file has to be brought back or the new one removed.
    const Step steps[] = { Step::create, Step::write, Step::fsync, Step::close, Step::rename, Step::folderFsync };
    for (const auto step : steps)
    {
        for (const bool hadFile : { true, false })
        {
            SCOPED_TRACE (juce::String ((int) step) + (hadFile ? " over a file" : " without a file"));
            Folder temp;
            const auto target = temp.folder.getChildFile ("user_presets.xml");
            if (hadFile)
            {
                ASSERT_TRUE (target.replaceWithText ("all 64 sounds"));
            }

            FailingCalls calls (step);
            const auto result = storage::replaceFile (target, juce::String ("one sound"), calls);
            EXPECT_EQ (result.failed, step);
            EXPECT_TRUE (result.reason.isNotEmpty());
            if (hadFile)
            {
                EXPECT_EQ (bytesOf (target), "all 64 sounds");
                EXPECT_EQ (temp.names(), juce::StringArray ("user_presets.xml")) << "no temporary is left";
            }
            else
            {
                EXPECT_FALSE (target.exists());
                EXPECT_TRUE (temp.names().isEmpty()) << temp.names().joinIntoString (" ");
            }
        }
    }
}

TEST (StorageReplace, ReplacesTheWholeFileAndLeavesNothingElse)
{
    Folder temp;
    const auto target = temp.folder.getChildFile ("PCM91_Device_ID_0_Presets.json");
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("old ", 1000)));
    // The old text is 4000 bytes and the new one 19, so anything left of the old file would show.
    // At 3 bytes a call, the 19 bytes take at least seven writes.
    FailingCalls onlyShortWrites (Step::none);
    const auto text = juce::String::fromUTF8 ("{\"name\": \"Hall \xc3\xa4\"}");
    ASSERT_TRUE (storage::replaceFile (target, text, onlyShortWrites).ok());
    EXPECT_EQ (bytesOf (target), text.toStdString()) << "partial writes are continued";
    EXPECT_EQ (temp.names(), juce::StringArray (target.getFileName()));

    // A folder where the file should be is never replaced.
    const auto blocked = temp.folder.getChildFile ("blocked.xml");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("kept"));
    // rename cannot put a plain file over a folder, so the failure is reported for that step. By
    // then a temporary has been made, and the listing below shows that it was removed.
    const auto refused = storage::replaceFile (blocked, juce::String ("x"));
    EXPECT_EQ (refused.failed, Step::rename);
    EXPECT_EQ (bytesOf (blocked.getChildFile ("inside")), "kept");
    EXPECT_EQ (temp.names(), juce::StringArray (target.getFileName(), "blocked.xml"));
}

TEST (StorageReplace, TemporaryFilesAreHiddenAndRecognisable)
{
    Folder temp;
    const auto target = temp.folder.getChildFile ("user_presets.xml");
    Spy spy;
    ASSERT_TRUE (storage::replaceFile (target, juce::String ("x"), spy).ok());
    // A rename works only within one file system, so a temporary in another folder could make the
    // last step fail with EXDEV.
    EXPECT_EQ (spy.opened.getParentDirectory(), temp.folder) << "written beside the target, never in /tmp";
    // The prefix is what removeLeftoverTemporaries goes by, so a name without it would stay behind
    // after a crash.
    EXPECT_TRUE (spy.opened.getFileName().startsWith (storage::temporaryPrefix));
    EXPECT_TRUE (spy.opened.getFileName().endsWith ("-user_presets.xml"));
}

// After the rename, the folder sync may fail and so may what undoes the rename: the result says
// what the file holds.
TEST (StorageReplace, AFailedFolderSyncIsReportedAsWhatIsOnDisk)
{
    // saved says what the file must hold at the end: true for the new content, false for the state
    // before the save. faults is a plain function pointer, so the lambdas in the table cannot
    // capture anything.
    struct Case
    {
        const char* label;
        bool hadFile;
        void (*faults) (FaultyCalls&);
        bool saved;
    };
    // A failed sync alone ends in the old state. When the way back is blocked as well, the new
    // content stays in place, and the result has to say so instead of claiming that nothing was
    // saved.
    const Case cases[] = {
        { "nothing fails", true, [] (FaultyCalls&) {}, true },
        { "the sync fails, the old file is put back", true, [] (FaultyCalls& c) { c.folderSync = true; }, false },
        { "the sync fails and so does the undo", true, [] (FaultyCalls& c) { c.folderSync = c.undo = true; }, true },
        { "the sync fails and the old file had no second name", true,
          [] (FaultyCalls& c) { c.folderSync = c.secondName = true; }, true },
        { "the sync fails, the new file is removed", false, [] (FaultyCalls& c) { c.folderSync = true; }, false },
        { "the sync fails and the new file cannot be removed", false,
          [] (FaultyCalls& c) { c.folderSync = c.removeNew = true; }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Folder temp;
        const auto target = temp.folder.getChildFile ("user_presets.xml");
        if (c.hadFile)
        {
            ASSERT_TRUE (target.replaceWithText ("old"));
        }
        FaultyCalls calls;
        c.faults (calls);
        const auto result = storage::replaceFile (target, juce::String ("new"), calls);

        EXPECT_EQ (result.ok(), c.saved) << result.reason;
        if (c.saved)
        {
            EXPECT_EQ (bytesOf (target), "new");
            // ok() and durable answer two questions: is the new content in place, and did the
            // folder's sync succeed. With folderSync and undo both set, ok() is true, durable is
            // false and the reason is filled in.
            EXPECT_EQ (result.durable, !calls.folderSync);
            EXPECT_EQ (result.reason.isNotEmpty(), calls.folderSync) << "why it may not last";
        }
        else
        {
            EXPECT_EQ (result.failed, Step::folderFsync);
            // Without an old file the left side is the constant "(none)", and the right side turns
            // into "" if the target still exists, so a new file left behind fails the check.
            EXPECT_EQ (c.hadFile ? bytesOf (target) : "(none)", c.hadFile ? "old" : (target.exists() ? "" : "(none)"));
        }
        EXPECT_EQ (temp.names(), c.saved || c.hadFile ? juce::StringArray ("user_presets.xml") : juce::StringArray())
            << "no temporary or second name is left";
    }
}

//==============================================================================
TEST (StorageReplace, ASaveThroughALinkReplacesTheRealFileAndKeepsTheLink)
{
    struct Case
    {
        const char* label;
        // Links made in order, the first being the target: (name in the folder "app", text), with
        // $ROOT for the test's folder. The last one leads to synced/sounds.xml.
        std::vector<std::pair<const char*, const char*>> links;
    };
    const Case cases[] = {
        { "absolute", { { "user_presets.xml", "$ROOT/synced/sounds.xml" } } },
        { "relative", { { "user_presets.xml", "../synced/sounds.xml" } } },
        { "a chain", { { "user_presets.xml", "middle.xml" }, { "middle.xml", "$ROOT/synced/sounds.xml" } } },
        { "a chain through a linked folder",
          { { "user_presets.xml", "../sync-link/sounds.xml" }, { "../sync-link", "synced" } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Folder temp;
        // The system's temporary folder may itself be reached through a link. Resolving it first
        // makes the paths built here comparable with those the save uses after following links.
        const auto root = storage::resolveLinks (temp.folder);
        const auto app = root.getChildFile ("app");
        const auto synced = root.getChildFile ("synced");
        ASSERT_TRUE (app.createDirectory());
        ASSERT_TRUE (synced.createDirectory());
        const auto real = synced.getChildFile ("sounds.xml");
        ASSERT_TRUE (real.replaceWithText ("old"));
        // 0640 is not what a new file usually gets, so finding it again after the save shows that
        // the mode was carried over from the real file.
        ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), 0640), 0);
        // A link may be made before the thing it names, which symlink allows. In the last case
        // "../sync-link" lands beside app with the text "synced", so "../sync-link/sounds.xml"
        // ends at synced/sounds.xml.
        for (const auto& [name, text] : c.links)
            makeLink (app.getChildFile (name), juce::String (text).replace ("$ROOT", root.getFullPathName()));
        const auto target = app.getChildFile (c.links.front().first);

        Spy spy;
        const auto result = storage::replaceFile (target, juce::String ("new"), spy);
        ASSERT_TRUE (result.ok()) << result.reason;
        EXPECT_EQ (bytesOf (real), "new");
        EXPECT_EQ (modeOf (real), 0640u);
        EXPECT_EQ (spy.opened.getParentDirectory(), synced) << "the temporary is made beside the real file";
        for (const auto& [name, text] : c.links)
        {
            const auto link = app.getChildFile (name);
            EXPECT_TRUE (isLink (link)) << name;
            // The stored text is compared, not just the presence of a link: a relative link
            // rewritten as an absolute one would reach the same file and still be a change.
            EXPECT_EQ (linkText (link), juce::String (text).replace ("$ROOT", root.getFullPathName()));
        }
        // temp.names() does not look this deep, so the real file's folder is counted here. One
        // entry means that neither a temporary nor a second name is left in it.
        EXPECT_EQ (synced.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    }
}

// A link that leads to nothing makes the save fail. Creating the file at the far end would put
// data in a place that is not there now, and replacing the link with a plain file would cut its
// connection for later saves.
TEST (StorageReplace, ADanglingLinkIsNeverReplaced)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>> links; // as above, in the folder itself
        const char* missing;                                    // what the reason names, under $ROOT
    };
    const Case cases[] = {
        { "into a folder not mounted",
          { { "user_presets.xml", "$ROOT/unmounted/user_presets.xml" } },
          "unmounted/user_presets.xml" },
        { "to a removed file", { { "user_presets.xml", "gone.xml" } }, "gone.xml" },
        { "a chain ending nowhere",
          { { "user_presets.xml", "middle.xml" }, { "middle.xml", "$ROOT/unmounted/sounds.xml" } },
          "unmounted/sounds.xml" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Folder temp;
        const auto root = storage::resolveLinks (temp.folder);
        for (const auto& [name, text] : c.links)
            makeLink (root.getChildFile (name), juce::String (text).replace ("$ROOT", root.getFullPathName()));
        const auto before = temp.names();
        const auto target = root.getChildFile ("user_presets.xml");

        const auto result = storage::replaceFile (target, juce::String ("new"));
        EXPECT_FALSE (result.ok());
        EXPECT_EQ (result.failed, Step::danglingLink);
        // The reason names the end of the chain, not the link that was asked for: with middle.xml
        // in between, it is still unmounted/sounds.xml that is reported.
        EXPECT_TRUE (result.reason.contains (root.getChildFile (c.missing).getFullPathName())) << result.reason;
        EXPECT_EQ (temp.names(), before) << "nothing is made or replaced";
        for (const auto& [name, text] : c.links)
            EXPECT_TRUE (isLink (root.getChildFile (name))) << name;
        EXPECT_FALSE (root.getChildFile ("unmounted").exists());
    }
}

// What a loader keeps of an unreadable file before a save replaces it must still be the old
// content when the file is a link: the save replaces the file the link names.
TEST (StorageReplace, ACopyKeptThroughALinkKeepsTheOldContent)
{
    Folder temp;
    const auto synced = temp.folder.getChildFile ("synced");
    ASSERT_TRUE (synced.createDirectory());
    const auto real = synced.getChildFile ("PCM91_Device_ID_0_Presets.json");
    ASSERT_TRUE (real.replaceWithText ("unreadable"));
    const auto target = temp.folder.getChildFile ("PCM91_Device_ID_0_Presets.json");
    makeLink (target, "synced/PCM91_Device_ID_0_Presets.json");
    const auto copy = temp.folder.getChildFile ("PCM91_Device_ID_0_Presets.unreadable.json");

    // The copy must hold the bytes themselves. If it were one more link to the same path, it would
    // read "new" after the save, because the save puts a new file at that path.
    ASSERT_TRUE (storage::keepCopy (target, copy).wasOk());
    ASSERT_TRUE (storage::replaceFile (target, juce::String ("new")).ok());
    EXPECT_EQ (bytesOf (copy), "unreadable");
    EXPECT_EQ (bytesOf (real), "new");
    EXPECT_TRUE (isLink (target));
}

// Only a link to a plain file is followed. Anything else it leads to (a device such as /dev/zero,
// a FIFO, a folder, or nothing through a loop) is left alone, and the link itself is replaced as
// a path naming that thing directly would be.
TEST (StorageReplace, ALinkToAnythingButAPlainFileIsReplacedItself)
{
    struct Case
    {
        const char* label;
        void (*make) (const juce::File& elsewhere);
        const char* linkText;
        const char* kept; // what the link led to, as describeEntry below finds it afterwards
    };
    // Each make puts one kind of entry at elsewhere/thing, and the target then links to it. In the
    // loop case thing points back at the target, so following the pair never arrives at a file.
    const Case cases[] = {
        { "a FIFO", [] (const juce::File& e) { ASSERT_EQ (::mkfifo (e.getFullPathName().toRawUTF8(), 0600), 0); },
          "elsewhere/thing", "fifo" },
        { "a folder", [] (const juce::File& e) { ASSERT_TRUE (e.getChildFile ("inside").create()); }, "elsewhere/thing",
          "folder" },
        { "a loop", [] (const juce::File& e) { makeLink (e, "../user_presets.xml"); }, "elsewhere/thing", "link" },
    };
    // lstat reports a link as a link. That matters for the loop: afterwards thing still points at
    // user_presets.xml, by then a plain file, and stat would answer "file".
    auto describe = [] (const juce::File& f) -> std::string
    {
        struct stat info;
        if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
            return "missing";
        return S_ISLNK (info.st_mode)    ? "link"
               : S_ISFIFO (info.st_mode) ? "fifo"
               : S_ISDIR (info.st_mode)  ? "folder"
                                         : "file";
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Folder temp;
        const auto elsewhere = temp.folder.getChildFile ("elsewhere");
        ASSERT_TRUE (elsewhere.createDirectory());
        c.make (elsewhere.getChildFile ("thing"));
        const auto target = temp.folder.getChildFile ("user_presets.xml");
        makeLink (target, c.linkText);

        const auto result = storage::replaceFile (target, juce::String ("new"));
        ASSERT_TRUE (result.ok()) << result.reason;
        EXPECT_EQ (describe (target), "file");
        EXPECT_EQ (bytesOf (target), "new");
        // The far side must still be the same kind of entry as before the save, and the count
        // below shows that nothing was left next to it.
        EXPECT_EQ (describe (elsewhere.getChildFile ("thing")), c.kept);
        EXPECT_EQ (elsewhere.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    }
}

//==============================================================================
TEST (StorageReplace, TheNewFileKeepsTheOldOnesModeOwnerAndGroup)
{
    // Root may give the file away; anyone else keeps their own owner.
    const bool root = ::geteuid() == 0;
    // As root the two ids differ from the process's own, so the checks below fail unless the save
    // sets both. For anyone else, chown to their own ids is allowed and the test is mainly about
    // the mode.
    const uid_t owner = root ? 1234 : ::geteuid();
    const gid_t group = root ? 2345 : ::getegid();
    // Some of these are narrower and some wider than a usual new file, and one is executable. Each
    // has the owner's write bit, because a file without it is refused as read-only.
    for (const mode_t mode : { 0600u, 0640u, 0660u, 0604u, 0755u })
    {
        SCOPED_TRACE (juce::String::formatted ("%o", (unsigned) mode));
        Folder temp;
        const auto target = temp.folder.getChildFile ("user_presets.xml");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chown (target.getFullPathName().toRawUTF8(), owner, group), 0);
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);

        ASSERT_TRUE (storage::replaceFile (target, juce::String ("new")).ok());
        struct stat info;
        ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 07777, mode);
        EXPECT_EQ (info.st_uid, owner);
        EXPECT_EQ (info.st_gid, group);
        EXPECT_EQ (bytesOf (target), "new");
    }
}

TEST (StorageReplace, AnOwnerOrModeThatCannotBeSetNeverOpensAFileWider)
{
    struct Case
    {
        const char* label;
        mode_t mode;
        bool ownerRefused, modeRefused;
        Step failed;
    };
    // With 0600 and fchmod refused, the new file could be open to more users than the old one, so
    // the save stops at Step::permissions and the old content stays. With 0644 the same refusal is
    // accepted, and so is a refused fchown.
    const Case cases[] = {
        { "owner refused", 0640, true, false, Step::none },
        { "mode refused on a private file", 0600, false, true, Step::permissions },
        { "mode refused where the new file is no wider", 0644, false, true, Step::none },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Folder temp;
        const auto target = temp.folder.getChildFile ("user_presets.xml");
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), c.mode), 0);
        FaultyCalls calls;
        calls.owner = c.ownerRefused;
        calls.mode = c.modeRefused;

        const auto result = storage::replaceFile (target, juce::String ("new"), calls);
        EXPECT_EQ (result.failed, c.failed) << result.reason;
        EXPECT_EQ (bytesOf (target), result.ok() ? "new" : "old");
        // The write bits of group and others are masked out on both sides, so the comparison is
        // about the owner's bits and about who may read or execute. For example, 0664 and 0644
        // both come out as 0644.
        EXPECT_EQ (modeOf (target) & ~(mode_t) 0022, c.mode & ~(mode_t) 0022);
        EXPECT_EQ (temp.names(), juce::StringArray ("user_presets.xml"));
    }
}

// Renaming over a file needs write permission on the folder, not on the file, so the system alone
// would let this save through. The test also runs as root, who passes ordinary write checks, so
// the mode itself must count. In 0464 the group's write bit does not make up for the owner's
// missing one.
TEST (StorageReplace, AFileMarkedReadOnlyIsNotReplaced)
{
    for (const mode_t mode : { 0444u, 0400u, 0464u, 0555u })
    {
        for (const bool throughLink : { false, true })
        {
            SCOPED_TRACE (juce::String::formatted ("%o", (unsigned) mode) + (throughLink ? " through a link" : ""));
            Folder temp;
            const auto real = temp.folder.getChildFile ("user_presets.xml");
            ASSERT_TRUE (real.replaceWithText ("old"));
            ASSERT_EQ (::chmod (real.getFullPathName().toRawUTF8(), mode), 0);
            // Through the link it is the real file's mode that decides, and the link has to
            // survive the refusal as well.
            const auto target = throughLink ? temp.folder.getChildFile ("link.xml") : real;
            if (throughLink)
                makeLink (target, "user_presets.xml");
            const auto before = temp.names();

            const auto result = storage::replaceFile (target, juce::String ("new"));
            EXPECT_EQ (result.failed, Step::readOnly);
            EXPECT_EQ (result.reason, "read-only");
            EXPECT_EQ (bytesOf (real), "old");
            EXPECT_EQ (modeOf (real), mode);
            EXPECT_EQ (temp.names(), before);
            EXPECT_EQ (isLink (target), throughLink);
        }
    }
}

// Root may write any file, so the other user is played by one thread whose effective user is
// changed (the raw call changes only the calling thread's).
TEST (StorageReplace, AnotherUsersFileIsNotReplaced)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to play another user";
    Folder temp;
    // Opened to everybody so that the other user could create a temporary here and rename it. What
    // is left as a reason to refuse is the file itself, owned by root with mode 0644.
    ASSERT_EQ (::chmod (temp.folder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto target = temp.folder.getChildFile ("user_presets.xml");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0644), 0);

    // result and changed are written by the thread and read after join, which orders the two, so
    // they need no lock.
    storage::ReplaceResult result;
    long changed = -1;
    std::thread other (
        [&]
        {
            // An id of -1 leaves the real and the saved user as they are; just the effective one
            // becomes 65534. The change ends with the thread, so the main thread is still root
            // when it checks the file and the folder is deleted.
            changed = ::syscall (SYS_setresuid, (uid_t) -1, (uid_t) 65534, (uid_t) -1);
            if (changed == 0)
                result = storage::replaceFile (target, juce::String ("new"));
        });
    other.join();
    // The skip stands here and not in the lambda because GTEST_SKIP returns from the function it
    // is written in.
    if (changed != 0)
        GTEST_SKIP() << "this system does not let root change a thread's user";
    EXPECT_EQ (result.failed, Step::readOnly);
    EXPECT_EQ (bytesOf (target), "old");
    EXPECT_EQ (temp.names(), juce::StringArray ("user_presets.xml"));
}

//==============================================================================
TEST (StorageLeftovers, OnlyTemporariesOfGoneProcessesAndOlderNamesAreRemoved)
{
    Folder temp;
    // A child that exits at once supplies an id that did belong to a process. _exit leaves out the
    // exit handlers and the buffered output that the child inherited from the test program.
    const pid_t gone = fork();
    if (gone == 0)
        _exit (0);
    ASSERT_GT (gone, 0);
    // Without this wait the child would remain as a zombie, and its id would still count as an
    // existing process.
    ASSERT_EQ (waitpid (gone, nullptr, 0), gone);

    const auto prefix = juce::String (storage::temporaryPrefix);
    auto make = [&] (const juce::String& name) { EXPECT_TRUE (temp.folder.getChildFile (name).replaceWithText ("x")); };
    // Of the names made here four must go: the one with this process's id but no save behind it,
    // the one with the finished child's id, the prefix with no id after it, and the older name
    // that the callback accepts.
    make (prefix + juce::String ((int) getpid()) + "-1a2b-user_presets.xml");
    make (prefix + juce::String ((int) gone) + "-1a2b-user_presets.xml.old");
    make (prefix + "garbage");
    make (prefix + "1-1a2b-user_presets.xml"); // pid 1 is always running: a save there is in progress
    make ("user_presets_temp5f3e.xml");
    make ("user_presets.xml");
    make ("notes.txt");
    // Carries the gone process's id, so a plain file of this name would be removed; being a link
    // is what spares it.
    const auto linkName = prefix + juce::String ((int) gone) + "-link";
    ASSERT_EQ (symlink (temp.folder.getChildFile ("notes.txt").getFullPathName().toRawUTF8(),
                        temp.folder.getChildFile (linkName).getFullPathName().toRawUTF8()),
               0);

    // The callback judges names that lack the prefix. Here it accepts user_presets_temp5f3e.xml,
    // while user_presets.xml does not start that way and stays.
    const auto removed = storage::removeLeftoverTemporaries (temp.folder, [] (const juce::String& name)
                                                             { return name.startsWith ("user_presets_temp"); });
    EXPECT_EQ (removed, 4);
    juce::StringArray expected{ prefix + "1-1a2b-user_presets.xml", linkName, "notes.txt", "user_presets.xml" };
    // names() sorts in the same way, so the comparison does not depend on where the prefix falls
    // in the order.
    expected.sort (false);
    EXPECT_EQ (temp.names(), expected) << "links are never followed or removed";
    EXPECT_EQ (bytesOf (temp.folder.getChildFile ("notes.txt")), "x");
}

// Instances and threads in one process share its id: a clean-up in one must leave another's save
// alone, wherever that save is, and still remove this process's stale temporaries.
TEST (StorageLeftovers, ASaveInProgressInThisProcessIsLeftAlone)
{
    using At = PausingCalls::At;
    for (const auto at : { At::write, At::fsync, At::folderFsync })
    {
        SCOPED_TRACE ((int) at);
        Folder temp;
        const auto target = temp.folder.getChildFile ("user_presets.xml");
        ASSERT_TRUE (target.replaceWithText ("old"));
        // Has this process's id, just like the temporary of the running save, so the id cannot
        // tell the two apart: the clean-up has to know which names a save is using now.
        const auto stale =
            juce::String (storage::temporaryPrefix) + juce::String ((int) getpid()) + "-dead-user_presets.xml";
        ASSERT_TRUE (temp.folder.getChildFile (stale).replaceWithText ("x"));

        std::mutex lock;
        std::condition_variable changed;
        // Guarded by lock. paused and finished tell the test about the saver, and resumed tells
        // the saver to go on.
        bool paused = false, resumed = false, finished = false;
        // Runs on the saver's thread, in the middle of replaceFile. wait gives up the lock while
        // it sleeps, so the test can take it to set resumed, and the predicate covers stray
        // wake-ups and a notify that comes before the wait.
        PausingCalls calls (at,
                            [&]
                            {
                                std::unique_lock<std::mutex> held (lock);
                                paused = true;
                                changed.notify_all();
                                changed.wait (held, [&] { return resumed; });
                            });
        storage::ReplaceResult result;
        std::thread saver (
            [&]
            {
                // Called without holding the lock: the hook takes the same mutex from inside this
                // call, and a std::mutex cannot be locked twice by one thread.
                result = storage::replaceFile (target, juce::String ("new"), calls);
                const std::lock_guard<std::mutex> held (lock);
                finished = true;
                changed.notify_all();
            });
        {
            std::unique_lock<std::mutex> held (lock);
            // finished is waited for as well, because a save that ended before reaching the point
            // would otherwise leave the test waiting for ever.
            changed.wait (held, [&] { return paused || finished; });
            // EXPECT and not ASSERT: returning from here would destroy a std::thread that has not
            // been joined, which terminates the whole program.
            EXPECT_TRUE (paused) << "the save ended before the point";
        }
        // Runs while the saver stands still in its hook, so the files of the unfinished save are
        // in the folder. The lock is free at this time, but the saver cannot go on until resumed
        // is set.
        const auto removed = storage::removeLeftoverTemporaries (temp.folder);
        {
            const std::lock_guard<std::mutex> held (lock);
            resumed = true;
        }
        changed.notify_all();
        // calls, result and the flags are locals that the saver uses by reference, so it has to be
        // finished before they are read below or go out of scope.
        saver.join();

        EXPECT_EQ (removed, 1) << "only the stale temporary";
        EXPECT_TRUE (result.ok()) << result.reason;
        EXPECT_EQ (bytesOf (target), "new");
        EXPECT_EQ (temp.names(), juce::StringArray ("user_presets.xml"));
    }
}

//==============================================================================
TEST (StorageRead, OnlyBoundedPlainFilesAreRead)
{
    Folder temp;
    const auto plain = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("12345"));
    // Opening a FIFO for reading normally waits until something opens it for writing, and nothing
    // does so here, so a plain open would hang the test.
    const auto fifo = temp.folder.getChildFile ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Behind the link is a device whose data never ends, so reading up to the end would not
    // return. Its kind has to be noticed instead.
    const auto zero = temp.folder.getChildFile ("zero");
    ASSERT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    const auto large = temp.folder.getChildFile ("large");
    ASSERT_TRUE (large.create());
    // truncate extends the file without writing data, so a size of 100 MiB takes next to no disk
    // space. The default limit of readFile must lie below it.
    ASSERT_EQ (truncate (large.getFullPathName().toRawUTF8(), 100 * 1024 * 1024), 0); // sparse

    using P = storage::ReadProblem;
    EXPECT_EQ (storage::readFile (plain).problem, P::none);
    // 5 bytes against a limit of 4, the smallest excess there can be.
    EXPECT_EQ (storage::readFile (plain, 4).problem, P::tooLarge);
    EXPECT_EQ (storage::readFile (temp.folder.getChildFile ("none")).problem, P::missing);
    // A path that leads through a plain file fails with ENOTDIR and not ENOENT; both must count as
    // missing.
    EXPECT_EQ (storage::readFile (plain.getChildFile ("under a file")).problem, P::missing);
    EXPECT_EQ (storage::readFile (fifo).problem, P::notRegular) << "no writer, and still no hang";
    EXPECT_EQ (storage::readFile (zero).problem, P::notRegular);
    EXPECT_EQ (storage::readFile (temp.folder).problem, P::notRegular);
    EXPECT_EQ (storage::readFile (large).problem, P::tooLarge);
    EXPECT_EQ (storage::readFile (plain).bytes.toString(), "12345");
}

//==============================================================================
TEST (StorageTextChecks, XmlMustBeCompleteAndShallow)
{
    // Opens depth elements inside one another and then closes them all: nested (2) opens E with a
    // set to 0, opens E with a set to 1 inside it, and closes both.
    auto nested = [] (int depth)
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<E a=\"" + std::to_string (i) + "\">";
        for (int i = 0; i < depth; ++i)
            s += "</E>";
        return juce::String (s);
    };
    // Forty attributes of different names, then more: past the few a tag is compared pairwise in.
    auto manyAttributes = [] (const char* more)
    {
        // Builds one empty element with the attributes a0 to a39. What is passed in more goes
        // before the end of the tag, so a further a7 there repeats a name from the middle of the
        // list.
        juce::String tag ("<A");
        for (int i = 0; i < 40; ++i)
            tag << " a" << i << "=\"" << i << "\"";
        return tag + more + "/>";
    };
    using C = storage::TextCheck;
    struct Case
    {
        const char* label;
        juce::String text;
        C expected;
    };
    // Some verdicts are stricter than XML itself: a comment after the root, a document type or a
    // bare ampersand inside a comment are malformed here. A name with "base64:" in front clashes
    // with the plain name when its value holds a '.', so "1.MQ" beside x is refused and "1" is
    // not. The numeric reference 46 is that same '.', so references have to be resolved before the
    // value is judged.
    const Case cases[] = {
        { "declaration, comment and root", "<?xml version=\"1.0\"?>\r\n<!-- c --><A b=\"1\"><B/></A>\r\n", C::ok },
        { "self-closing root", "<SLOT name=\"x\"/>", C::ok },
        { "closing tag with a blank", "<A></A >", C::ok },
        { "quoted > and />", "<A x=\"a>b/\" y='/>'><B c=\"</A>\"/></A>", C::ok },
        { "CDATA holding markup", "<A><![CDATA[</A><B>]]></A>", C::ok },
        { "at the limit", nested (storage::maxNestingDepth), C::ok },
        { "one past the limit", nested (storage::maxNestingDepth + 1), C::tooDeep },
        { "deeply nested", nested (50000), C::tooDeep },
        { "cut inside the root's closing tag", "<A><B></B></A", C::malformed },
        { "cut inside an inner closing tag", "<A><B></B", C::malformed },
        { "cut inside an opening tag", "<A><B x=\"1", C::malformed },
        { "element left open", "<A><B></B>", C::malformed },
        { "closing another name", "<A><B></A></B>", C::malformed },
        { "text after the root", "<A/>x", C::malformed },
        { "a second root", "<A/><B/>", C::malformed },
        { "comment after the root", "<A/><!-- -->", C::malformed },
        { "text before the root", "x<A/>", C::malformed },
        { "document type", "<!DOCTYPE A [<!ENTITY e \"x\">]><A>&e;</A>", C::malformed },
        { "comment left open", "<A><!-- </A>", C::malformed },
        { "the five named references and numeric ones",
          "<A n=\"&amp;&lt;&gt;&quot;&apos;&#13;&#x1F3B9;\">&AMP;&#10;</A>", C::ok },
        { "an unknown entity in text", "<A>&nbsp;</A>", C::malformed },
        { "an unknown entity in a value", "<A n=\"&e;\"/>", C::malformed },
        // JUCE parses an unknown entity's name as XML when it starts with '<'; a reference cut short
        // inside it read past the end of the name's buffer.
        { "an entity named like markup", "<A>&<B>&#x;</A>", C::malformed },
        { "a bare ampersand", "<A>a & b</A>", C::malformed },
        { "a reference without its semicolon", "<A n=\"&#65\"/>", C::malformed },
        { "a reference to character 0", "<A>&#0;</A>", C::malformed },
        { "a reference past U+10FFFF", "<A>&#x110000;</A>", C::malformed },
        { "a reference to a surrogate", "<A>&#xD800;</A>", C::malformed },
        { "an ampersand in a comment or CDATA", "<A><!-- & --><![CDATA[&]]></A>", C::malformed },
        { "a reference in a comment", "<A><!-- &amp; --></A>", C::ok },
        { "an entity in a tag outside quotes", "<A b&c;=\"1\"/>", C::malformed },
        // JUCE keeps both: the tree then holds the name twice and writes back one of them.
        { "an attribute given twice", "<MIDI_SETTINGS algorithm=\"1\" algorithm=\"\"/>", C::malformed },
        { "given twice in an inner tag, quotes of both kinds", "<A><B x='1' y=\"2\" x = \"3\"/></A>", C::malformed },
        // JUCE decodes a "base64:" value whenever it holds a '.' (its own "size.chars" form).
        { "given twice, once as base64", "<A x=\"1\" base64:x=\"1.MQ\"/>", C::malformed },
        { "given twice, once as base64 behind a reference", "<A x=\"1\" base64:x=\"1&#46;MQ\"/>", C::malformed },
        // Our own writer keeps a foreign "base64:x" that did not decode beside x: it reads back so.
        { "a base64: name whose value does not decode", "<A base64:x=\"1\" x=\"1\"/>", C::ok },
        { "given twice among many", manyAttributes (" a7=\"x\""), C::malformed },
        { "names that only share a start, and one inside a value", "<A x=\"x=1 x=2\" xy=\"1\" base64:=\"\" y:x=\"2\"/>",
          C::ok },
        { "many different names", manyAttributes (""), C::ok },
        // JUCE drops an attribute it cannot read without a word: the element stands for another.
        { "a value run on into another", "<PARAM offset=\"9\"\"2\"/>", C::malformed },
        { "a value right after another", "<A x=\"1\"y=\"2\"/>", C::malformed },
        { "a name without a value", "<A x/>", C::malformed },
        { "a value without quotes", "<A x=1/>", C::malformed },
        { "a stray slash", "<A x=\"1\" / y=\"2\">", C::malformed },
        { "blanks around '=' and before '/>'", "<A x = '1'\r\n y=\"2\" />", C::ok },
        { "empty", "", C::malformed },
        { "blanks only", " \r\n", C::malformed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The size passed is in bytes, not characters, to match the UTF-8 pointer.
        EXPECT_EQ (storage::checkXml (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()), c.expected);
        // parseXml has to agree with the check and give a tree exactly when the verdict is ok. For
        // those rows this also shows that the accepted text really parses.
        EXPECT_EQ (storage::parseXml (c.text) != nullptr, c.expected == C::ok);
    }
}

TEST (StorageTextChecks, JsonNestingCountsOnlyBracketsOutsideStrings)
{
    using C = storage::TextCheck;
    auto check = [] (const juce::String& s) { return storage::checkJson (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    EXPECT_EQ (check ("{\"presets\": [{\"type1\": [1, 2]}]}"), C::ok);
    // 32 levels are accepted and 33 are too many. The 33 brackets below are not closed either, yet
    // the answer is tooDeep and not malformed, so the depth has to be noticed as the brackets
    // open.
    EXPECT_EQ (check (juce::String::repeatedString ("[", 32) + juce::String::repeatedString ("]", 32)), C::ok);
    EXPECT_EQ (check (juce::String::repeatedString ("[", 33)), C::tooDeep);
    // The string holds 200 opening brackets, and the backslash before the inner quote keeps it
    // open for the '[' that follows. Just the outer brace counts, a depth of one.
    EXPECT_EQ (check ("{\"name\": \"" + juce::String::repeatedString ("[{", 100) + "\\\"[\"}"), C::ok);

    juce::var result;
    // A parser that calls itself for each level would need a million nested calls here; parseJson
    // has to return a failure instead.
    EXPECT_TRUE (storage::parseJson (juce::String::repeatedString ("[", 1000000), result).failed());
    EXPECT_TRUE (storage::parseJson ("{\"a\": [1]}", result).wasOk());
}

// Inputs JUCE's parsers mishandle: an over-long UTF-8 form (copying a String that holds one overruns
// its buffer), a processing instruction followed by text inside an element (the XML parser never
// returns), an integer of more than 18 digits or one without a leading digit (the JSON parser
// overflows an int64) and an exponent of more than 9 (it overflows an int).
TEST (StorageTextChecks, RefusesWhatJuceParsersMishandle)
{
    // Both strings hold the same character in the attribute, first in three bytes and then in its
    // two-byte form. The length of the form is their one difference, and it decides between
    // refused and accepted.
    const std::string overlong = "<A b=\"\xe0\x8d\x9e\"/>";
    const std::string shortest = "<A b=\"\xcd\x9e\"/>";
    EXPECT_EQ (storage::parseXml (overlong.data(), overlong.size()), nullptr);
    EXPECT_NE (storage::parseXml (shortest.data(), shortest.size()), nullptr);
    juce::String text;
    // decodeText takes raw bytes, so ill-formed text can be judged before it becomes a
    // juce::String.
    EXPECT_FALSE (storage::decodeText (juce::MemoryBlock (overlong.data(), overlong.size()), text));
    for (const char* bad : { "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "\xe2\x82" })
        EXPECT_FALSE (storage::decodeText (juce::MemoryBlock (bad, std::strlen (bad)), text)) << bad;

    // An instruction inside an element is refused, while the declaration ahead of the root, which
    // also stands between question marks, is accepted below.
    EXPECT_EQ (storage::parseXml (juce::String ("<A><?x?>text</A>")), nullptr);
    EXPECT_NE (storage::parseXml (juce::String ("<?xml version=\"1.0\"?>\n<A>text</A>")), nullptr);

    juce::var result;
    // 19 digits, though the value would fit an int64, whose maximum is about 9.22e18: the rule
    // counts digits and does not look at the value.
    EXPECT_TRUE (storage::parseJson ("{\"key\": 8200000000000000000}", result).failed());
    EXPECT_TRUE (storage::parseJson ("{\"key\": -1234567890123456789}", result).failed());
    // 18 digits before the point are still accepted. The 23 digits after the point do not count,
    // nor do those inside a string in the next check.
    EXPECT_TRUE (
        storage::parseJson ("{\"key\": 123456789012345678, \"f\": 1.12345678901234567890123}", result).wasOk());
    EXPECT_TRUE (storage::parseJson ("{\"name\": \"12345678901234567890123\"}", result).wasOk());
    // Digits count here too: an exponent of ten zeros is worth 0 and still refused, while nine
    // zeros pass below. The sign is not counted.
    for (const char* exponent : { "[22E11222222222222]", "[1e+0000000000]", "[1.5E-12345678901]" })
        EXPECT_TRUE (storage::parseJson (exponent, result).failed()) << exponent;
    // 2e308 is more than a double can hold, about 1.8e308, and is still accepted: what is limited
    // is the length of the exponent, not the size of the number.
    EXPECT_TRUE (storage::parseJson ("[22E112222222, 1e+000000000, 1.5E-123456789, 2e308]", result).wasOk());
    // A minus or a point without a digit after or before it: JUCE adds up what follows as an integer.
    for (const char* digitless : { "[-.7777777777777777777e]", "[-x777777777777777777]", "[- .5]", "[.5]", "[-]" })
        EXPECT_TRUE (storage::parseJson (digitless, result).failed()) << digitless;
    // A blank between the minus and its digit is accepted, as in "- 7", while "- .5" above is
    // refused because a point comes before the first digit. Inside a string, "-.x" is plain text.
    EXPECT_TRUE (storage::parseJson ("[-5, - 7, -0.5, 1e-5, -1.5E-3, \"-.x\"]", result).wasOk());
}
