/*
 * Turns a parameter specification the unit sent on request into a definition and files it with the
 * running load.
 */
#include "editor/EditorEngine.h"

namespace zelvano
{

namespace
{
constexpr double specSettleMs = 350.0;
} // namespace

void EditorEngine::handleParameterSpec (const pcm91::ParameterSpec& spec, double now)
{
    if (!requests.awaits (pcm91::typeParameterSpec, spec.type, spec.offset))
        return;
    // Released before the checks below, so an answer that is then discarded still ends the wait.
    releaseRequestTracker();

    // The selection has moved to another algorithm since the load began, so the answer no longer
    // fits.
    if (activityState.specLoad.algorithm != state.algorithm)
        return;
    if ((state.model == modelPCM90 || state.model == modelPCM91) && state.algorithm == 0)
        return; // built in
    if (spec.max_value <= 0 || spec.name.isEmpty() || spec.name.startsWith ("?"))
        return;

    ParamDef definition;
    definition.page = state.pageForParameter (spec.row, spec.name);
    definition.name = spec.name;
    definition.type = spec.type;
    definition.offset = spec.offset;
    definition.max = spec.max_value;

    activityState.specLoad.received[paramKey (spec.type, spec.offset)] = definition;
    // Each accepted answer pushes the end of the load back: one at 1000 ms moves it to 1350 ms.
    activityState.specLoad.settleDeadlineMs = now + specSettleMs;
}

} // namespace zelvano
