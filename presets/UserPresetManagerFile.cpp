// The library file: loading, saving under the file's lock with a merge of what other editors saved,
// and taking in their saves between our own.
#include "presets/UserPresetManager.h"

#include "presets/Identifiers.h"
#include "presets/PresetFiles.h"
#include "storage/FileLock.h"
#include "storage/SafeFile.h"

#include <sys/stat.h>

namespace zelvano
{
namespace
{
bool sameRoute (const UserPresetManager::Route& a, const UserPresetManager::Route& b)
{
    return a.inputId == b.inputId && a.inputName == b.inputName && a.channel == b.channel;
}

bool sameSound (const juce::ValueTree& a, const juce::ValueTree& b)
{
    return a.isValid() == b.isValid() && (!a.isValid() || a == b || a.isEquivalentTo (b));
}

juce::String readProblemText (const pcmPresets::XmlRead& read)
{
    return read.problem != pcmPresets::ReadProblem::none ? storage::describe (read.problem)
                                                         : juce::String ("not a user preset library");
}
} // namespace

bool UserPresetManager::samePart (const Slot& a, const Slot& b, std::uint8_t part)
{
    switch (part)
    {
    case soundPart:
        return sameSound (a.sound, b.sound);
    case namePart:
        return a.name == b.name;
    case triggerPart:
        return a.note == b.note && a.velocity == b.velocity;
    default:
        return a.override == b.override && sameRoute (a.route, b.route);
    }
}

void UserPresetManager::copyPart (Slot& to, const Slot& from, std::uint8_t part)
{
    switch (part)
    {
    case soundPart:
        to.sound = from.sound;
        break;
    case namePart:
        to.name = from.name;
        break;
    case triggerPart:
        to.note = from.note;
        to.velocity = from.velocity;
        break;
    default:
        to.override = from.override;
        to.route = from.route;
        break;
    }
}

bool UserPresetManager::Edits::any() const
{
    for (auto s : slots)
        if (s != 0)
            return true;
    for (auto b : banks)
        if (b != 0)
            return true;
    return false;
}

bool UserPresetManager::FileStamp::operator== (const FileStamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedNs == other.modifiedNs && changedNs == other.changedNs;
}

UserPresetManager::FileStamp UserPresetManager::stampOf (const juce::File& f)
{
    FileStamp stamp;
    struct stat info;
    if (::stat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
    stamp.size = (juce::int64) info.st_size;
    stamp.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
    stamp.changedNs = (juce::int64) info.st_ctim.tv_sec * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

bool UserPresetManager::hasUnsavedEdits() const
{
    return saveWanted || edits.any();
}

juce::File UserPresetManager::missingLinkTarget() const
{
    if (storage::isDanglingLink (folder))
        return storage::resolveLinks (folder);
    const auto path = libraryPath();
    if (storage::isDanglingLink (path))
        return storage::resolveLinks (path);
    return {};
}

//==============================================================================
void UserPresetManager::markDifferencesFromBase()
{
    for (int b = 0; b < bankCount; ++b)
    {
        if (bankNames[(size_t) b] != base.bankNames[(size_t) b])
            markBank (b, bankNamePart);
        if (!sameRoute (routes[(size_t) b], base.routes[(size_t) b]))
            markBank (b, bankRoutePart);
    }
    for (int i = 0; i < slotCount; ++i)
        for (auto part : slotParts)
            if (!samePart (slots[(size_t) i], base.slots[(size_t) i], part))
                markSlot (i, part);
}

UserPresetManager::Content UserPresetManager::merged (const Content& fromFile) const
{
    auto result = content();
    for (int b = 0; b < bankCount; ++b)
    {
        const auto edited = edits.banks[(size_t) b];
        if ((edited & bankNamePart) == 0 && bankNames[(size_t) b] == base.bankNames[(size_t) b])
            result.bankNames[(size_t) b] = fromFile.bankNames[(size_t) b];
        if ((edited & bankRoutePart) == 0 && sameRoute (routes[(size_t) b], base.routes[(size_t) b]))
            result.routes[(size_t) b] = fromFile.routes[(size_t) b];
    }
    for (int i = 0; i < slotCount; ++i)
    {
        const auto edited = edits.slots[(size_t) i];
        for (auto part : slotParts)
            if ((edited & part) == 0 && samePart (slots[(size_t) i], base.slots[(size_t) i], part))
                copyPart (result.slots[(size_t) i], fromFile.slots[(size_t) i], part);
    }
    return result;
}

//==============================================================================
void UserPresetManager::loadLibraryFile()
{
    base = content();
    const auto libraryFile = file();
    // Saves interrupted by a crash or a kill: our own temporaries, and the visible ones that
    // earlier versions left ("user_presets_temp<hex>.xml").
    storage::removeLeftoverTemporaries (
        folder, [] (const juce::String& name)
        { return name.startsWith ("user_presets_temp") && name.endsWith (".xml") && name.length() > 21; });

    // A link into a folder that is not there now (a synced folder not mounted): neither an empty
    // library nor a new file in the link's place.
    if (const auto missing = missingLinkTarget(); missing != juce::File())
    {
        ticker.wake(); // its status text is told on the next tick
        pendingStatus = "Local user presets link to a missing file: " + missing.getFullPathName()
                        + " - kept in memory until it is back";
        return;
    }

    // The stamp before the read: a save between the two makes the next save read again.
    const auto stamp = stampOf (libraryFile);
    auto read = pcmPresets::readXmlFile (libraryFile);
    if (read.problem == pcmPresets::ReadProblem::missing)
        return;

    if (read.element != nullptr && read.element->hasTagName (ids::userPresets.toString()))
    {
        apply (juce::ValueTree::fromXml (*read.element));
        base = content();
        baseStamp = lastSeenStamp = stamp;
        return;
    }

    // Unreadable, truncated or foreign: the defaults stand, and the file is kept where the next save
    // cannot overwrite it, since it may still hold the user's sounds.
    setAsideUnreadableFile (readProblemText (read));
}

bool UserPresetManager::setAsideUnreadableFile (const juce::String& why)
{
    ticker.wake(); // its status text is told on the next tick
    unreadableReason = why;
    const auto libraryFile = file();
    const auto real = storage::fileWrittenFor (libraryFile);
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto backup = real.getSiblingFile (real.getFileName() + ".bad-" + stamp);
    if (backup.exists())
        backup = backup.getNonexistentSibling (false);

    // A damaged file behind a link is kept beside itself and left in place: moving it would leave
    // the link dangling, and the next save replaces it through the link, which stays a link.
    const bool behindLink = real != libraryFile;
    // Otherwise a rename only: the entry may be a folder, a FIFO or a link, and nothing is ever
    // copied or deleted on the way.
    const bool kept =
        behindLink ? storage::keepCopy (real, backup).wasOk() : storage::moveAside (libraryFile, backup).wasOk();
    unreadableFileInPlace = !kept;
    if (!kept)
    {
        pendingStatus = "Local user presets could not be read - file left unchanged (" + why + ")";
        return false;
    }
    if (behindLink)
        baseStamp = stampOf (libraryFile); // set aside: the save writes over it without reading it
    pendingStatus = "Local user presets could not be read - kept as " + backup.getFileName() + " (" + why + ")";
    return true;
}

bool UserPresetManager::keepDatedCopy (const juce::File& libraryFile, juce::String& keptName)
{
    // Beside the real file: a hard link must stay on its file system, and a link's target is the
    // file the user keeps.
    const auto real = storage::resolveLinks (libraryFile);
    const auto stem =
        real.getFileNameWithoutExtension() + "." + juce::Time::getCurrentTime().formatted ("%Y-%m-%d-%H%M%S");
    // Several copies within one second are numbered; the count is remembered so that many of them
    // do not each try every earlier name.
    if (stem != lastCopyStem)
        copyNumber = 1;
    lastCopyStem = stem;
    auto copy = real.getSiblingFile (stem + (copyNumber > 1 ? "-" + juce::String (copyNumber) : juce::String())
                                     + real.getFileExtension());
    while (copy.exists() || copy.isSymbolicLink())
        copy = real.getSiblingFile (stem + "-" + juce::String (++copyNumber) + real.getFileExtension());
    keptName = copy.getFileName();
    return storage::keepCopy (real, copy).wasOk();
}

//==============================================================================
void UserPresetManager::commit()
{
    save (storage::defaultLockTimeoutMs, nullptr);
    tellChanged();
}

void UserPresetManager::commitEdit (const Before& before, int lockTimeoutMs)
{
    save (lockTimeoutMs, &before);
    tellChanged();
}

void UserPresetManager::tellChanged()
{
    refreshInputs();
    if (changed)
        changed();
}

UserPresetManager::SaveResult UserPresetManager::save (int lockTimeoutMs, const Before* before, bool quietWhenKept)
{
    const auto say = [this] (const juce::String& text)
    {
        if (status)
            status (text);
    };

    const auto libraryFile = file();
    if (const auto missing = missingLinkTarget(); missing != juce::File())
    {
        saveWanted = true;
        if (!quietWhenKept)
            say ("Local user presets link to a missing file: " + missing.getFullPathName()
                 + " - kept in memory until it is back");
        return SaveResult::kept;
    }

    if (unreadableFileInPlace)
        setAsideUnreadableFile (unreadableReason);
    if (unreadableFileInPlace)
    {
        saveWanted = false;
        say ("Could not save local user presets");
        return SaveResult::failed;
    }

    const storage::FileLock lock (libraryFile, lockTimeoutMs);
    if (!lock.isHeld())
    {
        if (lock.wasBusy())
        {
            saveWanted = true;
            if (!quietWhenKept)
                say ("Local user presets are being saved by another editor - the edit is kept for the next save");
            return SaveResult::kept;
        }
        saveWanted = false;
        say ("Could not save local user presets");
        return SaveResult::failed;
    }

    // Under the lock nobody else writes: read what another editor saved since our last read or
    // write, and merge. An unchanged stamp means the file is still base.
    auto stamp = stampOf (libraryFile);
    std::optional<Content> onDisk;
    if (stamp.exists && stamp != baseStamp)
    {
        auto read = pcmPresets::readXmlFile (libraryFile);
        if (read.element != nullptr && read.element->hasTagName (ids::userPresets.toString()))
        {
            onDisk = contentOf (juce::ValueTree::fromXml (*read.element), false);
        }
        else if (read.problem != pcmPresets::ReadProblem::missing)
        {
            if (!setAsideUnreadableFile (readProblemText (read)))
            {
                say ("Could not save local user presets");
                return SaveResult::failed;
            }
            stamp = stampOf (libraryFile);
        }
    }

    const auto result = onDisk.has_value() ? merged (*onDisk) : content();
    juce::MemoryOutputStream out;
    if (!writeXml (out, result))
    {
        out.reset();
        if (auto xml = treeOf (result).createXml())
            xml->writeTo (out, juce::XmlElement::TextFormat());
    }

    // Never write what the next start would refuse to read.
    if ((juce::int64) out.getDataSize() > storage::maxFileBytes)
    {
        if (before != nullptr)
        {
            setContent (before->content);
            edits = before->edits;
        }
        say ("Edit refused: local user presets would be larger than "
             + juce::String (storage::maxFileBytes / (1024 * 1024)) + " MB");
        return SaveResult::refused;
    }

    juce::String keptName;
    if (restoredSounds != 0 && stamp.exists)
    {
        const auto& fileSlots = onDisk.has_value() ? onDisk->slots : base.slots;
        bool replaces = false;
        for (int i = 0; i < slotCount && !replaces; ++i)
            replaces = ((restoredSounds >> i) & 1) != 0
                       && !sameSound (result.slots[(size_t) i].sound, fileSlots[(size_t) i].sound);
        if (replaces && !keepDatedCopy (libraryFile, keptName))
        {
            say ("Could not save local user presets - the previous file could not be kept as " + keptName);
            return SaveResult::failed;
        }
        if (!replaces)
            restoredSounds = 0;
    }

    // Through a link to a plain file: a library kept in a synced folder stays there, and the link stays.
    const auto written = storage::replaceFile (libraryFile, out.getData(), out.getDataSize());
    if (!written.ok())
    {
        saveWanted = false;
        say (
            written.failed == storage::ReplaceResult::Step::readOnly
                ? juce::String ("Could not save local user presets - the file is read-only; the edit is kept in memory")
                : juce::String ("Could not save local user presets"));
        return SaveResult::failed;
    }

    setContent (result);
    base = result;
    baseStamp = lastSeenStamp = stampOf (libraryFile);
    edits = {};
    saveWanted = false;
    restoredSounds = 0;
    if (keptName.isNotEmpty())
        say ("Local user presets: sounds from the project replaced the file's - previous file kept as " + keptName);
    return SaveResult::saved;
}

void UserPresetManager::refreshFromFile()
{
    const auto libraryFile = libraryPath();
    const auto stamp = stampOf (libraryFile);
    if (stamp == lastSeenStamp)
        return;
    lastSeenStamp = stamp;
    if (!stamp.exists || stamp == baseStamp)
        return;

    // A file that cannot be read now is left to the next save, which sets it aside.
    auto read = pcmPresets::readXmlFile (libraryFile);
    if (read.element == nullptr || !read.element->hasTagName (ids::userPresets.toString()))
        return;

    markDifferencesFromBase();
    const auto fromFile = contentOf (juce::ValueTree::fromXml (*read.element), false);
    const auto next = merged (fromFile);
    base = fromFile;
    baseStamp = stamp;

    bool differs = false;
    for (int b = 0; b < bankCount && !differs; ++b)
        differs = bankNames[(size_t) b] != next.bankNames[(size_t) b]
                  || !sameRoute (routes[(size_t) b], next.routes[(size_t) b]);
    for (int i = 0; i < slotCount && !differs; ++i)
        for (auto part : slotParts)
            differs = differs || !samePart (slots[(size_t) i], next.slots[(size_t) i], part);
    setContent (next);
    if (differs)
    {
        refreshInputs();
        if (changed)
            changed();
    }
}
} // namespace zelvano
