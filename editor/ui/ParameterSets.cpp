/*
 * Feeds an editor engine with a PCM 70 parameter set and returns the PCM 92/96 soft rows as a
 * list.
 */
#include "editor/ui/ParameterSets.h"

#include "model/ProgramLists.h"

#include "model/PCM70Parameters.h"
#include "model/PCM92Parameters.h"

namespace parameterSets
{
void setPCM70ProgramType (zelvano::EditorEngine& engine, int programType)
{
    engine.definitions = zelvano::makePCM70Parameters (programType, engine.pcm70Firmware);
    engine.pages = zelvano::programLists::pagesInOrder (engine.definitions);
    if (engine.pages.isEmpty())
        engine.pages.add ("Controls");
    // pages holds at least one entry by now, so the first can be taken when the current page is
    // missing.
    if (! engine.pages.contains (engine.page))
        engine.page = engine.pages[0];
    engine.algorithm = programType;
}

std::vector<zelvano::ParamDef> softRowParameters (int machine, int algorithm)
{
    return zelvano::makePCM92_96Parameters (machine, algorithm);
}
} // namespace parameterSets
