// The engine's side of the preset database: which file belongs to the current selection, and
// reading and writing its two maps.

#include "editor/EditorEngine.h"
#include "editor/programs/PresetDatabase.h"

#include <utility>

namespace zelvano
{

PresetDatabase::Target EditorEngine::currentDatabaseTarget() const
{
    return { model, deviceIdChoice, pcm70Firmware };
}

juce::File EditorEngine::factoryDatabaseFile() const
{
    return PresetDatabase (presetDatabaseFolder).fileFor (currentDatabaseTarget());
}

void EditorEngine::loadFactoryDatabase()
{
    // A posted save of this file may still be on its way: read what it writes.
    finishPostedDatabaseSaves();
    PresetDatabase database (presetDatabaseFolder);
    const auto result =
        database.load (currentDatabaseTarget(), presetDatabase, algorithmDefinitions, &databaseLoadCache);
    if (result.message.isNotEmpty())
    {
        // A file that could not be used is worth telling: its programs are not shown.
        logMidiConnection (result.message);
        updateStatus (result.message);
    }
}

bool EditorEngine::saveFactoryDatabase()
{
    return saveFactoryDatabaseTo (currentDatabaseTarget());
}

PresetDatabaseWriter& EditorEngine::writer()
{
    if (databaseWriter == nullptr)
        databaseWriter = std::make_unique<PresetDatabaseWriter> (presetDatabaseFolder);
    return *databaseWriter;
}

bool EditorEngine::saveFactoryDatabaseTo (const PresetDatabase::Target& target)
{
    const auto result = writer().save (target, presetDatabase, algorithmDefinitions);
    reportPostedDatabaseSaves();
    reportSave (result);
    return result.written || result.skipped;
}

void EditorEngine::postFactoryDatabaseSave (const PresetDatabase::Target& target)
{
    writer().post (target, presetDatabase, algorithmDefinitions);
}

void EditorEngine::finishPostedDatabaseSaves()
{
    if (databaseWriter != nullptr)
        databaseWriter->waitUntilWritten();
    reportPostedDatabaseSaves();
}

void EditorEngine::reportPostedDatabaseSaves()
{
    if (databaseWriter == nullptr)
        return;
    bool idle = false;
    for (const auto& result : databaseWriter->takeResults (&idle))
    {
        lastPostedSaveStored = result.written || result.skipped;
        reportSave (result);
    }
    // The sync's last save was the latest one posted: once all are written its outcome is known.
    if (idle && syncCompletionStatus)
    {
        const auto texts = *std::exchange (syncCompletionStatus, std::nullopt);
        updateStatus (lastPostedSaveStored ? texts.saved : texts.notSaved);
    }
}

void EditorEngine::reportSave (const PresetDatabase::SaveResult& result)
{
    if (result.keptCopy != juce::File())
        logMidiConnection ("Preset database: unreadable file kept as " + result.keptCopy.getFileName());
    if (!result.written && result.message.isNotEmpty())
    {
        logMidiConnection (result.message);
        if (!result.skipped)
            updateStatus (result.message);
    }
}

} // namespace zelvano
