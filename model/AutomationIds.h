#pragma once

#include "model/ParamDef.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <vector>

namespace zelvano
{

// One host automation parameter. The id is stored in host projects: it must never change.
struct AutomationParameter
{
    juce::String id;
    juce::String name;
    int min = 0;
    int max = 0;
    int defaultValue = 0; // min + (max - min) / 2
};

// How the editor reports to its host. Both empty in the standalone application.
struct AutomationCallbacks
{
    // A value changed in the editor (gesture true for the user's own edit) or came from the unit (false).
    std::function<void (const juce::String& id, int value, bool gesture)> parameterEdited;
    // A new MIDI_SETTINGS tree was published.
    std::function<void (const juce::ValueTree& settings)> midiSettingsChanged;
};

} // namespace zelvano

namespace zelvano::pcmAutomation
{

// The automation id: "m<model>_a<variant>_k<kind>_t<type>_o<offset>_" + the first 48 characters of
// the page and name, lower-cased, every non letter-or-digit turned into "_", runs of "_" collapsed.
juce::String automationToken (int model, int variant, int kind, int type, int offset, const juce::String& page,
                              const juce::String& name);
juce::String automationToken (int model, int variant, const zelvano::ParamDef& definition);

// The display name: model text, " A", the variant padded to two characters, page and name; at most
// 100 characters.
juce::String automationName (int model, int variant, const juce::String& page, const juce::String& name);

// The variant of a definition in the editor's current state: the PCM 70's program type or the
// PCM 90/91 algorithm; -1 on the PCM 80/81; on the PCM 92/96 the algorithm of the definition's
// machine (machineAlgorithm[type - 1] for type 1..4, else -1).
int variantFor (int model, int algorithm, const std::array<int, 4>& machineAlgorithm,
                const zelvano::ParamDef& definition);

// The id of a definition in the editor's current state (variantFor, then automationToken).
juce::String automationIdFor (int model, int algorithm, const std::array<int, 4>& machineAlgorithm,
                              const zelvano::ParamDef& definition);

// One model variant's definitions, as the host list walks them.
struct Batch
{
    int model = 0;
    int variant = -1;
    std::vector<zelvano::ParamDef> definitions;
};

// The batches of one model, in list order. The PCM 80..91 come from the built-in tables here; the
// PCM 70 (program types 4..14, firmware-3 rows widened to the firmware-2 ranges) and the PCM 92/96
// (machine 1..4 x algorithm 1..11) join through their own builders in AutomationIds.cpp.
std::vector<Batch> batchesForModel (int model);

// The list the plug-in registers: every batch of models 1..7 in order; a definition whose id was
// already listed is skipped (the first wins). Needs no editor; any thread.
std::vector<zelvano::AutomationParameter> createAutomationParameterList();

// The same walk over given batches (used by createAutomationParameterList, and by tests).
std::vector<zelvano::AutomationParameter> createAutomationParameterList (const std::vector<Batch>& batches);

} // namespace zelvano::pcmAutomation
