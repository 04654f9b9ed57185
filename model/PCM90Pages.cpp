// Page rules: where a parameter's row goes, and the order of the tabs.

#include "model/PCM90Parameters.h"

#include <initializer_list>
#include <string>

namespace zelvano
{

namespace
{
// The rules read lower-case UTF-8 bytes: a byte search finds a text exactly where a search by
// character would, at a fraction of the cost of juce::String's (every built-in list asks for the
// page of each of its rows).
bool containsAny (const std::string& s, std::initializer_list<const char*> texts)
{
    for (auto* t : texts)
        if (s.find (t) != std::string::npos)
            return true;
    return false;
}

juce::String pcm80Page (const std::string& s)
{
    if (containsAny (s, { "switch", "sw 1", "sw 2" }))
        return "Switches";
    if (containsAny (s, { "lfo", "env", "mod" }))
        return "LFO / Env";
    if (containsAny (s, { "feedback", "fdbk" }))
        return "Feedback";
    if (containsAny (s, { "panning", " pan" }))
        return "Panning";
    if (containsAny (s, { "level", "gain" }))
        return "Levels";
    if (containsAny (s, { "delay", "echo" }))
        return "Delay Time";
    if (containsAny (s, { "time", "rt " }))
        return "Rvb Time";
    if (containsAny (s, { "design", "size", "diffusion", "spin", "attack" }))
        return "Rvb Design";
    return "Controls";
}

juce::String pcm90Page (const std::string& s, bool delayPage)
{
    if (containsAny (s, { "lfo1", "lfo 1" }))
        return "LFO 1";
    if (containsAny (s, { "lfo2", "lfo 2" }))
        return "LFO 2";
    if (containsAny (s, { "lfo" }))
        return "LFO / Env";
    if (containsAny (s, { "switch", "sw 1", "sw 2", "sw1", "sw2" }))
        return "Switches";
    if (containsAny (s, { "env" }))
        return "Envelopes";
    if (delayPage)
        return "Delay";
    if (containsAny (s, { "time:b", "time b", "timeb" }))
        return "Time B";
    if (containsAny (s, { "time:a", "time a", "timea" }))
        return "Time A";
    if (containsAny (s, { "time" }))
        return "Time";
    if (containsAny (s, { "design:b", "design b" }))
        return "Design B";
    if (containsAny (s, { "design:a", "design a" }))
        return "Design A";
    if (containsAny (s, { "design" }))
        return "Design";
    if (containsAny (s, { "reflect:b", "reflect b" }))
        return "Reflect B";
    if (containsAny (s, { "reflect:a", "reflect a" }))
        return "Reflect A";
    if (containsAny (s, { "reflect" }))
        return "Reflect";
    if (containsAny (s, { "echo:b", "echo b" }))
        return "Echo B";
    if (containsAny (s, { "echo:a", "echo a" }))
        return "Echo A";
    if (containsAny (s, { "echo" }))
        return "Echo";
    if (containsAny (s, { "delay" }))
        return "Delay";
    if (containsAny (s, { "compress" }))
        return "Compress";
    if (containsAny (s, { "expand" }))
        return "Expand";
    if (containsAny (s, { "spatialeq", "spatial eq" }))
        return "Spatial EQ";
    if (containsAny (s, { "patch" }))
        return "Patches";
    if (containsAny (s, { "mod" }))
        return "LFO / Env";
    return "Controls";
}
} // namespace

namespace
{
// Lower case as juce::String has it; plain ASCII, which every built-in and received name is, without
// the round through it.
std::string lowerUtf8 (const juce::String& text)
{
    std::string bytes = text.toStdString();
    for (auto& c : bytes)
        if ((unsigned char) c >= 0x80)
            return text.toLowerCase().toStdString();
        else if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return bytes;
}

bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

juce::String pageForParameterForModel (int model, const juce::String& hardwarePage, const juce::String& name)
{
    const auto lowerPage = lowerUtf8 (hardwarePage);
    const auto s = lowerPage + " " + lowerUtf8 (name);
    if (model == modelPCM80 || model == modelPCM81)
        return pcm80Page (s);
    // The unit's page alone decides a delay row.
    auto from = lowerPage.find_first_not_of (" \t\r\n");
    auto to = lowerPage.size();
    while (to > 0 && isBlank (lowerPage[to - 1]))
        --to;
    const bool delayPage = from != std::string::npos && lowerPage.compare (from, to - from, "delay") == 0;
    return pcm90Page (s, delayPage);
}

const juce::StringArray& pcm90PageOrder()
{
    static const juce::StringArray order{ "Time A",    "Time B",    "Time",       "Controls", "LFO 1",    "LFO 2",
                                          "Envelopes", "Switches",  "Design",     "Design A", "Design B", "Reflect",
                                          "Reflect A", "Reflect B", "Echo",       "Echo A",   "Echo B",   "Delay",
                                          "Compress",  "Expand",    "Spatial EQ", "Patches",  "Custom" };
    return order;
}

void refreshPagesFromParameters (int model, const std::vector<ParamDef>& definitions, juce::StringArray& pages,
                                 juce::String& page)
{
    const auto current = page;
    pages.clear();
    for (const auto& d : definitions)
        if (d.page.isNotEmpty() && !pages.contains (d.page))
            pages.add (d.page);

    if (model == modelPCM90 || model == modelPCM91)
    {
        juce::StringArray ordered;
        for (const auto& p : pcm90PageOrder())
            if (pages.contains (p))
                ordered.add (p);
        for (const auto& p : pages)
            if (!ordered.contains (p))
                ordered.add (p);
        pages = ordered;
    }

    if (pages.isEmpty())
        pages.add ("Controls");

    page = pages.contains (current) ? current : pages[0];
}

} // namespace zelvano
