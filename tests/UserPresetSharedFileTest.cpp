// Several editors over one library file: in one process (two libraries, as two plug-in instances
// have) and in two; a lock held elsewhere, a link to a missing file, a file that would grow past what
// the reader takes, and a library restored from a project over newer sounds.
#include "UserPresetTestSupport.h"

#include "presets/PresetFiles.h"
#include "presets/ui/UserPresetMenu.h"
#include "storage/FileLock.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace userPresetTest;
namespace ids = zelvano::ids;

namespace
{
// Google Test builds a new fixture for each test, so temp and ports start fresh. A case that must
// not see another case's file makes a TempFolder of its own instead of using temp.
struct UserPresetSharedFile : ::testing::Test
{
    // One library together with a record of what it told its owner. The callbacks hold the address
    // of this object, so it must stay where it was built and outlive the calls made on its
    // library.
    struct Editor
    {
        std::unique_ptr<UserPresetManager> library;
        // Status messages in the order they arrived. Tests compare the whole list, so they clear
        // it before a phase in which silence or a single message is expected.
        juce::StringArray texts;
        int changes = 0;
        juce::ValueTree next; // what the next store captures
    };

    // The library is built, and so has read its file, before the callbacks are attached. A
    // complaint about the file can therefore reach texts no earlier than a later call, which is
    // why the tests of bad files tick the timer once before they look.
    std::unique_ptr<Editor> makeEditor (const juce::File& folder)
    {
        auto editor = std::make_unique<Editor>();
        // The lambdas capture the raw pointer, not the unique_ptr: returning the unique_ptr moves
        // ownership but leaves the Editor at the same heap address.
        auto* e = editor.get();
        e->library = std::make_unique<UserPresetManager> (folder, ports);
        e->library->status = [e] (const juce::String& t) { e->texts.add (t); };
        e->library->changed = [e] { ++e->changes; };
        e->library->capture = [e] { return e->next; };
        return editor;
    }
    std::unique_ptr<Editor> makeEditor() { return makeEditor (temp.folder); }

    static void store (Editor& e, int slotIndex, const juce::ValueTree& sound)
    {
        // Must be set before the call below, since the capture callback hands out whatever next
        // holds at that moment.
        e.next = sound;
        e.library->storeCurrentSound (slotIndex);
    }

    // The library as a fresh start would read it from the file.
    std::unique_ptr<UserPresetManager> onDisk() { return std::make_unique<UserPresetManager> (temp.folder, ports); }

    // What the timer does between its looks at the file.
    static void runFileCheck (UserPresetManager& library)
    {
        // Calls the callback by hand for one whole period, so a look at the file is due within it
        // and no test has to wait for real time or run a message loop.
        for (int i = 0; i < UserPresetManager::fileCheckTicks; ++i)
            library.timerCallback();
    }

    TempFolder temp;
    FakeInputs ports;
};

bool sameSound (const juce::ValueTree& a, const juce::ValueTree& b)
{
    // JUCE counts two invalid trees as equivalent, so without the isValid checks two empty slots
    // would pass as the same sound.
    return a.isValid() && b.isValid() && a.isEquivalentTo (b);
}

// The tag is what differs between two of these sounds, so a comparison or a read of the tag tells
// whose store ended up in a slot.
juce::ValueTree tagged (const juce::String& tag)
{
    auto sound = makeSound (5, 1);
    sound.setProperty ("tag", tag, nullptr);
    return sound;
}
} // namespace

//==============================================================================
TEST_F (UserPresetSharedFile, TwoLibrariesInOneProcessKeepEachOthersEdits)
{
    auto a = makeEditor();
    // Both libraries are built before the first save, so B's memory knows nothing of A's edits. If
    // B simply wrote out its own state, slot 1 and both names would be lost.
    auto b = makeEditor();
    const juce::MidiDeviceInfo keys ("Keys", "keys-1");

    store (*a, 1, tagged ("A"));
    a->library->renameBank (0, "Halls of A");
    a->library->renameSlot (5, "Named by A");
    store (*b, 2, tagged ("B"));
    b->library->setBankRoute (0, keys, 4);
    // A named slot 5 and B fills it. Both survive only if saves are merged by the parts of a slot,
    // not slot by slot.
    store (*b, 5, tagged ("B5")); // another part of the same slot
    EXPECT_TRUE (a->texts.isEmpty()) << a->texts.joinIntoString (" | ");
    EXPECT_TRUE (b->texts.isEmpty()) << b->texts.joinIntoString (" | ");

    const auto file = onDisk();
    EXPECT_TRUE (sameSound (file->slot (1).sound, tagged ("A"))) << "A's store is not lost to B's save";
    EXPECT_TRUE (sameSound (file->slot (2).sound, tagged ("B")));
    EXPECT_EQ (file->bankName (0), "Halls of A");
    EXPECT_EQ (file->route (0).inputId, "keys-1");
    EXPECT_EQ (file->route (0).channel, 4);
    EXPECT_EQ (file->slot (5).name, "Named by A");
    EXPECT_TRUE (sameSound (file->slot (5).sound, tagged ("B5")));

    EXPECT_TRUE (sameSound (b->library->slot (1).sound, tagged ("A"))) << "B's save took in A's edits";
    EXPECT_EQ (b->library->slot (5).name, "Named by A");

    // Counted after A's own three edits, so that the difference below comes from the file check
    // alone.
    const auto changesBefore = a->changes;
    // Has to stand before the file check. It shows that A's copy is still old, so that what
    // follows is the work of the timer.
    EXPECT_FALSE (a->library->slot (2).isFilled()) << "A has not looked at the file yet";
    runFileCheck (*a->library);
    EXPECT_TRUE (sameSound (a->library->slot (2).sound, tagged ("B"))) << "the timer takes in B's save";
    EXPECT_EQ (a->library->route (0).channel, 4);
    EXPECT_TRUE (sameSound (a->library->slot (5).sound, tagged ("B5")));
    EXPECT_EQ (a->changes, changesBefore + 1) << "and tells the editor";
    // Compares the complete state, so a part taken in wrongly shows up even if no line above looks
    // at it.
    EXPECT_TRUE (a->library->state().isEquivalentTo (file->state()));

    runFileCheck (*a->library);
    EXPECT_EQ (a->changes, changesBefore + 1) << "an unchanged file is not taken in again";
}

// Runs both orders for each kind of edit: A then B must leave B's value, and a further edit by A
// must leave A's. This rules out a merge that favours one side.
TEST_F (UserPresetSharedFile, WhenBothChangeOnePartTheLaterSaveWins)
{
    using Edit = std::function<void (Editor&, const juce::String& who)>;
    // edit makes the change under the name of who, and read turns the same part back into that
    // name, so one loop can check parts of different types.
    struct Case
    {
        const char* label;
        Edit edit;
        std::function<juce::String (const UserPresetManager&)> read;
    };
    // A trigger has no text to carry the name, so the note stands for it: A sets note 60 and B
    // sets 61, and read maps 60 back to "A".
    const Case cases[] = {
        { "slot name", [] (Editor& e, const juce::String& who) { e.library->renameSlot (3, who); },
          [] (const UserPresetManager& l) { return l.slot (3).name; } },
        { "sound", [] (Editor& e, const juce::String& who) { store (e, 3, tagged (who)); },
          [] (const UserPresetManager& l) { return l.slot (3).sound["tag"].toString(); } },
        { "trigger", [] (Editor& e, const juce::String& who) { e.library->setTrigger (3, who == "A" ? 60 : 61, 100); },
          [] (const UserPresetManager& l) { return juce::String (l.slot (3).note == 60 ? "A" : "B"); } },
        { "bank name", [] (Editor& e, const juce::String& who) { e.library->renameBank (2, who); },
          [] (const UserPresetManager& l) { return l.bankName (2); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        auto a = makeEditor (folder.folder);
        auto b = makeEditor (folder.folder);
        c.edit (*a, "A");
        c.edit (*b, "B");
        // A library built just for this line reads the file anew, so the answer does not come from
        // the memory of either editor.
        EXPECT_EQ (c.read (*std::make_unique<UserPresetManager> (folder.folder, ports)), "B");
        // Also prepares the last step. Without it A would still hold "A", and setting "A" again
        // would be no change that could win over B's.
        runFileCheck (*a->library);
        EXPECT_EQ (c.read (*a->library), "B") << "A shows the later save";

        c.edit (*a, "A");
        EXPECT_EQ (c.read (*std::make_unique<UserPresetManager> (folder.folder, ports)), "A");
    }
}

// The other editor is a process of its own (tests/helpers/LibraryWriter.cpp); both store into their
// own halves of the library, one save per store, at the same time.
TEST_F (UserPresetSharedFile, TwoProcessesStoringAtOnceLoseNothing)
{
    constexpr int rounds = 3;
    // Starts the helper without waiting for it. The arguments are the folder, the first slot, the
    // number of slots, the rounds and the tag.
    const auto start = [this] (int first, const char* tag)
    {
        auto process = std::make_unique<juce::ChildProcess>();
        const juce::StringArray command{ ZELVANO_LIBRARY_WRITER, temp.folder.getFullPathName(),
                                         juce::String (first),   "32",
                                         juce::String (rounds),  tag };
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // has to return the process. Error output is piped back for the failure message below.
        EXPECT_TRUE (process->start (command, juce::ChildProcess::wantStdErr));
        return process;
    };
    auto low = start (0, "low");
    // Both are started before either is waited for. Waiting inside start would run them one after
    // the other, and no two saves could meet.
    auto high = start (32, "high");
    for (auto* process : { low.get(), high.get() })
    {
        // Read before waiting: this drains the pipe until the child closes it, whereas a child
        // blocked on a full pipe would never exit. The -1 below waits without a time limit.
        const auto output = process->readAllProcessOutput();
        EXPECT_TRUE (process->waitForProcessToFinish (-1));
        EXPECT_EQ (process->getExitCode(), 0u) << output;
    }

    const auto file = onDisk();
    // Rounds count from 0, so with 3 rounds the last tag ends in 2: slot 31 must hold "low-2" and
    // slot 32 "high-2". An older number would mean that a later store was lost.
    const auto last = juce::String (rounds - 1);
    for (int s = 0; s < UserPresetManager::slotCount; ++s)
    {
        SCOPED_TRACE (s);
        ASSERT_TRUE (file->slot (s).isFilled());
        EXPECT_EQ (file->slot (s).sound["tag"].toString(), (s < 32 ? "low-" : "high-") + last);
    }
}

//==============================================================================
TEST_F (UserPresetSharedFile, ALockHeldElsewhereKeepsTheEditForTheNextSave)
{
    auto e = makeEditor();
    e->library->renameSlot (0, "On disk");
    // Taken after a good save, as the exact text the file must still have while the lock is held.
    const auto written = readText (temp.libraryFile());
    const auto busy = "Local user presets are being saved by another editor - the edit is kept for the next save";

    {
        // Held until the end of this block, so the closing brace is what lets the next save
        // through. Statements that need the lock must stay inside.
        const storage::FileLock elsewhere (temp.libraryFile());
        ASSERT_TRUE (elsewhere.isHeld());
        e->library->renameSlot (1, "Waiting");
        EXPECT_EQ (e->texts, juce::StringArray (busy));
        EXPECT_EQ (e->library->slot (1).name, "Waiting") << "the edit stays in memory";
        EXPECT_TRUE (e->library->hasUnsavedEdits());

        // A learn ends in the timer, which never waits for the lock.
        e->library->startLearn (2);
        // The note is queued here and handled by the callback on the next line, which gives note
        // 64 to slot 2. That makes a second unsaved edit besides the name of slot 1.
        e->library->pushGlobal (noteOn (1, 64, 99));
        e->library->timerCallback();
        EXPECT_EQ (e->library->slot (2).note, 64);
        EXPECT_EQ (e->texts.strings.getLast(), "User preset MIDI learned");
        EXPECT_TRUE (e->texts.contains (busy));

        e->texts.clear();
        runFileCheck (*e->library);
        EXPECT_TRUE (e->texts.isEmpty()) << "the timer tries again without a word while the lock is held";
        EXPECT_EQ (readText (temp.libraryFile()), written) << "nothing written while the lock is held";
    }

    // The lock is free now, and one check writes both waiting edits. A save made at once is
    // silent, but one that had been put off is announced.
    runFileCheck (*e->library);
    EXPECT_EQ (e->texts, juce::StringArray ("Local user presets saved"));
    EXPECT_FALSE (e->library->hasUnsavedEdits());
    const auto file = onDisk();
    EXPECT_EQ (file->slot (0).name, "On disk");
    EXPECT_EQ (file->slot (1).name, "Waiting");
    EXPECT_EQ (file->slot (2).note, 64);
}

//==============================================================================
// The library file, or its whole folder, is a link into a folder that is not there now.
TEST_F (UserPresetSharedFile, ALinkToAMissingFileIsNeitherLoadedAsEmptyNorReplaced)
{
    // With linkedFolder false, outer/user_presets.xml points to synced/user_presets.xml. With
    // true, outer/library points to outer/synced and the file name is looked up behind the link.
    struct Case
    {
        const char* label;
        bool linkedFolder;
    };
    for (const auto& c : { Case{ "file", false }, Case{ "folder", true } })
    {
        SCOPED_TRACE (c.label);
        TempFolder outer;
        const auto synced = outer.folder.getChildFile ("synced");
        const auto libraryFolder = c.linkedFolder ? outer.folder.getChildFile ("library") : outer.folder;
        const auto linkPath = c.linkedFolder ? libraryFolder : libraryFolder.getChildFile ("user_presets.xml");
        const auto target = c.linkedFolder ? synced : synced.getChildFile ("user_presets.xml");
        // symlink does not need its target to exist, and synced has not been created, so the link
        // dangles from the start.
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), linkPath.getFullPathName().toRawUTF8()), 0);

        // What another editor saved into the synced folder while it was mounted here.
        TempFolder elsewhere;
        {
            UserPresetManager other (elsewhere.folder, ports);
            // Writes straight into the library's memory, past the calls that save by themselves,
            // hence the explicit commit.
            Access::slot (other, 7).sound = tagged ("synced");
            other.commit();
        }

        auto e = makeEditor (libraryFolder);
        // The file was looked for while the library was being built, before status was attached.
        // The first tick brings the message.
        e->library->timerCallback();
        const auto missing = "Local user presets link to a missing file: " + target.getFullPathName()
                             + " - kept in memory until it is back";
        EXPECT_EQ (e->texts, juce::StringArray (missing));

        e->texts.clear();
        e->library->renameSlot (0, "Kept");
        // An edit by the user repeats the message, as the user must learn that it was not written.
        // The timer's own retries, checked below, stay silent.
        EXPECT_EQ (e->texts, juce::StringArray (missing));
        EXPECT_EQ (e->library->slot (0).name, "Kept");
        EXPECT_TRUE (e->library->hasUnsavedEdits());
        EXPECT_TRUE (linkPath.isSymbolicLink()) << "the link stays a link";
        // Creating the missing folder to make the save succeed would also be wrong: the real one
        // may come back at that path.
        EXPECT_FALSE (synced.exists());

        e->texts.clear();
        runFileCheck (*e->library);
        EXPECT_TRUE (e->texts.isEmpty()) << "said once";

        // The synced folder is back.
        ASSERT_TRUE (synced.createDirectory());
        ASSERT_TRUE (elsewhere.libraryFile().copyFileTo (synced.getChildFile ("user_presets.xml")));
        // Memory holds an unsaved name for slot 0 and the returned file holds a sound in slot 7.
        // One check has to take in the sound and write the name without losing either.
        runFileCheck (*e->library);
        EXPECT_EQ (e->texts, juce::StringArray ("Local user presets saved"));
        EXPECT_TRUE (sameSound (e->library->slot (7).sound, tagged ("synced")));
        EXPECT_TRUE (linkPath.isSymbolicLink());
        UserPresetManager reread (libraryFolder, ports);
        EXPECT_EQ (reread.slot (0).name, "Kept");
        EXPECT_TRUE (sameSound (reread.slot (7).sound, tagged ("synced"))) << "the file's sound is kept";
    }
}

//==============================================================================
TEST_F (UserPresetSharedFile, NamesAreCutWhereverTheUserSetsThem)
{
    // 250 times "Hall" is 1000 characters. The test has a point only while maxNameLength is below
    // that.
    const auto longName = juce::String::repeatedString ("Hall", 250);
    const auto cut = longName.substring (0, UserPresetManager::maxNameLength);
    auto e = makeEditor();
    auto& library = *e->library;

    library.renameSlot (0, longName);
    library.renameBank (1, longName);
    EXPECT_EQ (library.slot (0).name, cut);
    EXPECT_EQ (library.bankName (1), cut);

    // The long names are put into the exported trees afterwards, past the renaming calls that cut
    // them, so the import has to do its own cutting.
    auto slotElement = library.exportElement (0, false);
    slotElement.setProperty (ids::name, longName, nullptr);
    auto bankElement = library.exportElement (1, true);
    bankElement.setProperty (ids::name, longName, nullptr);
    bankElement.getChild (4).setProperty (ids::name, longName, nullptr);
    // Turns a tree into the bytes of an XML file, the form in which importBytes takes it.
    const auto bytesOf = [] (const juce::ValueTree& element)
    {
        juce::MemoryOutputStream out;
        element.createXml()->writeTo (out);
        return out.getMemoryBlock();
    };
    ASSERT_TRUE (library.importBytes (20, false, bytesOf (slotElement)));
    ASSERT_TRUE (library.importBytes (2, true, bytesOf (bankElement)));
    EXPECT_EQ (library.slot (20).name, cut);
    EXPECT_EQ (library.bankName (2), cut);
    // A bank has 16 slots, so child 4 of the bank imported as bank 2 becomes slot 2 * 16 + 4 = 36.
    EXPECT_EQ (library.slot (2 * 16 + 4).name, cut);
    EXPECT_EQ (onDisk()->slot (20).name, cut);

    // The rename dialog takes no more than that either.
    zelvano::UserPresetMenu menu (library);
    menu.renameDialog (3, false);
    auto* dialog = topDialog();
    ASSERT_NE (dialog, nullptr);
    auto* editor = dialog->getTextEditor ("name");
    editor->setText ({}, false);
    // Inserted at the caret because that passes through the editor's input filter, as typing and
    // pasting do. setText would go round it, so it serves only to empty the field.
    editor->insertTextAtCaret (longName);
    EXPECT_EQ (editor->getText(), cut);
    // Closes what the test opened, so that no modal dialog or menu is left for the next test.
    dismissTopDialog (0);
    juce::PopupMenu::dismissAllActiveMenus();
    finishDismissedModals();
}

TEST_F (UserPresetSharedFile, AnEditThatWouldGrowTheFilePastTheReadLimitIsRefused)
{
    // 63 sounds that the reader still takes together, and one more that it would not.
    const auto soundOf = [] (int bytes)
    {
        auto sound = makeSound (5, 1);
        sound.setProperty ("padding", juce::String::repeatedString ("x", bytes), nullptr);
        return sound;
    };
    auto e = makeEditor();
    // 63 * 520,000 is 32,760,000 bytes of padding, below 32 * 1,048,576 = 33,554,432. Another
    // 1,000,000 makes 33,760,000, which is over. Changing either size has to keep the sums on both
    // sides of the limit.
    const auto big = soundOf (520 * 1000);
    for (int i = 0; i < 63; ++i)
        Access::slot (*e->library, i).sound = big;
    e->library->commit();
    ASSERT_TRUE (e->texts.isEmpty()) << e->texts.joinIntoString (" | ");
    const auto size = temp.libraryFile().getSize();
    ASSERT_LT (size, storage::maxFileBytes);

    store (*e, 63, soundOf (1000 * 1000));
    EXPECT_EQ (e->texts, juce::StringArray ("Edit refused: local user presets would be larger than 32 MB"));
    // Unlike an edit that meets a held lock, this one does not stay in memory, and so
    // hasUnsavedEdits is false as well.
    EXPECT_FALSE (e->library->slot (63).isFilled()) << "the edit is undone";
    EXPECT_FALSE (e->library->hasUnsavedEdits());
    EXPECT_EQ (temp.libraryFile().getSize(), size);

    e->texts.clear();
    // The refused sound must leave nothing behind: had it stayed in memory, this small edit to the
    // same slot would be refused too.
    e->library->renameSlot (63, "Small");
    EXPECT_TRUE (e->texts.isEmpty()) << "an edit that fits is saved";
    const auto file = onDisk();
    EXPECT_EQ (file->slot (63).name, "Small");
    EXPECT_TRUE (file->slot (62).isFilled()) << "what was written is read back";
}

TEST_F (UserPresetSharedFile, ALibrarySetAsideSaysWhy)
{
    // make puts the bad file in place, and why is the reason expected at the end of the message.
    struct Case
    {
        const char* label;
        std::function<void (const juce::File&)> make;
        const char* why;
    };
    const Case cases[] = {
        { "too large",
          [] (const juce::File& f)
          {
              ASSERT_TRUE (f.replaceWithText ("<USER_PRESETS/>"));
              // truncate lengthens the file to one byte over the limit. The added zero bytes would
              // not parse either, so the expected reason also shows that size is judged before
              // content.
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), storage::maxFileBytes + 1), 0); // sparse
          },
          "(larger than 32 MB)" },
        { "damaged", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<USER_PRESETS><BANK")); },
          "(damaged or not text)" },
        { "foreign", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("<BANK index=\"0\"/>")); },
          "(not a user preset library)" },
        { "folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); }, "(not a plain file)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        // Must come before makeEditor, since the library reads its file while it is being built.
        c.make (folder.libraryFile());
        auto e = makeEditor (folder.folder);
        e->library->timerCallback();
        ASSERT_EQ (e->texts.size(), 1);
        // What follows "bad-" is not fixed, so the start and the end of the message are compared
        // and the middle is left open.
        EXPECT_TRUE (e->texts[0].startsWith ("Local user presets could not be read - kept as user_presets.xml.bad-"));
        EXPECT_TRUE (e->texts[0].endsWith (c.why)) << e->texts[0];
    }
}

// A damaged library kept in a synced folder behind a link is set aside there: the link stays a
// link, and the next save writes a good file where the link points.
TEST_F (UserPresetSharedFile, ADamagedLibraryBehindALinkIsSetAsideWhereItIs)
{
    TempFolder outer;
    const auto synced = outer.folder.getChildFile ("synced");
    ASSERT_TRUE (synced.createDirectory());
    const auto real = synced.getChildFile ("user_presets.xml");
    ASSERT_TRUE (real.replaceWithText ("<USER_PRESETS><BANK"));
    const auto link = outer.folder.getChildFile ("user_presets.xml");
    // The target exists here, so the link can be followed and what it leads to is damaged, unlike
    // the dangling link tested above.
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    auto e = makeEditor (outer.folder);
    e->library->timerCallback();
    ASSERT_EQ (e->texts.size(), 1);
    EXPECT_TRUE (e->texts[0].startsWith ("Local user presets could not be read - kept as user_presets.xml.bad-"));
    // Searched in synced, not beside the link. Renaming the path as given would have moved the
    // link and left the damaged file in place.
    EXPECT_EQ (synced.findChildFiles (juce::File::findFiles, false, "user_presets.xml.bad-*").size(), 1)
        << "the damaged file is kept beside itself";

    store (*e, 2, tagged ("new"));
    EXPECT_TRUE (link.isSymbolicLink()) << "the link stays a link";
    // Together with the check above, this shows that the save went through the link: a plain
    // replace at the library's path would have turned the link into a file.
    ASSERT_TRUE (real.existsAsFile());
    UserPresetManager reread (outer.folder, ports);
    EXPECT_TRUE (sameSound (reread.slot (2).sound, tagged ("new")));
}

// A library the user made read-only is not replaced: the status says so and the edit stays.
TEST_F (UserPresetSharedFile, AReadOnlyLibraryIsLeftAloneAndTheEditKept)
{
    auto first = makeEditor();
    store (*first, 0, tagged ("before"));
    const auto path = temp.libraryFile().getFullPathName().toStdString();
    // Replacing a file by renaming another over it needs write access to the folder, not to the
    // file, so this mode alone would not stop such a save. The library has to respect it by
    // itself.
    ASSERT_EQ (::chmod (path.c_str(), 0444), 0);
    const auto before = temp.libraryFile().loadFileAsString();

    first->texts.clear();
    store (*first, 1, tagged ("after"));
    EXPECT_TRUE (
        first->texts.contains ("Could not save local user presets - the file is read-only; the edit is kept in memory"))
        << first->texts.joinIntoString ("|");
    EXPECT_EQ (temp.libraryFile().loadFileAsString(), before);
    EXPECT_TRUE (sameSound (first->library->slot (1).sound, tagged ("after")));
    struct stat info;
    ASSERT_EQ (::stat (path.c_str(), &info), 0);
    // The mask drops the file type bits. The mode must still be 0444, which a file written anew or
    // made writable for the save would not show.
    EXPECT_EQ (info.st_mode & 0777, 0444u);
    ::chmod (path.c_str(), 0644);
}

//==============================================================================
// A project opened in a host brings the library it was saved with; its first save writes that
// library over the file (sounds stored since included), so the file's content is kept beside it.
TEST_F (UserPresetSharedFile, AProjectsLibraryKeepsTheFilesOlderContentBesideIt)
{
    const auto newer = tagged ("stored since");
    const auto older = tagged ("in the project");
    // Matches the dated copies. The library itself has no hyphens in its name, and files set aside
    // as bad do not end in .xml.
    const auto datedCopies = [] (const juce::File& f)
    { return f.findChildFiles (juce::File::findFiles, false, "user_presets.2*-*-*-*.xml"); };

    struct Case
    {
        // In both cases the project renames slot 5. projectHasOlderSound adds a different sound in
        // slot 3, which is what makes a copy necessary.
        const char* label;
        bool projectHasOlderSound;
    };
    for (const auto& c : { Case{ "older sound", true }, Case{ "same sounds, other name", false } })
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        auto e = makeEditor (folder.folder);
        store (*e, 3, newer);
        auto project = e->library->state(); // the library as the project kept it
        if (c.projectHasOlderSound)
        {
            // Child 0 is the first bank and child 3 its fourth slot. A ValueTree is a handle to a
            // shared node, so changes made through slot3 land in project.
            auto slot3 = project.getChild (0).getChild (3);
            slot3.removeAllChildren (nullptr);
            // A copy, because a tree node can have just one parent and older is still needed by
            // itself for the comparison below.
            slot3.appendChild (older.createCopy(), nullptr);
        }
        project.getChild (0).getChild (5).setProperty (ids::name, "Renamed in the project", nullptr);

        e->library->restore (project);
        auto other = makeEditor (folder.folder);
        // Saved after the restore and before e's first save, so that save meets a file which has
        // changed in the meantime.
        store (*other, 9, tagged ("another editor"));
        EXPECT_TRUE (datedCopies (folder.folder).isEmpty()) << "a restore writes nothing";

        // An edit to an unrelated slot is enough to bring on the save that writes the restored
        // library.
        e->library->renameSlot (0, "First edit");
        const auto copies = datedCopies (folder.folder);
        const auto file = std::make_unique<UserPresetManager> (folder.folder, ports);
        EXPECT_EQ (file->slot (5).name, "Renamed in the project") << "the project's library is written";
        // Slot 9 is empty in the project. Writing the project's state as it stands would wipe the
        // sound the other editor has just stored.
        EXPECT_TRUE (sameSound (file->slot (9).sound, tagged ("another editor"))) << "not a part it changed";
        if (!c.projectHasOlderSound)
        {
            EXPECT_TRUE (copies.isEmpty()) << "no sound replaced, no copy";
            continue;
        }
        EXPECT_TRUE (sameSound (file->slot (3).sound, older));
        ASSERT_EQ (copies.size(), 1);
        EXPECT_EQ (e->texts.strings.getLast(),
                   "Local user presets: sounds from the project replaced the file's - previous file kept as "
                       + copies[0].getFileName());
        const auto kept = pcmPresets::readXmlFile (copies[0]);
        ASSERT_NE (kept.element, nullptr);
        TempFolder scratch;
        // The copy has a dated name that a library would not open, so its XML is read directly and
        // restored into a library on an empty folder to look at its slots.
        UserPresetManager copy (scratch.folder, ports);
        copy.restore (juce::ValueTree::fromXml (*kept.element));
        EXPECT_TRUE (sameSound (copy.slot (3).sound, newer)) << "the sound stored since is in the copy";
        EXPECT_TRUE (sameSound (copy.slot (9).sound, tagged ("another editor")));

        e->library->renameSlot (1, "Second edit");
        // The count stays at one: the project's sounds are already in the file, so the second save
        // replaces none of the file's sounds.
        EXPECT_EQ (datedCopies (folder.folder).size(), 1) << "only the first save after the restore";
    }
}

// With nothing queued the 16 ms timer rests and ticks only as often as it looks at the file: each
// of those ticks is a look, so another editor's save is taken in as soon as before.
TEST_F (UserPresetSharedFile, ARestingTimerLooksAtTheFileOnEachOfItsTicks)
{
    auto a = makeEditor();
    auto b = makeEditor();
    // One tick with an empty queue sends the timer to rest. isTicking tells of the full rate, so
    // false here does not mean that the timer has stopped.
    Access::fireTimer (*a->library);
    EXPECT_FALSE (a->library->isTicking());

    store (*b, 2, tagged ("B"));
    // A single tick must do, where runFileCheck would make a full period of calls. If a resting
    // tick still counted as one short tick, B's sound would not be here yet.
    Access::fireTimer (*a->library);
    EXPECT_TRUE (sameSound (a->library->slot (2).sound, tagged ("B")));
    EXPECT_FALSE (a->library->isTicking());

    // A note-on wakes it to the full rate, and it rests again once the queue is empty.
    a->library->pushGlobal (noteOn (1, 60, 100));
    EXPECT_TRUE (a->library->isTicking());
    Access::fireTimer (*a->library);
    EXPECT_FALSE (a->library->isTicking());
}
