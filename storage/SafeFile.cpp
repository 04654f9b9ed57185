#include "storage/SafeFile.h"

#include "storage/FileLock.h"

#include <string_view>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelvano::storage
{
//==============================================================================
int FileCalls::openNew (const char* path)
{
    return ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}
ssize_t FileCalls::write (int fd, const void* data, size_t size)
{
    return ::write (fd, data, size);
}
int FileCalls::fsync (int fd)
{
    return ::fsync (fd);
}
int FileCalls::close (int fd)
{
    return ::close (fd);
}
int FileCalls::rename (const char* from, const char* to)
{
    return ::rename (from, to);
}
int FileCalls::link (const char* from, const char* to)
{
    return ::link (from, to);
}
int FileCalls::unlink (const char* path)
{
    return ::unlink (path);
}
int FileCalls::openFolder (const char* path)
{
    return ::open (path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
int FileCalls::fchmod (int fd, mode_t mode)
{
    return ::fchmod (fd, mode);
}
int FileCalls::fchown (int fd, uid_t owner, gid_t group)
{
    return ::fchown (fd, owner, group);
}

FileCalls& posixCalls()
{
    static FileCalls calls;
    return calls;
}

namespace
{
juce::String errorText (int error)
{
    return juce::String (std::strerror (error));
}

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// ".zelvano-tmp-<pid>-<random>-<target name><suffix>" beside the target. The process id lets the
// clean-up on load leave the temporaries of a save still running in another process alone.
std::string temporaryPathFor (const juce::File& target, const char* suffix)
{
    static juce::Random random;
    static std::mutex randomLock;
    juce::String tag;
    {
        const std::lock_guard<std::mutex> lock (randomLock);
        tag = juce::String::toHexString (random.nextInt());
    }
    const auto name = juce::String (temporaryPrefix) + juce::String ((int) ::getpid()) + "-" + tag + "-"
                      + target.getFileName().substring (0, 120) + suffix;
    return pathOf (target.getParentDirectory().getChildFile (name));
}

// Every write checked, partial writes continued.
bool writeAll (FileCalls& calls, int fd, const void* data, size_t size, int& error)
{
    auto* p = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto n = calls.write (fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        size -= (size_t) n;
    }
    return true;
}

bool fsyncFolder (FileCalls& calls, const std::string& folder, int& error)
{
    const int fd = calls.openFolder (folder.c_str());
    if (fd < 0)
    {
        error = errno;
        return false;
    }
    const bool synced = calls.fsync (fd) == 0;
    error = errno;
    calls.close (fd);
    return synced;
}

// The names of the temporaries saves in this process are writing. Instances and threads here share
// the process id, so the id in a name cannot tell their live saves from stale ones: a clean-up asks
// this registry instead. A name is listed before its file is made and until it is gone.
struct LiveTemporaries
{
    std::mutex lock;
    std::multiset<std::string> names;
};

LiveTemporaries& liveTemporaries()
{
    static LiveTemporaries live;
    return live;
}

class LiveTemporary
{
public:
    explicit LiveTemporary (const std::string& path) : name (path.substr (path.rfind ('/') + 1))
    {
        auto& live = liveTemporaries();
        const std::lock_guard<std::mutex> guard (live.lock);
        live.names.insert (name);
    }
    ~LiveTemporary()
    {
        auto& live = liveTemporaries();
        const std::lock_guard<std::mutex> guard (live.lock);
        live.names.erase (live.names.find (name));
    }
    LiveTemporary (const LiveTemporary&) = delete;
    LiveTemporary& operator= (const LiveTemporary&) = delete;

private:
    std::string name;
};

// Whether a save may still be writing this temporary: one here has it listed, or it is another
// process's and that process is running. The caller holds liveTemporaries().lock.
bool mayStillBeWritten (const juce::String& name)
{
    const auto rest = name.substring ((int) std::strlen (temporaryPrefix));
    const auto digits = rest.initialSectionContainingOnly ("0123456789");
    if (digits.isEmpty() || digits.length() > 9 || !rest.substring (digits.length()).startsWithChar ('-'))
        return false; // ours by name, but no process can still be writing it
    const auto pid = (pid_t) digits.getIntValue();
    if (pid <= 0)
        return false;
    if (pid == ::getpid())
        return liveTemporaries().names.count (name.toStdString()) > 0;
    return !(::kill (pid, 0) != 0 && errno == ESRCH);
}

// A file its owner marked read-only, or one this user may not write. Root passes every access
// check, so for root only the owner's write bit says it.
bool isReadOnly (const std::string& path, const struct stat& info)
{
    if ((info.st_mode & S_IWUSR) == 0)
        return true;
    return ::faccessat (AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// Gives the new file the old one's owner, group and mode. An owner or group this process may not
// set is left as made; a mode it cannot set fails only when the new file would be open to more
// users than the old one. Returns the error of that failure, 0 otherwise.
int takeOver (FileCalls& calls, int fd, const struct stat& old)
{
    if (calls.fchown (fd, old.st_uid, old.st_gid) != 0)
        calls.fchown (fd, (uid_t) -1, old.st_gid); // a group this user belongs to may still be kept
    const auto mode = (mode_t) (old.st_mode & 07777);
    if (calls.fchmod (fd, mode) == 0)
        return 0;
    const int error = errno;
    struct stat made;
    if (::fstat (fd, &made) != 0)
        return errno;
    return (made.st_mode & ~mode & 0077) != 0 ? error : 0;
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsWith (const char* text, size_t size, size_t at, const char* literal) noexcept
{
    const auto length = std::strlen (literal);
    return at + length <= size && std::memcmp (text + at, literal, length) == 0;
}

// Index of the first character after literal, searching from at; size when it is missing.
size_t skipPast (const char* text, size_t size, size_t at, const char* literal) noexcept
{
    const auto length = std::strlen (literal);
    for (size_t i = at; i + length <= size; ++i)
        if (std::memcmp (text + i, literal, length) == 0)
            return i + length;
    return size + 1;
}

bool isNameEnd (char c) noexcept
{
    return isSpace (c) || c == '/' || c == '>';
}

// Length of the character reference at text[at] ('&'): one of the five named ones, or a decimal or
// hexadecimal one of a character (1..U+10FFFF, no surrogate); 0 for anything else. JUCE parses an unknown
// entity's name as XML when it starts with '<', and a reference cut short there reads past the
// end of its buffer.
size_t referenceLength (const char* text, size_t size, size_t at) noexcept
{
    for (const char* named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
    {
        const auto length = std::strlen (named);
        // JUCE takes the named ones in any case.
        bool same = at + length <= size;
        for (size_t k = 0; same && k < length; ++k)
            same = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) text[at + k])
                   == (juce::juce_wchar) named[k];
        if (same)
            return length;
    }

    if (at + 1 >= size || text[at + 1] != '#')
        return 0;
    size_t i = at + 2;
    const bool hex = i < size && (text[i] == 'x' || text[i] == 'X');
    if (hex)
        ++i;
    const auto digitsStart = i;
    juce::int64 code = 0;
    for (; i < size && text[i] != ';'; ++i)
    {
        const int digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i])
                              : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0 || i - digitsStart >= 8)
            return 0;
        code = code * (hex ? 16 : 10) + digit;
    }
    if (i >= size || i == digitsStart || code < 1 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return i + 1 - at;
}

// UTF-8 in its shortest form, without surrogates and at most U+10FFFF. JUCE's own check lets an
// over-long form through, and a String holding one overruns its buffer when copied.
bool isStrictUtf8 (const char* text, size_t size)
{
    const auto* p = reinterpret_cast<const juce::uint8*> (text);
    for (size_t i = 0; i < size;)
    {
        const auto b = p[i];
        size_t extra = 0;
        juce::uint32 min = 0, cp = 0;
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        if ((b & 0xe0) == 0xc0)
            extra = 1, min = 0x80, cp = b & 0x1fu;
        else if ((b & 0xf0) == 0xe0)
            extra = 2, min = 0x800, cp = b & 0x0fu;
        else if ((b & 0xf8) == 0xf0)
            extra = 3, min = 0x10000, cp = b & 0x07u;
        else
            return false;
        if (size - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3fu);
        }
        if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

// Whether the path, through any links, names a plain file; info holds what it names.
bool namesPlainFile (const std::string& path, struct stat& info)
{
    return ::stat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

//==============================================================================
juce::File fileWrittenFor (const juce::File& target)
{
    struct stat info;
    return namesPlainFile (pathOf (target), info) ? resolveLinks (target) : target;
}

ReplaceResult replaceFile (const juce::File& target, const void* data, size_t size, FileCalls& calls)
{
    using Step = ReplaceResult::Step;
    ReplaceResult result;
    auto failWith = [&result] (Step step, const juce::String& reason)
    {
        result.failed = step;
        result.reason = reason;
        return result;
    };
    auto fail = [&failWith] (Step step, int error) { return failWith (step, errorText (error)); };

    // A link to a plain file stays a link: the real file is replaced, its temporary beside it. A
    // link to anything else (a device, a FIFO, a folder, a loop) is replaced itself, as a path
    // naming one directly would be: what it names elsewhere is never touched.
    if (isDanglingLink (target))
        return failWith (Step::danglingLink,
                         "the linked file " + resolveLinks (target).getFullPathName() + " is missing");
    struct stat linked, before;
    const bool toPlainFile = namesPlainFile (pathOf (target), linked);
    const auto real = toPlainFile ? resolveLinks (target) : target;
    const auto targetPath = pathOf (real);
    const auto folderPath = pathOf (real.getParentDirectory());

    const bool hadRegular = ::lstat (targetPath.c_str(), &before) == 0 && S_ISREG (before.st_mode);
    if (toPlainFile && !(hadRegular && before.st_dev == linked.st_dev && before.st_ino == linked.st_ino))
        return failWith (Step::rename, "the linked file moved during the save");
    if (hadRegular && isReadOnly (targetPath, before))
        return failWith (Step::readOnly, "read-only");

    std::string temporary;
    std::optional<LiveTemporary> liveTemporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = temporaryPathFor (real, "");
        liveTemporary.emplace (temporary);
        fd = calls.openNew (temporary.c_str());
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail (Step::create, errno);

    // Before any content is written, so a private file is never readable by others on the way.
    if (const int error = hadRegular ? takeOver (calls, fd, before) : 0; error != 0)
    {
        calls.close (fd);
        calls.unlink (temporary.c_str());
        return fail (Step::permissions, error);
    }

    int error = 0;
    if (!writeAll (calls, fd, data, size, error))
    {
        calls.close (fd);
        calls.unlink (temporary.c_str());
        return fail (Step::write, error);
    }
    if (calls.fsync (fd) != 0)
    {
        error = errno;
        calls.close (fd);
        calls.unlink (temporary.c_str());
        return fail (Step::fsync, error);
    }
    if (calls.close (fd) != 0)
    {
        error = errno;
        calls.unlink (temporary.c_str());
        return fail (Step::close, error);
    }

    // A second name for the old file, so that a rename the folder cannot make durable is undone.
    struct stat existing;
    const bool hadTarget = ::lstat (targetPath.c_str(), &existing) == 0;
    const auto oldName = temporaryPathFor (real, ".old");
    const LiveTemporary liveOld (oldName);
    const bool keptOld = hadTarget && calls.link (targetPath.c_str(), oldName.c_str()) == 0;

    if (calls.rename (temporary.c_str(), targetPath.c_str()) != 0)
    {
        error = errno;
        calls.unlink (temporary.c_str());
        if (keptOld)
            calls.unlink (oldName.c_str());
        return fail (Step::rename, error);
    }

    if (!fsyncFolder (calls, folderPath, error))
    {
        // Undone only when the old content (or the old absence) is really back; otherwise the new
        // content is the file's, and saying it was not saved would be untrue.
        const bool undone = keptOld ? calls.rename (oldName.c_str(), targetPath.c_str()) == 0
                                    : !hadTarget && calls.unlink (targetPath.c_str()) == 0;
        if (keptOld && !undone)
            calls.unlink (oldName.c_str());
        int ignored = 0;
        fsyncFolder (calls, folderPath, ignored);
        if (undone)
            return fail (Step::folderFsync, error);
        result.durable = false;
        result.reason = errorText (error);
        return result;
    }

    if (keptOld)
        calls.unlink (oldName.c_str());
    return result;
}

ReplaceResult replaceFile (const juce::File& target, const juce::String& utf8Text, FileCalls& calls)
{
    return replaceFile (target, utf8Text.toRawUTF8(), utf8Text.getNumBytesAsUTF8(), calls);
}

juce::Result keepCopy (const juce::File& source, const juce::File& copy)
{
    // Through a link to a plain file, a second name for that file: a save replaces the file the
    // link names, and a copy that were only another link would then show the new content.
    struct stat info;
    const auto sourcePath = pathOf (source);
    const bool toPlainFile =
        ::lstat (sourcePath.c_str(), &info) == 0 && S_ISLNK (info.st_mode) && namesPlainFile (sourcePath, info);
    if (::linkat (AT_FDCWD, sourcePath.c_str(), AT_FDCWD, pathOf (copy).c_str(), toPlainFile ? AT_SYMLINK_FOLLOW : 0)
        == 0)
        return juce::Result::ok();
    const int error = errno;
    if (error == EEXIST)
        return juce::Result::fail (errorText (error));

    // A file system without hard links: copy what a file of ours can hold.
    auto read = readFile (source);
    if (read.problem != ReadProblem::none)
        return juce::Result::fail (describe (read.problem));
    const auto written = replaceFile (copy, read.bytes.getData(), read.bytes.getSize());
    return written.ok() ? juce::Result::ok() : juce::Result::fail (written.reason);
}

juce::Result moveAside (const juce::File& source, const juce::File& destination)
{
    if (::rename (pathOf (source).c_str(), pathOf (destination).c_str()) != 0)
        return juce::Result::fail (errorText (errno));
    int ignored = 0;
    fsyncFolder (posixCalls(), pathOf (destination.getParentDirectory()), ignored);
    return juce::Result::ok();
}

int removeLeftoverTemporaries (const juce::File& folder, const std::function<bool (const juce::String&)>& alsoOurs)
{
    const auto folderPath = pathOf (folder);
    DIR* dir = ::opendir (folderPath.c_str());
    if (dir == nullptr)
        return 0;

    std::vector<std::string> doomed;
    while (auto* entry = ::readdir (dir))
    {
        const auto name = juce::String::fromUTF8 (entry->d_name);
        if (name.startsWith (temporaryPrefix) || (alsoOurs != nullptr && alsoOurs (name)))
            doomed.push_back (entry->d_name);
    }
    ::closedir (dir);

    // Asked and removed under the registry's lock, so a save here cannot start writing a name
    // between the question and the removal.
    auto& live = liveTemporaries();
    const std::lock_guard<std::mutex> guard (live.lock);
    int removed = 0;
    for (const auto& name : doomed)
    {
        const auto text = juce::String::fromUTF8 (name.c_str());
        if (text.startsWith (temporaryPrefix) && mayStillBeWritten (text))
            continue;
        const auto path = folderPath + "/" + name;
        struct stat info;
        if (::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::unlink (path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    auto resolved = [] (const juce::File& f)
    {
        char buffer[PATH_MAX];
        if (::realpath (pathOf (f.getParentDirectory()).c_str(), buffer) != nullptr)
            return std::string (buffer) + "/" + f.getFileName().toStdString();
        return pathOf (f);
    };
    if (resolved (a) == resolved (b))
        return true;
    struct stat sa, sb;
    return ::stat (pathOf (a).c_str(), &sa) == 0 && ::stat (pathOf (b).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

//==============================================================================
ReadBytes readFile (const juce::File& file, juce::int64 maxBytes)
{
    ReadBytes result;
    const int fd = ::open (pathOf (file).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        result.problem = (errno == ENOENT || errno == ENOTDIR) ? ReadProblem::missing
                         : errno == ENXIO                      ? ReadProblem::notRegular
                                                               : ReadProblem::unreadable;
        return result;
    }

    struct stat info;
    if (::fstat (fd, &info) != 0)
        result.problem = ReadProblem::unreadable;
    else if (!S_ISREG (info.st_mode))
        result.problem = ReadProblem::notRegular;
    else if ((juce::int64) info.st_size > maxBytes)
        result.problem = ReadProblem::tooLarge;

    if (result.problem == ReadProblem::none)
    {
        // The file may grow after the size check: never take more than the limit.
        juce::MemoryOutputStream out (result.bytes, false);
        char chunk[65536];
        for (;;)
        {
            const auto n = ::read (fd, chunk, sizeof (chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                result.problem = ReadProblem::unreadable;
                break;
            }
            if (n == 0)
                break;
            if ((juce::int64) out.getDataSize() + n > maxBytes)
            {
                result.problem = ReadProblem::tooLarge;
                break;
            }
            out.write (chunk, (size_t) n);
        }
        out.flush();
    }
    ::close (fd);
    if (result.problem != ReadProblem::none)
        result.bytes.reset();
    return result;
}

bool decodeText (const juce::MemoryBlock& bytes, juce::String& text)
{
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || std::memchr (data, 0, size) != nullptr
        || !isStrictUtf8 (data, size))
        return false;
    text = juce::String::fromUTF8 (data, (int) size);
    return true;
}

ReadProblem readTextFile (const juce::File& file, juce::String& text, juce::int64 maxBytes)
{
    auto read = readFile (file, maxBytes);
    if (read.problem != ReadProblem::none)
        return read.problem;
    return decodeText (read.bytes, text) ? ReadProblem::none : ReadProblem::malformed;
}

juce::String describe (ReadProblem problem)
{
    switch (problem)
    {
    case ReadProblem::none:
        return "read";
    case ReadProblem::missing:
        return "missing";
    case ReadProblem::notRegular:
        return "not a plain file";
    case ReadProblem::tooLarge:
        return "larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB";
    case ReadProblem::unreadable:
        return "could not be opened";
    case ReadProblem::malformed:
        return "damaged or not text";
    }
    return {};
}

namespace
{
// The property name an attribute becomes, as (offset, length). JUCE's value tree takes
// "base64:name" as a binary property "name" when its value decodes, which for JUCE is whenever it
// holds a '.'; a value with a reference may hold one too. Otherwise the name stays as written.
std::pair<size_t, size_t> attributeName (const char* text, size_t start, size_t end, std::string_view value) noexcept
{
    constexpr std::string_view prefix = "base64:";
    const bool decodes = value.find_first_of (".&") != std::string_view::npos;
    if (decodes && end - start > prefix.size() && std::string_view (text + start, prefix.size()) == prefix)
        start += prefix.size();
    return { start, end - start };
}

// An attribute given twice is no well-formed XML, and JUCE's parser keeps both: a tree read from it
// holds both values and writes one of them back.
bool repeatsAName (const char* text, std::vector<std::pair<size_t, size_t>>& names)
{
    const auto view = [text] (const std::pair<size_t, size_t>& name)
    { return std::string_view (text + name.first, name.second); };
    if (names.size() <= 16)
    {
        for (size_t i = 1; i < names.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (view (names[i]) == view (names[j]))
                    return true;
        return false;
    }
    std::sort (names.begin(), names.end(), [&view] (const auto& a, const auto& b) { return view (a) < view (b); });
    return std::adjacent_find (names.begin(), names.end(),
                               [&view] (const auto& a, const auto& b) { return view (a) == view (b); })
           != names.end();
}
} // namespace

//==============================================================================
TextCheck checkXml (const char* text, size_t size, int limit)
{
    // Every '&', wherever it stands: where JUCE's parser and this scan disagree on what is markup
    // (a tag it reads differently, a CDATA it does not see), a reference must still be a good one.
    for (size_t at = 0; at < size; ++at)
        if (text[at] == '&' && referenceLength (text, size, at) == 0)
            return TextCheck::malformed;

    // Open elements as (offset, length) of their names; never deeper than the limit.
    std::vector<std::pair<size_t, size_t>> open;
    open.reserve ((size_t) limit + 1);
    // The attribute names of the tag being read, the same way.
    std::vector<std::pair<size_t, size_t>> attributes;
    attributes.reserve (32);
    bool rootSeen = false;
    size_t i = 0;

    while (i < size)
    {
        const char c = text[i];
        if (c != '<')
        {
            if (open.empty() && !isSpace (c))
                return TextCheck::malformed; // text outside the root, or after it
            ++i;
            continue;
        }

        const bool rootDone = rootSeen && open.empty();
        if (startsWith (text, size, i, "<?"))
        {
            if (rootDone)
                return TextCheck::malformed;
            i = skipPast (text, size, i + 2, "?>");
        }
        else if (startsWith (text, size, i, "<!--"))
        {
            if (rootDone)
                return TextCheck::malformed;
            i = skipPast (text, size, i + 4, "-->");
        }
        else if (startsWith (text, size, i, "<![CDATA["))
        {
            if (open.empty())
                return TextCheck::malformed;
            i = skipPast (text, size, i + 9, "]]>");
        }
        else if (startsWith (text, size, i, "<!"))
        {
            return TextCheck::malformed; // a document type declaration: never in our files
        }
        else if (startsWith (text, size, i, "</"))
        {
            size_t j = i + 2;
            const auto nameStart = j;
            while (j < size && !isNameEnd (text[j]))
                ++j;
            const auto nameLength = j - nameStart;
            while (j < size && isSpace (text[j]))
                ++j;
            if (j >= size || text[j] != '>' || open.empty())
                return TextCheck::malformed; // cut inside the tag, or closes nothing
            const auto [openStart, openLength] = open.back();
            if (openLength != nameLength || std::memcmp (text + openStart, text + nameStart, nameLength) != 0)
                return TextCheck::malformed;
            open.pop_back();
            i = j + 1;
        }
        else
        {
            if (rootDone)
                return TextCheck::malformed; // a second root
            size_t j = i + 1;
            const auto nameStart = j;
            while (j < size && !isNameEnd (text[j]))
                ++j;
            const auto nameLength = j - nameStart;
            if (nameLength == 0)
                return TextCheck::malformed;
            // Attributes as XML has them: a name, '=', a quoted value, and white space, '/>' or '>'
            // after it. JUCE drops an attribute it cannot read (offset=9""2) without a word, and the
            // element would then stand for another.
            attributes.clear();
            const auto skipSpace = [text, size] (size_t at)
            {
                while (at < size && isSpace (text[at]))
                    ++at;
                return at;
            };
            for (;;)
            {
                j = skipSpace (j);
                if (j >= size)
                    return TextCheck::malformed;
                if (text[j] == '>' || (text[j] == '/' && j + 1 < size && text[j + 1] == '>'))
                    break;
                const auto word = j;
                while (j < size && !isNameEnd (text[j]) && text[j] != '=' && text[j] != '"' && text[j] != '\'')
                    ++j;
                if (j == word)
                    return TextCheck::malformed;
                const auto wordEnd = j;
                j = skipSpace (j);
                if (j >= size || text[j] != '=')
                    return TextCheck::malformed;
                j = skipSpace (j + 1);
                if (j >= size || (text[j] != '"' && text[j] != '\''))
                    return TextCheck::malformed;
                const char quote = text[j];
                const auto valueStart = ++j;
                while (j < size && text[j] != quote)
                    ++j;
                if (j >= size)
                    return TextCheck::malformed;
                attributes.push_back (
                    attributeName (text, word, wordEnd, std::string_view (text + valueStart, j - valueStart)));
                ++j;
                if (j < size && !isSpace (text[j]) && text[j] != '/' && text[j] != '>')
                    return TextCheck::malformed;
            }
            if (text[j] == '/')
                ++j; // at the '>' of "/>"
            if (repeatsAName (text, attributes))
                return TextCheck::malformed;
            rootSeen = true;
            if (text[j - 1] != '/')
            {
                if ((int) open.size() >= limit)
                    return TextCheck::tooDeep;
                open.emplace_back (nameStart, nameLength);
            }
            i = j + 1;
        }
        if (i > size)
            return TextCheck::malformed; // a comment, CDATA or instruction left open
    }
    return rootSeen && open.empty() ? TextCheck::ok : TextCheck::malformed;
}

TextCheck checkJson (const char* text, size_t size, int limit)
{
    int depth = 0;
    bool inString = false;
    // Digits of the number part being read. JUCE's parser overflows an int64 past 18 digits of an
    // integer part and an int past 9 of an exponent; a fraction's are only counted.
    size_t digits = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const char c = text[i];
        if (!inString && c >= '0' && c <= '9')
        {
            const char before = i > digits ? text[i - digits - 1] : ' ';
            const bool exponent =
                before == 'e' || before == 'E' || before == '+'
                || (before == '-' && i > digits + 1 && (text[i - digits - 2] == 'e' || text[i - digits - 2] == 'E'));
            if (++digits > (exponent ? 9u : 18u) && before != '.')
                return TextCheck::malformed;
            continue;
        }
        digits = 0;
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return TextCheck::tooDeep;
        }
        else if (c == ']' || c == '}')
            --depth;
        else if (c == '.' && (i == 0 || text[i - 1] < '0' || text[i - 1] > '9'))
            return TextCheck::malformed; // JUCE would add up the digits after it as an integer
        else if (c == '-' && (i == 0 || (text[i - 1] != 'e' && text[i - 1] != 'E')))
        {
            // JUCE takes whatever comes next (after blanks) as the first digit of an integer.
            size_t next = i + 1;
            while (next < size && (text[next] == ' ' || text[next] == '\t' || text[next] == '\r' || text[next] == '\n'))
                ++next;
            if (next == size || text[next] < '0' || text[next] > '9')
                return TextCheck::malformed;
        }
    }
    return TextCheck::ok;
}

namespace
{
// Whether the text holds "<!DOCTYPE" or "<!ENTITY" in any case, as String::containsIgnoreCase
// finds them. No character but '<' and '!' themselves compares equal to them ignoring case, so
// only the places where those two bytes stand are compared, not every character of a long text.
bool declaresDocumentType (const juce::String& string, size_t size)
{
    const auto* bytes = string.toRawUTF8();
    const std::string_view view (bytes, size);
    for (auto at = view.find ("<!"); at != std::string_view::npos; at = view.find ("<!", at + 1))
    {
        const juce::CharPointer_UTF8 here (bytes + at);
        if (here.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0
            || here.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("<!ENTITY"), 8) == 0)
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const char* text, size_t size)
{
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || std::memchr (text, 0, size) != nullptr
        || !isStrictUtf8 (text, size))
        return nullptr;
    if (checkXml (text, size) != TextCheck::ok)
        return nullptr;
    // Nor a processing instruction past the leading declaration: JUCE's parser loops for ever on
    // one followed by text inside an element.
    {
        const std::string_view view (text, size);
        auto start = view.find_first_not_of (" \t\r\n");
        start = start == std::string_view::npos ? size : start;
        size_t from = start;
        if (view.compare (start, 5, "<?xml") == 0)
        {
            const auto end = view.find ("?>", start);
            from = end == std::string_view::npos ? size : end;
        }
        if (view.find ("<?", from) != std::string_view::npos)
            return nullptr;
    }

    const auto string = juce::String::fromUTF8 (text, (int) size);
    // Our files never declare entities; refusing the words anywhere keeps JUCE from expanding any.
    if (declaresDocumentType (string, size))
        return nullptr;

    juce::XmlDocument document (string);
    auto element = document.getDocumentElement();
    if (element == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return element;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    return parseXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result parseJson (const juce::String& text, juce::var& result)
{
    const auto check = checkJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (check == TextCheck::tooDeep)
        return juce::Result::fail ("nested deeper than " + juce::String (maxNestingDepth) + " levels");
    if (check != TextCheck::ok)
        return juce::Result::fail ("holds a number longer than any we write");
    return juce::JSON::parse (text, result);
}
} // namespace zelvano::storage
