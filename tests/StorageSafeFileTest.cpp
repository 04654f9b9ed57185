#include "storage/SafeFile.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zelvano;

namespace storage = zelvano::storage;
using Step = storage::ReplaceResult::Step;

namespace
{
struct Folder
{
    Folder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano-storage-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~Folder() { folder.deleteRecursively(); }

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

std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// The real calls, except one step that fails with EIO. A failing write first writes a few bytes,
// so the temporary file is partly written when the failure comes.
class FailingCalls final : public storage::FileCalls
{
public:
    explicit FailingCalls (Step step) : failing (step) {}

    int openNew (const char* path) override
    {
        if (failing == Step::create)
            return failWith (EACCES);
        return FileCalls::openNew (path);
    }
    ssize_t write (int fd, const void* data, size_t size) override
    {
        if (failing == Step::write && wroteSome)
            return failWith (ENOSPC);
        wroteSome = true;
        return FileCalls::write (fd, data, juce::jmin<size_t> (size, 3));
    }
    int fsync (int fd) override
    {
        const bool folder = folderFds.count (fd) > 0;
        if ((failing == Step::fsync && !folder) || (failing == Step::folderFsync && folder))
            return failWith (EIO);
        return FileCalls::fsync (fd);
    }
    int close (int fd) override
    {
        const bool folder = folderFds.erase (fd) > 0;
        const int result = FileCalls::close (fd);
        if (failing == Step::close && !folder)
            return failWith (EIO); // the descriptor is gone all the same, as on Linux
        return result;
    }
    int rename (const char* from, const char* to) override
    {
        if (failing == Step::rename && !renamed)
        {
            renamed = true;
            return failWith (EXDEV);
        }
        return FileCalls::rename (from, to);
    }
    int openFolder (const char* path) override
    {
        const int fd = FileCalls::openFolder (path);
        if (fd >= 0)
            folderFds.insert (fd);
        return fd;
    }

private:
    static int failWith (int error)
    {
        errno = error;
        return -1;
    }

    Step failing;
    bool wroteSome = false;
    bool renamed = false;
    std::set<int> folderFds;
};
} // namespace

//==============================================================================
TEST (StorageReplace, EachFailingStepKeepsTheOldFileRemovesTheTemporaryAndSaysWhy)
{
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
    FailingCalls onlyShortWrites (Step::none);
    const auto text = juce::String::fromUTF8 ("{\"name\": \"Hall \xc3\xa4\"}");
    ASSERT_TRUE (storage::replaceFile (target, text, onlyShortWrites).ok());
    EXPECT_EQ (bytesOf (target), text.toStdString()) << "partial writes are continued";
    EXPECT_EQ (temp.names(), juce::StringArray (target.getFileName()));

    // A folder where the file should be is never replaced.
    const auto blocked = temp.folder.getChildFile ("blocked.xml");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("kept"));
    const auto refused = storage::replaceFile (blocked, juce::String ("x"));
    EXPECT_EQ (refused.failed, Step::rename);
    EXPECT_EQ (bytesOf (blocked.getChildFile ("inside")), "kept");
    EXPECT_EQ (temp.names(), juce::StringArray (target.getFileName(), "blocked.xml"));
}

TEST (StorageReplace, TemporaryFilesAreHiddenAndRecognisable)
{
    Folder temp;
    const auto target = temp.folder.getChildFile ("user_presets.xml");
    struct Spy final : storage::FileCalls
    {
        int openNew (const char* path) override
        {
            opened = juce::File (juce::String::fromUTF8 (path));
            return FileCalls::openNew (path);
        }
        juce::File opened;
    } spy;
    ASSERT_TRUE (storage::replaceFile (target, juce::String ("x"), spy).ok());
    EXPECT_EQ (spy.opened.getParentDirectory(), temp.folder) << "written beside the target, never in /tmp";
    EXPECT_TRUE (spy.opened.getFileName().startsWith (storage::temporaryPrefix));
    EXPECT_TRUE (spy.opened.getFileName().endsWith ("-user_presets.xml"));
}

//==============================================================================
TEST (StorageLeftovers, OnlyTemporariesOfGoneProcessesAndOlderNamesAreRemoved)
{
    Folder temp;
    const pid_t gone = fork();
    if (gone == 0)
        _exit (0);
    ASSERT_GT (gone, 0);
    ASSERT_EQ (waitpid (gone, nullptr, 0), gone);

    const auto prefix = juce::String (storage::temporaryPrefix);
    auto make = [&] (const juce::String& name) { EXPECT_TRUE (temp.folder.getChildFile (name).replaceWithText ("x")); };
    make (prefix + juce::String ((int) getpid()) + "-1a2b-user_presets.xml");
    make (prefix + juce::String ((int) gone) + "-1a2b-user_presets.xml.old");
    make (prefix + "garbage");
    make (prefix + "1-1a2b-user_presets.xml"); // pid 1 is always running: a save there is in progress
    make ("user_presets_temp5f3e.xml");
    make ("user_presets.xml");
    make ("notes.txt");
    const auto linkName = prefix + juce::String ((int) gone) + "-link";
    ASSERT_EQ (symlink (temp.folder.getChildFile ("notes.txt").getFullPathName().toRawUTF8(),
                        temp.folder.getChildFile (linkName).getFullPathName().toRawUTF8()),
               0);

    const auto removed = storage::removeLeftoverTemporaries (temp.folder, [] (const juce::String& name)
                                                             { return name.startsWith ("user_presets_temp"); });
    EXPECT_EQ (removed, 4);
    juce::StringArray expected{ prefix + "1-1a2b-user_presets.xml", linkName, "notes.txt", "user_presets.xml" };
    expected.sort (false);
    EXPECT_EQ (temp.names(), expected) << "links are never followed or removed";
    EXPECT_EQ (bytesOf (temp.folder.getChildFile ("notes.txt")), "x");
}

//==============================================================================
TEST (StorageRead, OnlyBoundedPlainFilesAreRead)
{
    Folder temp;
    const auto plain = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("12345"));
    const auto fifo = temp.folder.getChildFile ("fifo");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = temp.folder.getChildFile ("zero");
    ASSERT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
    const auto large = temp.folder.getChildFile ("large");
    ASSERT_TRUE (large.create());
    ASSERT_EQ (truncate (large.getFullPathName().toRawUTF8(), 100 * 1024 * 1024), 0); // sparse

    using P = storage::ReadProblem;
    EXPECT_EQ (storage::readFile (plain).problem, P::none);
    EXPECT_EQ (storage::readFile (plain, 4).problem, P::tooLarge);
    EXPECT_EQ (storage::readFile (temp.folder.getChildFile ("none")).problem, P::missing);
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
        { "given twice, once as base64", "<A x=\"1\" base64:x=\"MQ==\"/>", C::malformed },
        { "given twice among many", manyAttributes (" a7=\"x\""), C::malformed },
        { "names that only share a start, and one inside a value", "<A x=\"x=1 x=2\" xy=\"1\" base64:=\"\" y:x=\"2\"/>",
          C::ok },
        { "many different names", manyAttributes (""), C::ok },
        { "empty", "", C::malformed },
        { "blanks only", " \r\n", C::malformed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (storage::checkXml (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()), c.expected);
        EXPECT_EQ (storage::parseXml (c.text) != nullptr, c.expected == C::ok);
    }
}

TEST (StorageTextChecks, JsonNestingCountsOnlyBracketsOutsideStrings)
{
    using C = storage::TextCheck;
    auto check = [] (const juce::String& s) { return storage::checkJson (s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    EXPECT_EQ (check ("{\"presets\": [{\"type1\": [1, 2]}]}"), C::ok);
    EXPECT_EQ (check (juce::String::repeatedString ("[", 32) + juce::String::repeatedString ("]", 32)), C::ok);
    EXPECT_EQ (check (juce::String::repeatedString ("[", 33)), C::tooDeep);
    EXPECT_EQ (check ("{\"name\": \"" + juce::String::repeatedString ("[{", 100) + "\\\"[\"}"), C::ok);

    juce::var result;
    EXPECT_TRUE (storage::parseJson (juce::String::repeatedString ("[", 1000000), result).failed());
    EXPECT_TRUE (storage::parseJson ("{\"a\": [1]}", result).wasOk());
}

// Inputs JUCE's parsers mishandle: an over-long UTF-8 form (copying a String that holds one overruns
// its buffer), a processing instruction followed by text inside an element (the XML parser never
// returns), an integer of more than 18 digits or one without a leading digit (the JSON parser
// overflows an int64) and an exponent of more than 9 (it overflows an int).
TEST (StorageTextChecks, RefusesWhatJuceParsersMishandle)
{
    const std::string overlong = "<A b=\"\xe0\x8d\x9e\"/>";
    const std::string shortest = "<A b=\"\xcd\x9e\"/>";
    EXPECT_EQ (storage::parseXml (overlong.data(), overlong.size()), nullptr);
    EXPECT_NE (storage::parseXml (shortest.data(), shortest.size()), nullptr);
    juce::String text;
    EXPECT_FALSE (storage::decodeText (juce::MemoryBlock (overlong.data(), overlong.size()), text));
    for (const char* bad : { "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", "\xe2\x82" })
        EXPECT_FALSE (storage::decodeText (juce::MemoryBlock (bad, std::strlen (bad)), text)) << bad;

    EXPECT_EQ (storage::parseXml (juce::String ("<A><?x?>text</A>")), nullptr);
    EXPECT_NE (storage::parseXml (juce::String ("<?xml version=\"1.0\"?>\n<A>text</A>")), nullptr);

    juce::var result;
    EXPECT_TRUE (storage::parseJson ("{\"key\": 8200000000000000000}", result).failed());
    EXPECT_TRUE (storage::parseJson ("{\"key\": -1234567890123456789}", result).failed());
    EXPECT_TRUE (
        storage::parseJson ("{\"key\": 123456789012345678, \"f\": 1.12345678901234567890123}", result).wasOk());
    EXPECT_TRUE (storage::parseJson ("{\"name\": \"12345678901234567890123\"}", result).wasOk());
    for (const char* exponent : { "[22E11222222222222]", "[1e+0000000000]", "[1.5E-12345678901]" })
        EXPECT_TRUE (storage::parseJson (exponent, result).failed()) << exponent;
    EXPECT_TRUE (storage::parseJson ("[22E112222222, 1e+000000000, 1.5E-123456789, 2e308]", result).wasOk());
    // A minus or a point without a digit after or before it: JUCE adds up what follows as an integer.
    for (const char* digitless : { "[-.7777777777777777777e]", "[-x777777777777777777]", "[- .5]", "[.5]", "[-]" })
        EXPECT_TRUE (storage::parseJson (digitless, result).failed()) << digitless;
    EXPECT_TRUE (storage::parseJson ("[-5, - 7, -0.5, 1e-5, -1.5E-3, \"-.x\"]", result).wasOk());
}
