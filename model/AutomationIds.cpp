/*
 * Builds the ids and names of the host's automation parameters and the full list of them.
 * batchesForModel gathers definitions per model and variant, and createAutomationParameterList
 * turns each into an entry, dropping repeated ids. automationIdFor computes the id of one
 * definition from the editor's current state through the same automationToken. The two paths meet
 * only if variantFor yields the variant the batches were built with, so those two functions must
 * change together.
 */
#include "model/AutomationIds.h"
#include "model/PCM70Parameters.h"
#include "protocol/PCM70Spec.h"
#include "model/PCM92Parameters.h"

#include "model/ModelCatalogue.h"
#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"

#include <set>

namespace zelvano::pcmAutomation
{

namespace
{
// Limits only the page and name text, not the prefix before it. Changing it would change ids
// already stored in host projects.
constexpr int idTextLength = 48;
constexpr int nameLength = 100;

// One pass of replace does not rescan what it has just written, so longer runs need the loop: "mix
// / wet" becomes "mix___wet", then "mix__wet", then "mix_wet".
juce::String sanitise (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        out += juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_");
    }
    while (out.contains ("__"))
        out = out.replace ("__", "_");
    return out;
}
} // namespace

juce::String automationToken (int model, int variant, int kind, int type, int offset, const juce::String& page,
                              const juce::String& name)
{
    // The text is cut only after runs are collapsed, so the order of the steps is part of the id.
    // Page "Mix" and name "Wet/Dry" with model 2, variant -1, kind 0, type 1 and offset 12 give
    // "m2_a-1_k0_t1_o12_mix_wet_dry".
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
    // Variant 4 reads "A04"; -1 already has two characters and reads "A-1".
    const auto text = zelvano::ModelCatalogue::modelName (model) + " A" + juce::String (variant).paddedLeft ('0', 2)
                      + " " + page + " " + name;
    return text.substring (0, nameLength);
}

int variantFor (int model, int algorithm, const std::array<int, 4>& machineAlgorithm, const zelvano::ParamDef& d)
{
    switch (model)
    {
    case zelvano::modelPCM80:
    case zelvano::modelPCM81:
        return -1;
    case zelvano::modelPCM92:
    case zelvano::modelPCM96:
        // Each machine runs its own algorithm, so type 3 reads machineAlgorithm[2]. The range
        // check also keeps the index inside the array.
        return d.type >= 1 && d.type <= 4 ? machineAlgorithm[(size_t) (d.type - 1)] : -1;
    default:
        return algorithm;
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

    case zelvano::modelPCM70:
        // Ids come from the firmware-3 rows; ranges also admit firmware 2's values.
        for (int programType = 4; programType <= 14; ++programType)
        {
            auto definitions = zelvano::makePCM70Parameters (programType, 3);
            // Widening takes the outer limits of both: 0..10 and 0..12 would give 0..12. A row
            // without a firmware 2 entry keeps its own range, and rows found only in firmware 2
            // are not added.
            for (auto& d : definitions)
                if (const auto* older = pcm70Display::spec (programType, d.offset, 2))
                {
                    d.min = juce::jmin (d.min, older->min);
                    d.max = juce::jmax (d.max, older->max);
                }
            batches.push_back ({ model, programType, std::move (definitions) });
        }
        break;

    case zelvano::modelPCM92:
    case zelvano::modelPCM96:
        // The batch stores no machine number, so ids of different machines differ only through the
        // definition's own kind, type, offset and text.
        for (int machine = 1; machine <= 4; ++machine)
            for (int algorithm = 1; algorithm <= 11; ++algorithm)
                batches.push_back ({ model, algorithm, zelvano::makePCM92_96Parameters (machine, algorithm) });
        break;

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
            // The set spans all batches, so the first definition also decides the name, range and
            // default for a repeated id.
            if (!seen.insert (id).second)
                continue;
            // The halving rounds down, so a range of 0..99 defaults to 49.
            list.push_back ({ std::move (id), automationName (batch.model, batch.variant, d.page, d.name), d.min, d.max,
                              d.min + (d.max - d.min) / 2 });
        }
    }
    return list;
}

std::vector<zelvano::AutomationParameter> createAutomationParameterList()
{
    std::vector<Batch> batches;
    // Relies on the model constants being consecutive integers. Their order sets the order of the
    // list.
    for (int model = zelvano::modelPCM70; model <= zelvano::modelPCM96; ++model)
        for (auto& b : batchesForModel (model))
            batches.push_back (std::move (b));
    return createAutomationParameterList (batches);
}

} // namespace zelvano::pcmAutomation
