#include "model/PCM80Parameters.h"

#include <iterator>

namespace zelvano
{

std::vector<ParamDef> makeDefinitions (const FixedRow* rows, int count)
{
    std::vector<ParamDef> defs;
    // A negative count is raised to 0 first, since the cast alone would turn it into a huge
    // reserve; the loop then does not run and the list is empty.
    defs.reserve ((size_t) juce::jmax (0, count));
    for (int i = 0; i < count; ++i)
    {
        ParamDef d;
        d.page = rows[i].page;
        d.name = rows[i].name;
        d.type = rows[i].type;
        d.offset = rows[i].offset;
        d.max = rows[i].max;
        d.kind = rows[i].kind;
        defs.push_back (d);
    }
    return defs;
}

std::vector<ParamDef> makePCM80Parameters()
{
    return makeDefinitions (pcm80Table::rows, (int) std::size (pcm80Table::rows));
}

juce::StringArray pcm80Pages()
{
    return { "Controls",   "LFO / Env", "Switches", "Rvb Design", "Rvb Time",
             "Delay Time", "Levels",    "Feedback", "Panning",    "Adjust" };
}

} // namespace zelvano
