// The window-free part of a model switch: every activity of the previous model ends, its parameter
// set, page and database are installed.

#include "editor/EditorEngine.h"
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
    displayTexts.clear();
    events.cancelDisplayRefresh();
    endActivity (Activity::projectRestore, ActivityEnd::modelChange);
    settingsPublisher.dropHeldHostValues();

    state.model = newModel;
    state.bank = 0;
    state.preset = 0;
    state.algorithm = -1;
    endReads (ActivityEnd::modelChange);
    resetRequestTracker();
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    factorySync.walk().resetProgress();

    link.queue().clear();
    state.values.clear();
    softRows.adoptCurrentKey();
    link.localEdits().clear();
    state.tempoFlags.clear();
    // A keyword is a value of the program shown; the new model starts without one.
    state.keywords = { { 0, 0, 0, 0 } };
    databaseSaves.store().clear();

    // The same position in the new list where it exists (a PCM 70 takes the last channel for a high ID).
    const int deviceItems = programLists::deviceIdItems (newModel).size();
    state.deviceIdChoice = juce::jlimit (1, juce::jmax (1, deviceItems), state.deviceIdChoice);

    state.definitions.clear();
    state.pages.clear();
    switch (newModel)
    {
    case modelPCM80:
    case modelPCM81:
        state.installParameters (makePCM80Parameters());
        break;
    case modelPCM90:
    case modelPCM91:
        state.algorithm = 4;
        state.installParameters (makePCM90AlgorithmParameters (4));
        break;
    case modelPCM70:
        programReader.setPCM70ProgramType (7); // CONCERT HALL
        break;
    default:
        if (state.machineChoice < 1 || state.machineChoice > 4)
            state.machineChoice = 1;
        state.softAlgorithmChoice = softPresets::clampAlgorithm (state.softAlgorithmChoice);
        softRows.buildRows();
        break;
    }
    state.page = programLists::firstPage (newModel, state.pages);

    const auto modelName = state.currentModelName();
    if (state.isSoftRowModel())
    {
        ui->setAlgorithmTitle (softPresets::profileHeading (state.model, state.softAlgorithmChoice));
    }
    else
    {
        ui->setAlgorithmTitle (modelName + " READY");
        databaseSaves.load();
        databaseSaves.store().learnBuiltIn (newModel);
        if (newModel == modelPCM90 || newModel == modelPCM91)
            ui->setAlgorithmTitle (state.algorithmName (state.algorithm) + " - OFFLINE MAP");
        else
            programReader.applyStoredPreset (0, 0); // shows its values and algorithm at once
    }
    refreshDisplayContexts();
}

} // namespace zelvano
