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
    library.bankNames[0] = "A & B <\"quoted\"> 'x'";
    library.bankNames[3] = juce::String::fromUTF8 ("R\xc3\xa4ume \xe2\x9c\x93");
    library.routes[1] = { "dev-1", "Keys & Pads", 16 };
    auto& first = library.slots[0];
    first.name = juce::String::fromUTF8 ("Hall <1> & \"gro\xc3\x9f\"");
    first.sound = makeSound (5, 7, "<&>\"'");
    first.note = 0;
    first.velocity = 127;
    auto& last = library.slots[63];
    last.name = "";
    last.sound = makeSound (1, 49);
    last.override = true;
    last.route = { "dev-2", juce::String::fromUTF8 ("\xc3\x9c"), 1 };
    last.note = 127;
    last.velocity = 1;
    library.slots[20].note = -1; // empty slot with a name left at its default
}
} // namespace

TEST_F (UserPresetLibrary, FreshStartHasDefaultBanksAndEmptySlots)
{
    auto library = makeLibrary();
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (library->bankNames[(size_t) b], "User Bank " + juce::String (b + 1));
    for (int i = 0; i < 64; ++i)
    {
        const auto& slot = library->slots[(size_t) i];
        EXPECT_EQ (slot.name, "User " + juce::String (i % 16 + 1));
        EXPECT_FALSE (slot.isFilled());
        EXPECT_EQ (slot.note, -1);
        EXPECT_EQ (slot.velocity, -1);
        EXPECT_FALSE (slot.override);
    }
    EXPECT_FALSE (temp.libraryFile().exists()) << "construction writes nothing";
    library->timerCallback();
    EXPECT_TRUE (statusTexts.isEmpty()) << "a missing file is not an error";

    const auto tree = library->state();
    ASSERT_EQ (tree.getNumChildren(), 4);
    for (const auto& bank : tree)
    {
        ASSERT_EQ (bank.getNumChildren(), 16);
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

    auto second = makeLibrary();
    EXPECT_TRUE (second->state().isEquivalentTo (library->state()));
    EXPECT_EQ (second->bankNames[0], library->bankNames[0]);
    EXPECT_EQ (second->bankNames[3], library->bankNames[3]);
    EXPECT_EQ (second->slots[0].name, library->slots[0].name);
    EXPECT_EQ (second->slots[63].name, "");
    EXPECT_EQ (second->slots[63].route.channel, 1);
    EXPECT_EQ (second->routes[1].channel, 16);
    EXPECT_EQ (second->routes[1].inputName, "Keys & Pads");
    EXPECT_EQ (second->slots[0].note, 0);
    EXPECT_EQ (second->slots[63].note, 127);
    EXPECT_EQ (second->slots[20].note, -1);
    EXPECT_TRUE (second->slots[63].override);
    EXPECT_EQ (second->slots[0].sound.getChild (0).getChild (0)["hardwareDisplay"].toString(), "<&>\"'");
    EXPECT_FALSE (second->slots[1].isFilled());

    second->commit();
    juce::MemoryBlock secondBytes;
    ASSERT_TRUE (temp.libraryFile().loadFileAsData (secondBytes));
    EXPECT_EQ (firstBytes, secondBytes) << "save, load, save gives the same bytes";
}

TEST_F (UserPresetLibrary, RestoreClampsAndSkipsAsStored)
{
    auto library = makeLibrary();
    library->learnIndex = 4;
    library->lastRecalled = 9;

    juce::ValueTree tree (ids::userPresets);
    juce::ValueTree noIndexBank (ids::bank); // no "index": bank 0
    noIndexBank.setProperty (ids::name, "   ", nullptr);
    noIndexBank.setProperty (ids::channel, 0, nullptr);
    struct SlotCase
    {
        juce::var index, name, channel, note, velocity;
    };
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
    juce::ValueTree outOfRange (ids::bank);
    outOfRange.setProperty (ids::index, 4, nullptr);
    outOfRange.setProperty (ids::name, "Nope", nullptr);
    tree.appendChild (outOfRange, nullptr);
    juce::ValueTree foreign ("SOMETHING");
    foreign.setProperty (ids::index, 1, nullptr);
    tree.appendChild (foreign, nullptr);

    library->restore (tree);
    EXPECT_EQ (library->bankNames[0], "User Bank 1") << "a blank bank name keeps the default";
    EXPECT_EQ (library->routes[0].channel, 1);
    EXPECT_EQ (library->slots[0].name, "");
    EXPECT_EQ (library->slots[0].route.channel, 16);
    EXPECT_EQ (library->slots[0].note, 127);
    EXPECT_EQ (library->slots[0].velocity, -1);
    EXPECT_EQ (library->slots[1].route.channel, 1);
    EXPECT_EQ (library->slots[1].note, -1);
    EXPECT_EQ (library->slots[1].velocity, 127);
    EXPECT_EQ (library->slots[2].name, "Second");
    EXPECT_EQ (library->slots[2].note, 11);
    EXPECT_EQ (library->slots[15].name, "User 16") << "index 16 is ignored";
    EXPECT_EQ (library->bankNames[3], "User Bank 4");
    EXPECT_EQ (library->learnIndex, -1);
    EXPECT_EQ (library->lastRecalled, -1);
    EXPECT_FALSE (temp.libraryFile().exists()) << "restore writes nothing";

    library->slots[5].name = "Mine";
    library->restore (juce::ValueTree ("MIDI_SETTINGS"));
    EXPECT_EQ (library->slots[5].name, "Mine") << "a tree of another type changes nothing";
    library->restore (juce::ValueTree (ids::userPresets));
    EXPECT_EQ (library->slots[5].name, "User 6") << "an empty USER_PRESETS is the default library";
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
    zelvano::UserPresetMenu menu (*library);

    menu.perform (2000 + 17); // Save Current, bank 1 preset 1
    EXPECT_EQ (captures, 1);
    ASSERT_TRUE (library->slots[17].isFilled());
    EXPECT_EQ (changedCount, 1);
    EXPECT_TRUE (temp.libraryFile().existsAsFile());

    menu.perform (1000 + 17);
    EXPECT_EQ (library->lastRecalled, 17);
    ASSERT_TRUE (recalled.isValid());
    EXPECT_TRUE (recalled.isEquivalentTo (library->slots[17].sound));
    recalled.setProperty (ids::model, 1, nullptr);
    EXPECT_EQ ((int) library->slots[17].sound[ids::model], 4) << "the recall gets a copy";

    recalled = {};
    menu.perform (1000 + 18);
    EXPECT_EQ (library->lastRecalled, 18);
    EXPECT_FALSE (recalled.isValid()) << "an empty slot recalls nothing";

    library->capture = [] { return juce::ValueTree(); };
    menu.perform (2000 + 17);
    EXPECT_TRUE (library->slots[17].isFilled()) << "a capture that yields nothing keeps the stored sound";

    library->slots[17].note = 60;
    library->slots[17].velocity = 100;
    library->learnIndex = 17;
    menu.perform (6000 + 17);
    EXPECT_EQ (library->slots[17].note, -1);
    EXPECT_EQ (library->learnIndex, -1) << "clearing the trigger stops a waiting learn";

    library->slots[17].name = "Named";
    library->slots[17].override = true;
    library->learnIndex = 17;
    menu.perform (8000 + 17);
    EXPECT_FALSE (library->slots[17].isFilled());
    EXPECT_EQ (library->slots[17].name, "User 2");
    EXPECT_FALSE (library->slots[17].override);
    EXPECT_EQ (library->learnIndex, -1);

    menu.perform (5000 + 3);
    EXPECT_EQ (library->learnIndex, 3);
    EXPECT_EQ (statusTexts.strings.getLast(), "User preset: waiting for MIDI Note/Velocity");

    auto reloaded = makeLibrary();
    EXPECT_TRUE (reloaded->state().isEquivalentTo (library->state())) << "every edit was saved";
}

TEST_F (UserPresetLibrary, EmptyCallbacksAreSkipped)
{
    // No capture, recall, status or changed callback is set: each command still does its own part.
    UserPresetManager library (temp.folder, ports);
    zelvano::UserPresetMenu menu (library);
    const auto sound = makeSound (5, 1);
    library.slots[0].sound = sound;

    menu.perform (1000); // recall
    EXPECT_EQ (library.lastRecalled, 0);
    menu.perform (2000); // save
    EXPECT_TRUE (library.slots[0].sound.isEquivalentTo (sound)) << "nothing captured keeps the stored sound";
    EXPECT_TRUE (temp.libraryFile().existsAsFile()) << "the save still writes the file";

    menu.perform (5000); // learn
    EXPECT_EQ (library.learnIndex, 0);
    library.pushGlobal (noteOn (1, 60, 90));
    library.timerCallback();
    EXPECT_EQ (library.learnIndex, -1);
    EXPECT_EQ (library.slots[0].note, 60);
    EXPECT_EQ (library.slots[0].velocity, 90);

    menu.perform (6000); // clear the trigger
    EXPECT_EQ (library.slots[0].note, -1);
    EXPECT_EQ (library.slots[0].velocity, -1);

    menu.perform (8000); // clean
    EXPECT_FALSE (library.slots[0].isFilled());
    EXPECT_EQ (library.slots[0].name, "User 1");
    library.pushGlobal (noteOn (1, 1, 1));
    library.timerCallback();
    EXPECT_EQ (library.learnIndex, -1);
    EXPECT_EQ (library.slots[0].note, -1);
}

TEST_F (UserPresetLibrary, FailedSaveSaysSoAndKeepsMemory)
{
    auto blocker = temp.folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    UserPresetManager library (blocker.getChildFile ("inside"), ports);
    library.status = [this] (const juce::String& t) { statusTexts.add (t); };
    library.changed = [this] { ++changedCount; };
    library.slots[2].name = "Unsaved";
    library.commit();
    EXPECT_EQ (statusTexts, juce::StringArray ("Could not save local user presets"));
    EXPECT_EQ (changedCount, 1) << "the change is still reported";
    EXPECT_EQ (library.slots[2].name, "Unsaved");
}

TEST_F (UserPresetLibrary, ReopenedLibraryFileIsTheSameAsStoredAfterRestoreFromHost)
{
    auto library = makeLibrary();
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
    const char* label;
    std::function<void (const juce::File& library, const juce::File& folder)> make;
};

juce::String validLibraryText()
{
    TempFolder other;
    FakeInputs none;
    UserPresetManager library (other.folder, none);
    library.slots[0].sound = makeSound (5, 3);
    library.slots[0].name = "Precious";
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
              juce::Random random (7);
              for (size_t i = 0; i < garbage.getSize(); ++i)
                  garbage[i] = (char) random.nextInt (256);
              f.replaceWithData (garbage.getData(), garbage.getSize());
          } },
        { "external DTD",
          [] (const juce::File& f, const juce::File& folder)
          {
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
              out.writeRepeatedByte (' ', (size_t) pcmPresets::maxXmlFileBytes);
              out.writeText ("</USER_PRESETS>", false, false, nullptr);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TempFolder folder;
        c.make (folder.libraryFile(), folder.folder);
        const bool regular = folder.libraryFile().existsAsFile() && !juce::String (c.label).equalsIgnoreCase ("FIFO");
        const auto original = regular ? readText (folder.libraryFile()) : juce::String();

        juce::StringArray texts;
        UserPresetManager library (folder.folder, ports);
        library.status = [&texts] (const juce::String& t) { texts.add (t); };
        EXPECT_EQ (library.bankNames[0], "User Bank 1");
        EXPECT_FALSE (library.slots[0].isFilled());

        library.timerCallback();
        ASSERT_EQ (texts.size(), 1);
        EXPECT_TRUE (texts[0].startsWith ("Local user presets could not be read - kept as user_presets.xml.bad-"))
            << texts[0];

        const auto backups =
            folder.folder.findChildFiles (juce::File::findFilesAndDirectories, false, "user_presets.xml.bad-*");
        ASSERT_EQ (backups.size(), 1);
        if (regular)
        {
            EXPECT_EQ (readText (backups[0]), original) << "the bad file is kept byte for byte";
        }

        library.slots[1].name = "New";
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

//==============================================================================
TEST (UserPresetRecallSettings, TakesTheSoundKeepsPortsAndTheCurrentLibrary)
{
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

    juce::ValueTree current (ids::userPresets);
    current.appendChild (juce::ValueTree (ids::bank), nullptr);

    auto sound = makeSound (2, 9);
    sound.removeProperty (ids::model, nullptr);
    sound.removeProperty (ids::bankNumber, nullptr);

    const auto out = pcmPresets::settingsForRecall (settings, sound, current);
    EXPECT_EQ (out["inputId"].toString(), "in-1");
    EXPECT_TRUE ((bool) out["connected"]);
    EXPECT_FALSE (out.hasProperty (ids::model)) << "a missing model leaves the restore's default";
    EXPECT_FALSE (out.hasProperty (ids::bankNumber));
    EXPECT_EQ ((int) out[ids::preset], 9);
    EXPECT_EQ ((int) out[ids::pcm70Firmware], 3);
    EXPECT_EQ (out.getChildWithName (ids::parameterState)["page"].toString(), "Time");
    EXPECT_TRUE (out.getChildWithName (ids::userPresets).isEquivalentTo (current)) << "never a stale library";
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
    library->bankNames[0] = "Halls & <Rooms>";
    library->routes[0] = { "keys-1", "Keys", 3 };
    library->slots[0].sound = makeSound (5, 7);
    library->slots[0].note = 60;
    library->slots[0].velocity = 100;
    library->slots[17].override = true;
    library->slots[17].route = { "pads-1", juce::String::fromUTF8 ("Pads \xc3\xa4"), 16 };
    library->commit();

    juce::MemoryBlock written, expected;
    ASSERT_TRUE (temp.libraryFile().loadFileAsData (written));
    if (juce::SystemStats::getEnvironmentVariable ("ZELVANO_UPDATE_GOLDEN", {}) == "1")
        golden.replaceWithData (written.getData(), written.getSize());
    ASSERT_TRUE (golden.loadFileAsData (expected)) << golden.getFullPathName();
    EXPECT_EQ (written, expected);

    ASSERT_TRUE (golden.copyFileTo (temp.libraryFile()));
    EXPECT_TRUE (makeLibrary()->state().isEquivalentTo (library->state())) << "the checked-in file loads as written";
}
