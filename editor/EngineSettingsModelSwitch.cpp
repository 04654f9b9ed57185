/*
 * Moves an engine to another model in a fixed order: it drops what belongs to the old exchange,
 * resets the selection and values, installs the new model's definitions and pages, then seeds
 * stored data and refreshes the display contexts. Later stages read what earlier ones left: the
 * first page is chosen from the new page list, and the contexts are worked out from the new
 * definitions and values.
 */
#include "editor/EngineSettingsModelSwitch.h"

#include "model/PCM70Parameters.h"
#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"
#include "model/ProgramLists.h"

namespace zelvano
{

void switchModelWithoutWindow (EditorEngine &e, int newModel)
{
    e.resetDuplexGuard ();
    e.clearDisplayCache ();
    e.displayRefreshPending = false;
    e.projectRestorePending = false;
    e.heldAutomation.clear ();

    e.model = newModel;
    e.bank = 0;
    e.preset = 0;
    e.algorithm = -1;
    e.endReadBackAndSpecLoad ();
    e.resetRequestTracker ();
    e.stopFactorySyncState ();
    e.syncProgress = 0.0;

    e.clearOutgoing ();
    e.values.clear ();
    e.pendingLocal.clear ();
    e.tempoFlags.clear ();
    e.keywords = {{0, 0, 0, 0}};
    e.presetDatabase.clear ();
    e.algorithmDefinitions.clear ();

    const int deviceItems = programLists::deviceIdItems (newModel).size ();
    // The choice counts from 1 and the new model may list fewer ids, so it is pulled into range.
    // The inner jmax keeps the upper bound at 1 for an empty list: a choice of 5 against no items
    // becomes 1.
    e.deviceIdChoice = juce::jlimit (1, juce::jmax (1, deviceItems), e.deviceIdChoice);

    e.definitions.clear ();
    e.pages.clear ();
    switch (newModel)
    {
    case modelPCM80:
    case modelPCM81:
        e.definitions = makePCM80Parameters ();
        e.pages = pcm80Pages ();
        break;
    case modelPCM90:
    case modelPCM91:
        // The same number goes to the field and to the builder below, so the two have to change
        // together.
        e.algorithm = 4;
        e.definitions = makePCM90AlgorithmParameters (4);
        refreshPagesFromParameters (newModel, e.definitions, e.pages, e.page);
        break;
    case modelPCM70:
        e.algorithm = 7;
        e.definitions = makePCM70Parameters (7, e.pcm70Firmware);
        e.pages = programLists::pagesInOrder (e.definitions);
        break;
    default:
        break; // the soft rows are built by the window's machine and algorithm choice
    }
    e.page = programLists::firstPage (newModel, e.pages);

    if (!e.isSoftRowModel ())
    {
        e.loadFactoryDatabase ();
        seedPCM90AlgorithmDefinitions (newModel, e.algorithmDefinitions);
        if (newModel != modelPCM90 && newModel != modelPCM91)
            e.applyStoredPreset (0, 0);
    }
    e.refreshDisplayContexts ();
}

} // namespace zelvano
