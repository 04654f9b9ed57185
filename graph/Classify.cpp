/*
 * Maps a parameter's name and page to a curve kind, and a definition to an LFO group. Both compact
 * the text before looking for words, so spaces and punctuation in a name do not matter. classify
 * walks the table from classificationRules in order and stops at the first match, so table order
 * settles names that hold words of several rules.
 */
#include "graph/GraphState.h"
#include "graph/GraphTables.h"
#include "model/PCMDisplay.h"

namespace zelvano::pcmGraph
{
namespace
{
using pcmDisplay::contains;

bool anyIn (const juce::String& text, const std::vector<const char*>& words)
{
    for (auto* w : words)
        if (contains (text, w))
            return true;
    return false;
}

bool anyEqual (const juce::String& text, const std::vector<const char*>& words)
{
    for (auto* w : words)
        if (text == w)
            return true;
    return false;
}

bool matches (const detail::ClassRule& rule, const juce::String& n, const juce::String& p)
{
    bool hit = anyIn (n, rule.nameHas) || anyEqual (n, rule.nameIs) || anyIn (p, rule.pageHas)
               || anyIn (n, rule.nameOrPageHas) || anyIn (p, rule.nameOrPageHas);

    // Tried last, and only for a non-empty list: with hit starting as true, an empty one would
    // match every name.
    if (!hit && !rule.nameHasAll.empty())
    {
        hit = true;
        for (auto* w : rule.nameHasAll)
            hit = hit && contains (n, w);
    }

    // The veto beats every kind of hit: "lfoattack" matches the lfo rule but is dropped by
    // "attack".
    return hit && !anyIn (n, rule.nameHasNone);
}
} // namespace

int classify (const juce::String& name, const juce::String& page, bool isCustomControl)
{
    if (isCustomControl)
        return Kind::plain;

    const auto n = pcmDisplay::compact (pcmDisplay::parameterName (name));
    const auto p = pcmDisplay::compact (page);

    for (const auto& rule : detail::classificationRules())
        if (matches (rule, n, p))
            return rule.kind;

    return Kind::plain;
}

int lfoGroup (const zelvano::ParamDef& def)
{
    const auto n = pcmDisplay::compact (def.name);
    const auto p = pcmDisplay::compact (def.page);

    if (contains (n, "switch2") || contains (n, "sw2"))
        return 4;
    if (contains (n, "switch1") || contains (n, "sw1"))
        return 3;
    // The name is tested first, so "sw2" on a switch page gives 4, not 3.
    if (contains (p, "switch"))
        return 3;
    if (contains (n, "lfo2") || contains (p, "lfo2"))
        return 2;
    return 1;
}

} // namespace zelvano::pcmGraph
