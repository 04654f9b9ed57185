/*
 * Answers questions about the current selection from the fields the state holds, so a result
 * follows the model, bank and page at the time of the call. The page rules are left to the model
 * functions, which are handed the state's own model, definitions and page.
 */
#include "editor/SessionState.h"

#include "model/PCM90Parameters.h"
#include "model/ProgramLists.h"

namespace zelvano
{

ModelCatalogue SessionState::catalogue() const
{
    ModelCatalogue facts;
    facts.model = model;
    facts.bank = bank;
    facts.pcm70Firmware = pcm70Firmware;
    facts.machineId = machineChoice;
    facts.deviceIdChoice = deviceIdChoice;
    return facts;
}

juce::uint8 SessionState::deviceByte() const noexcept
{
    // A choice of 0 gives -1 and is raised to 0, the same byte as choice 1; choice 17 gives 16.
    return (juce::uint8) juce::jlimit (0, 126, deviceIdChoice - 1);
}

std::vector<ParamDef> SessionState::currentPageDefinitions() const
{
    return programLists::rowsOfPage (definitions, page);
}

int SessionState::rowValueFor (const ParamDef& definition) const
{
    // A keyword with an offset outside 0..3 falls through to the value map instead of indexing
    // past the array.
    if (definition.kind == kindKeyword && definition.offset >= 0 && definition.offset < 4)
        return keywords[(size_t) definition.offset];
    if (auto it = values.find (paramKey (definition)); it != values.end())
        return it->second;
    // The division rounds down: a range of 0..127 gives 63.
    return definition.min + (definition.max - definition.min) / 2;
}

void SessionState::refreshPagesFromParameters()
{
    zelvano::refreshPagesFromParameters (model, definitions, pages, page);
}

void SessionState::installParameters (std::vector<ParamDef> list)
{
    // The list goes in first because the page refresh reads it.
    definitions = std::move (list);
    refreshPagesFromParameters();
}

juce::String SessionState::pageForParameter (const juce::String& row, const juce::String& name) const
{
    return pageForParameterForModel (model, row, name);
}

} // namespace zelvano
