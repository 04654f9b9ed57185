#include "graph/GraphState.h"
#include "graph/GraphTables.h"
#include "graph/GraphText.h"

namespace pcmGraph
{
namespace
{
using detail::contains;

bool anyIn (const std::string& text, const std::vector<const char*>& words)
{
    for (auto* w : words)
        if (contains (text, w))
            return true;
    return false;
}

bool anyEqual (const std::string& text, const std::vector<const char*>& words)
{
    for (auto* w : words)
        if (text == w)
            return true;
    return false;
}

bool matches (const detail::ClassRule& rule, const std::string& n, const std::string& p)
{
    bool hit = anyIn (n, rule.nameHas) || anyEqual (n, rule.nameIs) || anyIn (p, rule.pageHas)
               || anyIn (n, rule.nameOrPageHas) || anyIn (p, rule.nameOrPageHas);

    if (! hit && ! rule.nameHasAll.empty())
    {
        hit = true;
        for (auto* w : rule.nameHasAll)
            hit = hit && contains (n, w);
    }

    return hit && ! anyIn (n, rule.nameHasNone);
}
} // namespace

int classify (const std::string& name, const std::string& page, bool isCustomControl)
{
    if (isCustomControl)
        return Kind::plain;

    const auto n = detail::compact (detail::parameterName (name));
    const auto p = detail::compact (page);

    for (const auto& rule : detail::classificationRules())
        if (matches (rule, n, p))
            return rule.kind;

    return Kind::plain;
}

int lfoGroup (const zelvano::ParamDef& def)
{
    const auto n = detail::compact (def.name.toStdString());
    const auto p = detail::compact (def.page.toStdString());

    if (contains (n, "switch2") || contains (n, "sw2"))
        return 4;
    if (contains (n, "switch1") || contains (n, "sw1"))
        return 3;
    if (contains (p, "switch"))
        return 3;
    if (contains (n, "lfo2") || contains (p, "lfo2"))
        return 2;
    return 1;
}

} // namespace pcmGraph
