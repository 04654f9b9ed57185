/*
 * Finds a parameter's position by automation id through a hash map that the lookup itself refills
 * when its inputs differ.
 */
#include "editor/settings/AutomationIndex.h"

#include "model/AutomationIds.h"

namespace zelvano
{

int AutomationIndex::find (const juce::String& id, const std::vector<ParamDef>& definitions, const Inputs& inputs)
{
    // Only inputs is compared, not definitions: a list changed under the same listRevision would
    // still be answered with the old positions.
    if (!builtFor || !(*builtFor == inputs))
    {
        byId.clear();
        byId.reserve (definitions.size());
        for (size_t i = 0; i < definitions.size(); ++i) // emplace keeps the first of equal ids
            byId.emplace (pcmAutomation::automationIdFor (inputs.model, inputs.algorithm, inputs.machineAlgorithm,
                                                          definitions[i]),
                          (int) i);
        builtFor = inputs;
    }
    const auto found = byId.find (id);
    return found != byId.end() ? found->second : -1;
}

} // namespace zelvano
