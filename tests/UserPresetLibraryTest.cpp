/*
 * Checks the preset library held by UserPresetManager: four banks of 16 slots, numbered 0 to 63
 * straight through, kept in memory and saved as an XML file. Constructing a manager loads the
 * file. Edits through its methods or the menu, and direct writes through Access followed by
 * commit, save it and call changed, while restore replaces the library in memory only. A problem
 * found while loading and a note to be learned take effect in timerCallback, so tests call it
 * before they look. The later tests cover number reading, the XML writer and the settings built
 * for a recall on their own.
 */
#include "UserPresetTestSupport.h"

#include "presets/ui/UserPresetMenu.h"

#include "presets/PresetFiles.h"
#include "presets/UserSoundRecall.h"

#include <sys/stat.h>

using namespace zelvano;

using namespace userPresetTest;
namespace ids = zelvano::ids;
namespace
{
struct UserPresetLibrary : ::testing::Test
{
    // Each call constructs a manager on the same folder, so a second call stands for reopening the
    // saved library. The callbacks are set after construction and cannot hear anything reported
    // during it. All libraries of a test share the one list of texts and the one counter.
    std::unique_ptr<UserPresetManager> makeLibrary()
    {
        auto library = std::make_unique<UserPresetManager> (temp.folder, ports);
        library->status = [this] (const juce::String& t) { statusTexts.add (t); };
        library->changed = [this] { ++changedCount; };
        return library;
    }

    TempFolder temp;
    FakeInputs ports;
    juce::StringArray statusTexts;
    int changedCount = 0;
};

// Every field at an edge: markup and non-ASCII in names, channels 1 and 16, notes 0/127/-1.
void fillWithEdgeValues (UserPresetManager& library)
{
    Access::bankName (library, 0) = "A & B <\"quoted\"> 'x'";
    // fromUTF8 is needed because juce::String takes plain char text as ASCII.
    Access::bankName (library, 3) = juce::String::fromUTF8 ("R\xc3\xa4ume \xe2\x9c\x93");
    Access::route (library, 1) = { "dev-1", "Keys & Pads", 16 };
    auto& first = Access::slot (library, 0);
    first.name = juce::String::fromUTF8 ("Hall <1> & \"gro\xc3\x9f\"");
    first.sound = makeSound (5, 7, "<&>\"'");
    first.note = 0;
    first.velocity = 127;
    // The last slot of the last bank: 63 is slot 15 of bank 3. Its empty name must come back empty
    // and not as the default "User 16".
    auto& last = Access::slot (library, 63);
    last.name = "";
    last.sound = makeSound (1, 49);
    last.override = true;
    last.route = { "dev-2", juce::String::fromUTF8 ("\xc3\x9c"), 1 };
    last.note = 127;
    last.velocity = 1;
    Access::slot (library, 20).note = -1; // empty slot with a name left at its default
}
} // namespace

TEST_F (UserPresetLibrary, FreshStartHasDefaultBanksAndEmptySlots)
{
    auto library = makeLibrary();
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (library->bankName (b), "User Bank " + juce::String (b + 1));
    for (int i = 0; i < 64; ++i)
    {
        const auto& slot = library->slot (i);
        // Default names count within the bank, so slot 17 is "User 2" and slot 63 is "User 16".
        EXPECT_EQ (slot.name, "User " + juce::String (i % 16 + 1));
        EXPECT_FALSE (slot.isFilled());
        EXPECT_EQ (slot.note, -1);
        EXPECT_EQ (slot.velocity, -1);
        EXPECT_FALSE (slot.override);
    }
    EXPECT_FALSE (temp.libraryFile().exists()) << "construction writes nothing";
    // A failed load would be reported here, so the check below means something only after this
    // call.
    library->timerCallback();
    EXPECT_TRUE (statusTexts.isEmpty()) << "a missing file is not an error";

    const auto tree = library->state();
    ASSERT_EQ (tree.getNumChildren(), 4);
    for (const auto& bank : tree)
    {
        ASSERT_EQ (bank.getNumChildren(), 16);
        // A slot's stored sound is a child of its tree, so an empty slot has no children.
        for (const auto& slot : bank)
            EXPECT_EQ (slot.getNumChildren(), 0);
    }
}

TEST_F (UserPresetLibrary, RoundTripThroughFileKeepsEveryFieldAndTheSameBytes)
{
    auto library = makeLibrary();
    fillWithEdgeValues (*library);
    library->commit();
    EXPECT_TRUE (statusTexts.isEmpty());
    EXPECT_EQ (changedCount, 1);

    juce::MemoryBlock firstBytes;
    ASSERT_TRUE (temp.libraryFile().loadFileAsData (firstBytes));
    const auto text = firstBytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<USER_PRESETS>\r\n  <BANK name="))
        << text.substring (0, 80);
    EXPECT_TRUE (text.contains ("override=\"1\"")) << "bools are written as 1 or 0";
    // The second reference for the same bytes: JUCE writes the library's tree with its default
    // format, and the file must match that output exactly, line ends and wrapping included.
    juce::MemoryOutputStream juceWriter;
    library->state().createXml()->writeTo (juceWriter, juce::XmlElement::TextFormat());
    EXPECT_EQ (firstBytes, juceWriter.getMemoryBlock()) << "the file is JUCE's text of the library's tree";

    // Constructed after the commit, so what it holds comes from the file.
    auto second = makeLibrary();
    EXPECT_TRUE (second->state().isEquivalentTo (library->state()));
    EXPECT_EQ (second->bankName (0), library->bankName (0));
    EXPECT_EQ (second->bankName (3), library->bankName (3));
    EXPECT_EQ (second->slot (0).name, library->slot (0).name);
    EXPECT_EQ (second->slot (63).name, "");
    EXPECT_EQ (second->slot (63).route.channel, 1);
    EXPECT_EQ (second->route (1).channel, 16);
    EXPECT_EQ (second->route (1).inputName, "Keys & Pads");
    EXPECT_EQ (second->slot (0).note, 0);
    EXPECT_EQ (second->slot (63).note, 127);
    EXPECT_EQ (second->slot (20).note, -1);
    EXPECT_TRUE (second->slot (63).override);
    // The third argument of makeSound ends up two levels down in the sound, so this shows that
    // nested values keep their markup characters as well.
    EXPECT_EQ (second->slot (0).sound.getChild (0).getChild (0)["hardwareDisplay"].toString(), "<&>\"'");
    EXPECT_FALSE (second->slot (1).isFilled());

    // Saves without an edit. Any value that loading had changed or put in another order would show
    // in the bytes.
    second->commit();
    juce::MemoryBlock secondBytes;
    ASSERT_TRUE (temp.libraryFile().loadFileAsData (secondBytes));
    EXPECT_EQ (firstBytes, secondBytes) << "save, load, save gives the same bytes";
}

TEST_F (UserPresetLibrary, RestoreClampsAndSkipsAsStored)
{
    auto library = makeLibrary();
    // Sets a waiting learn and a last recalled slot, so that the two -1 checks below show restore
    // clearing them. Slot 9 is empty, but recalling it marks it all the same.
    library->startLearn (4);
    library->recallSlot (9);

    juce::ValueTree tree (ids::userPresets);
    juce::ValueTree noIndexBank (ids::bank); // no "index": bank 0
    noIndexBank.setProperty (ids::name, "   ", nullptr);
    noIndexBank.setProperty (ids::channel, 0, nullptr);
    struct SlotCase
    {
        // Held as var, so that a case can give a property as a number or as text, as a tree read
        // from XML would.
        juce::var index, name, channel, note, velocity;
    };
    // The first row becomes channel 16, note 127 and velocity -1. In the second, "abc" reads as 0
    // and is raised to channel 1, "-1" stays -1, meaning no note, and 128 drops to 127. The index
    // in the last row is too large for an int and lies outside the bank, so that slot is skipped.
    const SlotCase cases[] = {
        { 0, "", 40, 200, -7 },          // empty name stays empty; clamps
        { 1, "Kept", "abc", "-1", 128 }, // text that is no number reads 0
        { 16, "Ignored", 1, 1, 1 },      // outside the bank
        { 2, "First", 3, 10, 10 },
        { 2, "Second", 4, 11, 11 }, // a later duplicate wins
        { "99999999999999999999", "Huge", 1, "9999999999999", 5 },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree slot (ids::slot);
        slot.setProperty (ids::index, c.index, nullptr);
        slot.setProperty (ids::name, c.name, nullptr);
        slot.setProperty (ids::channel, c.channel, nullptr);
        slot.setProperty (ids::note, c.note, nullptr);
        slot.setProperty (ids::velocity, c.velocity, nullptr);
        noIndexBank.appendChild (slot, nullptr);
    }
    tree.appendChild (noIndexBank, nullptr);
    // Index 4 is the first one past the last bank. Neither this bank nor the foreign child below
    // may leave a trace in the result.
    juce::ValueTree outOfRange (ids::bank);
    outOfRange.setProperty (ids::index, 4, nullptr);
    outOfRange.setProperty (ids::name, "Nope", nullptr);
    tree.appendChild (outOfRange, nullptr);
    juce::ValueTree foreign ("SOMETHING");
    foreign.setProperty (ids::index, 1, nullptr);
    tree.appendChild (foreign, nullptr);

    library->restore (tree);
    EXPECT_EQ (library->bankName (0), "User Bank 1") << "a blank bank name keeps the default";
    EXPECT_EQ (library->route (0).channel, 1);
    EXPECT_EQ (library->slot (0).name, "");
    EXPECT_EQ (library->slot (0).route.channel, 16);
    EXPECT_EQ (library->slot (0).note, 127);
    EXPECT_EQ (library->slot (0).velocity, -1);
    EXPECT_EQ (library->slot (1).route.channel, 1);
    EXPECT_EQ (library->slot (1).note, -1);
    EXPECT_EQ (library->slot (1).velocity, 127);
    EXPECT_EQ (library->slot (2).name, "Second");
    EXPECT_EQ (library->slot (2).note, 11);
    EXPECT_EQ (library->slot (15).name, "User 16") << "index 16 is ignored";
    EXPECT_EQ (library->bankName (3), "User Bank 4");
    EXPECT_EQ (library->learningSlot(), -1);
    EXPECT_EQ (library->lastRecalledSlot(), -1);
    EXPECT_FALSE (temp.libraryFile().exists()) << "restore writes nothing";

    Access::slot (*library, 5).name = "Mine";
    library->restore (juce::ValueTree ("MIDI_SETTINGS"));
    EXPECT_EQ (library->slot (5).name, "Mine") << "a tree of another type changes nothing";
    // The right type without any banks is a valid library, unlike the foreign tree above. Whatever
    // it does not mention goes back to its default, including the name just set.
    library->restore (juce::ValueTree (ids::userPresets));
    EXPECT_EQ (library->slot (5).name, "User 6") << "an empty USER_PRESETS is the default library";
}

TEST_F (UserPresetLibrary, SaveRecallRenameCleanThroughTheCallbacks)
{
    auto library = makeLibrary();
    juce::ValueTree recalled;
    int captures = 0;
    library->capture = [&]
    {
        ++captures;
        return makeSound (4, 12);
    };
    library->recall = [&] (const juce::ValueTree& sound) { recalled = sound; };
    // A command code is the action in thousands plus the slot number: 1000 recalls, 2000 saves,
    // 5000 learns, 6000 clears the trigger and 8000 cleans. 2000 + 17 therefore saves into slot
    // 17, which is bank 1, preset 1, both counted from 0.
    zelvano::UserPresetMenu menu (*library);

    menu.perform (2000 + 17); // Save Current, bank 1 preset 1
    EXPECT_EQ (captures, 1);
    ASSERT_TRUE (library->slot (17).isFilled());
    EXPECT_EQ (changedCount, 1);
    EXPECT_TRUE (temp.libraryFile().existsAsFile());

    menu.perform (1000 + 17);
    EXPECT_EQ (library->lastRecalledSlot(), 17);
    ASSERT_TRUE (recalled.isValid());
    EXPECT_TRUE (recalled.isEquivalentTo (library->slot (17).sound));
    // A ValueTree is a handle to shared data. If recall passed on the stored tree itself, this
    // change would reach the library, and model would read 1 there instead of 4.
    recalled.setProperty (ids::model, 1, nullptr);
    EXPECT_EQ ((int) library->slot (17).sound[ids::model], 4) << "the recall gets a copy";

    // Cleared so that a sound left from the recall before cannot be taken for one from the empty
    // slot.
    recalled = {};
    menu.perform (1000 + 18);
    EXPECT_EQ (library->lastRecalledSlot(), 18);
    EXPECT_FALSE (recalled.isValid()) << "an empty slot recalls nothing";

    library->capture = [] { return juce::ValueTree(); };
    menu.perform (2000 + 17);
    EXPECT_TRUE (library->slot (17).isFilled()) << "a capture that yields nothing keeps the stored sound";

    Access::slot (*library, 17).note = 60;
    Access::slot (*library, 17).velocity = 100;
    library->startLearn (17);
    menu.perform (6000 + 17);
    EXPECT_EQ (library->slot (17).note, -1);
    EXPECT_EQ (library->learningSlot(), -1) << "clearing the trigger stops a waiting learn";

    Access::slot (*library, 17).name = "Named";
    Access::slot (*library, 17).override = true;
    library->startLearn (17);
    // Cleaning must undo everything set above at once: sound, name, override and the waiting
    // learn. The name returns to the default for its place in the bank, 17 % 16 + 1 = 2.
    menu.perform (8000 + 17);
    EXPECT_FALSE (library->slot (17).isFilled());
    EXPECT_EQ (library->slot (17).name, "User 2");
    EXPECT_FALSE (library->slot (17).override);
    EXPECT_EQ (library->learningSlot(), -1);

    menu.perform (5000 + 3);
    EXPECT_EQ (library->learningSlot(), 3);
    EXPECT_EQ (statusTexts.strings.getLast(), "User preset: waiting for MIDI Note/Velocity");

    // The values written directly were never committed by themselves. They count as saved because
    // the menu commands that followed wrote the whole library.
    auto reloaded = makeLibrary();
    EXPECT_TRUE (reloaded->state().isEquivalentTo (library->state())) << "every edit was saved";
}

TEST_F (UserPresetLibrary, EmptyCallbacksAreSkipped)
{
    // No capture, recall, status or changed callback is set: each command still does its own part.
    UserPresetManager library (temp.folder, ports);
    zelvano::UserPresetMenu menu (library);
    const auto sound = makeSound (5, 1);
    Access::slot (library, 0).sound = sound;

    menu.perform (1000); // recall
    EXPECT_EQ (library.lastRecalledSlot(), 0);
    menu.perform (2000); // save
    EXPECT_TRUE (library.slot (0).sound.isEquivalentTo (sound)) << "nothing captured keeps the stored sound";
    EXPECT_TRUE (temp.libraryFile().existsAsFile()) << "the save still writes the file";

    menu.perform (5000); // learn
    EXPECT_EQ (library.learningSlot(), 0);
    // A pushed message only waits in a queue. The slot takes its note and velocity in the
    // timerCallback that follows, which also ends the learn.
    library.pushGlobal (noteOn (1, 60, 90));
    library.timerCallback();
    EXPECT_EQ (library.learningSlot(), -1);
    EXPECT_EQ (library.slot (0).note, 60);
    EXPECT_EQ (library.slot (0).velocity, 90);

    menu.perform (6000); // clear the trigger
    EXPECT_EQ (library.slot (0).note, -1);
    EXPECT_EQ (library.slot (0).velocity, -1);

    menu.perform (8000); // clean
    EXPECT_FALSE (library.slot (0).isFilled());
    EXPECT_EQ (library.slot (0).name, "User 1");
    // With no learn waiting, a note-on must not become a slot's trigger.
    library.pushGlobal (noteOn (1, 1, 1));
    library.timerCallback();
    EXPECT_EQ (library.learningSlot(), -1);
    EXPECT_EQ (library.slot (0).note, -1);
}

// Which edits save and report, and that an index outside the library changes nothing.
TEST_F (UserPresetLibrary, EditsCommitUnlessBlankOrOutOfRange)
{
    using Edit = std::function<void (UserPresetManager&)>;
    // MidiDeviceInfo takes the name first and the identifier second; Route holds them the other
    // way round.
    const juce::MidiDeviceInfo keys ("Keys", "keys-1");
    struct Case
    {
        const char* label;
        Edit edit;
        bool commits;
    };
    // Recalling and learning only move a marker that is not part of the library, so they save
    // nothing. The commands from "store" on commit even if nothing is different afterwards:
    // storing without a capture callback and clearing an empty trigger both still write the file.
    const Case cases[] = {
        { "recall", [] (UserPresetManager& l) { l.recallSlot (3); }, false },
        { "learn", [] (UserPresetManager& l) { l.startLearn (3); }, false },
        { "blank preset name", [] (UserPresetManager& l) { l.renameSlot (3, " \t "); }, false },
        { "blank bank name", [] (UserPresetManager& l) { l.renameBank (1, ""); }, false },
        { "preset name", [] (UserPresetManager& l) { l.renameSlot (3, "A"); }, true },
        { "bank name", [] (UserPresetManager& l) { l.renameBank (1, "B"); }, true },
        { "store", [] (UserPresetManager& l) { l.storeCurrentSound (3); }, true },
        { "bank route", [&] (UserPresetManager& l) { l.setBankRoute (1, keys, 2); }, true },
        { "preset route", [] (UserPresetManager& l) { l.setSlotRoute (3, std::nullopt, 2); }, true },
        { "trigger", [] (UserPresetManager& l) { l.setTrigger (3, 60, 100); }, true },
        { "clear trigger", [] (UserPresetManager& l) { l.clearTrigger (3); }, true },
        { "clean", [] (UserPresetManager& l) { l.cleanSlot (3); }, true },
        { "slot -1",
          [&] (UserPresetManager& l)
          {
              l.recallSlot (-1);
              l.storeCurrentSound (-1);
              l.renameSlot (-1, "A");
              l.setSlotRoute (-1, keys, 2);
              l.setTrigger (-1, 60, 100);
              l.clearTrigger (-1);
              l.startLearn (-1);
              l.cleanSlot (-1);
          },
          false },
        { "slot 64",
          [&] (UserPresetManager& l)
          {
              l.recallSlot (64);
              l.storeCurrentSound (64);
              l.renameSlot (64, "A");
              l.setSlotRoute (64, keys, 2);
              l.setTrigger (64, 60, 100);
              l.clearTrigger (64);
              l.startLearn (64);
              l.cleanSlot (64);
          },
          false },
        { "bank 4",
          [&] (UserPresetManager& l)
          {
              // Banks run from 0 to 3, so 4 and -1 are the nearest values outside on either side.
              l.renameBank (4, "B");
              l.setBankRoute (4, keys, 2);
              l.renameBank (-1, "B");
              l.setBankRoute (-1, keys, 2);
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new folder for each case, because the presence of the file is what shows whether this
        // edit saved.
        TempFolder folder;
        UserPresetManager library (folder.folder, ports);
        int changes = 0;
        library.changed = [&changes] { ++changes; };
        const auto before = library.state();
        c.edit (library);
        EXPECT_EQ (changes, c.commits ? 1 : 0);
        EXPECT_EQ (folder.libraryFile().existsAsFile(), c.commits);
        if (!c.commits)
        {
            EXPECT_TRUE (library.state().isEquivalentTo (before));
            // Only the recall case may move this marker and only the learn case the next one; an
            // index outside the library moves neither. The label is wrapped in a juce::String
            // because comparing two char pointers would compare addresses, not text.
            EXPECT_EQ (library.lastRecalledSlot(), juce::String (c.label) == "recall" ? 3 : -1);
            EXPECT_EQ (library.learningSlot(), juce::String (c.label) == "learn" ? 3 : -1);
        }
    }
}

TEST_F (UserPresetLibrary, RoutesTakeTheDeviceOrFallBackAndClampTheChannel)
{
    struct Case
    {
        bool bank;
        std::optional<juce::MidiDeviceInfo> device;
        int channel;
        UserPresetManager::Route expected;
        bool override;
    };
    // Channels are brought into 1 to 16: 0 and -3 become 1, 17 becomes 16. Without a device the
    // identifier and the name are emptied, and a preset also loses its override, even though it is
    // set beforehand.
    const Case cases[] = {
        { true, juce::MidiDeviceInfo ("Keys", "keys-1"), 0, { "keys-1", "Keys", 1 }, false },
        { true, std::nullopt, 17, { "", "", 16 }, false },
        { false, juce::MidiDeviceInfo ("Pads", "pads-1"), 16, { "pads-1", "Pads", 16 }, true },
        { false, std::nullopt, -3, { "", "", 1 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bank ? "bank " : "preset ") + juce::String (c.channel));
        auto library = makeLibrary();
        // Everything starts with values no case expects, so a field that the call leaves alone
        // shows up. Slot 20 belongs to bank 1 (20 / 16), whose route is the one it falls back to.
        auto& stored = Access::slot (*library, 20);
        stored.override = true;
        stored.route = { "gone", "Gone", 7 };
        Access::route (*library, 1) = { "old", "Old", 9 };

        if (c.bank)
            library->setBankRoute (1, c.device, c.channel);
        else
            library->setSlotRoute (20, c.device, c.channel);

        const auto& route = c.bank ? library->route (1) : library->slot (20).route;
        EXPECT_EQ (route.inputId, c.expected.inputId);
        EXPECT_EQ (route.inputName, c.expected.inputName);
        EXPECT_EQ (route.channel, c.expected.channel);
        if (!c.bank)
        {
            EXPECT_EQ (library->slot (20).override, c.override);
            // Compares addresses, not contents: effectiveRoute has to return the very route in
            // force, either the slot's own or its bank's.
            EXPECT_EQ (&library->effectiveRoute (20), c.override ? &library->slot (20).route : &library->route (1))
                << "without a device of its own the preset follows its bank";
        }
    }
}

TEST_F (UserPresetLibrary, AWaitingLearnStopsOnlyForItsOwnSlot)
{
    struct Case
    {
        const char* label;
        std::function<void (UserPresetManager&, int slot)> edit;
    };
    const Case cases[] = {
        { "clear trigger", [] (UserPresetManager& l, int s) { l.clearTrigger (s); } },
        { "clean", [] (UserPresetManager& l, int s) { l.cleanSlot (s); } },
    };
    auto library = makeLibrary();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        library->startLearn (5);
        // The edit goes to the neighbouring slot first, while slot 5 is learning. An edit that
        // ended any learn, whatever its slot, would fail here and not in the second half.
        c.edit (*library, 6);
        EXPECT_EQ (library->learningSlot(), 5) << "another slot's edit";
        c.edit (*library, 5);
        EXPECT_EQ (library->learningSlot(), -1);
    }
}

TEST_F (UserPresetLibrary, FailedSaveSaysSoAndKeepsMemory)
{
    // A regular file stands where the library's parent folder should be, so the folder cannot be
    // created and the save has to fail.
    auto blocker = temp.folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    UserPresetManager library (blocker.getChildFile ("inside"), ports);
    library.status = [this] (const juce::String& t) { statusTexts.add (t); };
    library.changed = [this] { ++changedCount; };
    Access::slot (library, 2).name = "Unsaved";
    // The failure is reported within commit itself, without a timerCallback, unlike a problem
    // found while loading.
    library.commit();
    EXPECT_EQ (statusTexts, juce::StringArray ("Could not save local user presets"));
    EXPECT_EQ (changedCount, 1) << "the change is still reported";
    EXPECT_EQ (library.slot (2).name, "Unsaved");
}

TEST_F (UserPresetLibrary, ReopenedLibraryFileIsTheSameAsStoredAfterRestoreFromHost)
{
    auto library = makeLibrary();
    // Serves only as a source for the tree and is never committed, so the file checked at the end
    // can only come from the commit of the restored library.
    auto other = makeLibrary();
    fillWithEdgeValues (*other);
    library->restore (other->state());
    EXPECT_FALSE (temp.libraryFile().exists()) << "a restored library stays in memory until the next edit";
    library->commit();
    EXPECT_TRUE (makeLibrary()->state().isEquivalentTo (other->state()));
}

//==============================================================================
// A library file that cannot be used: the defaults stand, the file itself is kept where the
// next save cannot overwrite it, and the status line says so.
namespace
{
struct BadFileCase
{
    // Writes the unusable file to the library's own path. The folder is passed as well for a case
    // that needs a second file beside it.
    const char* label;
    std::function<void (const juce::File& library, const juce::File& folder)> make;
};

// Made in a folder of its own, so the tests get the text of a real library without leaving a file
// in the folder under test. It is read before that folder's object goes out of scope.
juce::String validLibraryText()
{
    TempFolder other;
    FakeInputs none;
    UserPresetManager library (other.folder, none);
    Access::slot (library, 0).sound = makeSound (5, 3);
    Access::slot (library, 0).name = "Precious";
    library.commit();
    return readText (other.libraryFile());
}
} // namespace

TEST_F (UserPresetLibrary, BadLibraryFilesAreKeptAndReported)
{
    const auto valid = validLibraryText();
    const BadFileCase cases[] = {
        { "empty", [] (const juce::File& f, const juce::File&) { f.replaceWithText (""); } },
        { "truncated", [&] (const juce::File& f, const juce::File&)
          { f.replaceWithText (valid.substring (0, valid.length() / 2)); } },
        { "wrong root", [] (const juce::File& f, const juce::File&) { f.replaceWithText ("<BANK index=\"0\"/>"); } },
        { "binary",
          [] (const juce::File& f, const juce::File&)
          {
              juce::MemoryBlock garbage (4096);
              // The fixed seed gives the same bytes in every run, so a failure can be repeated.
              juce::Random random (7);
              for (size_t i = 0; i < garbage.getSize(); ++i)
                  garbage[i] = (char) random.nextInt (256);
              f.replaceWithData (garbage.getData(), garbage.getSize());
          } },
        { "external DTD",
          [] (const juce::File& f, const juce::File& folder)
          {
              // The document refers to this neighbouring file for the text of an entity. If
              // loading followed the reference, the text would become a bank name; the last check
              // of the loop looks for it in the saved file.
              folder.getChildFile ("secret.txt").replaceWithText ("<!ENTITY leak \"SECRET\">");
              f.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE USER_PRESETS SYSTEM \"secret.txt\">\n"
                                 "<USER_PRESETS><BANK index=\"0\" name=\"&leak;\"/></USER_PRESETS>");
          } },
        // JUCE's parser never returns from text after a processing instruction inside an element.
        { "processing instruction", [] (const juce::File& f, const juce::File&)
          { f.replaceWithText ("<USER_PRESETS><?x?>:<BANK index=\"0\" name=\"A\"/></USER_PRESETS>"); } },
        { "FIFO", [] (const juce::File& f, const juce::File&)
          { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "too large",
          [] (const juce::File& f, const juce::File&)
          {
              juce::FileOutputStream out (f);
              out.writeText ("<USER_PRESETS>", false, false, nullptr);
              // The spaces alone reach the limit and the two tags add 29 bytes, so the file is
              // just over it. Its XML is well formed, which leaves the size as the reason to
              // refuse it.
              out.writeRepeatedByte (' ', (size_t) pcmPresets::maxXmlFileBytes);
              out.writeText ("</USER_PRESETS>", false, false, nullptr);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        c.make (folder.libraryFile(), folder.folder);
        // existsAsFile does not tell a FIFO from a regular file, so the label decides. Its content
        // must not be read here, because opening a FIFO for reading waits until something opens it
        // for writing.
        const bool regular = folder.libraryFile().existsAsFile() && !juce::String (c.label).equalsIgnoreCase ("FIFO");
        const auto original = regular ? readText (folder.libraryFile()) : juce::String();

        juce::StringArray texts;
        UserPresetManager library (folder.folder, ports);
        library.status = [&texts] (const juce::String& t) { texts.add (t); };
        EXPECT_EQ (library.bankName (0), "User Bank 1");
        EXPECT_FALSE (library.slot (0).isFilled());

        // The file was already refused in the constructor, before the status callback was set. The
        // text has to be kept until this call and then given exactly once.
        library.timerCallback();
        ASSERT_EQ (texts.size(), 1);
        EXPECT_TRUE (texts[0].startsWith ("Local user presets could not be read - kept as user_presets.xml.bad-"))
            << texts[0];

        // Matched by its beginning, because the rest of the name is not fixed. Directories are
        // searched too, so anything kept under such a name is counted.
        const auto backups =
            folder.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "user_presets.xml.bad-*");
        ASSERT_EQ (backups.size(), 1);
        if (regular)
        {
            EXPECT_EQ (readText (backups[0]), original) << "the bad file is kept byte for byte";
        }

        // The bad file was moved out of the way, so this save writes a new library at the usual
        // path and must neither add a second backup nor change the first.
        Access::slot (library, 1).name = "New";
        library.commit();
        EXPECT_TRUE (folder.libraryFile().existsAsFile());
        EXPECT_EQ (
            folder.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "user_presets.xml.bad-*").size(),
            1);
        if (regular)
        {
            EXPECT_EQ (readText (backups[0]), original) << "saving never touches the kept file";
        }
        EXPECT_FALSE (readText (folder.libraryFile()).contains ("SECRET"));
    }
}

TEST (UserPresetFiles, ReadIntSaturatesAndReadsLeadingDigits)
{
    struct Case
    {
        juce::var value;
        int expected;
    };
    // The fallback of -5 is for a missing value only: "abc" and the empty text are present and
    // read as 0. Values too large for an int stop at its limit. Cutting 1 << 40 down to 32 bits
    // would give 0 instead of the maximum.
    const Case cases[] = {
        { juce::var(), -5 },
        { "12", 12 },
        { " -3", -3 },
        { "7abc", 7 },
        { "abc", 0 },
        { "", 0 },
        { 1.0e20, std::numeric_limits<int>::max() },
        { "-99999999999999999999", std::numeric_limits<int>::min() },
        { (juce::int64) 1 << 40, std::numeric_limits<int>::max() },
        { true, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmPresets::readInt (c.value, -5), c.expected) << c.value.toString();
}

// The library file is written by our own writer, straight from the values: it must give JUCE's
// writer's bytes for every tree a sound can be, or files would change under the user's feet.
TEST (UserPresetFiles, TextWriterGivesJucesBytes)
{
    const auto juceText = [] (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.createXml()->writeTo (out, juce::XmlElement::TextFormat());
        return out.toString();
    };
    // The declaration has to come first and finish before the text is taken. The result of tree
    // goes out through the parameter, since the text alone would not show that the writer gave up.
    const auto ourText = [] (const juce::ValueTree& tree, bool& written)
    {
        juce::MemoryOutputStream out;
        pcmPresets::XmlTextWriter writer (out);
        writer.declaration();
        written = writer.tree (tree, 0);
        writer.finish();
        return out.toString();
    };

    struct Case
    {
        const char* label;
        std::function<juce::ValueTree()> make;
    };
    const Case cases[] = {
        { "empty", [] { return juce::ValueTree ("EMPTY"); } },
        { "a captured sound", [] { return makeSound (5, 7, "<&>\"'"); } },
        { "every escape",
          []
          {
              // Line feed, carriage return and tab have to survive as attribute text, followed by
              // characters of two, three and four UTF-8 bytes. The second property holds
              // punctuation, including the characters that XML requires to be escaped.
              juce::ValueTree t ("T");
              t.setProperty ("a",
                             juce::String::fromUTF8 ("line\nfeed\rreturn\ttab \xc3\xa4 \xe2\x9c\x93 \xf0\x9f\x8e\xb9"),
                             nullptr);
              t.setProperty ("b", " .,;:-()_+=?!$#@[]/|*%~{}'\\`^&<>\"", nullptr);
              return t;
          } },
        { "values of every kind",
          []
          {
              juce::ValueTree t ("T");
              t.setProperty ("bool", true, nullptr);
              t.setProperty ("double", 0.1, nullptr);
              // Too large for 32 bits, so it shows that the full number is written.
              t.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
              t.setProperty ("void", juce::var(), nullptr);
              t.setProperty ("binary", juce::var (juce::MemoryBlock ("\x01\x02\xff", 3)), nullptr);
              return t;
          } },
        { "wrapping",
          []
          {
              juce::ValueTree top ("ROOT_WITH_A_LONG_NAME");
              // A second handle that moves down the tree while top stays at the outermost node.
              // Each of the four levels has twelve attributes with values from 0 to 77 characters,
              // so lines break at many widths and at growing indentation.
              auto root = top;
              for (int depth = 0; depth < 4; ++depth)
              {
                  juce::ValueTree child ("C" + juce::String (depth));
                  for (int i = 0; i < 12; ++i)
                      child.setProperty ("attribute" + juce::String (i), juce::String::repeatedString ("v", i * 7),
                                         nullptr);
                  child.appendChild (juce::ValueTree ("LEAF"), nullptr);
                  root.appendChild (child, nullptr);
                  root = child;
              }
              return top;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto tree = c.make();
        bool written = false;
        EXPECT_EQ (ourText (tree, written), juceText (tree));
        EXPECT_TRUE (written);
    }

    // Two properties that JUCE's writer folds into one attribute: ours says it cannot write them.
    juce::ValueTree clash ("T");
    // JUCE stores a binary property as an attribute whose name starts with "base64:", so x becomes
    // base64:x, the very name of the text property added next.
    clash.setProperty ("x", juce::var (juce::MemoryBlock ("ab", 2)), nullptr);
    clash.setProperty ("base64:x", "text", nullptr);
    // Starts as true, so that the false expected below must have been set by the writer.
    bool written = true;
    ourText (clash, written);
    EXPECT_FALSE (written);

    // A library holding such a sound is written by JUCE's writer instead, and still saved.
    TempFolder folder;
    FakeInputs ports;
    UserPresetManager library (folder.folder, ports);
    auto sound = makeSound (5, 1);
    // Placed deep inside a slot's sound, so the refusal has to travel up from a nested tree before
    // the whole file can be written the other way.
    sound.appendChild (clash, nullptr);
    Access::slot (library, 9).sound = sound;
    library.commit();
    juce::MemoryOutputStream expected;
    library.state().createXml()->writeTo (expected, juce::XmlElement::TextFormat());
    juce::MemoryBlock file;
    ASSERT_TRUE (folder.libraryFile().loadFileAsData (file));
    EXPECT_EQ (file, expected.getMemoryBlock());
}

//==============================================================================
TEST (UserPresetRecallSettings, TakesTheSoundKeepsPortsAndTheCurrentLibrary)
{
    // Stands for the editor's present settings: ports and connection that a recall must keep,
    // together with a bank, preset, model, page and library that it must not keep.
    juce::ValueTree settings (ids::midiSettings);
    settings.setProperty ("inputId", "in-1", nullptr);
    settings.setProperty ("bank", 3, nullptr);
    settings.setProperty ("preset", 20, nullptr);
    settings.setProperty ("model", 7, nullptr);
    settings.setProperty ("connected", true, nullptr);
    juce::ValueTree oldState (ids::parameterState);
    oldState.setProperty ("page", "Old", nullptr);
    settings.appendChild (oldState, nullptr);
    juce::ValueTree staleLibrary (ids::userPresets);
    staleLibrary.setProperty ("stale", true, nullptr);
    settings.appendChild (staleLibrary, nullptr);

    // Has one bank and lacks the stale marker, so the two libraries can be told apart in the
    // result.
    juce::ValueTree current (ids::userPresets);
    current.appendChild (juce::ValueTree (ids::bank), nullptr);

    auto sound = makeSound (2, 9);
    // Takes two values out of the sound although the settings have them. The result must then lack
    // them as well: keeping model 7 or bank 3 would mix the old sound into the recalled one.
    sound.removeProperty (ids::model, nullptr);
    sound.removeProperty (ids::bankNumber, nullptr);

    const auto out = pcmPresets::settingsForRecall (settings, sound, current);
    EXPECT_EQ (out["inputId"].toString(), "in-1");
    EXPECT_TRUE ((bool) out["connected"]);
    EXPECT_FALSE (out.hasProperty (ids::model)) << "a missing model leaves the restore's default";
    EXPECT_FALSE (out.hasProperty (ids::bankNumber));
    // Preset 9 from the sound replaces 20 from the settings.
    EXPECT_EQ ((int) out[ids::preset], 9);
    EXPECT_EQ ((int) out[ids::pcm70Firmware], 3);
    EXPECT_EQ (out.getChildWithName (ids::parameterState)["page"].toString(), "Time");
    EXPECT_TRUE (out.getChildWithName (ids::userPresets).isEquivalentTo (current)) << "never a stale library";
    // One parameter state and one library. Both were replaced and not added beside the old ones,
    // which would make four children.
    EXPECT_EQ (out.getNumChildren(), 2);
    EXPECT_FALSE (settings.getChildWithName (ids::userPresets).isEquivalentTo (current)) << "the input is untouched";
}

//==============================================================================
// The library file is the user's data: its layout must not drift. The checked-in file was written
// by this code and read by eye (declaration, CRLF line ends, attributes wrapped at 60 columns).
// ZELVANO_UPDATE_GOLDEN=1 rewrites it after a deliberate change.
TEST_F (UserPresetLibrary, FileLayoutMatchesTheCheckedInLibrary)
{
    const juce::File golden (juce::String (ZELVANO_TEST_DATA) + "/user_presets_golden.xml");
    auto library = makeLibrary();
    Access::bankName (*library, 0) = "Halls & <Rooms>";
    Access::route (*library, 0) = { "keys-1", "Keys", 3 };
    Access::slot (*library, 0).sound = makeSound (5, 7);
    Access::slot (*library, 0).note = 60;
    Access::slot (*library, 0).velocity = 100;
    Access::slot (*library, 17).override = true;
    Access::slot (*library, 17).route = { "pads-1", juce::String::fromUTF8 ("Pads \xc3\xa4"), 16 };
    library->commit();

    juce::MemoryBlock written, expected;
    ASSERT_TRUE (temp.libraryFile().loadFileAsData (written));
    // Rewriting comes before the comparison, so a run with the variable set compares the file with
    // itself and passes. The new file has to be read by eye before it is checked in.
    if (juce::SystemStats::getEnvironmentVariable ("ZELVANO_UPDATE_GOLDEN", {}) == "1")
        golden.replaceWithData (written.getData(), written.getSize());
    ASSERT_TRUE (golden.loadFileAsData (expected)) << golden.getFullPathName();
    EXPECT_EQ (written, expected);

    // Puts the checked-in file in the library's place and loads it, so the layout is shown to be
    // readable as well as equal in bytes.
    ASSERT_TRUE (golden.copyFileTo (temp.libraryFile()));
    EXPECT_TRUE (makeLibrary()->state().isEquivalentTo (library->state())) << "the checked-in file loads as written";
}
