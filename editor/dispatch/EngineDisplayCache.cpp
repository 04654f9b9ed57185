/*
 * Joins the display texts to the session state: lookups are given the values and flags held now,
 * and a refresh works the contexts out anew and hands them to the window.
 */
#include "editor/EditorEngine.h"

#include "model/ProgramLists.h"

namespace zelvano
{

void EditorEngine::clearDisplayCache()
{
    displayTexts.clear();
}

std::optional<juce::String> EditorEngine::cachedDisplayText (const ParamDef& definition) const
{
    return displayTexts.textFor (definition, state.values, state.tempoFlags);
}

pcmDisplay::Context EditorEngine::displayContextForPage (const juce::String& rowPage) const
{
    return displayTexts.contextForPage (rowPage, state.isPcm70());
}

void EditorEngine::refreshDisplayContexts()
{
    if (state.isSoftRowModel())
        return; // the rows keep the contexts they have

    // During a drain the wish is only remembered, so a refresh has to follow once the hold is
    // released.
    if (displayTexts.deferWhileHeld())
        return;

    // For the PCM 70 the algorithm field serves as the program type.
    if (state.isPcm70())
        displayTexts.workOutPcm70Context (state.values, state.algorithm, state.pcm70Firmware);
    else
        displayTexts.workOutContexts (state.definitions, state.values);
    ui->displayContextsChanged (displayContexts());
}

} // namespace zelvano
