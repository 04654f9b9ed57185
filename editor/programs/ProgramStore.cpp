/*
 * Keeps programs and learnt parameter lists in two maps and marks each change with a number from
 * one running counter. A save goes through ask, which copies the marks and the generation, then to
 * the writer, and its result to settle, which drops the marks that save covered and takes in the
 * file's entries for what is unmarked here. saveNow does all this in one call, while post queues
 * the copied marks until takePostedResults pairs them with a result by post number. clear raises
 * the generation, so a result asked for before it changes nothing.
 */
#include "editor/programs/ProgramStore.h"

#include "model/PCM90Parameters.h"

#include <utility>

namespace zelvano
{

ProgramStore::ProgramStore (juce::File folderToUse, int lockTimeout)
    : folder (std::move (folderToUse)), lockTimeoutMs (lockTimeout)
{
}

ProgramStore::~ProgramStore() = default;

juce::File ProgramStore::fileFor (const Target& target) const
{
    return PresetDatabase (folder).fileFor (target);
}

PresetDatabase::LoadResult ProgramStore::load (const Target& target)
{
    // Set whatever the load returns: settle takes entries only from a save of the file named here.
    heldFileName = PresetDatabase::fileName (target);
    return PresetDatabase (folder).load (target, presets, algorithms, &loadCache);
}

void ProgramStore::clear()
{
    presets.clear();
    algorithms.clear();
    editedPrograms.clear();
    editedAlgorithms.clear();
    heldFileName.clear();
    ++generation;
}

// Null when the key is not held. The pointer leads into the map, so clear leaves it dangling, and
// a later put or settled save can overwrite the program behind it.
const pcm91::EffectDump* ProgramStore::find (int key) const
{
    const auto it = presets.find (key);
    return it != presets.end() ? &it->second : nullptr;
}

void ProgramStore::put (int key, const pcm91::EffectDump& dump)
{
    presets[key] = dump;
    editedPrograms[key] = ++editCount;
}

const std::vector<ParamDef>* ProgramStore::learnt (int algorithm) const
{
    const auto it = algorithms.find (algorithm);
    return it != algorithms.end() ? &it->second : nullptr;
}

void ProgramStore::learn (int algorithm, std::vector<ParamDef> rows)
{
    algorithms[algorithm] = std::move (rows);
    editedAlgorithms[algorithm] = ++editCount;
}

void ProgramStore::learnBuiltIn (int model)
{
    // Edits like any list learnt: they replace what a file holds for those algorithms.
    Algorithms builtIn;
    // Seeded into a map of its own so that each list passes through learn and gets a mark;
    // unmarked lists would give way to the file's in settle.
    seedPCM90AlgorithmDefinitions (model, builtIn);
    for (auto& [id, rows] : builtIn)
        learn (id, std::move (rows));
}

PresetDatabaseWriter& ProgramStore::writer()
{
    if (databaseWriter == nullptr)
        databaseWriter = std::make_unique<PresetDatabaseWriter> (folder, lockTimeoutMs);
    return *databaseWriter;
}

ProgramStore::SaveAsked ProgramStore::ask (const Target& target)
{
    if (heldFileName.isEmpty())
        heldFileName = PresetDatabase::fileName (target);
    return { 0, generation, PresetDatabase::fileName (target), editedPrograms, editedAlgorithms };
}

namespace
{
PresetDatabase::Edits editsOf (const std::map<int, std::uint64_t>& programs,
                               const std::map<int, std::uint64_t>& algorithms)
{
    PresetDatabase::Edits edits;
    for (const auto& entry : programs)
        edits.programs.insert (edits.programs.end(), entry.first);
    for (const auto& entry : algorithms)
        edits.algorithms.insert (edits.algorithms.end(), entry.first);
    return edits;
}
} // namespace

bool ProgramStore::settle (const SaveAsked& asked, const PresetDatabase::SaveResult& result)
{
    // After a failed write the marks stay, so the next ask includes these edits again.
    if (!result.written || asked.generation != generation)
        return false;

    const auto forgetWritten = [] (EditMarks& edited, const EditMarks& written)
    {
        // A mark goes only if it is still the one the save carried. Example: key 105 is put with
        // mark 7, a save is asked for, then 105 is put again with mark 8; 7 is not 8, so the key
        // stays unsaved.
        for (const auto& [key, mark] : written)
            if (const auto it = edited.find (key); it != edited.end() && it->second == mark)
                edited.erase (it);
    };
    forgetWritten (editedPrograms, asked.programs);
    forgetWritten (editedAlgorithms, asked.algorithms);

    // Another file's entries are not what this store holds; an entry changed since stays as it is.
    if (asked.fileName != heldFileName)
        return false;
    bool took = false;
    // The marks left by now belong to edits made after the save was asked for, and those win over
    // the file.
    for (const auto& [key, dump] : result.fromFile)
        if (editedPrograms.count (key) == 0)
        {
            presets[key] = dump;
            took = true;
        }
    for (const auto& [id, rows] : result.algorithmsFromFile)
        if (editedAlgorithms.count (id) == 0)
        {
            algorithms[id] = rows;
            took = true;
        }
    return took;
}

// Posts still queued keep their place for takePostedResults, but with their file name cleared
// settle only drops their marks and takes no entries from them.
PresetDatabase::SaveResult ProgramStore::saveNow (const Target& target)
{
    const auto asked = ask (target);
    const auto edits = editsOf (asked.programs, asked.algorithms);
    auto result = writer().save (target, presets, algorithms, &edits);
    // This save read the file after every posted one: what those found there is older.
    for (auto& earlier : posted)
        earlier.fileName.clear();
    settle (asked, result);
    return result;
}

void ProgramStore::post (const Target& target)
{
    auto asked = ask (target);
    // The queue grows in post order, which the comparisons with its front in takePostedResults
    // depend on.
    asked.post = writer().post (target, presets, algorithms, editsOf (asked.programs, asked.algorithms));
    posted.push_back (std::move (asked));
}

void ProgramStore::waitUntilPostedWritten()
{
    if (databaseWriter != nullptr)
        databaseWriter->waitUntilWritten();
}

ProgramStore::Posted ProgramStore::takePostedResults()
{
    Posted taken;
    if (databaseWriter == nullptr)
        return taken;
    taken.results = databaseWriter->takeResults (&taken.idle);
    // Example: posts 4 and 5 are queued and the only result is for 5. Post 4 is dropped unsettled
    // and 5 is settled, which loses nothing because the marks copied for 5 include those of 4
    // still unsaved.
    for (const auto& result : taken.results)
    {
        // A post replaced by a newer one of the same file while it waited has no result of its own.
        while (!posted.empty() && posted.front().post < result.post)
            posted.pop_front();
        if (!posted.empty() && posted.front().post == result.post)
        {
            // settle stands first because the || would otherwise skip it once an earlier result
            // had taken something.
            taken.tookFromFile = settle (posted.front(), result) || taken.tookFromFile;
            posted.pop_front();
        }
    }
    // An empty take leaves the previous answer standing; otherwise the newest result decides.
    if (!taken.results.empty())
        lastPostedStored = taken.results.back().written || taken.results.back().skipped;
    return taken;
}

} // namespace zelvano
