#pragma once

#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zelvano
{

// The current definitions by automation id, so a host value finds its parameter without working out
// every definition's id. Worked out again only when the list or what its ids depend on (the model,
// the algorithm, the machines' algorithms) changed. Message thread only.
class AutomationIndex
{
public:
    // What the ids of one list depend on; listRevision names the list's content.
    struct Inputs
    {
        unsigned listRevision = 0;
        int model = 0;
        int algorithm = -1;
        std::array<int, 4> machineAlgorithm{};
        bool operator== (const Inputs& other) const noexcept
        {
            return listRevision == other.listRevision && model == other.model && algorithm == other.algorithm
                   && machineAlgorithm == other.machineAlgorithm;
        }
    };

    // Index of the first definition whose id is id, or -1 (a parameter of another model, algorithm
    // or machine).
    int find (const juce::String& id, const std::vector<ParamDef>& definitions, const Inputs& inputs);

private:
    std::unordered_map<juce::String, int> byId;
    std::optional<Inputs> builtFor;
};

} // namespace zelvano
