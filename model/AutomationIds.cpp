#include "model/AutomationIds.h"

#include "model/ModelCatalogue.h"
#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"

#include <set>

namespace pcmAutomation
{

namespace
{
constexpr int idTextLength = 48;
constexpr int nameLength = 100;

juce::String sanitise (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        out += juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_");
    }
    while (out.contains ("__"))
        out = out.replace ("__", "_");
    return out;
}
} // namespace

juce::String automationToken (int model, int variant, int kind, int type, int offset,
                              const juce::String& page, const juce::String& name)
{
    const auto text = sanitise ((page + "_" + name).toLowerCase());
    return "m" + juce::String (model) + "_a" + juce::String (variant) + "_k" + juce::String (kind) + "_t"
           + juce::String (type) + "_o" + juce::String (offset) + "_" + text.substring (0, idTextLength);
}

juce::String automationToken (int model, int variant, const zelvano::ParamDef& d)
{
    return automationToken (model, variant, d.kind, d.type, d.offset, d.page, d.name);
}

juce::String automationName (int model, int variant, const juce::String& page, const juce::String& name)
{
    const auto text = zelvano::ModelCatalogue::modelName (model) + " A" + juce::String (variant).paddedLeft ('0', 2)
                      + " " + page + " " + name;
    return text.substring (0, nameLength);
}

int variantFor (int model, int algorithm, const std::array<int, 4>& machineAlgorithm, const zelvano::ParamDef& d)
{
    switch (model)
    {
        case zelvano::modelPCM80:
        case zelvano::modelPCM81: return -1;
        case zelvano::modelPCM92:
        case zelvano::modelPCM96: return d.type >= 1 && d.type <= 4 ? machineAlgorithm[(size_t) (d.type - 1)] : -1;
        default: return algorithm;
    }
}

juce::String automationIdFor (int model, int algorithm, const std::array<int, 4>& machineAlgorithm,
                              const zelvano::ParamDef& d)
{
    return automationToken (model, variantFor (model, algorithm, machineAlgorithm, d), d);
}

std::vector<Batch> batchesForModel (int model)
{
    std::vector<Batch> batches;
    switch (model)
    {
        case zelvano::modelPCM80:
        case zelvano::modelPCM81:
            batches.push_back ({ model, -1, zelvano::makePCM80Parameters() });
            break;

        case zelvano::modelPCM90:
        case zelvano::modelPCM91:
            for (int algorithm = 0; algorithm <= (model == zelvano::modelPCM90 ? 4 : 14); ++algorithm)
                batches.push_back ({ model, algorithm, zelvano::makePCM90AlgorithmParameters (algorithm) });
            break;

        // The PCM 70 and PCM 92/96 sets are built by their own parameter builders; their batches are
        // added here as those builders are linked in.
        default:
            break;
    }
    return batches;
}

std::vector<zelvano::AutomationParameter> createAutomationParameterList (const std::vector<Batch>& batches)
{
    std::set<juce::String> seen;
    std::vector<zelvano::AutomationParameter> list;
    for (const auto& batch : batches)
    {
        for (const auto& d : batch.definitions)
        {
            auto id = automationToken (batch.model, batch.variant, d);
            if (! seen.insert (id).second)
                continue;
            list.push_back ({ std::move (id), automationName (batch.model, batch.variant, d.page, d.name),
                              d.min, d.max, d.min + (d.max - d.min) / 2 });
        }
    }
    return list;
}

std::vector<zelvano::AutomationParameter> createAutomationParameterList()
{
    std::vector<Batch> batches;
    for (int model = zelvano::modelPCM70; model <= zelvano::modelPCM96; ++model)
        for (auto& b : batchesForModel (model))
            batches.push_back (std::move (b));
    return createAutomationParameterList (batches);
}

} // namespace pcmAutomation
