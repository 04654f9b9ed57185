#include "editor/EditorEngine.h"

#include "editor/soft/SoftPresets.h"
#include "model/PCM92Parameters.h"
#include "model/ProgramLists.h"

// The PCM 92/96 local recall memory (the unit cannot be asked for a program, so the editor keeps
// what it last set or received for each one) and the machine profile: rows, pages, heading and
// channel of the selected machine and algorithm. Message thread only.

namespace zelvano
{

int EditorEngine::currentSoftPresetKey() const
{
    return softPresets::presetKey (model, deviceIdChoice, bank, preset);
}

void EditorEngine::saveCurrentSoftPresetSnapshot()
{
    if (!isSoftRowModel())
        return;

    // The bank combo moves the current key while the unit (and so the values held) stays on the
    // program being left: file under the program the values belong to.
    const bool ownerHolds = softValuesOwnerKey >= 0 && softPresets::modelOfKey (softValuesOwnerKey) == model;
    const int key = ownerHolds ? softValuesOwnerKey : currentSoftPresetKey();
    softValuesOwnerKey = key;

    auto snapshot = softPresets::softRowValues (values);
    if (!snapshot.empty())
        softPresetSnapshots[key] = std::move (snapshot);

    for (int m = 1; m <= softPresets::machineCount; ++m)
        softMachineAlgorithms[softPresets::machineAlgorithmKey (key, m)] =
            softPresets::clampAlgorithm (machineAlgorithm[(size_t) (m - 1)]);
}

bool EditorEngine::loadCurrentSoftPresetSnapshot()
{
    if (!isSoftRowModel())
        return false;

    const int key = currentSoftPresetKey();
    const auto snapshot = softPresetSnapshots.find (key);
    const bool found = snapshot != softPresetSnapshots.end();

    for (int m = 1; m <= softPresets::machineCount; ++m)
        if (auto stored = softMachineAlgorithms.find (softPresets::machineAlgorithmKey (key, m));
            stored != softMachineAlgorithms.end())
            machineAlgorithm[(size_t) (m - 1)] = softPresets::clampAlgorithm (stored->second);

    softAlgorithmChoice = softPresets::clampAlgorithm (machineAlgorithm[(size_t) (selectedSoftMachine() - 1)]);

    for (auto it = values.begin(); it != values.end();)
        it = softPresets::isSoftRowValueKey (it->first) ? values.erase (it) : std::next (it);
    if (found)
        for (const auto& [valueKey, value] : snapshot->second)
            values[valueKey] = value;

    softValuesOwnerKey = key;
    rebuildSoftModelProfile (true);
    return found;
}

void EditorEngine::softBaseChannelChanged (int previousChoice)
{
    if (!isSoftRowModel())
        return;

    // Other channels are other machines (or another unit): what is held stays with the old
    // channel's program.
    if (softValuesOwnerKey < 0 || softPresets::modelOfKey (softValuesOwnerKey) != model)
        softValuesOwnerKey = softPresets::presetKey (model, previousChoice, bank, preset);
    saveCurrentSoftPresetSnapshot();
    loadCurrentSoftPresetSnapshot();
}

void EditorEngine::rebuildSoftModelProfile (bool resetPage)
{
    if (!isSoftRowModel())
        return;

    const int machine = selectedSoftMachine();
    definitions = makePCM92_96Parameters (machine, softAlgorithmChoice);
    pages = programLists::pagesInOrder (definitions);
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
    publishMidiSettings();
}

void EditorEngine::selectSoftAlgorithm (int algorithmId)
{
    if (!isSoftRowModel())
        return;

    const int chosen = softPresets::clampAlgorithm (algorithmId);
    machineAlgorithm[(size_t) (selectedSoftMachine() - 1)] = chosen;
    softAlgorithmChoice = chosen;
    rebuildSoftModelProfile (true);
    publishMidiSettings();
}

void EditorEngine::publishSoftRowSiblings (const ParamDef& edited, int value)
{
    for (const auto& d : definitions)
        if (d.kind == kindSoftRow && d.type == edited.type && d.offset == edited.offset
            && (d.page != edited.page || d.name != edited.name))
            publishAutomationValue (d, value, false);
}

} // namespace zelvano
