#include "editor/EditorEngine.h"

#include "model/ProgramLists.h"

namespace zelvano
{

void EditorEngine::clearDisplayCache()
{
    displayTexts.clear();
}

std::vector<ParamDef> EditorEngine::currentPageDefinitions() const
{
    // The window's rows come from the same rule.
    return programLists::rowsOfPage (definitions, page);
}

std::optional<juce::String> EditorEngine::cachedDisplayText (const ParamDef& definition) const
{
    return displayTexts.textFor (definition, values, tempoFlags);
}

pcmDisplay::Context EditorEngine::displayContextForPage (const juce::String& rowPage) const
{
    return displayTexts.contextForPage (rowPage, isPcm70());
}

void EditorEngine::refreshDisplayContexts()
{
    if (isSoftRowModel())
        return; // the rows keep the contexts they have

    if (displayTexts.deferWhileHeld())
        return;

    if (isPcm70())
        displayTexts.workOutPcm70Context (values, algorithm, pcm70Firmware);
    else
        displayTexts.workOutContexts (definitions, values);
    ui->displayContextsChanged (displayContexts());
}

} // namespace zelvano
