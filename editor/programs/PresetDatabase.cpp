/*
 * Stores programs and learnt parameter lists of each unit as one JSON file per model and device
 * ID, and reads them back with numbers limited to what the stored fields allow. Loading goes from
 * file bytes through fromText into the caller's maps. Saving holds the file's lock while it reads
 * what is on disk, merges the held entries over it, writes the text and replaces the file. Entries
 * that cannot be placed are carried along as text. A worker thread takes posted saves in order,
 * and a mutex and one condition variable share its queue, cache and results with callers.
 */
#include "editor/programs/PresetDatabase.h"

#include "presets/Identifiers.h"
#include "storage/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace zelvano
{
namespace
{
// These three counts bound the loops over the dump's arrays when reading and when writing, so none
// may exceed the length of its array.
constexpr int keywordCount = 4;
constexpr int type1Count = 110;
constexpr int type2Count = 32;

// What a program dump can carry; anything beyond it in a file was never read from a unit.
constexpr int lastKey = 127 * 50 + 49; // bank and program bytes
constexpr int lastAlgorithm = 255;     // one byte of the dump
constexpr int lastKeyword = 49;        // 50 keyword names
constexpr int lastValue = 65535;       // 16-bit words
constexpr int lastPcm70Value = 1023;   // 10-bit fields
constexpr int firstPcm70Type = 4;

// JUCE's var conversion, except that numbers outside the int range saturate instead of
// overflowing the cast (a hand-edited file may hold anything).
int toInt (const juce::var& v)
{
    // Doubles are tested first because casting one outside the int range is undefined. 3e9 becomes
    // 2147483647, 12.9 becomes 12, and NaN becomes 0 since no comparison with a limit would catch
    // it.
    if (v.isDouble())
    {
        const double d = static_cast<double> (v);
        if (std::isnan (d))
            return 0;
        if (d >= static_cast<double> (std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (d <= static_cast<double> (std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return static_cast<int> (d);
    }
    // A 64-bit value is limited before it is narrowed, otherwise a large key could wrap round into
    // a valid one. What remains, such as int, bool, text or no value, goes through JUCE's own
    // conversion.
    if (v.isInt64())
        return static_cast<int> (juce::jlimit<juce::int64> (
            std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), static_cast<juce::int64> (v)));
    return static_cast<int> (v);
}

// Surplus elements are ignored, and a short or absent array leaves the rest of dest as it was.
// Callers therefore pass a dest that already holds its defaults; readPreset passes a zeroed dump.
template <typename Dest> void readIntArray (const juce::var& source, Dest& dest, int count, int maximum)
{
    if (const auto* array = source.getArray())
        for (int i = 0; i < juce::jmin (count, array->size()); ++i)
            dest[(size_t) i] = juce::jlimit (0, maximum, toInt (array->getReference (i)));
}

template <typename Source> juce::var intArray (const Source& source, int count)
{
    juce::Array<juce::var> out;
    out.ensureStorageAllocated (count);
    for (int i = 0; i < count; ++i)
        out.add (static_cast<int> (source[(size_t) i]));
    return out;
}

// Bank and program are stored only as the key, from which readPreset derives them again. A field
// added here also belongs in sameWrittenContent, or the save cache would keep the old text when
// only that field changes.
juce::var presetObject (int key, const pcm91::EffectDump& dump)
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty (ids::key, key);
    obj->setProperty (ids::algorithm, dump.algorithm);
    obj->setProperty (ids::name, dump.name);
    obj->setProperty (ids::keywords, intArray (dump.keywords, keywordCount));
    juce::Array<juce::var> tempo;
    tempo.ensureStorageAllocated (type1Count);
    for (int i = 0; i < type1Count; ++i)
        tempo.add (dump.tempo[(size_t) i] ? 1 : 0);
    obj->setProperty (ids::type1, intArray (dump.type1, type1Count));
    obj->setProperty (ids::tempo, tempo);
    obj->setProperty (ids::type2, intArray (dump.type2, type2Count));
    // The var takes shared ownership of the reference-counted object, so the bare new needs no
    // delete.
    return juce::var (obj);
}

// The definition's minimum is not written, so it is lost on a round trip. sameStoredDefinitions
// leaves it out of its comparison for that reason.
juce::var algorithmObject (int id, const std::vector<ParamDef>& definitions)
{
    juce::Array<juce::var> parameters;
    for (const auto& d : definitions)
    {
        auto* p = new juce::DynamicObject();
        p->setProperty (ids::page, d.page);
        p->setProperty (ids::name, d.name);
        p->setProperty (ids::type, d.type);
        p->setProperty (ids::offset, d.offset);
        p->setProperty (ids::maximum, d.max);
        parameters.add (juce::var (p));
    }
    auto* obj = new juce::DynamicObject();
    obj->setProperty (ids::id, id);
    obj->setProperty (ids::parameters, parameters);
    return juce::var (obj);
}

// Every number is clamped to what a dump of the model can hold, so nothing out of range reaches a
// message, a table lookup or a value text.
pcm91::EffectDump readPreset (const juce::var& element, int key, const PresetDatabase::Target& target)
{
    const bool pcm70 = target.model == modelPCM70;
    pcm91::EffectDump dump{};
    // The key is bank x 50 + program: 137 gives bank 2, program 37. The caller has already refused
    // keys outside 0..6399.
    dump.bank = key / 50;
    dump.preset = key % 50;
    const int algorithm = toInt (element.getProperty (ids::algorithm, 0));
    if (pcm70)
    {
        // Firmware 2 accepts types up to 13, the other firmware up to 14. A missing algorithm
        // reads as 0 and is raised to 4, the lowest PCM 70 type.
        const int lastType = PresetDatabase::firmwareOf (target.pcm70Firmware) == 2 ? 13 : 14;
        dump.algorithm = juce::jlimit (firstPcm70Type, lastType, algorithm);
        dump.programType = dump.algorithm;
    }
    else
    {
        dump.algorithm = juce::jlimit (0, lastAlgorithm, algorithm);
    }
    dump.name = element.getProperty (ids::name, juce::String()).toString();
    readIntArray (element.getProperty (ids::keywords, {}), dump.keywords, keywordCount, lastKeyword);
    // The same array holds 10-bit fields for a PCM 70 and 16-bit words for the other models, so a
    // stored 5000 stays 5000 for a PCM 81 but becomes 1023 for a PCM 70.
    readIntArray (element.getProperty (ids::type1, {}), dump.type1, type1Count, pcm70 ? lastPcm70Value : lastValue);
    readIntArray (element.getProperty (ids::type2, {}), dump.type2, type2Count, lastValue);
    if (const auto* tempo = element.getProperty (ids::tempo, {}).getArray())
        for (int i = 0; i < juce::jmin (type1Count, tempo->size()); ++i)
            dump.tempo[(size_t) i] = toInt (tempo->getReference (i)) != 0;
    return dump;
}

// Anything but an array gives an empty list. Invalid definitions are dropped one by one, so a list
// may come back shorter than it was stored; fromText tells an empty source from one whose
// definitions were all refused.
std::vector<ParamDef> readParameters (const juce::var& list)
{
    std::vector<ParamDef> definitions;
    if (const auto* array = list.getArray())
    {
        for (const auto& element : *array)
        {
            ParamDef d;
            d.page = element.getProperty (ids::page, juce::String()).toString();
            d.name = element.getProperty (ids::name, juce::String()).toString();
            d.type = toInt (element.getProperty (ids::type, 1));
            d.offset = toInt (element.getProperty (ids::offset, 0));
            d.max = toInt (element.getProperty (ids::maximum, 100));
            // A definition no unit could have sent (edited or damaged file) would address
            // nothing sensible; leave it out rather than build a row for it.
            if (isValidStoredDefinition (kindSysEx, d.type, d.offset, d.min, d.max))
                definitions.push_back (d);
        }
    }
    return definitions;
}

} // namespace

PresetDatabase::PresetDatabase (juce::File folderToUse, int lockTimeout)
    : folder (std::move (folderToUse)), lockTimeoutMs (lockTimeout)
{
}

juce::String PresetDatabase::modelText (int model)
{
    // The range test comes first because the chain below ends in 96 for whatever it does not name.
    // A model outside the range gives the bare "PCM".
    if (model >= modelPCM70 && model <= modelPCM96)
        return "PCM"
               + juce::String (model == modelPCM70   ? 70
                               : model == modelPCM80 ? 80
                               : model == modelPCM81 ? 81
                               : model == modelPCM90 ? 90
                               : model == modelPCM91 ? 91
                               : model == modelPCM92 ? 92
                                                     : 96);
    return "PCM";
}

int PresetDatabase::fileDeviceId (int deviceIdChoice) noexcept
{
    // Choices 0 and 1 both give ID 0 and so share one file; from 2 on the ID is the choice less
    // one, so choice 5 gives ID 4.
    return deviceIdChoice < 2 ? 0 : deviceIdChoice - 1;
}

juce::String PresetDatabase::fileName (const Target& target)
{
    // Choice 4 of a PCM 81 gives PCM81_Device_ID_3_Presets.json. A PCM 70 also has its firmware in
    // the name, so programs of different firmware stay in separate files.
    const auto id = juce::String (fileDeviceId (target.deviceIdChoice));
    if (target.model == modelPCM70)
        return "PCM70_FW" + juce::String (firmwareOf (target.pcm70Firmware)) + "_Device_ID_" + id + "_Presets.json";
    return modelText (target.model) + "_Device_ID_" + id + "_Presets.json";
}

juce::String PresetDatabase::olderFileName (int model)
{
    // This name has no device ID. load reads such a file only to seed a missing current one, and
    // nothing here writes to it.
    return modelText (model) + "_Factory_Presets.json";
}

bool PresetDatabase::isDatabaseFileName (const juce::String& name)
{
    // The test ignores case and accepts current names, the older factory name and the copies save
    // keeps of unreadable files. Hidden temporaries begin with a dot and so fail the "pcm" prefix.
    const auto lower = name.toLowerCase();
    return lower.startsWith ("pcm") && lower.endsWith (".json")
           && (lower.contains ("_presets") || lower.contains (".unreadable"));
}

juce::File PresetDatabase::fileFor (const Target& target) const
{
    // Asking for the path also creates the folder, so even a load of a database that does not
    // exist yet leaves the folder behind.
    folder.createDirectory();
    return folder.getChildFile (fileName (target));
}

namespace
{
// An unplaced entry's text back as a value, to go into a document built of values. The text is our
// own writing of something the parser once read; JUCE parses only an object or an array as a whole
// document, so a bare number or text goes in a list of one.
juce::var entryOf (const std::string& text)
{
    juce::var list;
    storage::parseJson ("[" + juce::String::fromUTF8 (text.data(), (int) text.size()) + "]", list).wasOk();
    return list.size() == 1 ? list[0] : juce::var();
}
} // namespace

juce::String PresetDatabase::toText (const Target& target, const Presets& presets, const Algorithms& algorithms,
                                     const Unplaced& unplaced)
{
    auto* root = new juce::DynamicObject();
    // The format number decides on reading whether the algorithm lists are taken: fromText looks
    // at them only above format 4.
    root->setProperty (ids::format, formatVersion);
    if (target.model == modelPCM70)
        root->setProperty (ids::pcm70ParameterMap, pcm70ParameterMapVersion);
    root->setProperty (ids::deviceId, fileDeviceId (target.deviceIdChoice));

    juce::Array<juce::var> presetList;
    for (const auto& [key, dump] : presets)
        presetList.add (presetObject (key, dump));
    // Unplaced entries follow the placed ones and go back with the keys they had, so the next load
    // finds them unplaced again instead of losing them.
    for (const auto& entry : unplaced.presets)
        presetList.add (entryOf (entry));
    root->setProperty (ids::presets, presetList);

    juce::Array<juce::var> algorithmList;
    for (const auto& [id, definitions] : algorithms)
        algorithmList.add (algorithmObject (id, definitions));
    for (const auto& entry : unplaced.algorithms)
        algorithmList.add (entryOf (entry));
    root->setProperty (ids::algorithms, algorithmList);

    // The arguments ask for a single line and up to 15 decimal places. The cached toText writes
    // single programs with the same settings, so both forms format a program alike.
    return juce::JSON::toString (juce::var (root), true, 15);
}

namespace
{
bool sameWrittenContent (const pcm91::EffectDump& a, const pcm91::EffectDump& b)
{
    // Bank, program and program type are not compared because they are not written: the first two
    // come from the key, the last from the algorithm.
    return a.algorithm == b.algorithm && a.name == b.name && a.keywords == b.keywords && a.type1 == b.type1
           && a.tempo == b.tempo && a.type2 == b.type2;
}
} // namespace

std::string PresetDatabase::toText (const Target& target, const Presets& presets, const Algorithms& algorithms,
                                    SaveCache& cache, const Unplaced& unplaced)
{
    // The document without its programs, then the programs' own texts put into its empty list:
    // JUCE writes a one-line array as its elements joined by ", ".
    Unplaced unplacedLists;
    // Only the algorithm lists are passed on. Unplaced programs would fill the program list of the
    // frame, and the search for the empty list below would find nothing.
    unplacedLists.algorithms = unplaced.algorithms;
    const auto frame = toText (target, {}, algorithms, unplacedLists).toStdString();
    const std::string emptyList = "\"" + ids::presets.toString().toStdString() + "\": []";
    // The programs are written before the algorithm lists, with only numbers ahead of them, so the
    // first match is the real list. The text is cut one character before the match ends, at the
    // closing bracket: a match of 7 characters at 10 is cut at 16.
    const auto at = frame.find (emptyList);
    jassert (at != std::string::npos);

    // The loop that builds the text writes every cached entry, so entries for keys not in presets
    // must go first. Otherwise programs from a save of another file would end up in this one.
    for (auto it = cache.presetTexts.begin(); it != cache.presetTexts.end();)
        it = presets.count (it->first) == 0 ? cache.presetTexts.erase (it) : std::next (it);

    size_t size = frame.size();
    for (const auto& [key, dump] : presets)
    {
        auto& written = cache.presetTexts[key];
        // Only new or changed programs are turned into JSON again. The cached dump is compared by
        // content, so one cache can serve several targets: a key that means another program there
        // is simply rewritten.
        if (written.text.empty() || !sameWrittenContent (written.dump, dump))
        {
            written.dump = dump;
            written.text = juce::JSON::toString (presetObject (key, dump), true, 15).toStdString();
        }
        // Two bytes are added for the ", " after each entry. The sum is at most slightly too large
        // and serves only to reserve memory once.
        size += written.text.size() + 2;
    }
    for (const auto& entry : unplaced.presets)
        size += entry.size() + 2;

    std::string text;
    text.reserve (size);
    text.append (frame, 0, at + emptyList.size() - 1);
    bool first = true;
    for (const auto& entry : cache.presetTexts)
    {
        if (!first)
            text += ", ";
        first = false;
        text += entry.second.text;
    }
    for (const auto& entry : unplaced.presets)
    {
        if (!first)
            text += ", ";
        first = false;
        text += entry;
    }
    text.append (frame, at + emptyList.size() - 1, std::string::npos);
    return text;
}

bool PresetDatabase::isUsableText (const juce::String& text, const Target& target)
{
    // The maps are filled and thrown away; only the outcome counts. A text with unplaced entries
    // is still usable.
    Presets presets;
    Algorithms algorithms;
    return fromText (text, target, presets, algorithms).outcome == LoadOutcome::loaded;
}

// Entries are added to the maps passed in, which are not cleared first. Every unusable outcome
// returns before the first entry is stored, so the caller's maps are then unchanged.
PresetDatabase::LoadResult PresetDatabase::fromText (const juce::String& text, const Target& target, Presets& presets,
                                                     Algorithms& algorithms)
{
    LoadResult result;
    result.outcome = LoadOutcome::unusable;

    juce::var root;
    const auto parsed = storage::parseJson (text, root);
    if (parsed.failed())
    {
        result.message = "could not be read (" + parsed.getErrorMessage() + ")";
        return result;
    }
    if (!root.isObject() || !root.getProperty (ids::presets, {}).isArray())
    {
        result.message = "is not a preset database";
        return result;
    }

    const bool pcm70 = target.model == modelPCM70;
    // A missing version reads as 0 and is compared like any other. The whole file is refused on a
    // mismatch, because its values belong to another parameter layout.
    if (pcm70 && toInt (root.getProperty (ids::pcm70ParameterMap, 0)) != pcm70ParameterMapVersion)
    {
        result.message = "was written for an older PCM70 parameter map";
        return result;
    }

    result.outcome = LoadOutcome::loaded;
    const auto keepUnplaced =
        [&result] (std::vector<std::string>& list, const juce::var& element, const juce::String& what)
    {
        // The description is taken while both lists are still empty, so firstWhat names the first
        // unplaced entry of the whole file, with programs coming before algorithm lists.
        if (result.unplaced.empty())
            result.unplaced.firstWhat = what;
        list.push_back (juce::JSON::toString (element, true, 15).toStdString());
    };
    for (const auto& element : *root.getProperty (ids::presets, {}).getArray())
    {
        // A missing key becomes -1 and so counts as unplaced; with a default of 0 it would
        // overwrite the first program.
        const int key = toInt (element.getProperty (ids::key, -1));
        if (key < 0 || key > lastKey)
        {
            // No bank and program of a unit: clamping would overwrite another entry.
            const auto* object = element.getDynamicObject();
            keepUnplaced (result.unplaced.presets, element,
                          object == nullptr                ? juce::String ("an entry that is no program")
                          : object->hasProperty (ids::key) ? "program key " + element[ids::key].toString()
                                                           : juce::String ("a program without a key"));
            continue;
        }
        // Of two entries with the same key the later one wins, yet both are counted, so
        // presetsRead can be larger than the number of programs stored.
        presets[key] = readPreset (element, key, target);
        ++result.presetsRead;
    }

    const int format = toInt (root.getProperty (ids::format, 1));
    if (format > 4)
    {
        if (const auto* list = root.getProperty (ids::algorithms, {}).getArray())
        {
            for (const auto& element : *list)
            {
                const int id = toInt (element.getProperty (ids::id, -1));
                const auto& parameters = element.getProperty (ids::parameters, {});
                auto definitions = readParameters (parameters);
                // An empty or absent source list is dropped. A list that had elements but no valid
                // definition goes on to the next test and is kept as text, so the file does not
                // lose it.
                if (definitions.empty() && (parameters.getArray() == nullptr || parameters.getArray()->isEmpty()))
                    continue; // nothing learnt: nothing to keep
                if (id < 0 || id > lastAlgorithm || definitions.empty())
                {
                    keepUnplaced (result.unplaced.algorithms, element,
                                  element.hasProperty (ids::id) ? "the list of algorithm " + element[ids::id].toString()
                                                                : juce::String ("a list without an algorithm number"));
                    continue;
                }
                algorithms[id] = std::move (definitions);
                ++result.algorithmsRead;
            }
        }
    }
    return result;
}

PresetDatabase::LoadResult PresetDatabase::fromBytes (const juce::MemoryBlock& bytes, const Target& target,
                                                      Presets& presets, Algorithms& algorithms)
{
    juce::String text;
    // Bytes that are no valid text end here with the same kind of message fragment fromText gives,
    // so a caller can handle both alike.
    if (!storage::decodeText (bytes, text))
    {
        LoadResult result;
        result.outcome = LoadOutcome::unusable;
        result.message = "could not be read (" + storage::describe (storage::ReadProblem::malformed) + ")";
        return result;
    }
    return fromText (text, target, presets, algorithms);
}

namespace
{
// Where a dangling link points: the file that is missing.
juce::String missingTargetOf (const juce::File& link)
{
    return storage::resolveLinks (link).getFullPathName();
}

juce::String unplacedText (const PresetDatabase::Unplaced& unplaced)
{
    const auto count = unplaced.size();
    if (count == 1)
        return "1 entry could not be placed (" + unplaced.firstWhat + ") - it stays in the file";
    return juce::String ((int) count) + " entries could not be placed (" + unplaced.firstWhat
           + " and others) - they stay in the file";
}

// The hidden "._temp" files JUCE's temporary files left beside a database in earlier versions.
bool isOlderTemporaryName (const juce::String& name)
{
    return name.startsWith (".PCM") && name.contains ("_Presets_temp") && name.endsWith (".json");
}
} // namespace

PresetDatabase::LoadResult PresetDatabase::load (const Target& target, Presets& presets, Algorithms& algorithms,
                                                 LoadCache* cache)
{
    const auto file = fileFor (target);
    storage::removeLeftoverTemporaries (folder, isOlderTemporaryName);
    bool seeded = false;

    // This is tested before reading because a dangling link would otherwise look like a missing
    // file, and seeding would then try to write through it.
    if (storage::isDanglingLink (file))
    {
        LoadResult result;
        result.outcome = LoadOutcome::danglingLink;
        result.message = "Preset database " + file.getFileName() + " links to " + missingTargetOf (file)
                         + ", which is missing - programs are kept in memory only";
        return result;
    }

    juce::String text;
    auto problem = storage::readTextFile (file, text);
    if (problem == storage::ReadProblem::missing && target.model != modelPCM70)
    {
        // The older file has no device ID in its name: it seeds the first file of every ID. Another
        // editor may be making the file right now: it is copied only under the file's lock (tried
        // once; loading never waits), and read as it is otherwise.
        const auto older = storage::readFile (folder.getChildFile (olderFileName (target.model)));
        if (older.problem == storage::ReadProblem::none)
        {
            const storage::FileLock seedLock (file, 0);
            // The file is looked for again under the lock, since another editor may have made it
            // after the first read. Without this the older presets could replace newer ones.
            if (seedLock.isHeld() && !file.exists())
                seeded = storage::replaceFile (file, older.bytes.getData(), older.bytes.getSize()).ok();
            // The file is read again because it may now hold the seed or another editor's content.
            // If it is still missing, the older bytes already in memory are used and nothing is
            // written.
            problem = storage::readTextFile (file, text);
            if (problem == storage::ReadProblem::missing)
                problem = storage::decodeText (older.bytes, text) ? storage::ReadProblem::none
                                                                  : storage::ReadProblem::malformed;
        }
    }

    if (problem == storage::ReadProblem::missing)
    {
        LoadResult result;
        result.outcome = LoadOutcome::noFile;
        return result;
    }

    LoadResult result;
    if (problem == storage::ReadProblem::none)
    {
        // The full target is compared, not just the file, because it also determines how fromText
        // limits values.
        const auto sameTarget = [&target] (const Target& t)
        {
            return t.model == target.model && t.deviceIdChoice == target.deviceIdChoice
                   && t.pcm70Firmware == target.pcm70Firmware;
        };
        // Without a cache the entries go straight into the caller's maps. With one, the file is
        // still read each time and only the parsing is saved, so a change on disk is noticed
        // through its text.
        if (cache == nullptr)
        {
            result = fromText (text, target, presets, algorithms);
        }
        else
        {
            // Parsed into the cache's own maps, then added as fromText adds: a later entry of a key wins.
            if (cache->file != file || !sameTarget (cache->target) || cache->text != text)
            {
                *cache = {};
                cache->result = fromText (text, target, cache->presets, cache->algorithms);
                if (cache->result.outcome == LoadOutcome::loaded)
                {
                    cache->file = file;
                    cache->target = target;
                    cache->text = text;
                }
            }
            // The result is copied before the cache may be cleared below. Entries are then copied
            // over the caller's, whose other keys stay.
            result = cache->result;
            for (const auto& [key, dump] : cache->presets)
                presets[key] = dump;
            for (const auto& [id, definitions] : cache->algorithms)
                algorithms[id] = definitions;
            if (result.outcome != LoadOutcome::loaded)
                *cache = {};
        }
    }
    else
    {
        result.outcome = LoadOutcome::unusable;
        result.message = "could not be read (" + storage::describe (problem) + ")";
    }
    result.seededFromOlderFile = seeded;
    // The messages so far are fragments such as "is not a preset database"; the file name is put
    // in front here. A loaded file gets a message only when entries were left unplaced.
    if (result.outcome == LoadOutcome::unusable)
        result.message = "Preset database " + file.getFileName() + " " + result.message
                         + " - nothing loaded; the file is kept until new programs are stored";
    else if (!result.unplaced.empty())
        result.message = "Preset database " + file.getFileName() + ": " + unplacedText (result.unplaced);
    return result;
}

namespace
{
bool sameStoredDefinitions (const std::vector<ParamDef>& a, const std::vector<ParamDef>& b)
{
    // The form with four iterators also compares lengths, so a list that is merely the beginning
    // of the other is not equal.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const ParamDef& x, const ParamDef& y) {
                           return x.page == y.page && x.name == y.name && x.type == y.type && x.offset == y.offset
                                  && x.max == y.max;
                       });
}

// The file's entries with the editor's over them: an edited entry, or one the file lacks, is the
// editor's; any other is the file's, and goes into fromFile where the editor holds something else.
template <typename Map, typename Same>
Map mergeOver (Map onDisk, const Map& held, const std::set<int>* edited, Same same, Map& fromFile)
{
    // With 1, 2 and 3 on disk, 2, 3 and 4 held and only 3 edited, the result has 1 and 2 from the
    // file, 3 and 4 from the editor. fromFile gets 1, and 2 if it differs. A null edited set
    // counts every held entry as edited.
    for (const auto& [key, value] : held)
    {
        auto [it, added] = onDisk.try_emplace (key, value);
        if (added)
            continue;
        if (edited == nullptr || edited->count (key) > 0)
            it->second = value;
        else if (!same (it->second, value))
            fromFile.emplace (key, it->second);
    }
    // By now the merged map contains every held key, so a larger size means that some keys came
    // from the file alone. Equal sizes spare the second pass.
    if (onDisk.size() > held.size())
        for (const auto& [key, value] : onDisk)
            if (held.count (key) == 0)
                fromFile.emplace (key, value);
    return onDisk;
}
} // namespace

PresetDatabase::SaveResult PresetDatabase::save (const Target& target, const Presets& presets,
                                                 const Algorithms& algorithms, SaveCache* cache, const Edits* edits)
{
    SaveResult result;
    const auto file = fileFor (target);
    const auto name = "Preset database " + file.getFileName();

    // Replacing the link would fork the file from its target once that is back.
    if (storage::isDanglingLink (file))
    {
        result.message = name + " not saved - its link target " + missingTargetOf (file)
                         + " is missing; programs are kept in memory only";
        return result;
    }

    // Another editor's save of this file reads, merges and writes as this one does: one at a time.
    const storage::FileLock fileLock (file, lockTimeoutMs);
    // The lock is held until the function returns, so no other save that takes it can slip in
    // between reading the file and replacing it.
    if (!fileLock.isHeld())
    {
        result.message = name + " not saved - " + fileLock.reason() + "; kept for the next save";
        result.lockBusy = fileLock.wasBusy();
        return result;
    }

    // A file still holding exactly what this writer left there needs no second reading.
    const auto stillOurs = [&]
    {
        // The cheap tests come first: another file or another size rules out a match without
        // reading. The bytes themselves are compared, as an edit can leave the size unchanged.
        if (cache == nullptr || cache->lastFile != file || cache->lastText.empty()
            || file.getSize() != (juce::int64) cache->lastText.size())
            return false;
        const auto content = storage::readFile (file, (juce::int64) cache->lastText.size() + 1);
        return content.problem == storage::ReadProblem::none && content.bytes.getSize() == cache->lastText.size()
               && std::memcmp (content.bytes.getData(), cache->lastText.data(), content.bytes.getSize()) == 0;
    };

    Presets onDisk;
    Algorithms listsOnDisk;
    Unplaced carried;
    if (stillOurs())
    {
        // Taken, not copied: they are set again once this save is written, and unused until then.
        cache->lastText.clear();
        onDisk = std::move (cache->lastPresets);
        listsOnDisk = std::move (cache->lastAlgorithms);
        carried = std::move (cache->lastUnplaced);
    }
    else
    {
        juce::String existing;
        const auto problem = storage::readTextFile (file, existing);
        // A missing file is a valid empty starting point. Only a file that exists but cannot be
        // used takes the path below.
        bool usable = problem == storage::ReadProblem::missing;
        if (problem == storage::ReadProblem::none)
        {
            auto read = fromText (existing, target, onDisk, listsOnDisk);
            usable = read.outcome == LoadOutcome::loaded;
            carried = std::move (read.unplaced);
        }
        if (!usable)
        {
            onDisk.clear();
            listsOnDisk.clear();
            carried = {};
            // With nothing to store, replacing the unreadable file would gain nothing, so it is
            // left alone and the save is reported as skipped, not written.
            if (presets.empty() && algorithms.empty())
            {
                result.skipped = true;
                result.message = name + " left as it is - nothing to store yet";
                return result;
            }
            // Keep what could not be read before the file is replaced; if even that fails, keep the
            // old file and write nothing.
            const auto copy = file.getSiblingFile (file.getFileNameWithoutExtension() + ".unreadable.json")
                                  .getNonexistentSibling (false);
            if (storage::keepCopy (file, copy).failed())
            {
                result.message = name + " not saved - could not keep a copy of the unreadable file";
                return result;
            }
            result.keptCopy = copy;
        }
    }

    Presets fromFile;
    Algorithms algorithmsFromFile;
    auto merged = mergeOver (std::move (onDisk), presets, edits != nullptr ? &edits->programs : nullptr,
                             sameWrittenContent, fromFile);
    auto mergedLists = mergeOver (std::move (listsOnDisk), algorithms, edits != nullptr ? &edits->algorithms : nullptr,
                                  sameStoredDefinitions, algorithmsFromFile);

    // One line of UTF-8 without a byte-order mark: there are no line breaks to convert.
    SaveCache scratch;
    // Without a caller's cache a temporary one is used, so the same code runs but every program is
    // turned into JSON anew.
    auto& texts = cache != nullptr ? *cache : scratch;
    auto text = toText (target, merged, mergedLists, texts, carried);
    if (cache != nullptr)
        cache->lastText.clear(); // the file is not known until the write below succeeds

    const auto written = storage::replaceFile (file, text.data(), text.size());
    using Step = storage::ReplaceResult::Step;
    // A failure in any step ends the save with the cached text empty, so the next save reads the
    // file again instead of relying on what this one meant to write.
    if (written.failed == Step::create)
    {
        result.message = name + " not saved - " + written.reason;
        return result;
    }
    if (written.failed == Step::write || written.failed == Step::fsync || written.failed == Step::close)
    {
        result.message = name + " not saved - write failed (" + written.reason + ")";
        return result;
    }
    if (!written.ok())
    {
        result.message = name + " not saved - could not replace the file (" + written.reason + ")";
        return result;
    }

    if (cache != nullptr)
    {
        // The merged maps are remembered, not the ones passed in, because they match the bytes now
        // in the file. They replace a fresh parse when the next save finds those bytes unchanged.
        cache->lastFile = file;
        cache->lastText = std::move (text);
        cache->lastPresets = std::move (merged);
        cache->lastAlgorithms = std::move (mergedLists);
        cache->lastUnplaced = std::move (carried);
    }
    result.written = true;
    // These are the entries where the file's version won or the editor had none, so the caller can
    // learn what the file holds beyond its own data.
    result.fromFile = std::move (fromFile);
    result.algorithmsFromFile = std::move (algorithmsFromFile);
    return result;
}

//==============================================================================
PresetDatabaseWriter::PresetDatabaseWriter (juce::File folder, int lockTimeoutMs)
    : database (std::move (folder), lockTimeoutMs)
{
    // The thread starts in the body, when all members are constructed, since run uses the mutex,
    // queue and database at once.
    thread = std::thread ([this] { run(); });
}

PresetDatabaseWriter::~PresetDatabaseWriter()
{
    {
        // The flag is set under the lock, so the worker cannot miss it between testing its
        // condition and going to sleep. run empties the queue before it ends, so join waits for
        // posted saves to be written.
        std::lock_guard<std::mutex> hold (lock);
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

std::uint64_t PresetDatabaseWriter::post (const PresetDatabase::Target& target, PresetDatabase::Presets presets,
                                          PresetDatabase::Algorithms algorithms,
                                          std::optional<PresetDatabase::Edits> edits)
{
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> hold (lock);
        // Numbers start at 1 and rise with each post. The result of a save carries its number,
        // which lets a caller match the two.
        number = ++posts;
        Job job{ target, std::move (presets), std::move (algorithms), std::move (edits), number };
        // Only the last waiting job can be replaced, so jobs for files A, B, A stay three and keep
        // their order. The replaced job goes with its edits and its number yields no result, so
        // the new post must carry all that is to be saved. File names are compared because two
        // device choices can share a file.
        if (!pending.empty() && PresetDatabase::fileName (pending.back().target) == PresetDatabase::fileName (target))
            pending.back() = std::move (job);
        else
            pending.push_back (std::move (job));
    }
    // The worker and the waiting callers share this condition variable; waking only one could wake
    // a caller and leave the worker asleep.
    changed.notify_all();
    return number;
}

PresetDatabase::SaveResult PresetDatabaseWriter::save (const PresetDatabase::Target& target,
                                                       const PresetDatabase::Presets& presets,
                                                       const PresetDatabase::Algorithms& algorithms,
                                                       const PresetDatabase::Edits* edits)
{
    std::unique_lock<std::mutex> hold (lock);
    // An empty queue is not enough: the worker removes a job before writing it, and uses the
    // database and cache without the lock while writing is set.
    changed.wait (hold, [this] { return pending.empty() && !writing; });
    // Holding the lock keeps the thread from starting another write meanwhile.
    return database.save (target, presets, algorithms, &cache, edits);
}

void PresetDatabaseWriter::waitUntilWritten()
{
    std::unique_lock<std::mutex> hold (lock);
    // Returns once no job is queued or being written. Results are not awaited and stay until
    // takeResults fetches them.
    changed.wait (hold, [this] { return pending.empty() && !writing; });
}

std::vector<PresetDatabase::SaveResult> PresetDatabaseWriter::takeResults (bool* idle)
{
    std::lock_guard<std::mutex> hold (lock);
    // Idle state and results are read under one lock, so when idle is true, the results returned
    // include those of all jobs finished so far.
    if (idle != nullptr)
        *idle = pending.empty() && !writing;
    return std::exchange (results, {});
}

bool PresetDatabaseWriter::hasWork()
{
    std::lock_guard<std::mutex> hold (lock);
    // Results not yet fetched count as work, so a caller polling this does not stop before it has
    // seen the last outcome.
    return !pending.empty() || writing || !results.empty();
}

void PresetDatabaseWriter::run()
{
    std::unique_lock<std::mutex> hold (lock);
    for (;;)
    {
        // Waiting jobs are looked at before the stop flag, so a stop request still lets the queue
        // run empty.
        changed.wait (hold, [this] { return !pending.empty() || stopping; });
        if (pending.empty())
            return; // stopping with nothing left to write

        auto job = std::move (pending.front());
        pending.pop_front();
        // The flag is set before the lock is released; otherwise a waiter could see an empty queue
        // and take the job as finished. Writing without the lock keeps post from waiting on the
        // disk.
        writing = true;
        hold.unlock();
        auto result =
            database.save (job.target, job.presets, job.algorithms, &cache, job.edits ? &*job.edits : nullptr);
        result.post = job.number;
        hold.lock();
        writing = false;
        // The result is stored and the flag cleared under one hold of the lock, so whoever sees
        // the writer idle also finds this result. The notification then wakes callers waiting in
        // save or waitUntilWritten.
        results.push_back (std::move (result));
        changed.notify_all();
    }
}

} // namespace zelvano
