/*
 * Exercises the user preset popup menu, its dialogs and its file transfers against a real library
 * in a temporary folder with two fake MIDI inputs. Some tests build the menu as data and read its
 * lines; the others call the menu's actions directly, answer the dialog that appears, then look at
 * the library, the saved file or the status texts. The fixture owns library, menu and target
 * component, and the menu refers to the library, so the two are made and torn down in a fixed
 * order. Popups and dialogs are asynchronous: a test has to dismiss them and let their callbacks
 * run before it checks a result.
 */
#include "UserPresetTestSupport.h"

#include "presets/PresetFiles.h"
#include "presets/ui/UserPresetMenu.h"

#include <sys/stat.h>

using namespace userPresetTest;
namespace ids = zelvano::ids;

namespace
{
// A flat copy of one popup item, so that a test can address items by position instead of walking
// JUCE's iterator for every check.
struct MenuLine
{
    juce::String text;
    int id = 0;
    bool enabled = true, separator = false, subMenu = false;
};

// Separators get an entry of their own, so an index in the result is the item's position in the
// menu, counted the same way as in subMenuAt.
std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuLine> lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        lines.push_back ({ item.text, item.itemID, item.isEnabled, item.isSeparator, item.subMenu != nullptr });
    }
    return lines;
}

// The result points into the given menu and is valid only while that menu lives. It is null both
// for a position past the end and for an item without a submenu; the tests dereference it
// unchecked, so they must pass the position of a real submenu.
const juce::PopupMenu* subMenuAt (const juce::PopupMenu& menu, int position)
{
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++i)
        if (i == position)
            return it.getItem().subMenu.get();
    return nullptr;
}

// True when a menu was open; closes it and runs what closing it runs.
bool closeMenus()
{
    // The answer is taken before the callbacks run, so it tells about menus open at the time of
    // the call and not about one that a callback opens.
    const bool any = juce::PopupMenu::dismissAllActiveMenus();
    finishDismissedModals();
    return any;
}

// Each test gets a fresh folder, library and menu. Tests set up slots through Access, which
// changes the library in memory without writing its file, so a file that appears comes from the
// action under test.
struct UserPresetMenuTest : ::testing::Test
{
    UserPresetMenuTest()
    {
        // The order matters to the routing test: entry 1 of the device box is the fallback, which
        // makes Keys entry 2 and Pads entry 3.
        ports.addDevice ("Keys", "keys-1");
        ports.addDevice ("Pads", "pads-1");
        library = makeLibrary (temp.folder);
        menu = std::make_unique<zelvano::UserPresetMenu> (*library);
    }
    ~UserPresetMenuTest() override
    {
        // Whatever a failed test left open has to end here, while the members its callbacks may
        // use still exist. Dialogs are answered with 0, the cancel button, so that nothing is
        // stored during teardown; other modal components are cancelled after them.
        closeMenus();
        while (topDialog() != nullptr)
            dismissTopDialog (0);
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        finishDismissedModals();
    }

    std::unique_ptr<UserPresetManager> makeLibrary (const juce::File& folder)
    {
        // Calling this again with the same folder gives a second library that reads what the first
        // one saved, which is how the tests check the file's content. Every library made here
        // reports into the same statusTexts.
        auto l = std::make_unique<UserPresetManager> (folder, ports);
        l->status = [this] (const juce::String& t) { statusTexts.add (t); };
        return l;
    }

    // Shows the menu at a component on the desktop, so that a reopened menu can be seen.
    void showMenu()
    {
        // The target outlives this call, because later actions reopen the menu at it. The menu
        // itself is closed again before returning, so a later closeMenus() that returns true
        // proves a reopening.
        target = std::make_unique<juce::Component>();
        target->setBounds (100, 100, 120, 30);
        target->addToDesktop (0);
        target->setVisible (true);
        menu->show (*target);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE (closeMenus()) << "the menu is shown";
    }

    // Members are destroyed from the bottom up, so the folder and the ports, which the library is
    // built on, go after it.
    TempFolder temp;
    FakeInputs ports;
    std::unique_ptr<UserPresetManager> library;
    std::unique_ptr<zelvano::UserPresetMenu> menu; // goes before the library it shows
    std::unique_ptr<juce::Component> target;
    juce::StringArray statusTexts;
};
} // namespace

// Slots are numbered through the whole library, 16 to a bank: slot 17 is position 1 of bank 1, and
// its neighbour 16 stays empty for comparison.
TEST_F (UserPresetMenuTest, BanksThenPresetsWithTheirItems)
{
    Access::bankName (*library, 2) = "Mine";
    Access::route (*library, 1) = { "keys-1", "", 9 }; // an identifier but no name
    auto& filled = Access::slot (*library, 17);
    filled.sound = makeSound (5, 1);
    filled.note = 60;
    filled.velocity = 100;
    filled.override = true;
    filled.route = { "pads-1", "", 4 };
    library->recallSlot (17);
    // Learning changes the text of the slot's learn item, which the filled column of the table
    // below expects.
    library->startLearn (17);

    const auto built = pcmPresets::buildUserPresetMenu (*library);
    const auto root = linesOf (built);
    ASSERT_EQ (root.size(), 4u);
    EXPECT_EQ (root[2].text, "Mine");
    EXPECT_TRUE (root[0].subMenu);

    const auto bank = linesOf (*subMenuAt (built, 1));
    // Sixteen presets, then seven more lines: separator, input line, routing, separator, export,
    // import and rename, at positions 16 to 22.
    ASSERT_EQ (bank.size(), 16u + 7u);
    EXPECT_EQ (bank[0].text, "User 1");
    EXPECT_EQ (bank[1].text, juce::String::fromUTF8 ("\xe2\x9c\x93 User 2 *"));
    EXPECT_TRUE (bank[16].separator);
    // The route set above has an identifier but an empty name, and the line then shows the global
    // input's text together with the route's own channel.
    EXPECT_EQ (bank[17].text, "Bank Input: Global Direct MIDI In / Ch 9");
    EXPECT_FALSE (bank[17].enabled);
    // A bank command's id is a base plus the bank index, so 9001 is routing (9000) for bank 1.
    const std::pair<int, const char*> bankItems[] = { { 9001, "Hardware MIDI In Routing..." },
                                                      { 12001, "Export Bank..." },
                                                      { 13001, "Import Bank..." },
                                                      { 14001, "Rename Bank..." } };
    EXPECT_EQ (bank[18].id, bankItems[0].first);
    EXPECT_EQ (bank[18].text, bankItems[0].second);
    EXPECT_TRUE (bank[19].separator);
    // The first command was checked at 18 and a separator follows at 19, so commands 1 to 3 sit at
    // 20 to 22.
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ (bank[(size_t) (19 + i)].id, bankItems[i].first);
        EXPECT_EQ (bank[(size_t) (19 + i)].text, bankItems[i].second);
        EXPECT_TRUE (bank[(size_t) (19 + i)].enabled);
    }

    // One row for each line of a preset's submenu, in menu order, with the expectation for an
    // empty and for a filled slot. The id is the command's base; -1 marks an information line,
    // whose id is not compared.
    struct Expected
    {
        int id; // 0 = separator
        const char* emptyText;
        bool emptyEnabled;
        const char* filledText;
        bool filledEnabled;
    };
    const Expected items[] = {
        { 1000, "Recall", false, "Recall", true },
        { 2000, "Save Current", true, "Overwrite Current", true },
        { 3000, "Rename Preset...", true, "Rename Preset...", true },
        { 0, "", true, "", true },
        { -1, "MIDI: Unassigned", false, "MIDI: Note 60 / Vel 100", false },
        { 4000, "Set MIDI Note/Velocity...", true, "Set MIDI Note/Velocity...", true },
        { 5000, "Learn MIDI Note/Velocity", true, "Learning... press Note/Velocity", true },
        { 6000, "Clear MIDI Trigger", false, "Clear MIDI Trigger", true },
        { 0, "", true, "", true },
        { -1, "Input: Use Bank Setting", false, "Input:  / Ch 4", false },
        { 7000, "Hardware MIDI In Routing...", true, "Hardware MIDI In Routing...", true },
        { 0, "", true, "", true },
        { 10000, "Export Preset...", false, "Export Preset...", true },
        { 11000, "Import Preset...", true, "Import Preset...", true },
        { 0, "", true, "", true },
        { 8000, "Clean Preset", false, "Clean Preset", true },
    };
    for (const int s : { 16, 17 })
    {
        SCOPED_TRACE (s);
        const bool isFilled = s == 17;
        // Subtracting 16 turns the library-wide slot number into the position within bank 1. The
        // inner menus belong to `built`, which therefore has to stay alive here.
        const auto preset = linesOf (*subMenuAt (*subMenuAt (built, 1), s - 16));
        ASSERT_EQ (preset.size(), std::size (items));
        for (size_t i = 0; i < preset.size(); ++i)
        {
            const auto& e = items[i];
            if (e.id == 0)
            {
                EXPECT_TRUE (preset[i].separator) << i;
                continue;
            }
            EXPECT_EQ (preset[i].text, isFilled ? e.filledText : e.emptyText);
            EXPECT_EQ (preset[i].enabled, isFilled ? e.filledEnabled : e.emptyEnabled) << preset[i].text;
            if (e.id > 0)
            {
                // A preset command's id is its base plus the library-wide slot number: Recall for
                // slot 17 is 1000 + 17 = 1017.
                EXPECT_EQ (preset[i].id, e.id + s);
            }
        }
    }
}

TEST_F (UserPresetMenuTest, InformationLinesAndUnknownIdsDoNothing)
{
    Access::slot (*library, 3).sound = makeSound (5, 3);
    const auto before = library->state();
    // Several ids lie just outside a valid range. With 64 slots, 1064 is one past the last Recall
    // (1063); with four banks, 9004 and 12004 are one past the last bank; 999 is just below the
    // first command. 0 is what JUCE reports for a menu closed without a choice.
    for (int id : { 0, 15000, 16003, 17003, 9004, 12004, 14010, 1064, 99999, 999 })
        menu->perform (id);
    EXPECT_TRUE (library->state().isEquivalentTo (before));
    EXPECT_FALSE (temp.libraryFile().exists());
}

//==============================================================================
TEST_F (UserPresetMenuTest, RenameTrimsAndIgnoresBlanksAndReopensTheMenu)
{
    // Gives the menu a target component; the reopening checked at the end of each round needs one.
    showMenu();
    struct Case
    {
        int index;
        bool bank;
        const char* typed;
        int button;
        const char* title;
        const char* expected;
    };
    // The rows build on each other: the blank and the cancelled entry must leave the name that the
    // first row stored in slot 3.
    const Case cases[] = {
        { 3, false, "  Big Hall  ", 1, "Rename User Preset", "Big Hall" },
        { 3, false, "   ", 1, "Rename User Preset", "Big Hall" },
        { 3, false, "Cancelled", 0, "Rename User Preset", "Big Hall" },
        { 2, true, "My <Bank> & Co", 1, "Rename User Bank", "My <Bank> & Co" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The index is a bank number when the flag is true and a library-wide slot number
        // otherwise.
        menu->renameDialog (c.index, c.bank);
        auto* dialog = topDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), c.title);
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        dialog->getTextEditor ("name")->setText (c.typed, false);
        dismissTopDialog (c.button);
        EXPECT_EQ (c.bank ? library->bankName (c.index) : library->slot (c.index).name, c.expected);
        // Holds for the blank and the cancelled rows too: the menu comes back whichever button
        // closed the dialog.
        EXPECT_TRUE (closeMenus()) << "the menu opens again";
    }
    // Reads the saved file anew, which shows that the rename was written and that the characters
    // special to XML survive the round trip.
    auto reloaded = makeLibrary (temp.folder);
    EXPECT_EQ (reloaded->bankName (2), "My <Bank> & Co");
}

TEST_F (UserPresetMenuTest, TriggerDialogProposesAndClamps)
{
    struct Case
    {
        const char *note, *velocity;
        int expectedNote, expectedVelocity;
    };
    // Null leaves the proposed values as they are. Notes are held to 0..127 and velocities to
    // 1..127, so "300" becomes 127 and velocity "0" becomes 1; text without a number counts as 0.
    const Case cases[] = {
        { nullptr, nullptr, 0, 1 }, { "300", "0", 127, 1 }, { "abc", "64", 0, 64 }, { "-5", "200", 0, 127 }
    };
    for (const auto& c : cases)
    {
        // Back to "no trigger" in each round, so that the dialog has no stored values to propose
        // and a result cannot be left over from the round before.
        Access::slot (*library, 9).note = -1;
        Access::slot (*library, 9).velocity = -1;
        menu->noteDialog (9);
        auto* dialog = topDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "User Preset MIDI Trigger");
        EXPECT_EQ (dialog->getTextEditorContents ("note"), "0");
        EXPECT_EQ (dialog->getTextEditorContents ("velocity"), "1");
        if (c.note != nullptr)
        {
            dialog->getTextEditor ("note")->setText (c.note, false);
            dialog->getTextEditor ("velocity")->setText (c.velocity, false);
        }
        dismissTopDialog (1);
        EXPECT_EQ (library->slot (9).note, c.expectedNote);
        EXPECT_EQ (library->slot (9).velocity, c.expectedVelocity);
        EXPECT_FALSE (library->slot (9).override) << "the routing stays";
    }
    const auto preset = linesOf (*subMenuAt (*subMenuAt (pcmPresets::buildUserPresetMenu (*library), 0), 9));
    // Position 7 is the clear item. Slot 9 has no sound, so the trigger alone must be enough to
    // enable it.
    EXPECT_TRUE (preset[7].enabled) << "Clear MIDI Trigger is enabled once a trigger is set";
}

TEST_F (UserPresetMenuTest, RoutingDialogPreselectsAndStores)
{
    // Looks up the top dialog on each call, since every routingDialog() opens a new one. A dialog
    // must be open when it is used.
    auto combo = [] (const char* name) { return topDialog()->getComboBoxComponent (name); };

    menu->routingDialog (1, true);
    ASSERT_NE (topDialog(), nullptr);
    EXPECT_EQ (topDialog()->getName(), "User Bank MIDI Routing");
    EXPECT_EQ (combo ("device")->getItemText (0), "Global Direct MIDI In");
    // The fallback entry plus the two fake devices. Box ids start at 1, so id 3, chosen below, is
    // Pads.
    EXPECT_EQ (combo ("device")->getNumItems(), 3);
    EXPECT_EQ (combo ("device")->getSelectedId(), 1);
    EXPECT_EQ (combo ("channel")->getNumItems(), 16);
    EXPECT_EQ (combo ("channel")->getItemText (15), "Channel 16");
    combo ("device")->setSelectedId (3, juce::dontSendNotification);
    // Channel ids equal the channel numbers, 1 to 16, so no offset is needed between box and
    // route.
    combo ("channel")->setSelectedId (12, juce::dontSendNotification);
    dismissTopDialog (1);
    EXPECT_EQ (library->route (1).inputId, "pads-1");
    EXPECT_EQ (library->route (1).inputName, "Pads");
    EXPECT_EQ (library->route (1).channel, 12);

    // An overriding preset whose device is gone shows "Use Bank Setting"; OK clears the override.
    Access::slot (*library, 40).override = true;
    Access::slot (*library, 40).route = { "gone", "Gone", 7 };
    // Held by reference, so the checks further down see what each later dialog stores in the slot.
    const auto& slot = library->slot (40);
    menu->routingDialog (40, false);
    EXPECT_EQ (topDialog()->getName(), "User Preset MIDI Routing");
    EXPECT_EQ (combo ("device")->getItemText (0), "Use Bank Setting");
    EXPECT_EQ (combo ("device")->getSelectedId(), 1);
    EXPECT_EQ (combo ("channel")->getSelectedId(), 7);
    dismissTopDialog (1);
    EXPECT_FALSE (slot.override);
    EXPECT_EQ (slot.route.inputId, "");
    // Only the device and the override are dropped; the channel shown in the dialog is stored even
    // for a preset that uses its bank's setting.
    EXPECT_EQ (slot.route.channel, 7);

    menu->routingDialog (40, false);
    combo ("device")->setSelectedId (2, juce::dontSendNotification);
    dismissTopDialog (1);
    // Choosing a concrete device is what turns the override on; the dialog has no separate switch
    // for it here.
    EXPECT_TRUE (slot.override);
    EXPECT_EQ (slot.route.inputId, "keys-1");

    menu->routingDialog (40, false);
    EXPECT_EQ (combo ("device")->getSelectedId(), 2);
    combo ("device")->setSelectedId (1, juce::dontSendNotification);
    dismissTopDialog (0);
    EXPECT_TRUE (slot.override) << "Cancel changes nothing";
}

TEST_F (UserPresetMenuTest, NothingRunsOnceTheMenuIsGone)
{
    // A menu still open when the menu and its library go (the window, then the session).
    showMenu();
    // Unlike showMenu(), this leaves the popup open. Closing it below runs its callback after both
    // menu and library are gone, and that callback must not touch either.
    menu->show (*target);
    menu = nullptr;
    library = nullptr;
    EXPECT_TRUE (closeMenus());

    library = makeLibrary (temp.folder);
    menu = std::make_unique<zelvano::UserPresetMenu> (*library);
    // Sets a target again, so that a rename running late could reopen the menu and be noticed by
    // the last closeMenus() of this part.
    showMenu();
    menu->renameDialog (0, false);
    topDialog()->getTextEditor ("name")->setText ("Late", false);
    Access::slot (*library, 0).sound = makeSound (5, 0);
    menu = nullptr;
    // Presses OK on a dialog that outlived its menu: the typed name must be dropped, not stored in
    // the library, which still exists.
    dismissTopDialog (1);
    EXPECT_FALSE (temp.libraryFile().exists()) << "the rename of a destroyed menu never saves";
    EXPECT_EQ (library->slot (0).name, "User 1");
    EXPECT_FALSE (closeMenus());

    // A file chooser that is still open when the menu goes is closed with it.
    menu = std::make_unique<zelvano::UserPresetMenu> (*library);
    menu->transferFile (0, true, true);
    menu = nullptr;
    // Nothing is asserted here; the point is that pending callbacks can run after the menu's end
    // without reaching it.
    finishDismissedModals();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    finishDismissedModals();

    // A menu whose target component is gone does nothing when it reopens.
    menu = std::make_unique<zelvano::UserPresetMenu> (*library);
    showMenu();
    target = nullptr;
    // 5001 is the learn command for slot 1, an action that would otherwise bring the menu back.
    menu->perform (5000 + 1);
    EXPECT_FALSE (closeMenus());
}

//==============================================================================
TEST_F (UserPresetMenuTest, ExportAndImportABankAndAPreset)
{
    Access::bankName (*library, 1) = "Halls & Rooms";
    Access::route (*library, 1) = { "keys-1", "Keys", 3 };
    // Fills slots 16, 21, 26 and 31 and leaves those between empty, so the round trip covers both
    // kinds. The names contain a non-ASCII letter to check the encoding.
    for (int p = 0; p < 16; p += 5)
    {
        auto& s = Access::slot (*library, 16 + p);
        s.sound = makeSound (5, p, "p" + juce::String (p));
        s.name = juce::String::fromUTF8 ("R\xc3\xa4um ") + juce::String (p);
        s.note = p;
        s.velocity = 100;
    }
    Access::slot (*library, 21).override = true;
    Access::slot (*library, 21).route = { "pads-1", "Pads", 16 };

    const auto bankFile = temp.folder.getChildFile ("halls");
    // Enters where the file chooser would deliver its result. The second argument picks bank or
    // preset, and false as the third means export.
    menu->finishTransfer (1, true, false, bankFile);
    const auto written = temp.folder.getChildFile ("halls.pcmuser.xml");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_TRUE (readText (written).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<BANK name="));

    TempFolder otherFolder;
    auto other = makeLibrary (otherFolder.folder);
    // Slot 50 lies in bank 3, which the import replaces; the recall mark must then be reset to -1,
    // as checked below.
    other->recallSlot (50);
    ASSERT_TRUE (other->importFile (3, true, written));
    const auto imported = other->state().getChild (3);
    auto expected = library->state().getChild (1).createCopy();
    // The index is the bank's place in its library, so the import keeps the destination's 3 rather
    // than the 1 in the file. It is the only difference allowed.
    expected.setProperty (ids::index, 3, nullptr);
    EXPECT_TRUE (imported.isEquivalentTo (expected));
    EXPECT_EQ (other->slot (48 + 5).sound.getChild (0).getChild (0)["hardwareDisplay"].toString(), "p5");
    EXPECT_EQ (other->lastRecalledSlot(), -1);
    // A new library on the same folder knows only what is on disk, so equality proves the save.
    EXPECT_TRUE (makeLibrary (otherFolder.folder)->state().isEquivalentTo (other->state())) << "an import is saved";

    const auto presetFile = temp.folder.getChildFile ("one.xml");
    menu->finishTransfer (21, false, false, presetFile);
    ASSERT_TRUE (presetFile.existsAsFile()) << "a name ending in .xml is kept";
    ASSERT_TRUE (other->importFile (37, false, presetFile));
    const auto& s = other->slot (37);
    EXPECT_EQ (s.name, library->slot (21).name);
    EXPECT_TRUE (s.override);
    EXPECT_EQ (s.route.inputId, "pads-1");
    EXPECT_EQ (s.route.channel, 16);
    EXPECT_EQ (s.note, 5);
    EXPECT_TRUE (s.sound.isEquivalentTo (library->slot (21).sound));
    // The stored index counts within the bank: slot 37 is 2 * 16 + 5, so it is 5.
    EXPECT_EQ ((int) other->state().getChild (2).getChild (5)[ids::index], 5);
}

TEST_F (UserPresetMenuTest, ExportNamesAndOverwriting)
{
    struct Case
    {
        const char *chosen, *written;
    };
    // A name that already ends in .xml, in either case, stays as it is. Any other name gets the
    // full ending, which replaces an extension such as .txt.
    const Case cases[] = { { "plain", "plain.pcmuser.xml" },
                           { "kept.xml", "kept.xml" },
                           { "other.txt", "other.pcmuser.xml" },
                           { "done.pcmuser.xml", "done.pcmuser.xml" },
                           { "UPPER.XML", "UPPER.XML" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (pcmPresets::exportTargetFor (temp.folder.getChildFile (c.chosen)).getFileName(), c.written);
    }

    // The chooser asked about "b", not about "b.pcmuser.xml": an existing file of the final name is
    // replaced only after a second question.
    const auto existing = temp.folder.getChildFile ("b.pcmuser.xml");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    menu->finishTransfer (0, true, false, temp.folder.getChildFile ("b"));
    ASSERT_NE (topDialog(), nullptr);
    dismissTopDialog (0);
    // Answering 0 keeps the old file; the same export answered with 1 replaces it.
    EXPECT_EQ (readText (existing), "keep me");
    menu->finishTransfer (0, true, false, temp.folder.getChildFile ("b"));
    dismissTopDialog (1);
    EXPECT_TRUE (readText (existing).contains ("<BANK"));

    // Export failure: the folder cannot exist.
    const auto blocker = temp.folder.getChildFile ("file");
    // An ordinary file stands where the export needs a folder, so creating the target fails on any
    // account, whatever its permissions.
    blocker.replaceWithText ("x");
    EXPECT_FALSE (library->writeExport (0, true, blocker.getChildFile ("x.pcmuser.xml")));
    EXPECT_EQ (statusTexts.strings.getLast(), "Could not save user preset/bank file");

    // A cancelled chooser does nothing and leaves the menu closed.
    showMenu();
    menu->finishTransfer (0, true, true, juce::File());
    EXPECT_FALSE (closeMenus());
}

TEST_F (UserPresetMenuTest, BadImportsChangeNothingAndSayWhy)
{
    Access::slot (*library, 0).sound = makeSound (5, 0);
    Access::slot (*library, 0).name = "Keep";
    // Writes the library file, so that there is a saved text to compare with after each refused
    // import.
    library->commit();
    const auto savedText = readText (temp.libraryFile());
    const auto before = library->state();

    // Real exports of both kinds. Each is intact and is refused below only because it is offered
    // as the other kind; the bank's text also serves for the truncated case.
    menu->finishTransfer (1, false, false, temp.folder.getChildFile ("slot"));
    const auto slotFile = temp.folder.getChildFile ("slot.pcmuser.xml");
    menu->finishTransfer (0, true, false, temp.folder.getChildFile ("bank"));
    const auto bankFile = temp.folder.getChildFile ("bank.pcmuser.xml");
    const auto validBank = readText (bankFile);

    // The file is made by a function rather than in advance, so that it is created in its own
    // round and a failure while making it carries the case's label.
    struct Case
    {
        const char* label;
        bool bank;
        std::function<juce::File()> make;
    };
    auto write = [this] (const char* name, const juce::String& text)
    {
        auto f = temp.folder.getChildFile (name);
        f.replaceWithText (text);
        return f;
    };
    const Case cases[] = {
        { "missing", true, [this] { return temp.folder.getChildFile ("none.pcmuser.xml"); } },
        { "empty", true, [&] { return write ("empty.pcmuser.xml", ""); } },
        { "truncated", true,
          [&] { return write ("cut.pcmuser.xml", validBank.substring (0, validBank.length() / 3)); } },
        { "preset file for a bank", true, [&] { return slotFile; } },
        { "bank file for a preset", false, [&] { return bankFile; } },
        { "library file for a bank", true, [this] { return temp.libraryFile(); } },
        { "binary", false,
          [this]
          {
              auto f = temp.folder.getChildFile ("bin.pcmuser.xml");
              // The data contains a zero byte, so it is written with an explicit length and not as
              // text.
              const char bytes[] = { '<', 'S', 'L', 'O', 'T', (char) 0xff, (char) 0xfe, 0, 1, '>' };
              f.replaceWithData (bytes, sizeof (bytes));
              return f;
          } },
        { "external DTD", false,
          [&]
          {
              // The entity refers to a file that really exists beside the import, so the refusal
              // cannot be due to a missing target.
              write ("secret.txt", "SECRET");
              return write ("dtd.pcmuser.xml",
                            "<!DOCTYPE SLOT [<!ENTITY x SYSTEM \"secret.txt\">]>\n<SLOT name=\"&x;\"/>");
          } },
        // JUCE's parser never returns from text after a processing instruction inside an element.
        { "processing instruction", false,
          [&] { return write ("pi.pcmuser.xml", "<SLOT name=\"A\"><?x?>text</SLOT>"); } },
        { "FIFO", false,
          [this]
          {
              auto f = temp.folder.getChildFile ("fifo.pcmuser.xml");
              // Opening a FIFO for reading normally blocks until a writer appears, so the import
              // has to refuse it by its type before opening it; otherwise the test would hang.
              EXPECT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
              return f;
          } },
        { "folder", true,
          [this]
          {
              auto f = temp.folder.getChildFile ("dir.pcmuser.xml");
              f.createDirectory();
              return f;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The comparison below is with the whole list, so each refusal must report exactly one
        // message.
        statusTexts.clear();
        const auto source = c.make();
        // Slot 40 lies in bank 2, so both kinds of import aim at the same bank.
        EXPECT_FALSE (library->importFile (c.bank ? 2 : 40, c.bank, source));
        EXPECT_EQ (statusTexts, juce::StringArray ("Not a PCM user preset/bank file"));
        EXPECT_TRUE (library->state().isEquivalentTo (before));
        EXPECT_EQ (readText (temp.libraryFile()), savedText);
    }

    // Out-of-range numbers are clamped on the way in, not refused.
    const auto wild =
        write ("wild.pcmuser.xml", "<SLOT index=\"99\" name=\"Wild\" channel=\"99\" note=\"300\" velocity=\"-4\">"
                                   "text<USER_SOUND model=\"5\"/></SLOT>");
    // Channel 99 becomes 16 and note 300 becomes 127, while velocity -4 becomes -1, the value for
    // "not set". The file's index of 99 has no say in the destination, and the stray text before
    // the sound is tolerated.
    ASSERT_TRUE (library->importFile (40, false, wild));
    EXPECT_EQ (library->slot (40).name, "Wild");
    EXPECT_EQ (library->slot (40).route.channel, 16);
    EXPECT_EQ (library->slot (40).note, 127);
    EXPECT_EQ (library->slot (40).velocity, -1);
    EXPECT_TRUE (library->slot (40).isFilled());
}
