// Every loader of a user's file against the same damaged and hostile files: the library, an
// imported bank, and a preset database. None may crash, hang, overwrite anything or stay silent.

#include "UserPresetTestSupport.h"
#include "editor/programs/PresetDatabase.h"
#include "presets/PresetFiles.h"
#include "presets/ui/UserPresetMenu.h"
#include "storage/SafeFile.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace zelvano;

using namespace userPresetTest;
using zelvano::PresetDatabase;
namespace storage = zelvano::storage;

namespace
{
// The explicit size keeps zero bytes, which the enlarged file contains. The result of the read is
// not checked: a file that cannot be read counts as having no bytes.
std::string bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

bool writeBytes (const juce::File& f, const std::string& bytes)
{
    return f.replaceWithData (bytes.data(), bytes.size());
}

// One way to put something unusable at a path. make expects nothing to stand there yet, and label
// names the case in failure messages.
struct BadFile
{
    std::string label;
    std::function<void (const juce::File&)> make;
    bool regular = true; // a plain file whose bytes must survive
};

std::string repeated (const std::string& s, int times)
{
    std::string out;
    // Reserved in one go, since the nesting cases repeat their text up to a million times.
    out.reserve (s.size() * (size_t) times);
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// Damaged forms of a valid file. closingTag is an inner element's end tag found in the middle of
// the file (XML), empty for JSON.
std::vector<BadFile> badFilesFrom (const std::string& valid, const std::string& rootTag, bool json)
{
    // The valid text must contain the word name and, for XML, the closing tag of rootTag and
    // another closing tag in its second half. For JSON the rootTag is not used.
    std::vector<BadFile> cases;
    // The inner function holds its own copy of the bytes, because it runs long after badFilesFrom
    // has returned.
    auto text = [] (std::string bytes)
    { return [bytes] (const juce::File& f) { ASSERT_TRUE (writeBytes (f, bytes)); }; };

    // Multiplying before dividing keeps the cuts evenly spread: 1005 bytes are cut at 100, 201,
    // 301 and so on up to 904.
    for (int tenth = 1; tenth < 10; ++tenth)
        cases.push_back ({ "truncated at " + std::to_string (tenth) + "/10",
                           text (valid.substr (0, valid.size() * (size_t) tenth / 10)) });

    // The search skips trailing white space, so the cut takes away the last meaningful character,
    // such as the final bracket, and not just a line end.
    const auto end = valid.find_last_not_of (" \r\n\t");
    cases.push_back ({ "cut before the last character", text (valid.substr (0, end)) });
    if (!json)
    {
        // What the parser used to accept: "</BANK" with no ">", half-way through the file.
        const auto inner = valid.find ("</", valid.size() / 2);
        cases.push_back ({ "cut inside an inner closing tag", text (valid.substr (0, valid.find ('>', inner))) });

        // The extra elements go in just before the root's closing tag and are balanced, so the
        // text stays well formed and depth is the one thing wrong with it.
        const auto rootEnd = valid.rfind ("</" + rootTag);
        auto deep = [&] (int depth) {
            return valid.substr (0, rootEnd) + repeated ("<X>", depth) + repeated ("</X>", depth)
                   + valid.substr (rootEnd);
        };
        cases.push_back ({ "nested 40 deep", text (deep (40)) });
        cases.push_back ({ "nested 50000 deep", text (deep (50000)) });

        // Each entity repeats the one before it ten times. l0 has 3 characters, so l9 would expand
        // to 3 times 10 to the 9th, about 3 GB, from a file of well under a few kilobytes.
        std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + rootTag + " [<!ENTITY l0 \"lol\">";
        for (int i = 1; i < 10; ++i)
            laughs +=
                "<!ENTITY l" + std::to_string (i) + " \"" + repeated ("&l" + std::to_string (i - 1) + ";", 10) + "\">";
        laughs += "]>\n<" + rootTag + " name=\"&l9;\" index=\"0\"/>";
        cases.push_back ({ "DOCTYPE with nested ENTITY", text (laughs) });
    }
    else
    {
        // The brackets are balanced, so it is the depth that a reader must refuse; one that calls
        // itself for every level could exhaust the stack.
        cases.push_back ({ "nested 1000000 deep", text ("{\"format\": 5, \"presets\": " + repeated ("[", 1000000)
                                                        + repeated ("]", 1000000) + "}") });
        cases.push_back ({ "XML in its place", text ("<!DOCTYPE x [<!ENTITY e \"e\">]><x>&e;</x>") });
    }

    auto invalid = valid;
    // The byte C3 announces a two-byte character, but 28 cannot continue it, and FF occurs nowhere
    // in UTF-8.
    invalid.insert (valid.find ("name") + 7, "\xc3\x28\xff");
    cases.push_back ({ "invalid UTF-8", text (invalid) });

    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a loader
    // must look at the kind of entry before it opens it.
    cases.push_back ({ "FIFO",
                       [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); },
                       false });
    // Creating the file inside also creates the folder at the path. As the folder is not empty, it
    // cannot simply be removed or replaced by a rename.
    cases.push_back (
        { "folder", [] (const juce::File& f) { ASSERT_TRUE (f.getChildFile ("inside").create()); }, false });
    // Reading this link never reaches an end, and its reported size gives no warning.
    cases.push_back ({ "link to /dev/zero",
                       [] (const juce::File& f)
                       { ASSERT_EQ (::symlink ("/dev/zero", f.getFullPathName().toRawUTF8()), 0); },
                       false });
    // The file starts with the valid bytes and is extended with zeros, so the refusal cannot rest
    // on a bad beginning. Being sparse, it takes up hardly any disk space.
    cases.push_back ({ "100 MB", [valid] (const juce::File& f)
                       {
                           ASSERT_TRUE (writeBytes (f, valid));
                           ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 100 * 1024 * 1024), 0); // sparse
                       } });
    return cases;
}

// What stands at a path, for checking that nothing was replaced.
std::string describeEntry (const juce::File& f, bool regular)
{
    // lstat describes the entry itself. stat would follow the link to /dev/zero, and the checks
    // below would then miss that a link stands here. Contents are read only for an entry that is
    // none of link, FIFO and folder.
    struct stat info;
    if (::lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";
    if (S_ISLNK (info.st_mode))
        return "link";
    if (S_ISFIFO (info.st_mode))
        return "fifo";
    if (S_ISDIR (info.st_mode))
        return "folder";
    // Size and bytes together let a plain comparison of two descriptions prove that a file kept
    // its contents, even after a rename.
    return regular ? "file of " + std::to_string (info.st_size) + ": " + bytesOf (f) : "file";
}

class StorageLoaders : public ::testing::Test
{
protected:
    // A library with all 64 slots filled, so a load that stops half-way shows.
    static void fill (UserPresetManager& library)
    {
        for (int i = 0; i < UserPresetManager::slotCount; ++i)
        {
            // Sound and name both depend on the slot number, so slots that were swapped or
            // repeated also show. Nothing is written to disk until the caller commits.
            Access::slot (library, i).sound = makeSound (5, i);
            Access::slot (library, i).name = "Sound " + juce::String (i);
        }
    }

    std::string validLibrary()
    {
        TempFolder other;
        UserPresetManager library (other.folder, ports);
        fill (library);
        library.commit();
        // The bytes are read before the locals are destroyed, so the temporary folder may vanish
        // on return.
        return bytesOf (other.libraryFile());
    }

    FakeInputs ports;
};
} // namespace

//==============================================================================
TEST_F (StorageLoaders, BadLibraryFilesAreSetAsideToldAndTheNextStartWorks)
{
    for (const auto& c : badFilesFrom (validLibrary(), "USER_PRESETS", false))
    {
        SCOPED_TRACE (c.label);
        TempFolder temp;
        // The bad file must stand there before the manager is constructed, because the constructor
        // loads the library.
        c.make (temp.libraryFile());
        const auto before = describeEntry (temp.libraryFile(), c.regular);

        juce::StringArray texts;
        {
            UserPresetManager library (temp.folder, ports);
            // Loading is over by the time status can be set, so the message has to wait;
            // timerCallback then delivers it.
            library.status = [&texts] (const juce::String& t) { texts.add (t); };
            library.timerCallback();
            for (int i = 0; i < UserPresetManager::slotCount; ++i)
                EXPECT_FALSE (library.slot (i).isFilled()) << "nothing half-read is taken";
        }
        ASSERT_EQ (texts.size(), 1);
        EXPECT_TRUE (texts[0].startsWith ("Local user presets could not be read - kept as user_presets.xml.bad-"))
            << texts[0];
        // Folders are searched for as well, since one of the bad entries is a folder and is set
        // aside under the same kind of name.
        const auto kept =
            temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "user_presets.xml.bad-*");
        ASSERT_EQ (kept.size(), 1);
        EXPECT_EQ (describeEntry (kept[0], c.regular), before) << "set aside as it was";
        // exists follows a link and would report a dangling one as absent, so the link itself is
        // asked about too.
        EXPECT_FALSE (temp.libraryFile().exists() || temp.libraryFile().isSymbolicLink());

        // The next start finds no bad file and says nothing; its first save writes a good one.
        juce::StringArray again;
        UserPresetManager next (temp.folder, ports);
        next.status = [&again] (const juce::String& t) { again.add (t); };
        next.timerCallback();
        EXPECT_TRUE (again.isEmpty()) << again.joinIntoString (" | ");
        // Gives the commit something to save, so that a new library file is written beside the
        // kept one.
        Access::slot (next, 0).sound = makeSound (5, 1);
        next.commit();
        EXPECT_TRUE (again.isEmpty());
        EXPECT_EQ (describeEntry (kept[0], c.regular), before) << "saving never touches the kept file";
        ASSERT_NE (pcmPresets::readXmlFile (temp.libraryFile()).element, nullptr);
    }
}

TEST_F (StorageLoaders, BadImportsChangeNothingAndSaySo)
{
    TempFolder temp;
    UserPresetManager library (temp.folder, ports);
    juce::StringArray texts;
    library.status = [&texts] (const juce::String& t) { texts.add (t); };
    // The library is full and saved before the first bad import, so a partial import would change
    // the state or the file.
    fill (library);
    library.commit();
    const auto bankFile = temp.folder.getChildFile ("bank.pcmuser.xml");
    ASSERT_TRUE (library.writeExport (1, true, bankFile));
    const auto validBank = bytesOf (bankFile);
    const auto libraryBytes = bytesOf (temp.libraryFile());
    const auto state = library.state();

    int n = 0;
    for (const auto& c : badFilesFrom (validBank, "BANK", false))
    {
        SCOPED_TRACE (c.label);
        // A number in the name gives every case an unused path, since all sources collect in the
        // same folder.
        const auto source = temp.folder.getChildFile ("bad" + juce::String (n++) + ".pcmuser.xml");
        c.make (source);
        const auto before = describeEntry (source, c.regular);
        // Emptied for each case, so the comparison below demands exactly one message.
        texts.clear();

        EXPECT_FALSE (library.importFile (2, true, source));
        EXPECT_EQ (texts, juce::StringArray ("Not a PCM user preset/bank file"));
        EXPECT_TRUE (library.state().isEquivalentTo (state));
        EXPECT_EQ (bytesOf (temp.libraryFile()), libraryBytes);
        EXPECT_EQ (describeEntry (source, c.regular), before);
    }
    // Same slot and same flag as the refused imports: they failed because of the files and not
    // because of where they were to go.
    EXPECT_TRUE (library.importFile (2, true, bankFile)) << "the valid file imports";
}

TEST_F (StorageLoaders, BadDatabaseFilesLoadAsNothingAndAreKeptWhenProgramsAreStored)
{
    PresetDatabase::Target pcm91{ zelvano::modelPCM91, 1, 3 };
    PresetDatabase::Presets real;
    for (int key = 0; key < 60; ++key)
    {
        pcm91::EffectDump dump{};
        // The remainder keeps the algorithm between 0 and 11 for the 60 programs.
        dump.algorithm = key % 12;
        dump.name = "Program " + juce::String (key);
        real[key] = dump;
    }
    const auto valid = PresetDatabase::toText (pcm91, real, {}).toStdString();

    for (const auto& c : badFilesFrom (valid, "", true))
    {
        SCOPED_TRACE (c.label);
        TempFolder temp;
        PresetDatabase db (temp.folder);
        const auto file = db.fileFor (pcm91);
        c.make (file);
        const auto before = describeEntry (file, c.regular);

        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        const auto loaded = db.load (pcm91, presets, algorithms);
        // A damaged file counts as unusable as a whole: no programs come from its readable part,
        // and loading leaves the file where it is.
        EXPECT_EQ (loaded.outcome, PresetDatabase::LoadOutcome::unusable);
        EXPECT_TRUE (loaded.message.startsWith ("Preset database " + file.getFileName() + " could not be read"))
            << loaded.message;
        EXPECT_TRUE (presets.empty());
        EXPECT_EQ (describeEntry (file, c.regular), before);

        // presets is still empty after the failed load. Writing it out would replace a file that
        // may yet be repaired with an empty database, so the save is skipped.
        const auto skipped = db.save (pcm91, presets, algorithms);
        EXPECT_TRUE (skipped.skipped);
        EXPECT_EQ (describeEntry (file, c.regular), before) << "nothing to store: left alone";

        // With programs to store, the save keeps the bad entry under another name, reported in
        // keptCopy, and writes a new file in its place.
        const auto saved = db.save (pcm91, real, algorithms);
        // A folder is the exception: it stays at the path, the save reports failure, and there is
        // no kept copy to compare.
        if (before == "folder")
        {
            EXPECT_FALSE (saved.written);
            EXPECT_TRUE (saved.message.contains ("not saved")) << saved.message;
            EXPECT_EQ (describeEntry (file, c.regular), before);
            continue;
        }
        ASSERT_TRUE (saved.written) << saved.message;
        EXPECT_EQ (describeEntry (saved.keptCopy, c.regular), before) << "the old entry is kept as it was";
        // Emptied first, so the count below comes from the load alone.
        presets.clear();
        EXPECT_EQ (db.load (pcm91, presets, algorithms).outcome, PresetDatabase::LoadOutcome::loaded);
        EXPECT_EQ (presets.size(), real.size());
    }
}

// The fuzz targets hand the readers a file's bytes: what they make of them is what the file readers
// make of the file, for the valid file and each damaged plain one.
TEST_F (StorageLoaders, BytesAlreadyReadGiveWhatTheFileGives)
{
    TempFolder temp;
    UserPresetManager exporter (temp.folder, ports);
    fill (exporter);
    const auto exported = temp.folder.getChildFile ("bank.pcmuser.xml");
    ASSERT_TRUE (exporter.writeExport (1, true, exported));
    const auto validBank = bytesOf (exported);

    PresetDatabase::Target pcm91{ zelvano::modelPCM91, 1, 3 };
    PresetDatabase::Presets real;
    for (int key = 0; key < 20; ++key)
        real[key].name = "Program " + juce::String (key);
    const auto validDatabase = PresetDatabase::toText (pcm91, real, {}).toStdString();

    // Puts the valid text before the damaged ones, so that agreement is also tested where reading
    // succeeds. FIFO, folder and link are left out, as they have no bytes of their own to hand
    // over.
    auto plainCases = [] (const std::string& valid, bool json)
    {
        std::vector<BadFile> cases{ { "valid",
                                      [valid] (const juce::File& f) { ASSERT_TRUE (writeBytes (f, valid)); } } };
        // The large case is recognised by its label, so the text here must match the one in
        // badFilesFrom.
        for (auto& c : badFilesFrom (valid, "BANK", json))
            if (c.regular && c.label != "100 MB") // too large to read: the bytes never get that far
                cases.push_back (std::move (c));
        return cases;
    };

    int n = 0;
    for (const auto& c : plainCases (validBank, false))
    {
        SCOPED_TRACE ("bank: " + c.label);
        const auto file = temp.folder.getChildFile ("case" + juce::String (n++) + ".pcmuser.xml");
        c.make (file);
        // Read back from the disk, so both readers start from the same bytes.
        const auto bytes = bytesOf (file);
        const juce::MemoryBlock block (bytes.data(), bytes.size());

        const auto fromFile = pcmPresets::readXmlFile (file);
        const auto fromBytes = pcmPresets::readXmlBytes (block);
        EXPECT_EQ (fromBytes.problem, fromFile.problem);
        // Must agree before the elements are compared: if only one reader gave an element, the
        // comparison below would use a null pointer.
        ASSERT_EQ (fromBytes.element != nullptr, fromFile.element != nullptr);
        if (fromFile.element != nullptr)
        {
            // The false makes the order of attributes count too.
            EXPECT_TRUE (fromBytes.element->isEquivalentTo (fromFile.element.get(), false));
        }

        // Two managers with equal contents but separate folders, so the import into one cannot
        // reach the other through its library file.
        TempFolder folderA, folderB;
        UserPresetManager a (folderA.folder, ports), b (folderB.folder, ports);
        fill (a);
        fill (b);
        EXPECT_EQ (b.importBytes (2, true, block), a.importFile (2, true, file));
        // Compared after refused imports as well, where both libraries must still be in the state
        // that fill gave them.
        EXPECT_TRUE (b.state().isEquivalentTo (a.state()));
    }

    for (const auto& c : plainCases (validDatabase, true))
    {
        SCOPED_TRACE ("database: " + c.label);
        // A new folder for each case, because fileFor gives the same file name for the same
        // target.
        TempFolder folder;
        PresetDatabase db (folder.folder);
        const auto file = db.fileFor (pcm91);
        c.make (file);
        const auto bytes = bytesOf (file);

        PresetDatabase::Presets fromFile, fromBytes;
        PresetDatabase::Algorithms algorithmsFromFile, algorithmsFromBytes;
        const auto loaded = db.load (pcm91, fromFile, algorithmsFromFile);
        const auto read = PresetDatabase::fromBytes (juce::MemoryBlock (bytes.data(), bytes.size()), pcm91, fromBytes,
                                                     algorithmsFromBytes);
        EXPECT_EQ (read.outcome, loaded.outcome);
        EXPECT_EQ (read.presetsRead, loaded.presetsRead);
        // Turning both results into text compares programs and algorithms at once. After a refused
        // read it shows that both were left equal.
        EXPECT_EQ (PresetDatabase::toText (pcm91, fromBytes, algorithmsFromBytes),
                   PresetDatabase::toText (pcm91, fromFile, algorithmsFromFile));
        // The message of load adds to the one for the bytes, for instance the file name, so the
        // test asks for containment and not equality.
        EXPECT_TRUE (loaded.message.contains (read.message)) << loaded.message << " / " << read.message;
    }
}

//==============================================================================
TEST_F (StorageLoaders, SaveLoadSaveGivesTheSameBytes)
{
    TempFolder temp;
    {
        UserPresetManager library (temp.folder, ports);
        fill (library);
        // Holds a character outside ASCII and characters that XML must escape; escaping them twice
        // or losing one would change the second save.
        Access::bankName (library, 2) = juce::String::fromUTF8 ("Hall \xc3\xa4 & <Rooms>");
        library.commit();
    }
    const auto first = bytesOf (temp.libraryFile());
    {
        // This manager has only what its constructor loaded, so what it commits comes from the
        // file.
        UserPresetManager reloaded (temp.folder, ports);
        reloaded.commit();
    }
    EXPECT_EQ (bytesOf (temp.libraryFile()), first);

    PresetDatabase db (temp.folder.getChildFile ("db"));
    PresetDatabase::Target pcm70{ zelvano::modelPCM70, 4, 2 };
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms algorithms;
    pcm91::EffectDump dump{};
    dump.algorithm = 5;
    dump.name = juce::String::fromUTF8 ("Pl\xc3\xa4te \"1\"");
    presets[3] = dump;
    ASSERT_TRUE (db.save (pcm70, presets, algorithms).written);
    const auto written = bytesOf (db.fileFor (pcm70));
    // Separate containers, so the second save is made from what was read and not from the original
    // programs.
    PresetDatabase::Presets readPresets;
    PresetDatabase::Algorithms readAlgorithms;
    ASSERT_EQ (db.load (pcm70, readPresets, readAlgorithms).outcome, PresetDatabase::LoadOutcome::loaded);
    ASSERT_TRUE (db.save (pcm70, readPresets, readAlgorithms).written);
    EXPECT_EQ (bytesOf (db.fileFor (pcm70)), written);
}

TEST_F (StorageLoaders, InterruptedSavesLeaveNothingForTheNextLoad)
{
    TempFolder temp;
    // The library and the lock file that its saves take, which stays.
    const auto names = [&temp]
    {
        juce::StringArray found;
        for (const auto& f : temp.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            found.add (f.getFileName());
        found.sort (false);
        return found;
    };
    // In the order names gives: the sort is case sensitive and puts the dot before the letter u.
    const juce::StringArray expected (".user_presets.xml.lock", "user_presets.xml");
    {
        UserPresetManager library (temp.folder, ports);
        fill (library);
        library.commit();
    }
    EXPECT_EQ (names(), expected) << "nothing else visible or hidden";

    // Imitates the start of a temporary name made by this very process; such a file must be
    // removed even though its process is still running.
    const auto own = juce::String (storage::temporaryPrefix) + juce::String ((int) ::getpid()) + "-77-";
    for (const auto& name :
         { own + "user_presets.xml", own + "user_presets.xml.old", juce::String ("user_presets_temp3f9a.xml") })
        ASSERT_TRUE (temp.folder.getChildFile (name).replaceWithText ("left by a kill"));
    {
        UserPresetManager library (temp.folder, ports);
        // Slot 63 is the last of the 64, so the library was read to its end despite the files
        // around it. Constructing the manager has also removed the three leftovers, as the next
        // comparison shows.
        EXPECT_TRUE (library.slot (63).isFilled());
    }
    EXPECT_EQ (names(), expected);

    const auto dbFolder = temp.folder.getChildFile ("db");
    PresetDatabase db (dbFolder);
    PresetDatabase::Target pcm80{ zelvano::modelPCM80, 1, 3 };
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms algorithms;
    presets[1] = pcm91::EffectDump{};
    ASSERT_TRUE (db.save (pcm80, presets, algorithms).written);
    for (const auto& name :
         { own + "PCM80_Device_ID_0_Presets.json", juce::String (".PCM80_Device_ID_0_Presets_temp5e1.json") })
        ASSERT_TRUE (dbFolder.getChildFile (name).replaceWithText ("left by a kill"));
    // Called for its clean-up of the folder, so the outcome is not looked at. Of the four files
    // there, the two leftovers must go.
    db.load (pcm80, presets, algorithms);
    // The database and the lock file its saves take, which stays.
    EXPECT_TRUE (storage::lockFileFor (db.fileFor (pcm80)).existsAsFile());
    EXPECT_EQ (dbFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

TEST_F (StorageLoaders, ExportRefusesTheLibraryAndDatabaseFiles)
{
    TempFolder temp;
    UserPresetManager library (temp.folder, ports);
    juce::StringArray texts;
    library.status = [&texts] (const juce::String& t) { texts.add (t); };
    // The library learns from this function which files are databases; the test decides by the
    // file name.
    library.isDatabaseFile = [] (const juce::File& f) { return PresetDatabase::isDatabaseFileName (f.getFileName()); };
    fill (library);
    library.commit();
    const auto libraryBytes = bytesOf (temp.libraryFile());

    // The chooser starts in the library's folder: "user_presets.xml" there is the library itself.
    zelvano::UserPresetMenu menu (library);
    menu.finishTransfer (0, false, false, temp.libraryFile());
    EXPECT_EQ (texts.strings.getLast(), "Cannot export over the user preset library file");
    // The link gives the library's folder a second path. Comparing path texts would take the file
    // under it for a different one and let the export overwrite the library.
    const auto alias = temp.folder.getSiblingFile (temp.folder.getFileName() + "-alias");
    ASSERT_EQ (::symlink (temp.folder.getFullPathName().toRawUTF8(), alias.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (library.writeExport (0, true, alias.getChildFile ("user_presets.xml")));
    EXPECT_EQ (texts.strings.getLast(), "Cannot export over the user preset library file");
    alias.deleteFile();
    EXPECT_EQ (bytesOf (temp.libraryFile()), libraryBytes);

    const auto database = temp.folder.getChildFile ("PCM91_Device_ID_0_Presets.json");
    // The contents are no real database, so the refusal must come from the name.
    ASSERT_TRUE (database.replaceWithText ("{}"));
    EXPECT_FALSE (library.writeExport (0, false, database));
    EXPECT_EQ (texts.strings.getLast(), "Cannot export over a preset database file");
    EXPECT_EQ (bytesOf (database), "{}");

    // A similar name in the same folder is accepted, so the refusals concern the protected files
    // and not the folder or names that begin alike.
    EXPECT_TRUE (library.writeExport (0, false, temp.folder.getChildFile ("user_presets_copy.pcmuser.xml")));
}
