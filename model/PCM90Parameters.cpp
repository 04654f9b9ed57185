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
constexpr int lastTableAlgorithm = 14;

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
    // Every model switch and read-back asks for these, and the page rules search strings per row:
    // the built-in lists are made once.
    static const auto lists = []
    {
        std::array<std::vector<ParamDef>, lastTableAlgorithm + 1> built;
        for (int a = 0; a <= lastTableAlgorithm; ++a)
            built[(size_t) a] = buildPCM90AlgorithmParameters (a);
        return built;
    }();
    if (juce::isPositiveAndNotGreaterThan (algorithm, lastTableAlgorithm))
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
    for (int algorithm = 0; algorithm <= last; ++algorithm)
        algorithmDefinitions[algorithm] = algorithmRowsOf (makePCM90AlgorithmParameters (algorithm));
}

} // namespace zelvano
