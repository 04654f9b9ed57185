// The engine's side of the preset database: which file belongs to the current selection, and
// reading and writing its two maps.

#include "editor/EditorEngine.h"
#include "editor/programs/PresetDatabase.h"

namespace zelvano
{

namespace
{
PresetDatabase::Target databaseTarget (const EditorEngine& engine)
{
    return { engine.getModel(), engine.getDeviceIdChoice(), engine.getPcm70Firmware() };
}
} // namespace

juce::File EditorEngine::factoryDatabaseFile() const
{
    return PresetDatabase (presetDatabaseFolder).fileFor (databaseTarget (*this));
}

void EditorEngine::loadFactoryDatabase()
{
    PresetDatabase database (presetDatabaseFolder);
    const auto result = database.load (databaseTarget (*this), presetDatabase, algorithmDefinitions);
    if (result.message.isNotEmpty())
    {
        // A file that could not be used is worth telling: its programs are not shown.
        logMidiConnection (result.message);
        updateStatus (result.message);
    }
}

bool EditorEngine::saveFactoryDatabase()
{
    return saveFactoryDatabaseTo (databaseTarget (*this));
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
    if (databaseWriter != nullptr)
        for (const auto& result : databaseWriter->takeResults())
            reportSave (result);
}

void EditorEngine::reportSave (const PresetDatabase::SaveResult& result)
{
    if (result.keptCopy != juce::File())
        logMidiConnection ("Preset database: unreadable file kept as " + result.keptCopy.getFileName());
    if (! result.written && result.message.isNotEmpty())
    {
        logMidiConnection (result.message);
        if (! result.skipped)
            updateStatus (result.message);
    }
}

} // namespace zelvano
