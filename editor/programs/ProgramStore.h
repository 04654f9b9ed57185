#pragma once

#include "editor/programs/PresetDatabase.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace zelvano
{

// The programs read from a PCM 70 to PCM 91 and the parameter lists learnt from it, with the
// files they are kept in (PresetDatabase). Saves from the tick are posted to a writer thread
// so the message thread never waits for the disk; the caller reports what the saves return.
// Message thread only.
//
// Each store has its own writer; stores of other editors (in this process or another) share a
// file through its lock. The store remembers what it changed since it last read or wrote the
// file: a save writes those entries and takes every other from the file, and what another editor
// saved there comes back into the store once the save is taken (takePostedResults, saveNow). An
// edit whose save failed waits for the next save.
class ProgramStore
{
public:
    using Target = PresetDatabase::Target;
    using Presets = PresetDatabase::Presets;
    using Algorithms = PresetDatabase::Algorithms;

    // lockTimeoutMs: how long a save waits for another editor's save of the same file.
    explicit ProgramStore (juce::File folder, int lockTimeoutMs = storage::defaultLockTimeoutMs);
    ~ProgramStore(); // writes what is still posted

    juce::File fileFor (const Target& target) const;

    // Adds the target's file to what is held (PresetDatabase::load); a file whose text did not
    // change since the last load is not parsed again. Finish the posted saves first.
    PresetDatabase::LoadResult load (const Target& target);
    // Forgets every program and learnt list (a model switch), and what was changed; the files stay.
    void clear();

    // Programs by bank x 50 + program.
    const Presets& programs() const noexcept { return presets; }
    const pcm91::EffectDump* find (int key) const;
    void put (int key, const pcm91::EffectDump& dump);

    // The parameter lists learnt from the unit, by algorithm.
    const Algorithms& learntDefinitions() const noexcept { return algorithms; }
    const std::vector<ParamDef>* learnt (int algorithm) const;
    bool hasLearnt (int algorithm) const { return algorithms.count (algorithm) > 0; }
    void learn (int algorithm, std::vector<ParamDef> rows);
    // The PCM 90/91's built-in lists in place of what was learnt for those algorithms.
    void learnBuiltIn (int model);

    // Writes the target's file now, once every posted save is on disk.
    PresetDatabase::SaveResult saveNow (const Target& target);
    // A snapshot of what is held, written to the target's file on the writer thread.
    void post (const Target& target);
    // Returns once every posted save is written.
    void waitUntilPostedWritten();

    struct Posted
    {
        std::vector<PresetDatabase::SaveResult> results; // oldest first
        bool idle = false;         // every save posted so far was written (false while nothing ever was)
        bool tookFromFile = false; // programs or lists another editor saved are now held
    };
    // The results of posted saves written since the last call.
    Posted takePostedResults();
    // A posted save not yet written, or a result not yet taken.
    bool hasPostedWork() const { return databaseWriter != nullptr && databaseWriter->hasWork(); }
    // Whether the latest posted save taken was written (or had nothing to write).
    bool lastPostedSaveStored() const noexcept { return lastPostedStored; }
    // Whether something is held that no save has written yet.
    bool hasUnsavedChanges() const noexcept { return !editedPrograms.empty() || !editedAlgorithms.empty(); }

private:
    // An edit by its mark, so that a save of an older snapshot does not count a newer edit as written.
    using EditMarks = std::map<int, std::uint64_t>;
    struct SaveAsked
    {
        std::uint64_t post = 0; // the writer's number; 0 for a save made now
        std::uint64_t generation = 0;
        juce::String fileName;
        EditMarks programs, algorithms;
    };

    PresetDatabaseWriter& writer();
    SaveAsked ask (const Target& target);
    // What a save came to: the edits it wrote are done, and what the file held for the rest is taken.
    bool settle (const SaveAsked& asked, const PresetDatabase::SaveResult& result);

    const juce::File folder;
    const int lockTimeoutMs;
    Presets presets;
    Algorithms algorithms;
    PresetDatabase::LoadCache loadCache; // the text and entries of the file last loaded
    // Writes every save (a sync's periodic ones on its own thread); made on first use.
    std::unique_ptr<PresetDatabaseWriter> databaseWriter;
    bool lastPostedStored = true;

    EditMarks editedPrograms, editedAlgorithms;
    std::uint64_t editCount = 0;
    std::uint64_t generation = 0; // one per clear: a save of what was held before tells nothing now
    juce::String heldFileName;    // the file what is held came from (the first saved when none was loaded)
    std::deque<SaveAsked> posted; // oldest first
};

} // namespace zelvano
