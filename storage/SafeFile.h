#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <sys/types.h>

// Files the user keeps (the preset databases, the sound library, exported banks and presets) are
// written and read only through this file. A save either replaces the whole file or leaves the old
// one as it was; a read never hangs on a FIFO, never takes more than a fixed size, and text never
// reaches JUCE's recursive XML and JSON parsers nested deeper than they can take.
namespace zelvano::storage
{
// Far above a full library (64 sounds of a few hundred parameters each) or a full database.
constexpr juce::int64 maxFileBytes = 32 * 1024 * 1024;

// Our files nest at most 8 levels: the library 6 elements, the plug-in state 8 (the library
// inside its settings), a preset database 4 levels of [ and {. JUCE's parsers recurse once per
// level, so anything much deeper is refused before it reaches them.
constexpr int maxNestingDepth = 32;

// Hidden, and recognisable as ours when an interrupted save leaves one behind.
inline const char* const temporaryPrefix = ".zelvano-tmp-";

//==============================================================================
// The file-system calls a replace makes. Production uses posixCalls(); a test overrides one call
// to fail and checks that nothing is lost. Each returns what the POSIX call returns and sets errno.
class FileCalls
{
public:
    virtual ~FileCalls() = default;
    virtual int openNew (const char* path); // O_CREAT | O_EXCL, write only
    virtual ssize_t write (int fd, const void* data, size_t size);
    virtual int fsync (int fd);
    virtual int close (int fd);
    virtual int rename (const char* from, const char* to);
    virtual int link (const char* from, const char* to);
    virtual int unlink (const char* path);
    virtual int openFolder (const char* path); // read only, for fsync
    virtual int fchmod (int fd, mode_t mode);
    virtual int fchown (int fd, uid_t owner, gid_t group);
};

FileCalls& posixCalls();

struct ReplaceResult
{
    enum class Step
    {
        none,
        create, // the temporary file could not be made
        write,
        fsync,
        close,
        rename,
        folderFsync,  // the rename could not be made durable; it was undone
        danglingLink, // the target is a link to a file that does not exist; reason names it
        readOnly,     // no write permission on the file for its owner, or none for this user
        permissions   // the new file could not be given the old one's mode without opening it wider
    };

    Step failed = Step::none;
    juce::String reason; // the system's words for what went wrong; empty on a durable success

    // False when the new content is in place but the folder could not be synced and the rename
    // could not be undone: the file holds the new content, though a crash may still lose it.
    bool durable = true;

    // The target holds the new content.
    bool ok() const noexcept { return failed == Step::none; }
};

// Writes data to a hidden temporary file beside the target's real file, checks every write, fsyncs
// and closes it, renames it over the real file and fsyncs the folder. A link to a plain file stays
// a link; a link to anything else is replaced itself. The new file keeps the old one's mode, and
// its owner and group where this process may set them. A dangling link or a read-only file is never replaced. On any failure the target
// is as it was before (a missing target stays missing) and the temporary file is gone. Never falls
// back to deleting the target and copying. The target's folder must exist. Any thread.
ReplaceResult replaceFile (const juce::File& target, const void* data, size_t size, FileCalls& calls = posixCalls());
ReplaceResult replaceFile (const juce::File& target, const juce::String& utf8Text, FileCalls& calls = posixCalls());

// The file a save of target writes: the real file when target is a link to a plain file, else
// target itself (a link to anything else is replaced as a path, never written through).
juce::File fileWrittenFor (const juce::File& target);

// Keeps source's content under name copy without touching source: a hard link where the file
// system has them (to the real file, when source is a link to a plain file), else a bounded copy.
// Fails for a folder.
juce::Result keepCopy (const juce::File& source, const juce::File& copy);

// Moves the entry at source (a file, FIFO, link or folder) to destination with rename(2) only.
juce::Result moveAside (const juce::File& source, const juce::File& destination);

// Removes what interrupted saves of ours left in folder: hidden temporaries of ours that no save is
// writing (its process is gone, or it is this one and no save here has it open), and any plain file
// whose name alsoOurs accepts. Never follows a link.
// Returns how many were removed.
int removeLeftoverTemporaries (const juce::File& folder,
                               const std::function<bool (const juce::String& name)>& alsoOurs = {});

// Whether a and b name the same file: the same path once links in their folders are resolved, or
// the same inode.
bool isSameFile (const juce::File& a, const juce::File& b);

//==============================================================================
enum class ReadProblem
{
    none,
    missing,    // no such file
    notRegular, // a folder, FIFO, device or socket (also through a link)
    tooLarge,
    unreadable, // could not be opened or read
    malformed   // not UTF-8 text, too deeply nested, cut short, or does not parse
};

struct ReadBytes
{
    juce::MemoryBlock bytes;
    ReadProblem problem = ReadProblem::none;
};

// Reads a plain file of at most maxBytes. Opens without blocking and checks what it opened, so a
// FIFO or device swapped in after any earlier check is still refused.
ReadBytes readFile (const juce::File& file, juce::int64 maxBytes = maxFileBytes);

// UTF-8 text without a byte-order mark: false for empty data, a zero byte or invalid UTF-8.
bool decodeText (const juce::MemoryBlock& bytes, juce::String& text);

// Bounded read followed by decodeText (malformed when that fails).
ReadProblem readTextFile (const juce::File& file, juce::String& text, juce::int64 maxBytes = maxFileBytes);

// A short description of a problem for a status line ("not a plain file", ...).
juce::String describe (ReadProblem problem);

//==============================================================================
enum class TextCheck
{
    ok,
    tooDeep,
    malformed // XML: an element left open or cut inside a tag, a closing tag of another name,
              // text outside the root, anything after the root, a document type declaration, or
              // an attribute given twice in one tag (with or without "base64:")
};

// One pass over the text, no recursion. XML: elements, comments, CDATA and processing
// instructions; the document must end with its root element's end (trailing white space aside).
TextCheck checkXml (const char* text, size_t size, int limit = maxNestingDepth);
// JSON: [ and { outside strings. Completeness is left to the parser.
TextCheck checkJson (const char* text, size_t size, int limit = maxNestingDepth);

// The document element of UTF-8 XML text that passes checkXml and that JUCE parses without any
// error; null otherwise. No entity or document type is ever resolved.
std::unique_ptr<juce::XmlElement> parseXml (const char* text, size_t size);
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

// JSON text that passes checkJson, parsed by JUCE. Fails with a reason otherwise.
juce::Result parseJson (const juce::String& text, juce::var& result);
} // namespace zelvano::storage
