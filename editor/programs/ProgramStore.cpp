#include "editor/programs/ProgramStore.h"

#include "model/PCM90Parameters.h"

#include <utility>

namespace zelvano
{

ProgramStore::ProgramStore (juce::File folderToUse) : folder (std::move (folderToUse)) {}

ProgramStore::~ProgramStore() = default;

juce::File ProgramStore::fileFor (const Target& target) const
{
    return PresetDatabase (folder).fileFor (target);
}

PresetDatabase::LoadResult ProgramStore::load (const Target& target)
{
    return PresetDatabase (folder).load (target, presets, algorithms, &loadCache);
}

void ProgramStore::clear()
{
    presets.clear();
    algorithms.clear();
}

const pcm91::EffectDump* ProgramStore::find (int key) const
{
    const auto it = presets.find (key);
    return it != presets.end() ? &it->second : nullptr;
}

void ProgramStore::put (int key, const pcm91::EffectDump& dump)
{
    presets[key] = dump;
}

const std::vector<ParamDef>* ProgramStore::learnt (int algorithm) const
{
    const auto it = algorithms.find (algorithm);
    return it != algorithms.end() ? &it->second : nullptr;
}

void ProgramStore::learn (int algorithm, std::vector<ParamDef> rows)
{
    algorithms[algorithm] = std::move (rows);
}

void ProgramStore::learnBuiltIn (int model)
{
    seedPCM90AlgorithmDefinitions (model, algorithms);
}

PresetDatabaseWriter& ProgramStore::writer()
{
    if (databaseWriter == nullptr)
        databaseWriter = std::make_unique<PresetDatabaseWriter> (folder);
    return *databaseWriter;
}

PresetDatabase::SaveResult ProgramStore::saveNow (const Target& target)
{
    return writer().save (target, presets, algorithms);
}

void ProgramStore::post (const Target& target)
{
    writer().post (target, presets, algorithms);
}

void ProgramStore::waitUntilPostedWritten()
{
    if (databaseWriter != nullptr)
        databaseWriter->waitUntilWritten();
}

ProgramStore::Posted ProgramStore::takePostedResults()
{
    Posted posted;
    if (databaseWriter == nullptr)
        return posted;
    posted.results = databaseWriter->takeResults (&posted.idle);
    if (!posted.results.empty())
        lastPostedStored = posted.results.back().written || posted.results.back().skipped;
    return posted;
}

} // namespace zelvano
