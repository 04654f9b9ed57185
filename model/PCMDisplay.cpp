#include "model/PCMDisplay.h"
#include "model/PCM70Display.h"

#include "model/PCMDisplayTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace zelvano::pcmDisplay
{
namespace
{

// The order of these numbers matters: knownValue compares models with < and >=, so a new model
// must be placed with those tests in mind.
constexpr int pcm70 = 1, pcm80 = 2, pcm81 = 3, pcm90 = 4, pcm91 = 5, pcm92 = 6;

bool isPcm80Family (int model)
{
    return model == pcm80 || model == pcm81;
}
bool isPcm90Family (int model)
{
    return model == pcm90 || model == pcm91;
}

// Matches parts of words, so short entries such as "hc" also hit inside longer names; isAny is the
// exact counterpart.
bool hasAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (auto* w : words)
        if (contains (text, w))
            return true;
    return false;
}

bool isAny (const juce::String& text, std::initializer_list<const char*> words)
{
    for (auto* w : words)
        if (text == w)
            return true;
    return false;
}

bool isAsciiDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// White space as the classic locale has it, whatever the process locale says about other characters.
bool isClassicSpace (juce::juce_wchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

juce::String withUnit (int value, const char* unitText)
{
    return juce::String (value) + " " + unitText;
}

// The texts that knownValue builds from a rule row.
juce::String midRtText (int ms)
{
    return number ((ms + 50) / 1000.0, 3) + " sec";
}

struct Names
{
    juce::String n, p;
};

Names namesOf (const juce::String& name, const juce::String& page)
{
    return { compact (parameterName (name)), compact (page) };
}

// Declared early because unit calls it ahead of its definition.
juce::String ruleUnit (int model, const Names& names, int max);

std::optional<juce::String> pcm70KnownValue (const juce::String& name, int raw, const Context& context,
                                             PCM70Formatter formatter, bool& handled)
{
    handled = false;
    int keyword = -1;

    if (name.length() >= 4 && isAsciiDigit (name[0]) && name[1] == '.' && isAsciiDigit (name[2]))
    {
        keyword = int (name[0] - '0') * 10 + int (name[2] - '0');
    }
    else
    {
        const auto c = compact (name);
        if (c == "mix")
            keyword = 0;
        else if (c == "fxadj")
            keyword = 1;
        else if (c == "softknob")
            keyword = 2;
    }

    if (keyword < 0)
        return std::nullopt;

    handled = true;
    if (formatter != nullptr)
        return formatter (context.programType, context.firmware, keyword, raw, context.size);
    return std::nullopt;
}

} // namespace

// A maximum other than 144 makes the context unusable, because the scaling in knownValue assumes
// sizes of 0 to 144.
bool Context::isComplete() const noexcept
{
    return link.has_value() && size.has_value() && sizeMax.has_value() && *sizeMax == 144;
}

// A field added to Context must be added here as well, or two contexts that differ only in it
// would count as equal.
bool Context::operator== (const Context& other) const noexcept
{
    // std::optional compares an empty value equal only to an empty one.
    return size == other.size && link == other.link && sizeMax == other.sizeMax && programType == other.programType
           && firmware == other.firmware;
}

juce::String compact (const juce::String& text)
{
    // Byte-wise on the UTF-8 form, unsigned, so bytes of non-ASCII characters are simply dropped.
    std::string result;
    result.reserve (text.getNumBytesAsUTF8());
    for (auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *p != 0; ++p)
    {
        const unsigned char c = *p;
        if (c >= 'A' && c <= 'Z')
            result += (char) (c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            result += (char) c;
    }
    return juce::String (result);
}

// An empty word matches any text, and the overload for C strings keeps to the same rule.
bool contains (const juce::String& text, const juce::String& word)
{
    return word.isEmpty() || text.contains (word);
}

bool contains (const juce::String& text, const char* word)
{
    // Byte search on the UTF-8 form: the rule words are ASCII, whose bytes never occur inside a
    // multi-byte character, so this finds exactly what the character search finds, without a copy.
    return word == nullptr || *word == 0 || std::strstr (text.toRawUTF8(), word) != nullptr;
}

juce::String parameterName (const juce::String& name)
{
    // The blank after the second digit is required: "1.2 Size" becomes "Size", while "1.25" stays
    // whole.
    if (name.length() >= 5 && isAsciiDigit (name[0]) && name[1] == '.' && isAsciiDigit (name[2]) && name[3] == ' ')
    {
        int i = 4;
        while (i < name.length() && name[i] == ' ')
            ++i;
        return name.substring (i);
    }
    return name;
}

juce::String explicitUnit (const juce::String& name)
{
    // Must be tested on the raw name, since compact drops the percent sign and would leave nothing
    // to compare.
    if (name.contains ("(%)"))
        return "%";

    const int open = name.lastIndexOfChar ('(');
    const int close = name.lastIndexOfChar (')');
    // Also covers a missing closing bracket, whose index of -1 is below any valid opening one.
    if (open < 0 || close < open)
        return {};

    const auto inside = compact (name.substring (open + 1, close));
    // Scale factors lose their dot in compact form: "(x0.1 Hz)" arrives as "x01hz".
    if (inside == "hz" || inside == "x01hz")
        return "Hz";
    if (inside == "ms")
        return "ms";
    if (inside == "s")
        return "s";
    if (inside == "db")
        return "dB";
    if (inside == "m")
        return "m";
    if (inside == "cent" || inside == "cents")
        return "cent";
    if (inside == "x01" || inside == "x001" || inside == "x")
        return "x";
    if (inside == "oct" || inside == "octaves")
        return "oct";
    if (inside == "deg")
        return "deg";
    // An unrecognised bracket text counts as no unit, which leaves the choice to the word rules.
    return {};
}

juce::String label (int, const juce::String& name, const juce::String&, int, bool plain, bool)
{
    if (!plain || explicitUnit (name).isEmpty())
        return name;

    const int open = name.lastIndexOfChar ('(');
    const auto head = open < 0 ? name : name.substring (0, open);
    return head.trimCharactersAtEnd (" ");
}

juce::String unit (int model, const juce::String& name, const juce::String& page, int max, bool plain, bool tempo)
{
    if (!plain)
        return {};
    if (tempo)
        return "beat";

    if (auto u = explicitUnit (name); u.isNotEmpty())
        return u;

    return ruleUnit (model, namesOf (name, page), max);
}

namespace
{
// The unit rows that follow the bracket rule, on names already in compact form.
juce::String ruleUnit (int model, const Names& names, int max)
{
    const auto& n = names.n;
    const auto& p = names.p;
    const bool master = hasAny (n, { "master", "mst" });
    const bool lfo = contains (n, "lfo") || contains (p, "lfo");
    const bool sw = contains (n, "switch") || contains (p, "switch");

    if (hasAny (n, { "mode", "type", "source" }))
        return {};
    if (hasAny (n, { "destination", "patch", "damping", "selectedlfo", "waveform" })
        || isAny (n, { "link", "clear", "infinite", "category", "pattern" }) || (lfo && contains (n, "shape")))
        return {};
    if (contains (n, "bandwidth"))
        return "oct";
    if (hasAny (n, { "pulsewidth", "pwidth" }))
        return "%";
    if (contains (n, "width"))
        return "deg";
    if (contains (n, "tempo") && !contains (n, "delay"))
        return "BPM";
    if (hasAny (n, { "lowrt", "bassrt", "rtlow" }) || n == "rtlstop")
        return "x";
    if (hasAny (n, { "midrt", "rtmid" }) || isAny (n, { "rtmstop", "revtime" }))
        return "sec";
    if (contains (n, "size"))
        return "m";
    if (contains (n, "detune"))
        return master ? "%" : "cent";
    if (contains (n, "resonator") && contains (n, "frequency"))
        return "note";
    if (hasAny (n, { "pitch", "tuning" }))
        return master ? "semitone" : "note";
    if (hasAny (n,
                { "frequency", "freq", "crossover", "xover", "highcut", "hicut", "lowcut", "rthc", "hfc", "hc", "lc" }))
        return master && model == pcm70 ? "steps" : "Hz";
    if (contains (n, "rate") && (lfo || sw))
        return "Hz";
    if (hasAny (n, { "shelf", "boost" }) || isAny (n, { "reverbout", "rvbout", "reverbin", "rvbin" }))
        return "dB";
    if (n == "fxadjust" && max == 80)
        return "dB";
    if (hasAny (n, { "feedback", "fdbk", "resn", "resonance" }) || contains (p, "feedback"))
        return "%";
    if (contains (n, "pan") || contains (p, "panning"))
        return {};
    if (hasAny (n, { "mix", "diffusion", "chorusing" }) || (contains (n, "depth") && max == 100))
        return "%";
    if (hasAny (n, { "level", "lvl" }) || contains (p, "levels"))
        return master && max == 100 && isPcm90Family (model) ? "%" : "dB";
    if (hasAny (n, { "delay", "dly", "pdelay", "pdl" }) || (contains (p, "delay") && contains (n, "voice"))
        || n == "gliderange")
        return master ? "%" : "ms";
    if (hasAny (n, { "duration", "gatetime", "wander", "follower", "envelope", "env" }) || contains (p, "envelopes"))
        return "ms";
    if (hasAny (n, { "attack", "release" }))
        return lfo || contains (p, "env") ? "ms" : "";
    if ((isPcm80Family (model) || isPcm90Family (model)) && contains (n, "spin"))
        return "%";
    if (isPcm90Family (model) && n == "spread")
        return "ms";
    return {};
}
} // namespace

std::optional<juce::String> knownValue (int model, const juce::String& name, const juce::String& page, int min, int max,
                                        int raw, bool tempo, Context context, PCM70Formatter pcm70Text)
{
    namespace t = tables;

    if (model == pcm70)
    {
        bool handled = false;
        auto text = pcm70KnownValue (name, raw, context, pcm70Text, handled);
        if (handled)
            return text;
    }

    if (model >= pcm92 || tempo)
        return std::nullopt;

    const int index = raw < min ? 0 : std::min (raw, max) - min;

    if (model < pcm80)
        return std::nullopt;

    // The same unit as unit (model, name, page, max, true, false), without compacting the names twice.
    const auto names = namesOf (name, page);
    const auto& [n, p] = names;
    auto u = explicitUnit (name);
    if (u.isEmpty())
        u = ruleUnit (model, names, max);
    const bool p90 = isPcm90Family (model);
    const bool p80 = isPcm80Family (model);
    const bool anyMaster = contains (n, "master") || contains (n, "mstr");
    // Size and Link of this side scale some texts; the size is limited to the table range first.
    const auto sideSize = [&context] { return juce::jlimit (0, 144, context.size.value_or (0)) + 16; };

    // Defensive bound: min is never negative for a stored definition, but index must stay in the tables.
    const auto at = [] (const auto& table, int i) { return table[juce::jlimit (0, (int) std::size (table) - 1, i)]; };

    if (p90 && n == "midrt" && min == 0 && max == 63)
    {
        int ms = at (t::midRtMilliseconds, index);
        if (p == "timea" || p == "timeb")
        {
            if (!context.isComplete())
                return std::nullopt;
            if (*context.link)
                ms = (ms * sideSize() + 80) / 160;
        }
        return midRtText (ms);
    }
    if (p90 && n == "crossover" && min == 0 && max == 62)
    {
        if (index == 62)
            return juce::String ("Off");
        if (index <= 1)
            return withUnit (index * 10 + 10, "Hz");
        return withUnit (at (t::crossover, index - 2), "Hz");
    }
    if (u == "Hz" && min == 0 && (max == 60 || max == 48))
    {
        if (index == max)
            return juce::String ("Off");
        return withUnit (at (t::crossover, max == 60 ? index : index + 12), "Hz");
    }
    if (max == 9 && hasAny (n, { "lowrt", "bassrt", "rtlow" }))
        return number (at (t::lowRtRatio, index), 1) + " x";
    if (contains (n, "shape") && max <= 6 && (contains (n, "lfo") || contains (p, "lfo")))
        return juce::String (at (t::shapes, index));
    if (contains (n, "mode") && max == 3 && (contains (n, "env") || contains (p, "env")))
        return juce::String (at (t::envelopeModes, index));
    if (contains (n, "mode") && max == 2 && (contains (n, "switch") || contains (p, "switch")))
        return juce::String (at (t::switchModes, index));
    if (contains (n, "rate") && (hasAny (n, { "lfo", "switch" }) || hasAny (p, { "lfo", "switch" }))
        && (max == 2500 || max == 1000))
        return number (index / 100.0, 2) + " Hz";
    if (hasAny (n, { "pulsewidth", "pwidth" }) && max == 98)
        return withUnit (index + 1, "%");
    if (max == 500 && (hasAny (n, { "follower", "envelope", "env" }) || contains (p, "env")))
        return withUnit (index * 20, "ms");
    if (max == 250 && isAny (n, { "delaytime", "dlytime" }))
        return withUnit (index * 20, "ms");
    if (contains (n, "width") && max == 720)
        return withUnit (index - 360, "deg");
    if (min == 0 && max == 15 && u == "dB")
        return gain15Value (index);
    if (min == 0 && max == 80 && u == "dB" && n != "fxadjust" && !anyMaster)
        return gain80Value (index);
    if (p90 && min == 0 && max == 25 && n == "decaylvl")
        return index == 0 ? juce::String ("Off") : withUnit (index - 25, "dB");
    if (p80 && min == 0 && max == 80 && n == "fxadjust")
    {
        if (index == 0)
            return juce::String ("Off");
        if (index <= 5)
            return withUnit (t::first[index], "dB");
        return withUnit (index - 68, "dB");
    }
    if ((hasAny (n, { "delay", "dly" }) || contains (p, "delay")) && u == "ms"
        && !hasAny (n, { "master", "mstr", "mst" })
        && (max == 400 || max == 465 || max == 600 || max == 625 || max == 975))
        return withUnit (index * 2, "ms");
    if (min == 0 && max == 144 && n == "size")
        return number (index * 0.5 + 4.0, 1) + " m";
    if (max == 50 && n == "spin")
        return withUnit (index * 2, "%");
    if (max == 112 && n == "duration")
        return withUnit (index * 5 + 140, "ms");
    if (max == 32 && contains (n, "slope"))
        return withUnit (index * 4 - 64, "%");
    if (min == 0 && max == 30 && u == "%")
        return withUnit (at (t::feedback, index), "%");
    if (min == 0 && max == 100 && u == "%" && !contains (n, "pan") && !contains (p, "panning"))
        return withUnit (index, "%");
    if (min == 0 && max == 200 && u == "%")
        return withUnit (index - 100, "%");
    if (p90 && n == "spread" && max == 255 && (p == "designa" || p == "designb"))
    {
        if (!context.isComplete())
            return std::nullopt;
        const int v = *context.link ? index * sideSize() / 160 : index;
        return withUnit (v, "ms");
    }
    if (!p80)
        return std::nullopt;

    // The PCM 80/81 link rules use the size as it is; 64-bit keeps an odd size from overflowing.
    const bool linkUsable = context.link.has_value() && (!*context.link || context.size.has_value());
    if (n == "midrt" && max == 63 && linkUsable)
    {
        long long ms = at (t::midRtMilliseconds, index);
        if (*context.link)
            ms = ((static_cast<long long> (*context.size) + 16) / 16) * ms / 10;
        return midRtText ((int) ms);
    }
    if (n == "spread" && max == 255 && linkUsable)
    {
        long long v = index;
        if (*context.link)
            v = v * (static_cast<long long> (*context.size) + 16) / 160;
        return juce::String (v);
    }
    if (max == 100 && (contains (n, "pan") || contains (p, "panning")))
    {
        if (index == 50)
            return juce::String ("C");
        return index < 50 ? "L" + juce::String (50 - index) : "R" + juce::String (index - 50);
    }
    if (min == 0 && max == 160 && u == "dB")
    {
        if (index == 80)
            return juce::String ("Off");
        const int v = index < 80 ? index : 160 - index;
        const int level = v > 75 ? t::quietKnown[v - 76] : -v;
        return withUnit (level, "dB") + (index < 80 ? " INV" : "");
    }
    if (min == 0 && max == 121 && u == "Hz")
    {
        if (hasAny (n, { "lowcut", "lc" }))
            return index == 0 ? juce::String ("Off") : withUnit (at (t::highCut, index - 1), "Hz");
        return index == 121 ? juce::String ("Off") : withUnit (at (t::highCut, index), "Hz");
    }
    if (min == 0 && max == 80 && u == "dB" && (n == "master" || anyMaster))
        return withUnit (index - 40, "dB");
    return std::nullopt;
}

juce::String hardwareValue (const juce::String& text, const juce::String& unitText)
{
    if (unitText.isEmpty() || text.isEmpty())
        return text;

    const int len = text.length();
    if (unitText == "sec")
    {
        if (len >= 3 && text.toLowerCase().endsWith ("sec"))
            return text.dropLastCharacters (3) + "sec";
        if (len >= 2 && isClassicSpace (text[len - 2]) && (text[len - 1] == 's' || text[len - 1] == 'S'))
            return text.dropLastCharacters (1) + "sec";
    }

    bool hasDigit = false;
    for (auto c : text)
    {
        if (isAsciiDigit (c))
            hasDigit = true;
        else if (!(c == '+' || c == ',' || c == '-' || c == '.' || isClassicSpace (c)))
            return text;
    }
    return hasDigit ? text + " " + unitText : text;
}

juce::String number (double value, int decimals)
{
    std::ostringstream out;
    // Fixes the decimal point and leaves out digit grouping, whatever the global locale is.
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (std::max (0, decimals)) << value;
    return juce::String (out.str());
}

juce::String gain15Value (int index)
{
    if (index < 1)
        return "Off";
    const double g = tables::gain[std::min (index, 15)];
    // Shows a decimal only for gains that are not whole.
    return number (g, g != std::floor (g) ? 1 : 0) + " dB";
}

juce::String gain80Value (int index)
{
    const int a = juce::jlimit (0, 80, index);
    // Steps 0 to 4 come from a table; above that the scale is linear, from -75 dB at 5 to 0 dB at
    // 80.
    const int level = a > 4 ? a - 80 : tables::quietGain80[a];
    return juce::String (level) + " dB";
}

} // namespace zelvano::pcmDisplay
