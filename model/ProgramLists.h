#pragma once

#include "model/ModelCatalogue.h"
#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// The item lists of the editor's selection combos and the texts that change with the model,
// without any widget: the window fills its combos from these.
namespace zelvano::programLists
{
// Bank combo items, in order; ids are index + 1. Models outside 1..7 get the PCM 92 list.
juce::StringArray bankItems (int model);

// Name of the program stored in the preset database under bank x 50 + program; empty when none.
using StoredName = std::function<juce::String (int databaseKey)>;

// Program combo items for the catalogue's model, bank and PCM 70 firmware; ids are index + 1.
juce::StringArray programItems (const ModelCatalogue& catalogue, const StoredName& storedName);

// Device-ID combo: channels "1".."16" (id = channel) on the PCM 70/92/96, else "0".."126" (id = ID + 1).
juce::StringArray deviceIdItems (int model);
juce::String deviceIdCaption (int model);

// "Sync N Factory Presets", or the PCM 92/96 note that no sync exists.
juce::String syncButtonText (int model, int factoryPresetCount);
// Progress bar text before a sync: "0 / N (0.0%)".
juce::String idleProgressText (int factoryPresetCount);

// "ZELVANO <version> - PCM91 PROFILE"
juce::String versionText (const juce::String& modelName);

// Pages of definitions in order of first appearance.
juce::StringArray pagesInOrder (const std::vector<ParamDef>& definitions);

// The page shown after a model switch: "Time A" on the PCM 90/91 when present, else the first (or empty).
juce::String firstPage (int model, const juce::StringArray& pages);

// The definitions a page shows as rows: list order, at most twelve.
std::vector<ParamDef> rowsOfPage (const std::vector<ParamDef>& definitions, const juce::String& page);

constexpr int maxRowsPerPage = 12;
} // namespace zelvano::programLists
