#include "editor/EditorEngine.h"

namespace zelvano
{

namespace
{
enum class Side
{
    none,
    a,
    b
};

Side sideOfPage (const juce::String& page)
{
    const auto lower = page.toLowerCase();
    if (lower.endsWith (" a"))
        return Side::a;
    if (lower.endsWith (" b"))
        return Side::b;
    return Side::none;
}
} // namespace

void EditorEngine::clearDisplayCache()
{
    displayCache.clear();
    ++displayCacheGeneration;
}

std::vector<ParamDef> EditorEngine::currentPageDefinitions() const
{
    std::vector<ParamDef> shown;
    for (const auto& definition : definitions)
    {
        if (definition.page != page)
            continue;
        shown.push_back (definition);
        if (shown.size() == 12)
            break;
    }
    return shown;
}

std::optional<juce::String> EditorEngine::cachedDisplayText (const ParamDef& definition) const
{
    if (definition.kind != kindSysEx)
        return std::nullopt;

    const int key = paramKey (definition);
    auto value = values.find (key);
    const auto* entry = displayCache.find (key);
    if (value == values.end() || entry == nullptr)
        return std::nullopt;

    auto tempo = tempoFlags.find (key);
    const bool currentTempo = tempo != tempoFlags.end() && tempo->second;
    if (entry->raw != value->second || entry->tempo != currentTempo)
        return std::nullopt;

    return juce::String::fromUTF8 (entry->hardwareDisplay.c_str());
}

void EditorEngine::applyCachedHardwareDisplays()
{
    for (const auto& definition : currentPageDefinitions())
        if (auto text = cachedDisplayText (definition))
            ui->rowsSetDisplayText (definition.type, definition.offset, *text);
}

pcmDisplay::Context EditorEngine::displayContextForPage (const juce::String& rowPage) const
{
    if (isPcm70())
        return pcm70Context;

    switch (sideOfPage (rowPage))
    {
    case Side::a:
        return displayContexts.sideA;
    case Side::b:
        return displayContexts.sideB;
    case Side::none:
        break;
    }
    return displayContexts.noSide;
}

void EditorEngine::updateContextRoles()
{
    const auto sameText = [] (const juce::String& a, const juce::String& b)
    { return a.getCharPointer().getAddress() == b.getCharPointer().getAddress(); };

    bool current = contextRoles.size() == definitions.size();
    for (size_t i = 0; current && i < definitions.size(); ++i)
        current = sameText (contextRoles[i].name, definitions[i].name)
                  && sameText (contextRoles[i].page, definitions[i].page);
    if (current)
        return;

    contextRoles.clear();
    contextSources.clear();
    contextRoles.reserve (definitions.size());
    for (const auto& definition : definitions)
    {
        ContextRole role;
        role.name = definition.name;
        role.page = definition.page;
        const auto name = pcmDisplay::compact (definition.name);
        role.role = name == "size" ? 1 : name == "link" ? 2 : 0;
        role.side = (int) sideOfPage (definition.page);
        if (role.role != 0)
            contextSources.push_back (contextRoles.size());
        contextRoles.push_back (std::move (role));
    }
}

void EditorEngine::refreshDisplayContexts()
{
    if (isSoftRowModel())
        return; // the rows keep the contexts they have

    if (contextsHeldForDrain)
    {
        contextsWanted = true;
        return;
    }

    if (isPcm70())
    {
        pcmDisplay::Context context;
        if (auto size = values.find (0x103); size != values.end())
            context.size = size->second;
        context.programType = algorithm;
        context.firmware = pcm70Firmware;
        pcm70Context = context;
        ui->displayContextsChanged();
        return;
    }

    updateContextRoles();

    DisplayContexts contexts;
    for (const auto index : contextSources)
    {
        const auto& definition = definitions[index];
        const auto& role = contextRoles[index];

        auto known = values.find (paramKey (definition));
        const int value =
            known != values.end() ? known->second : definition.min + (definition.max - definition.min) / 2;

        auto& context = role.side == (int) Side::a   ? contexts.sideA
                        : role.side == (int) Side::b ? contexts.sideB
                                                     : contexts.noSide;
        if (role.role == 1)
        {
            context.size = value;
            context.sizeMax = definition.max;
        }
        else
        {
            context.link = value != 0;
        }
    }

    displayContexts = contexts;
    ui->displayContextsChanged();
}

} // namespace zelvano
