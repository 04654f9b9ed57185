#include "editor/ui/RowFormatters.h"

#include "model/ModelCatalogue.h"

#include <cmath>

namespace zelvano::rowFormat
{
juce::String fixed (double value, int decimals)
{
    double scale = 1.0;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0;

    const long long scaled = std::llround (value * scale);
    if (decimals <= 0)
        return juce::String (scaled);

    const bool negative = scaled < 0;
    const long long magnitude = negative ? -scaled : scaled;
    const long long unit = (long long) scale;
    auto fraction = juce::String (magnitude % unit).paddedLeft ('0', decimals);
    return (negative ? "-" : "") + juce::String (magnitude / unit) + "." + fraction;
}

bool isPcm70Caption (const juce::String& name)
{
    return name.length() > 4 && name[1] == '.' && name[3] == ' ';
}

juce::String softRow (const juce::String& name, int displayMin, int displayMax, int r)
{
    const double t = juce::jlimit (0.0, 1.0, double (r) / 127.0);
    const double lo = displayMin, hi = displayMax;
    double e;
    if (name.contains ("(Hz)") && !name.contains ("x0.1 Hz") && 0.0 < lo && lo < hi)
        e = lo * std::pow (hi / lo, t);
    else
        e = lo + (hi - lo) * t;

    // Whole numbers round half to even, as the unit does.
    auto whole = [] (double v) { return juce::String ((long long) std::nearbyint (v)); };

    if (name == "Infinite")
        return e < 0.5 ? "Off" : "On";
    if (name.contains ("(x0.1 Hz)"))
        return fixed (e / 10.0, 1) + " Hz";
    if (name.contains ("(x0.1)"))
        return fixed (e / 10.0, 1) + " x";
    if (name.contains ("(x0.01)"))
        return fixed (e / 100.0, 2) + " x";
    if (name.contains ("(ms)"))
        return whole (e) + " ms";
    if (name.contains ("(Hz)"))
        return whole (e) + " Hz";
    if (name.contains ("(dB)"))
        return fixed (e, 1) + " dB";
    if (name.contains ("(%)"))
        return whole (e) + " %";
    if (name.contains ("(cent)"))
        return whole (e) + " cent";
    if (name.contains ("(m)"))
        return fixed (e, 1) + " m";
    return whole (e);
}

juce::String pcm70 (const juce::String& name, int min, int r)
{
    juce::String label;
    const int run = name.indexOf ("  ");
    if (run >= 0)
        label = name.substring (run).trim();

    const int d = r - min;
    if (label.equalsIgnoreCase ("MIX"))
        return juce::String (d) + " %";
    if (label.containsIgnoreCase ("PDELAY"))
        return juce::String (2 * d) + " ms";
    if (label.containsIgnoreCase ("GATE TIME"))
        return juce::String (18 * d) + " ms";
    if (label.containsIgnoreCase ("DIFFUSION") || label.containsIgnoreCase ("CHORUSING"))
        return juce::String (d) + " %";
    if (label.containsIgnoreCase ("DECAY OPT"))
        return r != min ? "On" : "Off";
    if (label.containsIgnoreCase ("CHORUS MODE"))
    {
        if (r == min)
            return "Off";
        return d > 6 ? juce::String (d - 6) + "VC T" : juce::String (d) + "VC S";
    }
    if (label.containsIgnoreCase ("PATCH") && label.containsIgnoreCase ("DESTINATION"))
        return juce::String (d / 10) + "." + juce::String (d % 10);
    if (label.containsIgnoreCase (" DLY") || label.containsIgnoreCase (" DELAY"))
    {
        if (d < 98)
            return juce::String (r);
        int ms;
        if (d < 148)
            ms = d - 48;
        else if (d < 198)
            ms = 2 * d - 196;
        else if (d < 248)
            ms = 4 * d - 592;
        else
            ms = 8 * d - 1584;
        return juce::String (ms) + " ms";
    }
    return juce::String (r);
}

Formatter choose (const zelvano::ParamDef& def, int model)
{
    const auto name = def.name;
    auto has = [&name] (const char* word) { return name.containsIgnoreCase (word); };

    if (def.kind == zelvano::kindSoftRow && def.hasDisplayRange)
    {
        const int lo = def.displayMin, hi = def.displayMax;
        return [name, lo, hi] (int r) { return softRow (name, lo, hi, r); };
    }
    if (model == zelvano::modelPCM70 && isPcm70Caption (name))
    {
        const int lo = def.min;
        return [name, lo] (int r) { return pcm70 (name, lo, r); };
    }
    if (def.kind == zelvano::kindKeyword)
        return [] (int r) { return zelvano::ModelCatalogue::keywordName (r); };
    if (def.max == 9 && (has ("Low RT") || has ("Bass RT")))
        return [] (int r) { return fixed ((r + 1) * 0.2, 1) + " x"; };
    if (has ("(x0.1 Hz)"))
        return [] (int r) { return fixed (r / 10.0, 1) + " Hz"; };
    if (has ("(x0.1)"))
        return [] (int r) { return fixed (r / 10.0, 1) + " x"; };
    if (has ("(x0.01)"))
        return [] (int r) { return fixed (r / 100.0, 2) + " x"; };

    struct Suffix
    {
        const char* word;
        const char* unit;
    };
    static constexpr Suffix suffixes[] = { { "(ms)", " ms" }, { "(Hz)", " Hz" },     { "(dB)", " dB" },
                                           { "(%)", " %" },   { "(cent)", " cent" }, { "(m)", " m" } };
    for (const auto& s : suffixes)
        if (has (s.word))
        {
            const juce::String unit (s.unit);
            return [unit] (int r) { return juce::String (r) + unit; };
        }

    auto onOff = [] (int r) { return juce::String (r != 0 ? "On" : "Off"); };
    if (name.equalsIgnoreCase ("Infinite"))
        return onOff;
    if (def.min == 0 && def.max == 1)
        return onOff;
    if (def.min == 0 && def.max == 100)
        for (auto* word : { "Mix", "Diffusion", "Depth", "Feedback", "Level", "Spread", "Shape", "Definition" })
            if (has (word))
                return [] (int r) { return juce::String (r) + " %"; };
    return {};
}
juce::String rangeText (const zelvano::ParamDef& def, int model, const pcmDisplay::Context& context)
{
    using namespace zelvano;
    const auto& name = def.name;
    const auto& page = def.page;

    if (def.kind == kindKeyword)
        return "KeyWord";
    if (def.kind == kindSoftRow && !def.hasDisplayRange)
        return "CC " + juce::String (def.offset);

    if (def.kind == kindSoftRow)
    {
        juce::String lo, hi;
        if (name.contains ("(x0.1 Hz)") || name.contains ("(x0.1)"))
        {
            lo = fixed (def.displayMin / 10.0, 1);
            hi = fixed (def.displayMax / 10.0, 1);
        }
        else if (name.contains ("(x0.01)"))
        {
            lo = fixed (def.displayMin / 100.0, 2);
            hi = fixed (def.displayMax / 100.0, 2);
        }
        else
        {
            lo = juce::String (def.displayMin);
            hi = juce::String (def.displayMax);
        }
        auto text = lo + " - " + hi;
        const auto unit = pcmDisplay::explicitUnit (name);
        if (!unit.isEmpty())
            text << " " << unit;
        return text;
    }

    const auto lo = pcmDisplay::knownValue (model, name, page, def.min, def.max, def.min, def.tempo, context);
    const auto hi = pcmDisplay::knownValue (model, name, page, def.min, def.max, def.max, def.tempo, context);
    if (lo && hi)
        return *lo + " - " + *hi;
    const auto unit = pcmDisplay::unit (model, name, page, def.max, true, def.tempo);
    if (!unit.isEmpty())
        return unit;
    return juce::String (def.min) + " - " + juce::String (def.max);
}

juce::String displayValuePart (const juce::String& text, const juce::String& name)
{
    auto t = text.trim();
    const auto nm = name.trim();

    if (nm.isNotEmpty() && t.startsWithIgnoreCase (nm))
    {
        t = t.substring (nm.length()).trim();
        // "Name: value", "Name = value", "Name : = value": no separator or blank stays in front.
        while (t.startsWithChar (':') || t.startsWithChar ('='))
            t = t.substring (1).trimStart();
        return t;
    }

    if (t.length() < 2)
        return t;

    // "Name     value": keep what follows the last wide gap.
    int from = -1;
    for (int i = 0; i < t.length(); ++i)
    {
        if (!juce::CharacterFunctions::isWhitespace (t[i]))
            continue;
        int end = i;
        while (end < t.length() && juce::CharacterFunctions::isWhitespace (t[end]))
            ++end;
        if (end - i >= 2 && end < t.length())
            from = end;
        i = end - 1;
    }
    return from >= 0 ? t.substring (from).trim() : t;
}

juce::String displayTextToShow (const juce::String& text, const zelvano::ParamDef& def, int model)
{
    const auto value = displayValuePart (text, def.name);
    if (value.isEmpty())
        return {};
    const bool plain = def.kind == zelvano::kindSysEx || def.kind == zelvano::kindSoftRow;
    return pcmDisplay::hardwareValue (value, pcmDisplay::unit (model, def.name, def.page, def.max, plain, def.tempo));
}

juce::String plainValueText (const zelvano::ParamDef& def, int model, const pcmDisplay::Context& context,
                             const Formatter& chosen, int r)
{
    if (auto known = pcmDisplay::knownValue (model, def.name, def.page, def.min, def.max, r, def.tempo, context))
        return *known;
    if (model <= modelPCM91)
    {
        const auto unit = pcmDisplay::unit (model, def.name, def.page, def.max, true, def.tempo);
        if (!unit.isEmpty())
            return juce::String (r) + " " + unit;
    }
    return chosen ? chosen (r) : juce::String (r);
}

} // namespace zelvano::rowFormat
