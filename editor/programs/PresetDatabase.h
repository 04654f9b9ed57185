#pragma once

#include "model/ParamDef.h"
#include "protocol/PCM91SysEx.h"
#include "storage/FileLock.h"

#include <juce_core/juce_core.h>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zelvano
{

// The per-model, per-device-ID file of programs read from a PCM 70 to PCM 91 and of parameter
// lists learnt from the unit. One JSON object on one line, "format" 5.
//
// The maps themselves belong to the caller (the engine's ProgramStore keeps them); this class
// names the file, reads it into the maps and writes them out. Any thread; one object per thread.
//
// Stored programs are never thrown away by accident: a file that cannot be read, is cut short or
// is not one of ours loads as nothing, is left as it is while there is nothing to save, and is
// kept beside the new file (a ".unreadable" copy) before a save replaces it. An entry the reader
// cannot place is written back as it was. A link whose target is missing is neither read as empty
// nor replaced.
//
// Several editors may share a file (the application beside plug-in instances, in one process or
// several): a save reads the file, merges and writes it under the file's lock (storage::FileLock),
// so what another editor saved meanwhile stays. The class keeps no state besides its folder, so
// callers may make one whenever they need it.
class PresetDatabase
{
public:
    using Presets = std::map<int, pcm91::EffectDump>;
    using Algorithms = std::map<int, std::vector<ParamDef>>;

    static constexpr int formatVersion = 5;
    static constexpr int pcm70ParameterMapVersion = 2;

    // What picks the file: the model number, the Device ID combo's selected id (0 = none) and,
    // on the PCM 70, its firmware (2 or 3; anything else counts as 3).
    struct Target
    {
        int model = modelPCM91;
        int deviceIdChoice = 1;
        int pcm70Firmware = 3;
    };

    enum class LoadOutcome
    {
        loaded,      // the file was read (it may have held no entries)
        noFile,      // nothing on disk and nothing to seed from: the maps are unchanged
        unusable,    // the file exists but is broken, cut short, foreign or of an old PCM 70 map
        danglingLink // the file is a link to something missing (a synced folder not mounted, say)
    };

    // Entries of a file that the reader cannot place (a program key no unit has, a list of an
    // algorithm number no dump carries, an element that is no object), as their JSON text. A save
    // writes them back after the others, so nothing another version or a hand edit put there is lost.
    struct Unplaced
    {
        std::vector<std::string> presets, algorithms;
        juce::String firstWhat; // a short description of the first one, for the status ("program key 7000")
        bool empty() const noexcept { return presets.empty() && algorithms.empty(); }
        size_t size() const noexcept { return presets.size() + algorithms.size(); }
    };

    struct LoadResult
    {
        LoadOutcome outcome = LoadOutcome::noFile;
        bool seededFromOlderFile = false;
        int presetsRead = 0;
        int algorithmsRead = 0;
        Unplaced unplaced;    // reported in the message, carried by the next save
        juce::String message; // a line for the log or status; empty when all went well
    };

    // What one editor changed since it last read or wrote the file: these programs (by key) and
    // learnt lists (by algorithm) of its maps win over the file's; every other entry is the file's.
    struct Edits
    {
        std::set<int> programs, algorithms;
    };

    struct SaveResult
    {
        bool written = false;
        bool skipped = false;  // nothing to save over an unusable file
        juce::File keptCopy;   // where an unusable file was kept before it was replaced
        juce::String message;  // empty on success
        bool lockBusy = false; // not written: another editor held the file's lock for the whole wait
        // Written only: what the file held for entries the editor had not changed, where its maps
        // hold something else or nothing (another editor saved them). The maps should take them.
        Presets fromFile;
        Algorithms algorithmsFromFile;
        // Which PresetDatabaseWriter::post this answers (0 for a save made at once).
        std::uint64_t post = 0;
    };

    // What one writer keeps between its saves so that a save costs what changed (a sync saves
    // every 10 programs on the message thread): the text of each program as last written, and the
    // file it wrote last with its text. A file that no longer holds that text is read and checked
    // as usual. Optional; the engine keeps one.
    struct SaveCache
    {
        struct Written
        {
            pcm91::EffectDump dump;
            std::string text;
        };
        std::map<int, Written> presetTexts;
        juce::File lastFile;
        std::string lastText;
        // What lastText holds, so that a file still holding it is not read again.
        Presets lastPresets;
        Algorithms lastAlgorithms;
        Unplaced lastUnplaced;
    };

    // folder: where the files live (created when a file name is computed). The shells choose it
    // (EditorEngine::defaultPresetDatabaseFolder()); tests pass a temporary folder. A save waits at
    // most lockTimeoutMs for another editor's save of the same file.
    explicit PresetDatabase (juce::File folder, int lockTimeoutMs = storage::defaultLockTimeoutMs);

    // "PCM70".."PCM96"; "PCM" for any other number.
    static juce::String modelText (int model);
    // The id written into the file name: Device ID choice - 1, 0 when the choice is below 2.
    static int fileDeviceId (int deviceIdChoice) noexcept;
    static juce::String fileName (const Target& target);
    static juce::String olderFileName (int model);
    // Whether a file name is one of a database's (current or older name, or a kept unreadable
    // copy), whatever the model and ID.
    static bool isDatabaseFileName (const juce::String& name);
    static int firmwareOf (int pcm70Firmware) noexcept { return pcm70Firmware == 2 ? 2 : 3; }

    const juce::File& getFolder() const noexcept { return folder; }
    // The current file; creates the folder when missing (a failure to create it is not reported).
    juce::File fileFor (const Target& target) const;

    // Adds the file's entries to the maps (it does not empty them; a later entry of the same key
    // wins). A missing file is first seeded from the older file name, except on the PCM 70.
    // Removes what interrupted saves left in the folder first. Only plain files of at most
    // storage::maxFileBytes are read; anything else is unusable.
    // With a cache, a file whose text is the one the cache last read for the same target is not
    // parsed again: its entries come from the cache (a start-up loads the same file three times).
    struct LoadCache
    {
        juce::File file;
        Target target;
        juce::String text;
        LoadResult result;
        Presets presets;
        Algorithms algorithms;
    };
    LoadResult load (const Target& target, Presets& presets, Algorithms& algorithms, LoadCache* cache = nullptr);

    // Under the file's lock: reads the file, takes the edits from the maps and everything else from
    // the file (edits null: every entry of the maps is an edit), and replaces the file with the
    // result as a whole (storage::replaceFile); a failed write leaves the old file as it was. A
    // lock not had within the bound writes nothing and says so; the edits wait for the next save.
    // An existing file that does not read as a database of this model is left alone while both
    // maps are empty, and otherwise copied aside first.
    SaveResult save (const Target& target, const Presets& presets, const Algorithms& algorithms,
                     SaveCache* cache = nullptr, const Edits* edits = nullptr);

    // The document as written (one line, no line breaks) and its reader. fromText reports
    // LoadOutcome::unusable for text that is not a database of this model.
    static juce::String toText (const Target& target, const Presets& presets, const Algorithms& algorithms,
                                const Unplaced& unplaced = {});
    // The same document as UTF-8, reusing the cache's text of every program that did not change
    // (and refreshing the cache).
    static std::string toText (const Target& target, const Presets& presets, const Algorithms& algorithms,
                               SaveCache& cache, const Unplaced& unplaced = {});
    static LoadResult fromText (const juce::String& text, const Target& target, Presets& presets,
                                Algorithms& algorithms);
    // What load() makes of a file's bytes once it has read them: UTF-8 text, then fromText. The
    // message is without load()'s mention of the file.
    static LoadResult fromBytes (const juce::MemoryBlock& bytes, const Target& target, Presets& presets,
                                 Algorithms& algorithms);
    // Whether the text reads as a database of the target's model (what save() will replace).
    static bool isUsableText (const juce::String& text, const Target& target);

private:
    juce::File folder;
    int lockTimeoutMs;
};

// Writes the saves made from the tick on a thread of its own, so the message thread never waits for
// the disk or for another editor's lock. Each post is a whole snapshot of the maps with the edits
// not yet known to be written; a post made while an earlier one of the same file still waits
// replaces it (the newer holds everything the older did); posts of different files are written in
// turn. save() writes on the calling thread once
// every posted save is on disk, so the file always ends with the newest state; the destructor
// writes what is posted before it returns. Everything but the writing itself is message thread.
class PresetDatabaseWriter
{
public:
    explicit PresetDatabaseWriter (juce::File folder, int lockTimeoutMs = storage::defaultLockTimeoutMs);
    ~PresetDatabaseWriter();

    // Edits as PresetDatabase::save takes them (none: every entry is an edit). Returns the number
    // that the save's result carries (SaveResult::post), counting from 1.
    std::uint64_t post (const PresetDatabase::Target& target, PresetDatabase::Presets presets,
                        PresetDatabase::Algorithms algorithms, std::optional<PresetDatabase::Edits> edits = {});
    PresetDatabase::SaveResult save (const PresetDatabase::Target& target, const PresetDatabase::Presets& presets,
                                     const PresetDatabase::Algorithms& algorithms,
                                     const PresetDatabase::Edits* edits = nullptr);
    // Returns once every posted save is written.
    void waitUntilWritten();
    // Results of posted saves written since the last call, oldest first; with idle, whether every
    // posted save was written by then (its result is among these or earlier ones).
    std::vector<PresetDatabase::SaveResult> takeResults (bool* idle = nullptr);
    // Whether a posted save still waits or is being written, or a result has not been taken yet.
    bool hasWork();

private:
    struct Job
    {
        PresetDatabase::Target target;
        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        std::optional<PresetDatabase::Edits> edits;
        std::uint64_t number = 0;
    };
    void run();

    PresetDatabase database;
    PresetDatabase::SaveCache cache; // used by whoever writes: the thread, or save() once it is idle
    std::mutex lock;
    std::condition_variable changed;
    // Oldest first; a newer save of the same file replaces the one still waiting, never another file's.
    std::deque<Job> pending;
    bool writing = false;
    bool stopping = false;
    std::uint64_t posts = 0;
    std::vector<PresetDatabase::SaveResult> results;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (PresetDatabaseWriter)
};

} // namespace zelvano
