/*
 * Files and recalls the Soft Row values of the session's program and rebuilds the machine profile
 * whenever the program, channel, machine or algorithm changes. Each path updates the shared
 * SessionState first, then builds the rows and lastly reports to the root, which can therefore
 * read the finished state. The recall memory decides by its owner key which program the held
 * values are filed under.
 */
#include "editor/soft/SoftRows.h"

#include "editor/soft/SoftPresets.h"
#include "model/PCM92Parameters.h"

namespace zelvano
{

int SoftRows::currentPresetKey() const
{
    return softPresets::presetKey (state.model, state.deviceIdChoice, state.bank, state.preset);
}

void SoftRows::saveCurrentSnapshot()
{
    if (state.isSoftRowModel())
        memory.file (state.model, currentPresetKey(), state.values, state.machineAlgorithm);
}

bool SoftRows::loadCurrentSnapshot()
{
    if (!state.isSoftRowModel())
        return false;

    const bool found = memory.recall (currentPresetKey(), state.values, state.machineAlgorithm);
    // Has to follow recall, which may change machineAlgorithm, and precede the rebuild, which
    // takes its rows and heading from softAlgorithmChoice.
    followMachineAlgorithm();
    rebuildProfile (true);
    return found;
}

void SoftRows::followMachineAlgorithm()
{
    // Machines count from 1 and the array from 0, so machine 3 reads element 2.
    state.softAlgorithmChoice =
        softPresets::clampAlgorithm (state.machineAlgorithm[(size_t) (state.selectedSoftMachine() - 1)]);
}

void SoftRows::baseChannelChanged (int previousChoice)
{
    if (!state.isSoftRowModel())
        return;

    // Other channels are other machines (or another unit): what is held stays with the old
    // channel's program.
    memory.claimUnlessOwned (state.model,
                             softPresets::presetKey (state.model, previousChoice, state.bank, state.preset));
    // With the old channel's key claimed, this files there and not under the new channel; loading
    // first would overwrite the held values.
    saveCurrentSnapshot();
    loadCurrentSnapshot();
}

void SoftRows::buildRows()
{
    state.installParameters (makePCM92_96Parameters (state.selectedSoftMachine(), state.softAlgorithmChoice));
}

void SoftRows::rebuildProfile (bool resetPage)
{
    if (!state.isSoftRowModel())
        return;

    buildRows();
    if (resetPage)
        state.page = state.pages[0];

    root.softProfileChanged (softPresets::profileHeading (state.model, state.softAlgorithmChoice));
}

void SoftRows::selectMachine (int machineId)
{
    if (!state.isSoftRowModel())
        return;

    // An id outside 1..4 goes to the nearest machine, so 7 selects machine 4.
    state.machineChoice = juce::jlimit (1, softPresets::machineCount, machineId);
    followMachineAlgorithm();
    rebuildProfile (true);
    root.settingsChanged();
}

void SoftRows::selectAlgorithm (int algorithmId)
{
    if (!state.isSoftRowModel())
        return;

    const int chosen = softPresets::clampAlgorithm (algorithmId);
    // Written both to the machine's own slot and to the current choice; with the choice alone, the
    // next followMachineAlgorithm would bring the old algorithm back.
    state.machineAlgorithm[(size_t) (state.selectedSoftMachine() - 1)] = chosen;
    state.softAlgorithmChoice = chosen;
    rebuildProfile (true);
    root.settingsChanged();
}

void SoftRows::publishSiblings (const ParamDef& edited, int value)
{
    // Comparing page and name keeps the edited row from being reported as its own sibling.
    for (const auto& d : state.definitions)
        if (addresses (d, kindSoftRow, edited.type, edited.offset) && (d.page != edited.page || d.name != edited.name))
            root.softRowSiblingFollows (d, value);
}

} // namespace zelvano
