#include "editor/ui/MainComponent.h"

#include "graph/ParameterGraph.h"
#include "editor/ui/GraphRows.h"

namespace zelvano
{

// Which row the graph shows, and handing its picture to the view.

void MainComponent::updateParameterGraph (ParamRow& row, bool chosen)
{
    const int index = rows.indexOf (&row);
    if (index < 0)
        return;

    pcmGraph::Shown shown{ graphKey, graphKind, graphPage };
    const auto pictures = pcmGraph::update (shown, graphRowsOf (rows), index, chosen, engine.getModel());
    graphKey = shown.key;
    graphKind = shown.kind;
    graphPage = shown.page;
    for (const auto& picture : pictures)
        graph.show (picture);
}

} // namespace zelvano
