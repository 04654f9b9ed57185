#include "presets/UserPresetManager.h"

#include "presets/PresetFiles.h"
#include "presets/Identifiers.h"
#include "storage/SafeFile.h"

namespace zelvano
{
namespace
{
const char* const libraryFileName = "user_presets.xml";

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
    const auto v = pcmPresets::readInt (value, -1);
    return v < 0 ? -1 : juce::jmin (127, v);
}
} // namespace

UserPresetManager::UserPresetManager (juce::File libraryFolder, pcmIo::PortSystem& portSystem)
    : folder (std::move (libraryFolder)), ports (portSystem)
{
    for (int b = 0; b < bankCount; ++b)
        bankNames[(size_t) b] = defaultBankName (b);
    for (int i = 0; i < slotCount; ++i)
        resetSlot (i);

    loadLibraryFile();
    ticker.start();
}

UserPresetManager::~UserPresetManager()
{
    ticker.halt();
    inputs.clear(); // each Input stops its MIDI input before releasing it
}

juce::File UserPresetManager::defaultLibraryFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orbiquent")
        .getChildFile ("Zelvano");
}

juce::String UserPresetManager::defaultSlotName (int slotIndex)
{
    return "User " + juce::String ((slotIndex % slotsPerBank) + 1);
}

juce::String UserPresetManager::defaultBankName (int bankIndex)
{
    return "User Bank " + juce::String (bankIndex + 1);
}

void UserPresetManager::resetSlot (int slotIndex)
{
    auto& slot = slots[(size_t) slotIndex];
    slot = Slot();
    slot.name = defaultSlotName (slotIndex);
}

juce::File UserPresetManager::file() const
{
    folder.createDirectory();
    return folder.getChildFile (libraryFileName);
}

//==============================================================================
void UserPresetManager::loadLibraryFile()
{
    const auto libraryFile = file();
    // Saves interrupted by a crash or a kill: our own temporaries, and the visible ones that
    // earlier versions left ("user_presets_temp<hex>.xml").
    storage::removeLeftoverTemporaries (
        folder, [] (const juce::String& name)
        { return name.startsWith ("user_presets_temp") && name.endsWith (".xml") && name.length() > 21; });

    auto read = pcmPresets::readXmlFile (libraryFile);
    if (read.problem == pcmPresets::ReadProblem::missing)
        return;

    if (read.element != nullptr && read.element->hasTagName (ids::userPresets.toString()))
    {
        restore (juce::ValueTree::fromXml (*read.element));
        return;
    }

    // Unreadable, truncated or foreign: the defaults stand, and the file is kept where the next save
    // cannot overwrite it, since it may still hold the user's sounds.
    setAsideUnreadableFile();
}

bool UserPresetManager::setAsideUnreadableFile()
{
    ticker.wake(); // its status text is told on the next tick
    const auto libraryFile = file();
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto backup = libraryFile.getSiblingFile (libraryFile.getFileName() + ".bad-" + stamp);
    if (backup.exists())
        backup = backup.getNonexistentSibling (false);

    // A rename only: the entry may be a folder, a FIFO or a link, and nothing is ever copied or
    // deleted on the way.
    if (storage::moveAside (libraryFile, backup).wasOk())
    {
        unreadableFileInPlace = false;
        pendingStatus = "Local user presets could not be read - kept as " + backup.getFileName();
        return true;
    }
    unreadableFileInPlace = true;
    pendingStatus = "Local user presets could not be read - file left unchanged";
    return false;
}

//==============================================================================
juce::ValueTree UserPresetManager::state() const
{
    juce::ValueTree tree (ids::userPresets);
    for (int b = 0; b < bankCount; ++b)
    {
        juce::ValueTree bank (ids::bank);
        bank.setProperty (ids::name, bankNames[(size_t) b], nullptr);
        bank.setProperty (ids::index, b, nullptr);
        writeRoute (bank, routes[(size_t) b]);

        for (int p = 0; p < slotsPerBank; ++p)
        {
            const auto& slot = slots[(size_t) (b * slotsPerBank + p)];
            juce::ValueTree s (ids::slot);
            s.setProperty (ids::index, p, nullptr);
            s.setProperty (ids::name, slot.name, nullptr);
            s.setProperty (ids::routeOverride, slot.override, nullptr);
            writeRoute (s, slot.route);
            s.setProperty (ids::note, slot.note, nullptr);
            s.setProperty (ids::velocity, slot.velocity, nullptr);
            if (slot.isFilled())
                s.appendChild (slot.sound.createCopy(), nullptr);
            bank.appendChild (s, nullptr);
        }
        tree.appendChild (bank, nullptr);
    }
    return tree;
}

void UserPresetManager::restore (const juce::ValueTree& tree)
{
    if (!tree.hasType (ids::userPresets))
        return;

    for (auto& route : routes)
        route = Route();
    for (int i = 0; i < slotCount; ++i)
        resetSlot (i);
    for (int b = 0; b < bankCount; ++b)
        bankNames[(size_t) b] = defaultBankName (b);
    learnIndex = -1;
    lastRecalled = -1;

    for (const auto& bank : tree)
    {
        const auto b = pcmPresets::readInt (bank[ids::index], 0);
        if (!bank.hasType (ids::bank) || !juce::isPositiveAndBelow (b, bankCount))
            continue;

        const auto name = bank.getProperty (ids::name, bankNames[(size_t) b]).toString().trim();
        if (name.isNotEmpty())
            bankNames[(size_t) b] = name;
        routes[(size_t) b] = readRoute (bank);

        for (const auto& child : bank)
        {
            const auto p = pcmPresets::readInt (child[ids::index], 0);
            if (!child.hasType (ids::slot) || !juce::isPositiveAndBelow (p, slotsPerBank))
                continue;

            auto& slot = slots[(size_t) (b * slotsPerBank + p)];
            slot.name = child.getProperty (ids::name, slot.name).toString();
            slot.override = (bool) child[ids::routeOverride];
            slot.route = readRoute (child);
            slot.note = readTriggerValue (child[ids::note]);
            slot.velocity = readTriggerValue (child[ids::velocity]);
            const auto sound = child.getChildWithName (ids::userSound);
            slot.sound = sound.isValid() ? sound.createCopy() : juce::ValueTree();
        }
    }

    refreshInputs();
}

void UserPresetManager::commit()
{
    bool saved = false;
    if (unreadableFileInPlace)
        setAsideUnreadableFile();

    if (!unreadableFileInPlace)
        if (auto xml = state().createXml())
            saved = pcmPresets::writeXmlFile (*xml, file()).ok();

    if (!saved && status)
        status ("Could not save local user presets");

    refreshInputs();
    if (changed)
        changed();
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

void UserPresetManager::stopLearning (int slotIndex)
{
    if (learnIndex == slotIndex)
        learnIndex = -1;
}

void UserPresetManager::recallSlot (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    lastRecalled = slotIndex;
    const auto& s = slots[(size_t) slotIndex];
    if (s.isFilled() && recall)
        recall (s.sound.createCopy());
}

void UserPresetManager::storeCurrentSound (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    // A capture that yields nothing must not empty a filled slot.
    if (capture)
        if (auto sound = capture(); sound.isValid())
            slots[(size_t) slotIndex].sound = sound.createCopy();
    commit();
}

void UserPresetManager::renameSlot (int slotIndex, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (!isSlotIndex (slotIndex) || trimmed.isEmpty())
        return;
    slots[(size_t) slotIndex].name = trimmed;
    commit();
}

void UserPresetManager::renameBank (int bankIndex, const juce::String& name)
{
    const auto trimmed = name.trim();
    if (!isBankIndex (bankIndex) || trimmed.isEmpty())
        return;
    bankNames[(size_t) bankIndex] = trimmed;
    commit();
}

void UserPresetManager::setBankRoute (int bankIndex, const std::optional<juce::MidiDeviceInfo>& device, int channel)
{
    if (!isBankIndex (bankIndex))
        return;
    routes[(size_t) bankIndex] = routeTo (device, channel);
    commit();
}

void UserPresetManager::setSlotRoute (int slotIndex, const std::optional<juce::MidiDeviceInfo>& device, int channel)
{
    if (!isSlotIndex (slotIndex))
        return;
    auto& s = slots[(size_t) slotIndex];
    s.route = routeTo (device, channel);
    s.override = device.has_value();
    commit();
}

void UserPresetManager::setTrigger (int slotIndex, int note, int velocity)
{
    if (!isSlotIndex (slotIndex))
        return;
    auto& s = slots[(size_t) slotIndex];
    s.note = juce::jlimit (0, 127, note);
    // Velocity 0 is a note-off and never arrives as a trigger.
    s.velocity = juce::jlimit (1, 127, velocity);
    commit();
}

void UserPresetManager::clearTrigger (int slotIndex)
{
    if (!isSlotIndex (slotIndex))
        return;
    auto& s = slots[(size_t) slotIndex];
    s.note = -1;
    s.velocity = -1;
    stopLearning (slotIndex);
    commit();
}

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
    resetSlot (slotIndex);
    stopLearning (slotIndex);
    commit();
}

//==============================================================================
juce::ValueTree UserPresetManager::exportElement (int index, bool bank) const
{
    const auto tree = state();
    if (bank)
        return tree.getChild (index);
    return tree.getChild (index / slotsPerBank).getChild (index % slotsPerBank);
}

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
        element->deleteAllTextElements();
        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}
} // namespace

bool UserPresetManager::importFile (int index, bool bank, const juce::File& source)
{
    return importElement (index, bank, pcmPresets::readXmlFile (source).element);
}

bool UserPresetManager::importBytes (int index, bool bank, const juce::MemoryBlock& content)
{
    return importElement (index, bank, pcmPresets::readXmlBytes (content).element);
}

bool UserPresetManager::importElement (int index, bool bank, std::unique_ptr<juce::XmlElement> xml)
{
    const auto& rootType = bank ? ids::bank : ids::slot;
    const bool validTarget = juce::isPositiveAndBelow (index, bank ? bankCount : slotCount);

    if (!validTarget || xml == nullptr || !xml->hasTagName (rootType.toString()))
    {
        if (status)
            status ("Not a PCM user preset/bank file");
        return false;
    }

    removeTextElements (*xml);
    auto element = juce::ValueTree::fromXml (*xml);
    auto tree = state();

    if (bank)
    {
        element.setProperty (ids::index, index, nullptr);
        tree.removeChild (index, nullptr);
        tree.addChild (element, index, nullptr);
    }
    else
    {
        const auto p = index % slotsPerBank;
        element.setProperty (ids::index, p, nullptr);
        auto bankTree = tree.getChild (index / slotsPerBank);
        bankTree.removeChild (p, nullptr);
        bankTree.addChild (element, p, nullptr);
    }

    restore (tree);
    commit();
    return true;
}

} // namespace zelvano
