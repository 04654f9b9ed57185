#include "editor/settings/EngineSettingsModelSwitch.h"
#include "editor/soft/SoftPresets.h"

#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"
#include "model/ProgramLists.h"

namespace zelvano
{

void EditorEngine::resetForModel (int newModel)
{
    // Every activity of the previous model ends here without a message of its own.
    resetDuplexGuard();
    clearDisplayCache();
    displayRefreshPending = false;
    endActivity (Activity::projectRestore, ActivityEnd::modelChange);
    hostAutomation.dropHeld();

    model = newModel;
    bank = 0;
    preset = 0;
    algorithm = -1;
    endReads (ActivityEnd::modelChange);
    resetRequestTracker();
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    syncWalk.resetProgress();

    clearOutgoing();
    values.clear();
    adoptCurrentSoftPresetKey();
    localEdits.clear();
    tempoFlags.clear();
    // A keyword is a value of the program shown; the new model starts without one.
    keywords = { { 0, 0, 0, 0 } };
    programStore.clear();

    // The same position in the new list where it exists (a PCM 70 takes the last channel for a high ID).
    const int deviceItems = programLists::deviceIdItems (newModel).size();
    deviceIdChoice = juce::jlimit (1, juce::jmax (1, deviceItems), deviceIdChoice);

    definitions.clear();
    pages.clear();
    switch (newModel)
    {
    case modelPCM80:
    case modelPCM81:
        definitions = makePCM80Parameters();
        pages = pcm80Pages();
        break;
    case modelPCM90:
    case modelPCM91:
        algorithm = 4;
        definitions = makePCM90AlgorithmParameters (4);
        refreshPagesFromParameters();
        break;
    case modelPCM70:
        setPCM70ProgramType (7); // CONCERT HALL
        break;
    default:
        if (machineChoice < 1 || machineChoice > 4)
            machineChoice = 1;
        softAlgorithmChoice = softPresets::clampAlgorithm (softAlgorithmChoice);
        buildSoftModelRows();
        break;
    }
    page = programLists::firstPage (newModel, pages);

    const auto modelName = currentModelName();
    if (isSoftRowModel())
    {
        ui->setAlgorithmTitle (softPresets::profileHeading (model, softAlgorithmChoice));
    }
    else
    {
        ui->setAlgorithmTitle (modelName + " READY");
        loadFactoryDatabase();
        programStore.learnBuiltIn (newModel);
        if (newModel == modelPCM90 || newModel == modelPCM91)
            ui->setAlgorithmTitle (algorithmName (algorithm) + " - OFFLINE MAP");
        else
            applyStoredPreset (0, 0); // shows its values and algorithm at once
    }
    refreshDisplayContexts();
}

} // namespace zelvano
