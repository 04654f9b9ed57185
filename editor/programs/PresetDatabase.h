#pragma once

#include "model/ParamDef.h"
#include "protocol/PCM91SysEx.h"

#include <juce_core/juce_core.h>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace zelvano
{

// The per-model, per-device-ID file of programs read from a PCM 70 to PCM 91 and of parameter
// lists learnt from the unit. One JSON object on one line, "format" 5.
//
// The maps themselves belong to the caller (the engine's ProgramStore keeps them); this class
// names the file, reads it into the maps and writes them out. Message thread only.
//
// Stored programs are never thrown away by accident: a file that cannot be read, is cut short or
// is not one of ours loads as nothing, is left as it is while there is nothing to save, and is
// kept beside the new file (a ".unreadable" copy) before a save replaces it. The class keeps no
// state besides its folder, so callers may make one whenever they need it.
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
        loaded,  // the file was read (it may have held no entries)
        noFile,  // nothing on disk and nothing to seed from: the maps are unchanged
        unusable // the file exists but is broken, cut short, foreign or of an old PCM 70 map
    };

    struct LoadResult
    {
        LoadOutcome outcome = LoadOutcome::noFile;
        bool seededFromOlderFile = false;
        int presetsRead = 0;
        int algorithmsRead = 0;
        juce::String message; // a line for the log or status; empty when all went well
    };

    struct SaveResult
    {
        bool written = false;
        bool skipped = false; // nothing to save over an unusable file
        juce::File keptCopy;  // where an unusable file was kept before it was replaced
        juce::String message; // empty on success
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
    };

    // folder: where the files live (created when a file name is computed). The shells choose it
    // (EditorEngine::defaultPresetDatabaseFolder()); tests pass a temporary folder.
    explicit PresetDatabase (juce::File folder);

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

    // Replaces the file with the maps as a whole (storage::replaceFile); a failed write leaves the
    // old file as it was. An existing file that does not read as a database of this
    // model is left alone while both maps are empty, and otherwise copied aside first.
    SaveResult save (const Target& target, const Presets& presets, const Algorithms& algorithms,
                     SaveCache* cache = nullptr);

    // The document as written (one line, no line breaks) and its reader. fromText reports
    // LoadOutcome::unusable for text that is not a database of this model.
    static juce::String toText (const Target& target, const Presets& presets, const Algorithms& algorithms);
    // The same document as UTF-8, reusing the cache's text of every program that did not change
    // (and refreshing the cache).
    static std::string toText (const Target& target, const Presets& presets, const Algorithms& algorithms,
                               SaveCache& cache);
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
};

// Writes the saves made from the tick on a thread of its own, so the message thread never waits for
// the disk. Each post is a whole snapshot of the maps; a post made while an earlier one of the same
// file still waits replaces it (the newer holds everything the older did); posts of different files
// are written in turn. save() writes on the calling thread once
// every posted save is on disk, so the file always ends with the newest state; the destructor
// writes what is posted before it returns. Everything but the writing itself is message thread.
class PresetDatabaseWriter
{
public:
    explicit PresetDatabaseWriter (juce::File folder);
    ~PresetDatabaseWriter();

    void post (const PresetDatabase::Target& target, PresetDatabase::Presets presets,
               PresetDatabase::Algorithms algorithms);
    PresetDatabase::SaveResult save (const PresetDatabase::Target& target, const PresetDatabase::Presets& presets,
                                     const PresetDatabase::Algorithms& algorithms);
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
    std::vector<PresetDatabase::SaveResult> results;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (PresetDatabaseWriter)
};

} // namespace zelvano
