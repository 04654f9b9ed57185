#include "editor/EditorEngine.h"

// Stand-ins for operations that land in their own files (read-back, factory sync,
// preset database, parameter reads and specification load, soft-row presets).
// Each is removed from here when its real body arrives.

namespace zelvano
{

//==============================================================================
// Soft-row presets
void EditorEngine::saveCurrentSoftPresetSnapshot() {}

bool EditorEngine::loadCurrentSoftPresetSnapshot()
{
    return false;
}

//==============================================================================
// Program recall and read-back
void EditorEngine::stepReadBack (double) {}

void EditorEngine::recallPreset() {}

void EditorEngine::requestCurrentEffect (bool current)
{
    if (! isOutputOpen())
        return;
    if (unansweredCount >= 3)
        resetRequestTracker (true);
    if (isSoftRowModel())
        return;
    if (isPcm70())
    {
        queueMessage (pcm91::makePCM70EffectRequest ((juce::uint8) (juce::jlimit (1, 16, deviceIdChoice) - 1), true, 50));
        return;
    }
    const std::array<juce::uint8, 5> address { { current ? (juce::uint8) 0x7F : (juce::uint8) bank,
                                                 current ? (juce::uint8) 0x7F : (juce::uint8) preset, 0, 0, 0 } };
    queueMessage (pcm91::makeDataRequest (currentProductCode(), deviceByte(), pcm91::typeEffectDump, address));
}

void EditorEngine::readHardwareSound() {}

void EditorEngine::resendCurrentState() {}

bool EditorEngine::applyStoredPreset (int bankNumber, int presetNumber)
{
    auto stored = presetDatabase.find (bankNumber * 50 + presetNumber);
    if (stored == presetDatabase.end())
        return false;
    applyEffectData (stored->second);
    return true;
}

void EditorEngine::applyEffectData (const pcm91::EffectDump& dump)
{
    clearDisplayCache();
    algorithm = dump.algorithm;
    values.clear();
    tempoFlags.clear();
    for (int i = 0; i < pcm91::type1Count; ++i)
    {
        values[0x100 + i] = dump.type1[(size_t) i];
        if (! isPcm70())
            tempoFlags[0x100 + i] = dump.tempo[(size_t) i];
    }
    for (int j = 0; j < pcm91::type2Count; ++j)
        values[0x200 + j] = dump.type2[(size_t) j];
    keywords = dump.keywords;
    ui->parameterSetChanged();
}

//==============================================================================
// Factory sync
void EditorEngine::stepFactorySync (double) {}
void EditorEngine::startFactoryPresetSync() {}
void EditorEngine::beginFactorySyncPreset() {}
void EditorEngine::advanceFactorySync() {}

//==============================================================================
// Preset database
juce::File EditorEngine::factoryDatabaseFile() const
{
    return presetDatabaseFolder.getChildFile (currentModelName() + "_Device_ID_0_Presets.json");
}

void EditorEngine::loadFactoryDatabase() {}
void EditorEngine::saveFactoryDatabase() {}

//==============================================================================
// Parameter reads and specification load
void EditorEngine::stepSpecLoad (double) {}

void EditorEngine::requestVisibleValues() {}

void EditorEngine::requestParameterDisplay (const ParamDef& definition)
{
    if (! isOutputOpen() || isPcm70() || isSoftRowModel() || syncActive || readBackState > 0
        || definition.kind != kindSysEx)
        return;
    const std::array<juce::uint8, 5> address { { (juce::uint8) definition.type, (juce::uint8) definition.offset, 0, 0,
                                                 0 } };
    queueMessage (pcm91::makeDataRequest (currentProductCode(), deviceByte(), pcm91::typeParameterDisplay, address));
}

void EditorEngine::requestAllParameterDisplays (bool displaysOnly)
{
    if (! isInputOpen() || ! isOutputOpen() || isPcm70() || isSoftRowModel() || syncActive || readBackState > 0)
        return;
    if (unansweredCount >= 3)
        resetRequestTracker (true);
    readyPending = true;
    ui->setStateText ("READING");
    std::set<int> asked;
    for (const auto& definition : definitions)
    {
        if (definition.kind != kindSysEx || definition.min >= definition.max
            || ! asked.insert (paramKey (definition)).second)
            continue;
        if (! displaysOnly)
        {
            const std::array<juce::uint8, 5> address { { (juce::uint8) definition.type,
                                                         (juce::uint8) definition.offset, 0, 0, 0 } };
            queueMessage (pcm91::makeDataRequest (currentProductCode(), deviceByte(), pcm91::typeParameterValue,
                                                  address));
        }
        requestParameterDisplay (definition);
    }
}

void EditorEngine::requestCurrentParameterSpecs() {}
void EditorEngine::finishDynamicParameterLoad() {}

//==============================================================================
// Parameter model
void EditorEngine::refreshPagesFromParameters() {}

juce::String EditorEngine::pageForParameter (const juce::String& row, const juce::String&) const
{
    return row;
}

} // namespace zelvano
