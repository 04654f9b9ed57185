/*
 * Flattens the pages of one algorithm into a single list, "Controls" first. Controller numbers
 * start again on each page, so an offset alone does not identify a row: its page is needed too.
 */
#include "model/PCM92Parameters.h"

#include "model/PCM92Groups.h"

namespace zelvano
{
namespace
{

constexpr int firstController = 48;
constexpr int lastController = 55;

void appendGroup (std::vector<ParamDef>& out, const pcm92::SoftGroup& group, int machine)
{
    int controller = firstController;
    for (const auto& row : group.rows)
    {
        // The assertion stops debug builds only; in release builds the break below drops a ninth
        // row, which would otherwise get controller 56.
        jassert (controller <= lastController); // a group holds at most eight rows
        if (controller > lastController)
            break;

        ParamDef d;
        d.page = group.page;
        d.name = row.name;
        d.type = machine;
        d.offset = controller++;
        // The raw value spans the full controller range; the range shown to the user travels
        // separately in displayMin and displayMax.
        d.max = 127;
        d.kind = kindSoftRow;
        d.min = 0;
        d.hasDisplayRange = true;
        d.displayMin = row.displayMin;
        d.displayMax = row.displayMax;
        d.tempo = false;
        out.push_back (d);
    }
}

} // namespace

std::vector<ParamDef> makePCM92_96Parameters (int machine, int algorithm)
{
    // The result becomes each row's type: machine 0 gives 1, machine 9 gives 4.
    const int type = juce::jlimit (1, 4, machine);

    std::vector<ParamDef> out;
    out.reserve (49);
    appendGroup (out, pcm92::softGroup (pcm92::GroupId::controls), type);
    for (auto id : pcm92::softLayout (algorithm))
        appendGroup (out, pcm92::softGroup (id), type);
    return out;
}

} // namespace zelvano
