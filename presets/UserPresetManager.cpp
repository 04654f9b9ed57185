/*
 * Holds a user library of sounds in banks and slots, each with a name, a MIDI route and, for
 * slots, a note and velocity trigger, and moves it between memory, value trees and XML files.
 * Content is the plain form: treeOf and writeXml turn it into a tree or text, contentOf reads a
 * tree back and repairs what is out of range. Every edit calls beginEdit before its first change,
 * marks the parts it touched and ends with commitEdit. Slots are numbered straight through all
 * banks, so slot p of bank b is b * slotsPerBank + p.
 */
#include "presets/UserPresetManager.h"

#include "presets/PresetFiles.h"
#include "presets/Identifiers.h"
#include "storage/FileLock.h"
#include "storage/SafeFile.h"

namespace zelvano
{
namespace
{
const char* const libraryFileName = "user_presets.xml";

// Missing properties give empty port strings and channel 1; a channel outside 1..16 is pulled to
// the nearer end, so 0 becomes 1 and 20 becomes 16.
UserPresetManager::Route readRoute (const juce::ValueTree& tree)
{
    UserPresetManager::Route route;
    route.inputId = tree[ids::inputId].toString();
    route.inputName = tree[ids::inputName].toString();
    route.channel = juce::jlimit (1, 16, pcmPresets::readInt (tree[ids::channel], 1));
    return route;
}

void writeRoute (juce::ValueTree& tree, const UserPresetManager::Route& route)
{
    tree.setProperty (ids::inputId, route.inputId, nullptr);
    tree.setProperty (ids::inputName, route.inputName, nullptr);
    tree.setProperty (ids::channel, route.channel, nullptr);
}

// Notes and velocities: above 127 is 127, anything negative is "none".
int readTriggerValue (const juce::var& value)
{
    // A missing property takes the fallback -1, the same "none" that clearTrigger stores, but text
    // without digits reads as 0, which is a real value.
    const auto v = pcmPresets::readInt (value, -1);
    return v < 0 ? -1 : juce::jmin (127, v);
}
} // namespace

UserPresetManager::UserPresetManager (juce::File libraryFolder, pcmIo::PortSystem& portSystem)
    : folder (std::move (libraryFolder)), ports (portSystem)
{
    // Default names go in before the library is loaded, so every bank and slot has one whatever
    // the file supplies. The ticker starts only after loading.
    for (int b = 0; b < bankCount; ++b)
        bankNames[(size_t) b] = defaultBankName (b);
    for (int i = 0; i < slotCount; ++i)
        resetSlot (i);

    loadLibraryFile();
    ticker.start();
}

UserPresetManager::~UserPresetManager()
{
    // Halted first, so the ticker is no longer running while the inputs are taken down.
    ticker.halt();
    inputs.clear(); // each Input stops its MIDI input before releasing it
}

juce::File UserPresetManager::defaultLibraryFolder()
{
    // Only builds the path; the folder is created later, by file().
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orbiquent")
        .getChildFile ("Zelvano");
}

juce::String UserPresetManager::defaultSlotName (int slotIndex)
{
    // The remainder restarts the numbering in each bank, so the first slot of every bank is "User
    // 1".
    return "User " + juce::String ((slotIndex % slotsPerBank) + 1);
}

juce::String UserPresetManager::defaultBankName (int bankIndex)
{
    return "User Bank " + juce::String (bankIndex + 1);
}

// Assigning a fresh Slot drops the sound, route and trigger together. Nothing is marked or saved
// here; that is left to the caller, as in cleanSlot.
void UserPresetManager::resetSlot (int slotIndex)
{
    auto& slot = slots[(size_t) slotIndex];
    slot = Slot();
    slot.name = defaultSlotName (slotIndex);
}

// Creates the library folder as a side effect. Use libraryPath where only the path is wanted.
juce::File UserPresetManager::file() const
{
    folder.createDirectory();
    return libraryPath();
}

juce::File UserPresetManager::libraryPath() const
{
    return folder.getChildFile (libraryFileName);
}

//==============================================================================
UserPresetManager::Content UserPresetManager::content() const
{
    // Copying a ValueTree copies a reference, so the snapshot shares its sounds with the live
    // slots and is cheap to take. Sounds must therefore be replaced, not modified in place, or the
    // snapshot changes with them.
    return { routes, bankNames, slots };
}

// Replaces the content only: it neither refreshes the MIDI inputs nor marks or saves anything.
void UserPresetManager::setContent (const Content& c)
{
    routes = c.routes;
    bankNames = c.bankNames;
    slots = c.slots;
}

UserPresetManager::Content UserPresetManager::defaultContent()
{
    Content c;
    for (int b = 0; b < bankCount; ++b)
        c.bankNames[(size_t) b] = defaultBankName (b);
    for (int i = 0; i < slotCount; ++i)
        c.slots[(size_t) i].name = defaultSlotName (i);
    return c;
}

// Writes every bank and slot, empty ones included, in index order. Child position therefore equals
// index, which exportElement and importElement rely on when they pick children by number.
juce::ValueTree UserPresetManager::treeOf (const Content& c)
{
    juce::ValueTree tree (ids::userPresets);
    for (int b = 0; b < bankCount; ++b)
    {
        juce::ValueTree bank (ids::bank);
        bank.setProperty (ids::name, c.bankNames[(size_t) b], nullptr);
        bank.setProperty (ids::index, b, nullptr);
        writeRoute (bank, c.routes[(size_t) b]);

        for (int p = 0; p < slotsPerBank; ++p)
        {
            const auto& slot = c.slots[(size_t) (b * slotsPerBank + p)];
            juce::ValueTree s (ids::slot);
            s.setProperty (ids::index, p, nullptr);
            s.setProperty (ids::name, slot.name, nullptr);
            s.setProperty (ids::routeOverride, slot.override, nullptr);
            writeRoute (s, slot.route);
            s.setProperty (ids::note, slot.note, nullptr);
            s.setProperty (ids::velocity, slot.velocity, nullptr);
            // A tree node can have only one parent, so the result gets a copy and the slot's own
            // sound stays unattached.
            if (slot.isFilled())
                s.appendChild (slot.sound.createCopy(), nullptr);
            bank.appendChild (s, nullptr);
        }
        tree.appendChild (bank, nullptr);
    }
    return tree;
}

bool UserPresetManager::writeXml (juce::OutputStream& out, const Content& c)
{
    // What treeOf (c).createXml()->writeTo (out) writes, without copying every sound into a tree
    // and every tree into XML elements first: a save of a full library spent most of its time there.
    const auto route = [] (pcmPresets::XmlTextWriter& w, const Route& r)
    {
        // The attributes here and below follow the order in which treeOf and writeRoute set the
        // properties; a change on one side must be made on the other or the two outputs differ.
        w.attribute (ids::inputId.toString(), r.inputId);
        w.attribute (ids::inputName.toString(), r.inputName);
        w.attribute (ids::channel.toString(), juce::String (r.channel));
    };
    pcmPresets::XmlTextWriter w (out);
    w.declaration();
    w.open (ids::userPresets.toString(), 0);
    w.beginChildren();
    for (int b = 0; b < bankCount; ++b)
    {
        w.child();
        w.open (ids::bank.toString(), 1);
        w.attribute (ids::name.toString(), c.bankNames[(size_t) b]);
        w.attribute (ids::index.toString(), juce::String (b));
        route (w, c.routes[(size_t) b]);
        w.beginChildren();
        for (int p = 0; p < slotsPerBank; ++p)
        {
            const auto& slot = c.slots[(size_t) (b * slotsPerBank + p)];
            w.child();
            w.open (ids::slot.toString(), 2);
            w.attribute (ids::index.toString(), juce::String (p));
            w.attribute (ids::name.toString(), slot.name);
            // A bool property is written as 1 or 0, so the text has to be the same here.
            w.attribute (ids::routeOverride.toString(), slot.override ? "1" : "0");
            route (w, slot.route);
            w.attribute (ids::note.toString(), juce::String (slot.note));
            w.attribute (ids::velocity.toString(), juce::String (slot.velocity));
            if (!slot.isFilled())
            {
                w.endEmpty();
                continue;
            }
            w.beginChildren();
            w.child();
            // The sound sits at depth 3, below USER_PRESETS, BANK and SLOT. On false the stream
            // already holds part of the library, and the caller must not use it.
            if (!w.tree (slot.sound, 3))
                return false;
            w.endChildren (ids::slot.toString(), 2);
        }
        w.endChildren (ids::bank.toString(), 1);
    }
    w.endChildren (ids::userPresets.toString(), 0);
    w.finish();
    return true;
}

UserPresetManager::Content UserPresetManager::contentOf (const juce::ValueTree& tree, bool copySounds)
{
    // Starting from the defaults means that banks, slots and names absent from the tree keep their
    // default values.
    auto c = defaultContent();
    for (const auto& bank : tree)
    {
        // Placement follows the index property, not the position, so banks may come in any order.
        // A missing index reads as 0, an index outside the range skips the bank, and of two banks
        // with the same index the later one sets the name and route.
        const auto b = pcmPresets::readInt (bank[ids::index], 0);
        if (!bank.hasType (ids::bank) || !juce::isPositiveAndBelow (b, bankCount))
            continue;

        const auto name = bank.getProperty (ids::name, c.bankNames[(size_t) b]).toString().trim();
        // A blank bank name is ignored, which leaves the default in place.
        if (name.isNotEmpty())
            c.bankNames[(size_t) b] = name;
        c.routes[(size_t) b] = readRoute (bank);

        for (const auto& child : bank)
        {
            const auto p = pcmPresets::readInt (child[ids::index], 0);
            if (!child.hasType (ids::slot) || !juce::isPositiveAndBelow (p, slotsPerBank))
                continue;

            auto& slot = c.slots[(size_t) (b * slotsPerBank + p)];
            slot.name = child.getProperty (ids::name, slot.name).toString();
            slot.override = (bool) child[ids::routeOverride];
            slot.route = readRoute (child);
            slot.note = readTriggerValue (child[ids::note]);
            slot.velocity = readTriggerValue (child[ids::velocity]);
            const auto sound = child.getChildWithName (ids::userSound);
            // A slot without a sound becomes empty, even if an earlier duplicate had filled it.
            // Without copySounds the content shares its sound nodes with the given tree, so later
            // changes to that tree would show up here.
            slot.sound = !sound.isValid() ? juce::ValueTree() : copySounds ? sound.createCopy() : sound;
        }
    }
    return c;
}

// The result is detached: treeOf copies the sounds, so changing this tree affects nothing until it
// is passed to apply.
juce::ValueTree UserPresetManager::state() const
{
    return treeOf (content());
}

// Takes over a whole library in memory, without marking or saving it. Learning and the last recall
// are forgotten because their slot numbers may now stand for other content, and the inputs are
// refreshed because the routes may have changed.
void UserPresetManager::apply (const juce::ValueTree& tree)
{
    setContent (contentOf (tree, true));
    learnIndex = -1;
    lastRecalled = -1;
    refreshInputs();
}

void UserPresetManager::restore (const juce::ValueTree& tree)
{
    // Without this check a tree of another type would yield pure defaults from contentOf and wipe
    // the library.
    if (!tree.hasType (ids::userPresets))
        return;
    apply (tree);

    // A project's library stays in memory until the next edit writes it: everything it changed
    // against the file counts as changed here, and its sounds are looked at before that save.
    markDifferencesFromBase();
    // Bit i stands for slot i, so slot 5 sets the value 32. The shift is done in 64 bits because
    // slots from 32 up would not fit an int; more than 64 slots would need another type.
    for (int i = 0; i < slotCount; ++i)
        if ((edits.slots[(size_t) i] & soundPart) != 0)
            restoredSounds |= (std::uint64_t) 1 << i;
}

//==============================================================================
namespace
{
bool isSlotIndex (int index)
{
    return juce::isPositiveAndBelow (index, UserPresetManager::slotCount);
}

bool isBankIndex (int index)
{
    return juce::isPositiveAndBelow (index, UserPresetManager::bankCount);
}

// Without a device the port strings stay empty, but the clamped channel is kept.
UserPresetManager::Route routeTo (const std::optional<juce::MidiDeviceInfo>& device, int channel)
{
    UserPresetManager::Route route;
    route.channel = juce::jlimit (1, 16, channel);
    if (device.has_value())
    {
        route.inputId = device->identifier;
        route.inputName = device->name;
    }
    return route;
}
} // namespace

// Ends learning only for the slot that is waiting: clearing slot 3 while slot 5 learns leaves slot
// 5 waiting.
void UserPresetManager::stopLearning (int slotIndex)
{
    if (learnIndex == slotIndex)
        learnIndex = -1;
}

void UserPresetManager::recallSlot (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    // Set for an empty slot too, although nothing is sent then.
    lastRecalled = slotIndex;
    const auto& s = slots[(size_t) slotIndex];
    // The receiver gets its own copy, so it can alter the tree without changing the stored sound.
    if (s.isFilled() && recall)
        recall (s.sound.createCopy());
}

void UserPresetManager::storeCurrentSound (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    const auto before = beginEdit();
    // A capture that yields nothing must not empty a filled slot.
    if (capture)
        if (auto sound = capture(); sound.isValid())
        {
            // Copied so that the slot does not share a node with whatever tree the capture
            // callback handed over.
            slots[(size_t) slotIndex].sound = sound.createCopy();
            markSlot (slotIndex, soundPart);
        }
    // Also reached when nothing was captured and no part was marked, so that each beginEdit is
    // paired with a commitEdit.
    commitEdit (before, storage::defaultLockTimeoutMs);
}

// Names are trimmed before they are cut, so leading blanks do not use up the length limit. A blank
// name or a bad index returns before beginEdit and leaves no edit behind.
void UserPresetManager::renameSlot (int slotIndex, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (!isSlotIndex (slotIndex) || trimmed.isEmpty())
        return;
    const auto before = beginEdit();
    slots[(size_t) slotIndex].name = trimmed.substring (0, maxNameLength);
    markSlot (slotIndex, namePart);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

void UserPresetManager::renameBank (int bankIndex, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (!isBankIndex (bankIndex) || trimmed.isEmpty())
        return;
    const auto before = beginEdit();
    bankNames[(size_t) bankIndex] = trimmed.substring (0, maxNameLength);
    markBank (bankIndex, bankNamePart);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

// Choosing no device clears the bank's port but still stores the channel.
void UserPresetManager::setBankRoute (int bankIndex, const std::optional<juce::MidiDeviceInfo>& device, int channel)
{
    if (!isBankIndex (bankIndex))
        return;
    const auto before = beginEdit();
    routes[(size_t) bankIndex] = routeTo (device, channel);
    markBank (bankIndex, bankRoutePart);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

void UserPresetManager::setSlotRoute (int slotIndex, const std::optional<juce::MidiDeviceInfo>& device, int channel)
{
    if (!isSlotIndex (slotIndex))
        return;
    const auto before = beginEdit();
    auto& s = slots[(size_t) slotIndex];
    s.route = routeTo (device, channel);
    // The override follows the device: choosing none switches it off, though the channel is still
    // stored in the slot's route.
    s.override = device.has_value();
    markSlot (slotIndex, routingPart);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

// Values outside the range are clamped, not refused: note 130 becomes 127 and velocity 0 becomes
// 1.
void UserPresetManager::setTrigger (int slotIndex, int note, int velocity)
{
    if (!isSlotIndex (slotIndex))
        return;
    const auto before = beginEdit();
    auto& s = slots[(size_t) slotIndex];
    s.note = juce::jlimit (0, 127, note);
    // Velocity 0 is a note-off and never arrives as a trigger.
    s.velocity = juce::jlimit (1, 127, velocity);
    markSlot (slotIndex, triggerPart);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

void UserPresetManager::clearTrigger (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    const auto before = beginEdit();
    auto& s = slots[(size_t) slotIndex];
    s.note = -1;
    s.velocity = -1;
    // A slot still waiting for a note would otherwise stay in learn mode after its trigger was
    // cleared.
    stopLearning (slotIndex);
    markSlot (slotIndex, triggerPart);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

// There is a single learnIndex, so starting on another slot moves the learning there. This is no
// edit: nothing is marked or saved.
void UserPresetManager::startLearn (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    learnIndex = slotIndex;
    if (status)
        status ("User preset: waiting for MIDI Note/Velocity");
}

void UserPresetManager::cleanSlot (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    const auto before = beginEdit();
    resetSlot (slotIndex);
    stopLearning (slotIndex);
    // The reset touched the name, sound, route and trigger, so all of them count as changed, not
    // just the sound.
    markSlot (slotIndex, allSlotParts);
    commitEdit (before, storage::defaultLockTimeoutMs);
}

//==============================================================================
juce::ValueTree UserPresetManager::exportElement (int index, bool bank) const
{
    const auto tree = state();
    if (bank)
        return tree.getChild (index);
    return tree.getChild (index / slotsPerBank).getChild (index % slotsPerBank);
}

// Returns the reason for the status line, or an empty string when the export may go ahead. An
// export replaces the whole target, so writing one bank or slot over the library file would lose
// the rest.
juce::String UserPresetManager::exportRefusal (const juce::File& target) const
{
    if (storage::isSameFile (target, file()))
        return "Cannot export over the user preset library file";
    if (isDatabaseFile && isDatabaseFile (target))
        return "Cannot export over a preset database file";
    return {};
}

bool UserPresetManager::writeExport (int index, bool bank, const juce::File& target)
{
    if (const auto refusal = exportRefusal (target); refusal.isNotEmpty())
    {
        if (status)
            status (refusal);
        return false;
    }

    const auto element = exportElement (index, bank);
    bool written = false;
    // An invalid element, a failed conversion and a failed write all leave written false and share
    // one message.
    if (element.isValid())
        if (auto xml = element.createXml())
            written = pcmPresets::writeXmlFile (*xml, target).ok();

    if (!written && status)
        status ("Could not save user preset/bank file");
    return written;
}

namespace
{
// ValueTrees have no text nodes: drop them before converting. A list instead of recursion, so
// no file can make this walk run out of stack.
void removeTextElements (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> pending{ &root };
    while (!pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();
        // Text elements are deleted before the children are queued, so the list never holds a
        // pointer to a deleted element.
        element->deleteAllTextElements();
        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}

// An exchange file may carry names of any length: cut them as a rename would.
void capNames (juce::ValueTree& element)
{
    // The tree is passed by value, but a ValueTree is a handle to a shared node, so setProperty
    // still reaches the caller's element.
    const auto cap = [] (juce::ValueTree tree)
    {
        if (tree.hasProperty (ids::name))
            if (const auto name = tree[ids::name].toString(); name.length() > UserPresetManager::maxNameLength)
                tree.setProperty (ids::name, name.substring (0, UserPresetManager::maxNameLength), nullptr);
    };
    cap (element);
    // Goes one level down, to the slots of a bank. Names inside the sounds themselves are left as
    // they are.
    if (element.hasType (ids::bank))
        for (const auto& child : element)
            cap (child);
}
} // namespace

bool UserPresetManager::importFile (int index, bool bank, const juce::File& source)
{
    // The kind of read problem is dropped: every failure arrives as a null element and gets the
    // same message as a file of the wrong type.
    return importElement (index, bank, pcmPresets::readXmlFile (source).element);
}

bool UserPresetManager::importBytes (int index, bool bank, const juce::MemoryBlock& content)
{
    return importElement (index, bank, pcmPresets::readXmlBytes (content).element);
}

// Puts the element into a tree of the whole library and applies that tree, so imported data passes
// through the same checks in contentOf as a loaded one. The root tag must match the request: a
// SLOT file is refused where a bank is expected.
bool UserPresetManager::importElement (int index, bool bank, std::unique_ptr<juce::XmlElement> xml)
{
    const auto& rootType = bank ? ids::bank : ids::slot;
    const bool validTarget = juce::isPositiveAndBelow (index, bank ? bankCount : slotCount);

    // All refusals come before beginEdit, so a rejected file leaves the library as it was.
    if (!validTarget || xml == nullptr || !xml->hasTagName (rootType.toString()))
    {
        if (status)
            status ("Not a PCM user preset/bank file");
        return false;
    }

    removeTextElements (*xml);
    auto element = juce::ValueTree::fromXml (*xml);
    capNames (element);
    const auto before = beginEdit();
    // Taken after beginEdit, so the import builds on the content as beginEdit leaves it.
    auto tree = state();

    if (bank)
    {
        // contentOf places a bank by this property, so it must name the target: a file saved from
        // bank 2 would otherwise land in bank 2 again when imported into bank 0.
        element.setProperty (ids::index, index, nullptr);
        // The old bank is removed first, since two banks with one index would be merged by
        // contentOf instead of replaced.
        tree.removeChild (index, nullptr);
        tree.addChild (element, index, nullptr);
        markBank (index, allBankParts);
        // The whole bank is replaced, so slots the file lacks change as well: they fall back to
        // their defaults.
        for (int p = 0; p < slotsPerBank; ++p)
            markSlot (index * slotsPerBank + p, allSlotParts);
    }
    else
    {
        const auto p = index % slotsPerBank;
        element.setProperty (ids::index, p, nullptr);
        // bankTree refers to the node inside tree, so replacing its child changes tree itself.
        auto bankTree = tree.getChild (index / slotsPerBank);
        bankTree.removeChild (p, nullptr);
        bankTree.addChild (element, p, nullptr);
        markSlot (index, allSlotParts);
    }

    // Even a single slot import goes through the whole library here, so it also ends any learning
    // and forgets the last recall.
    apply (tree);
    commitEdit (before, storage::defaultLockTimeoutMs);
    // True means the element was accepted and applied in memory; the result does not tell how
    // commitEdit went.
    return true;
}

} // namespace zelvano
