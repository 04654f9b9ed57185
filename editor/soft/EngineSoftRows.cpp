#include "editor/EditorEngine.h"

#include "editor/soft/SoftPresets.h"
#include "model/PCM92Parameters.h"
#include "model/ProgramLists.h"

// The engine's side of the PCM 92/96 local recall memory (SoftRowMemory keeps it) and the machine
// profile: rows, pages, heading and channel of the selected machine and algorithm. Message thread only.

namespace zelvano
{

int EditorEngine::currentSoftPresetKey() const
{
    return softPresets::presetKey (model, deviceIdChoice, bank, preset);
}

void EditorEngine::saveCurrentSoftPresetSnapshot()
{
    if (isSoftRowModel())
        softRows.file (model, currentSoftPresetKey(), values, machineAlgorithm);
}

bool EditorEngine::loadCurrentSoftPresetSnapshot()
{
    if (!isSoftRowModel())
        return false;

    const bool found = softRows.recall (currentSoftPresetKey(), values, machineAlgorithm);
    softAlgorithmChoice = softPresets::clampAlgorithm (machineAlgorithm[(size_t) (selectedSoftMachine() - 1)]);
    rebuildSoftModelProfile (true);
    return found;
}

void EditorEngine::softBaseChannelChanged (int previousChoice)
{
    if (!isSoftRowModel())
        return;

    // Other channels are other machines (or another unit): what is held stays with the old
    // channel's program.
    softRows.claimUnlessOwned (model, softPresets::presetKey (model, previousChoice, bank, preset));
    saveCurrentSoftPresetSnapshot();
    loadCurrentSoftPresetSnapshot();
}

void EditorEngine::buildSoftModelRows()
{
    definitions = makePCM92_96Parameters (selectedSoftMachine(), softAlgorithmChoice);
    pages = programLists::pagesInOrder (definitions);
}

void EditorEngine::rebuildSoftModelProfile (bool resetPage)
{
    if (!isSoftRowModel())
        return;

    buildSoftModelRows();
    if (resetPage || !pages.contains (page))
        page = pages.isEmpty() ? juce::String() : pages[0];

    ui->machineSelectionChanged();
    ui->setAlgorithmTitle (softPresets::profileHeading (model, softAlgorithmChoice));
    showChannel();
    ui->parameterSetChanged();
}

void EditorEngine::selectSoftMachine (int machineId)
{
    if (!isSoftRowModel())
        return;

    machineChoice = juce::jlimit (1, softPresets::machineCount, machineId);
    softAlgorithmChoice = softPresets::clampAlgorithm (machineAlgorithm[(size_t) (selectedSoftMachine() - 1)]);
    rebuildSoftModelProfile (true);
    settingsChanged();
}

void EditorEngine::selectSoftAlgorithm (int algorithmId)
{
    if (!isSoftRowModel())
        return;

    const int chosen = softPresets::clampAlgorithm (algorithmId);
    machineAlgorithm[(size_t) (selectedSoftMachine() - 1)] = chosen;
    softAlgorithmChoice = chosen;
    rebuildSoftModelProfile (true);
    settingsChanged();
}

void EditorEngine::publishSoftRowSiblings (const ParamDef& edited, int value)
{
    for (const auto& d : definitions)
        if (addresses (d, kindSoftRow, edited.type, edited.offset) && (d.page != edited.page || d.name != edited.name))
            publishAutomationValue (d, value, false);
}

} // namespace zelvano
