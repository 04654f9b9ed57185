/*
 * Takes an exclusive flock on a lock file beside the real target and keeps its descriptor open for
 * as long as the lock is held. Links are resolved first, so that different paths to one file
 * compete for the same lock. The constructor then polls until it gets the lock, meets an error or
 * runs out of time, and the destructor lets go by closing.
 */
#include "storage/FileLock.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zelvano::storage
{
namespace
{
// The folder made canonical where it exists; the name kept as it is.
juce::File canonicalFolder (const juce::File& file)
{
    char buffer[PATH_MAX];
    const auto folder = file.getParentDirectory().getFullPathName().toStdString();
    if (::realpath (folder.c_str(), buffer) == nullptr)
        return file;
    return juce::File (juce::String::fromUTF8 (buffer)).getChildFile (file.getFileName());
}
} // namespace

juce::File resolveLinks (const juce::File& file)
{
    auto current = canonicalFolder (file);
    // Bounds a loop such as a -> b -> a, which would otherwise never end.
    for (int hops = 0; hops < 40; ++hops)
    {
        const auto path = current.getFullPathName().toStdString();
        struct stat info;
        // lstat looks at the link itself, not its target; a missing name also ends the walk here.
        if (::lstat (path.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
            return current;

        char buffer[PATH_MAX];
        const auto n = ::readlink (path.c_str(), buffer, sizeof (buffer) - 1);
        if (n <= 0)
            return current;
        // readlink writes no terminator, hence the byte kept spare above.
        buffer[n] = 0;
        const auto target = juce::String::fromUTF8 (buffer, (int) n);
        const auto next = juce::File::isAbsolutePath (target) ? juce::File (target)
                                                              : current.getParentDirectory().getChildFile (target);
        current = canonicalFolder (next);
    }
    return current;
}

bool isDanglingLink (const juce::File& file)
{
    struct stat info;
    const auto path = file.getFullPathName().toStdString();
    // Only ENOENT counts: a loop of links or a folder that denies access fails stat with another
    // error.
    return ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode) && ::stat (path.c_str(), &info) != 0
           && errno == ENOENT;
}

juce::File lockFileFor (const juce::File& target)
{
    const auto real = resolveLinks (target);
    return real.getParentDirectory().getChildFile ("." + real.getFileName() + ".lock");
}

FileLock::FileLock (const juce::File& target, int timeoutMs)
{
    const auto path = lockFileFor (target).getFullPathName().toStdString();
    // O_CLOEXEC keeps a launched program from inheriting the descriptor and holding the lock on;
    // O_NOFOLLOW makes a link under the lock's name an error.
    fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
    {
        why = juce::String (std::strerror (errno));
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMs);
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return;
        const int error = errno;
        if (error == EINTR)
            continue;
        // Only a lock held elsewhere is worth waiting for. The deadline is checked after a try, so
        // a timeout of 0 still gets one.
        if (error != EWOULDBLOCK || juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            busy = error == EWOULDBLOCK;
            why = busy ? juce::String ("held by another editor") : juce::String (std::strerror (error));
            ::close (fd);
            // Makes isHeld false.
            fd = -1;
            return;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
}

FileLock::~FileLock()
{
    if (fd >= 0)
        ::close (fd); // closing the last descriptor of the open file releases the flock
}
} // namespace zelvano::storage
