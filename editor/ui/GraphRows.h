#pragma once

#include <vector>

#include "editor/ui/ParamRow.h"
#include "graph/ParameterGraph.h"

namespace zelvano
{

// The editor's rows of the shown page as the graph reads them, in order. rows is any range of pointers
// (or smart pointers) to zelvano::ParamRow, e.g. a juce::OwnedArray<zelvano::ParamRow>.
template <typename RowRange> std::vector<pcmGraph::Row> graphRowsOf (const RowRange& rows)
{
    std::vector<pcmGraph::Row> out;
    for (const auto& r : rows)
        out.push_back ({ r->getDefinition(), r->getRawValue(), r->getValueText() });
    return out;
}

} // namespace zelvano
