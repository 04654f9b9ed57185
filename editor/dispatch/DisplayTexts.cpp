/*
 * Decides whether a text reported by the unit still fits a value, and works out the contexts for
 * rows that have no such text. Texts are filed by parameter key and handed out only while the raw
 * value and tempo flag match. The contexts come from the Size and Link definitions, whose
 * positions updateRoles keeps so that a change of value alone does not need the names compacted
 * again. A caller can hold this work during a drain and learn at its end whether a refresh is
 * still owed.
 */
#include "editor/dispatch/DisplayTexts.h"

#include <utility>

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

// Only the ending counts, in either case: "Reverb B" is side b, while "Delay" has no side.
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

void DisplayTexts::clear()
{
    cache.clear();
    ++cacheGeneration;
}

std::optional<juce::String> DisplayTexts::textFor (const ParamDef& definition, const std::map<int, int>& values,
                                                   const std::map<int, bool>& tempoFlags) const
{
    if (definition.kind != kindSysEx)
        return std::nullopt;

    const int key = paramKey (definition);
    auto value = values.find (key);
    const auto* entry = cache.find (key);
    if (value == values.end() || entry == nullptr)
        return std::nullopt;

    auto tempo = tempoFlags.find (key);
    // A key missing from the flags counts as tempo off, so it matches an entry stored with tempo
    // false.
    const bool currentTempo = tempo != tempoFlags.end() && tempo->second;
    if (entry->raw != value->second || entry->tempo != currentTempo)
        return std::nullopt;

    return juce::String::fromUTF8 (entry->hardwareDisplay.c_str());
}

pcmDisplay::Context PageContexts::forPage (const juce::String& page) const
{
    if (pcm70)
        return *pcm70;

    switch (sideOfPage (page))
    {
    case Side::a:
        return sideA;
    case Side::b:
        return sideB;
    case Side::none:
        break;
    }
    return noSide;
}

PageContexts DisplayTexts::pageContexts (bool pcm70) const
{
    PageContexts shown{ contexts.sideA, contexts.sideB, contexts.noSide, {} };
    // Set for the PCM 70 only, because forPage lets this context win over either side.
    if (pcm70)
        shown.pcm70 = pcm70Context;
    return shown;
}

void DisplayTexts::updateRoles (const std::vector<ParamDef>& definitions)
{
    // Compares buffer addresses, not characters. Copies of a juce::String share one buffer, and
    // the copies kept in roles hold it alive, so its address cannot pass to a different text. An
    // equal text in another buffer merely causes a rebuild.
    const auto sameText = [] (const juce::String& a, const juce::String& b)
    { return a.getCharPointer().getAddress() == b.getCharPointer().getAddress(); };

    // Equal sizes are required first, which keeps roles[i] in range in the loop.
    bool current = roles.size() == definitions.size();
    for (size_t i = 0; current && i < definitions.size(); ++i)
        current = sameText (roles[i].name, definitions[i].name) && sameText (roles[i].page, definitions[i].page);
    if (current)
        return;

    roles.clear();
    sources.clear();
    roles.reserve (definitions.size());
    for (const auto& definition : definitions)
    {
        Role role;
        role.name = definition.name;
        role.page = definition.page;
        const auto name = pcmDisplay::compact (definition.name);
        role.role = name == "size" ? 1 : name == "link" ? 2 : 0;
        role.side = (int) sideOfPage (definition.page);
        // Has to run before the push below: the size of roles is then the index this definition is
        // about to take.
        if (role.role != 0)
            sources.push_back (roles.size());
        roles.push_back (std::move (role));
    }
}

void DisplayTexts::workOutContexts (const std::vector<ParamDef>& definitions, const std::map<int, int>& values)
{
    updateRoles (definitions);

    // Starts from defaults, so a side that has lost its Size or Link does not keep the former
    // set's values.
    Contexts worked;
    for (const auto index : sources)
    {
        const auto& definition = definitions[index];
        const auto& role = roles[index];

        auto known = values.find (paramKey (definition));
        const int value =
            known != values.end() ? known->second : definition.min + (definition.max - definition.min) / 2;

        auto& context = role.side == (int) Side::a   ? worked.sideA
                        : role.side == (int) Side::b ? worked.sideB
                                                     : worked.noSide;
        // With several Size definitions on one side, the last in list order wins.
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

    contexts = worked;
}

void DisplayTexts::workOutPcm70Context (const std::map<int, int>& values, int programType, int firmware)
{
    pcmDisplay::Context context;
    // Without a held size the context keeps its default; no middle of a range is used here.
    if (auto size = values.find (0x103); size != values.end())
        context.size = size->second;
    context.programType = programType;
    context.firmware = firmware;
    pcm70Context = context;
}

bool DisplayTexts::deferWhileHeld() noexcept
{
    if (heldForDrain)
        wanted = true;
    return heldForDrain;
}

bool DisplayTexts::releaseAfterDrain() noexcept
{
    heldForDrain = false;
    // Reads and clears the wish together, so a second release without a new wish returns false.
    return std::exchange (wanted, false);
}

} // namespace zelvano
