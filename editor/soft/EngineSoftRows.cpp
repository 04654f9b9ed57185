/*
 * Connects the engine's session state to the recall memory and the user interface for Soft Row
 * models. A change of program, channel, machine or algorithm first updates the state, then
 * rebuildSoftModelProfile derives the rows and pages from it and tells the interface.
 * machineAlgorithm holds one algorithm per machine, while softAlgorithmChoice mirrors that of the
 * selected machine and has to be set before the rows are built.
 */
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
    return softPresets::presetKey (state.model, state.deviceIdChoice, state.bank, state.preset);
}

// The current key is merely a proposal: file keeps using the owner's key while the owner belongs
// to this model.
void EditorEngine::saveCurrentSoftPresetSnapshot()
{
    if (state.isSoftRowModel())
        softRows.file (state.model, currentSoftPresetKey(), state.values, state.machineAlgorithm);
}

bool EditorEngine::loadCurrentSoftPresetSnapshot()
{
    if (!state.isSoftRowModel())
        return false;

    // recall also changes machineAlgorithm, so the choice is read from it afterwards. When no
    // values are filed, the Soft Row entries are still removed from state.values.
    const bool found = softRows.recall (currentSoftPresetKey(), state.values, state.machineAlgorithm);
    state.softAlgorithmChoice =
        softPresets::clampAlgorithm (state.machineAlgorithm[(size_t) (state.selectedSoftMachine() - 1)]);
    rebuildSoftModelProfile (true);
    return found;
}

void EditorEngine::softBaseChannelChanged (int previousChoice)
{
    if (!state.isSoftRowModel())
        return;

    // Other channels are other machines (or another unit): what is held stays with the old
    // channel's program.
    softRows.claimUnlessOwned (state.model,
                               softPresets::presetKey (state.model, previousChoice, state.bank, state.preset));
    // Save before load: recall replaces the held values and moves the owner to the new channel's
    // key.
    saveCurrentSoftPresetSnapshot();
    loadCurrentSoftPresetSnapshot();
}

void EditorEngine::buildSoftModelRows()
{
    state.definitions = makePCM92_96Parameters (state.selectedSoftMachine(), state.softAlgorithmChoice);
    state.pages = programLists::pagesInOrder (state.definitions);
}

void EditorEngine::rebuildSoftModelProfile (bool resetPage)
{
    if (!state.isSoftRowModel())
        return;

    // The rows come first, since the page check and the interface calls below rely on the new
    // list.
    buildSoftModelRows();
    if (resetPage || !state.pages.contains (state.page))
        state.page = state.pages.isEmpty() ? juce::String() : state.pages[0];

    ui->machineSelectionChanged();
    ui->setAlgorithmTitle (softPresets::profileHeading (state.model, state.softAlgorithmChoice));
    showChannel();
    ui->parameterSetChanged();
}

void EditorEngine::selectSoftMachine (int machineId)
{
    if (!state.isSoftRowModel())
        return;

    state.machineChoice = juce::jlimit (1, softPresets::machineCount, machineId);
    state.softAlgorithmChoice =
        softPresets::clampAlgorithm (state.machineAlgorithm[(size_t) (state.selectedSoftMachine() - 1)]);
    rebuildSoftModelProfile (true);
    settingsChanged();
}

void EditorEngine::selectSoftAlgorithm (int algorithmId)
{
    if (!state.isSoftRowModel())
        return;

    const int chosen = softPresets::clampAlgorithm (algorithmId);
    // Kept per machine as well, so that selectSoftMachine finds this algorithm again when the
    // machine is next selected.
    state.machineAlgorithm[(size_t) (state.selectedSoftMachine() - 1)] = chosen;
    state.softAlgorithmChoice = chosen;
    rebuildSoftModelProfile (true);
    settingsChanged();
}

void EditorEngine::publishSoftRowSiblings (const ParamDef& edited, int value)
{
    // The edited row itself is left out: a sibling has the same type and offset but differs in
    // page or name.
    for (const auto& d : state.definitions)
        if (addresses (d, kindSoftRow, edited.type, edited.offset) && (d.page != edited.page || d.name != edited.name))
            publishAutomationValue (d, value, false);
}

} // namespace zelvano
