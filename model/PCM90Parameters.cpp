#include "model/PCM90Parameters.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace zelvano
{

std::vector<ParamDef> makeRandomHallParameters()
{
    return makeDefinitions (randomHallTable::rows, (int) std::size (randomHallTable::rows));
}

namespace
{
std::vector<ParamDef> buildPCM90AlgorithmParameters (int algorithm)
{
    if (algorithm == 0)
        return makeRandomHallParameters();

    std::vector<ParamDef> defs;
    for (const auto& entry : pcm90Maps::parameters)
    {
        if (entry.algorithm != algorithm)
            continue;

        ParamDef d;
        d.page = pageForParameterForModel (modelPCM91, entry.hardwarePage, entry.name);
        d.name = entry.name;
        d.type = 1;
        d.offset = entry.offset;
        d.max = entry.maximum;
        defs.push_back (d);
    }

    for (auto& d : nonAlgorithmRowsForModel (modelPCM91))
        defs.push_back (std::move (d));
    return defs;
}
} // namespace

std::vector<ParamDef> makePCM90AlgorithmParameters (int algorithm)
{
    // The lists never change: each model switch to a PCM 90/91 (three at start-up) asked for all
    // fifteen, and the page rules' text matching was most of the switch. Built once, copied after.
    constexpr int builtIn = 15;
    static const auto lists = []
    {
        std::vector<std::vector<ParamDef>> all;
        for (int a = 0; a < builtIn; ++a)
            all.push_back (buildPCM90AlgorithmParameters (a));
        return all;
    }();
    if (algorithm >= 0 && algorithm < builtIn)
        return lists[(size_t) algorithm];
    return buildPCM90AlgorithmParameters (algorithm);
}

std::vector<ParamDef> nonAlgorithmRowsForModel (int model)
{
    std::vector<ParamDef> rows;
    if (model == modelPCM90 || model == modelPCM91)
        rows = makeRandomHallParameters();
    else if (model == modelPCM80 || model == modelPCM81)
        rows = makePCM80Parameters();

    // remove_if keeps the remaining rows in their order, so the fixed display order survives.
    rows.erase (std::remove_if (rows.begin(), rows.end(), [] (const ParamDef& d) { return d.kind == kindSysEx; }),
                rows.end());
    return rows;
}

std::vector<ParamDef> algorithmRowsOf (const std::vector<ParamDef>& definitions)
{
    std::vector<ParamDef> rows;
    for (const auto& d : definitions)
        if (d.kind == kindSysEx)
            rows.push_back (d);
    return rows;
}

void seedPCM90AlgorithmDefinitions (int model, AlgorithmDefinitions& algorithmDefinitions)
{
    if (model != modelPCM90 && model != modelPCM91)
        return;

    const int last = model == modelPCM90 ? 4 : 14;
    // Lists already stored under numbers above last are left in place.
    for (int algorithm = 0; algorithm <= last; ++algorithm)
        algorithmDefinitions[algorithm] = algorithmRowsOf (makePCM90AlgorithmParameters (algorithm));
}

} // namespace zelvano
