/*
 * Works out what to draw for one row of a page, from its definition, raw value, value text and
 * sibling rows, and decides when the shown picture must be redrawn. stateForRow classifies the
 * row, places its raw value on 0..1, then lets a text with a known unit override that position.
 * update and rowAfterRebuild work on a Shown record that the caller keeps between calls; update is
 * the one that changes it.
 */
#include "graph/ParameterGraph.h"

#include <algorithm>
#include <cmath>

#include "graph/GraphTables.h"
#include "model/PCMDisplay.h"

namespace zelvano::pcmGraph
{
namespace
{
using pcmDisplay::compact;
using pcmDisplay::contains;

const double ln1000 = std::log (1000.0);

double clamp01 (double v)
{
    return std::clamp (v, 0.0, 1.0);
}

// Position of a frequency on the log 20 Hz..20 kHz axis.
double frequencyPosition (double hz)
{
    // hz must be above zero, which the callers test first. 200 Hz gives ln 10 / ln 1000 = 1/3;
    // frequencies off the axis stick to its ends.
    return clamp01 (std::log (hz / 20.0) / ln1000);
}

// Number of a value text in Hz, with "kHz" scaled.
double hertzOf (const juce::String& text)
{
    return text.getDoubleValue() * (text.endsWithIgnoreCase ("kHz") ? 1000.0 : 1.0);
}

// Multiplier on a square-root log scale: 0.2 at the bottom, 1 in the middle, 4 at the top.
double multiplierPosition (double ratio, bool belowOne)
{
    // Each half has its own base so that 0.2 and 4 land exactly on the ends. A ratio of 2 gives l
    // = 0.5 and a position of about 0.85. The root is taken of the magnitude and the sign put
    // back, as l is negative below 1.
    const double l = std::log (ratio) / std::log (belowOne ? 5.0 : 4.0);
    const double sign = l > 0.0 ? 1.0 : (l < 0.0 ? -1.0 : 0.0);
    return clamp01 (sign * std::sqrt (std::abs (l)) * 0.5 + 0.5);
}

// Collects type, frequency and bandwidth from all rows, so any filter row draws the whole filter.
// c is the compact name of the chosen row; a shelf keeps its own kind.
void walkSoftRowFilter (State& s, double& base, const std::vector<Row>& rows, const juce::String& c)
{
    // Stays in the middle if no frequency row has a positive number.
    double f = 0.5;

    for (const auto& r : rows)
    {
        if (r.def.name.containsIgnoreCase ("Filter Type") && !contains (c, "shelf"))
        {
            switch (r.valueText.getIntValue())
            {
            case 1:
                s.kind = Kind::highPass;
                break;
            case 2:
                s.kind = Kind::bandPass;
                break;
            case 3:
                s.kind = Kind::notch;
                break;
            default:
                s.kind = Kind::lowPass;
                break;
            }
        }

        if (r.def.name.containsIgnoreCase ("Filter Frequency"))
        {
            const double x = hertzOf (r.valueText);
            if (x > 0.0)
                f = s.centre = frequencyPosition (x);
        }

        if (r.def.name.containsIgnoreCase ("Bandwidth"))
            s.bandwidth = clamp01 (r.raw / 127.0);
    }

    // Done after the loop because the type row may come after the frequency row. The band kinds
    // are drawn from centre and bandwidth instead.
    if (s.kind == Kind::lowPass || s.kind == Kind::highPass)
        s.value = base = f;
}

int waveformOf (const Row& r)
{
    const auto w = compact (r.valueText);

    if (w == "cosine")
        return Waveform::cosine;
    if (w == "square")
        return Waveform::square;
    if (w == "saw" || w == "sawtooth")
        return Waveform::sawtooth;
    if (w == "pulse")
        return Waveform::pulse;
    if (w == "triangle")
        return Waveform::triangle;
    if (w == "random")
        return Waveform::random;

    // Soft rows give a shape number as text, which the table translates: "1" means a rectified
    // sine. Other rows fall through to the raw value, taken as the waveform number itself.
    if (r.def.kind == zelvano::kindSoftRow)
        return detail::softRowWaves[std::clamp (r.valueText.getIntValue(), 0, 3)];

    return std::clamp (r.raw, 0, 6);
}

// Gathers rate, depth, width and shape from the sibling rows of the same LFO group, so choosing
// any one of them draws the complete wave.
void walkLfo (State& s, const std::vector<Row>& rows, const zelvano::ParamDef& chosen, const juce::String& c)
{
    const int g = lfoGroup (chosen);

    for (const auto& r : rows)
    {
        if (lfoGroup (r.def) != g || classify (r.def.name, r.def.page, false) != Kind::lfo)
            continue;

        const auto cr = compact (r.def.name);
        const double vr = normalisedValue (r.def, r.raw);

        if (contains (cr, "rate"))
            s.rate = vr;
        if (contains (cr, "depth"))
            s.depth = vr;
        // Maps 0..1 to 0.01..0.99, so neither level of the pulse disappears.
        if (contains (cr, "width"))
            s.pulseWidth = vr * 0.98 + 0.01;
        if (contains (cr, "shape") || contains (cr, "waveform"))
            s.waveform = waveformOf (r);
    }

    // Runs after the loop so that it overrides a shape row: switch groups are drawn as pulses.
    if (g == 3 || g == 4)
        s.waveform = Waveform::pulse;

    if (contains (c, "pwidth") || contains (c, "pulsewidth"))
        s.waveform = Waveform::pulse;

    // This pass does not ask for the lfo kind, so a Mode row that classifies as a selector can
    // still turn the group off.
    for (const auto& r : rows)
        if (lfoGroup (r.def) == g && r.def.name.containsIgnoreCase ("Mode") && r.valueText.equalsIgnoreCase ("Off"))
            s.off = true;
}

void reshapeByKind (State& s, double base, const Row& row, const std::vector<Row>& rows, const juce::String& c)
{
    const auto& text = row.valueText;

    switch (s.kind)
    {
    case Kind::decay:
        // Log scale with 70 seconds at the top, since ln 71 / ln 71 = 1; about 7.4 seconds sits in
        // the middle. Text without seconds keeps the raw position.
        if (text.endsWithIgnoreCase (" sec") || text.endsWithIgnoreCase (" s"))
            s.value = clamp01 (std::log (1.0 + std::max (0.0, text.getDoubleValue())) / std::log (71.0));
        break;

    case Kind::level:
        if (text.containsIgnoreCase ("dB"))
            s.value = clamp01 ((text.getDoubleValue() + 85.0) / 85.0);
        break;

    case Kind::feedback:
        // Bipolar feedback: both ends are full feedback, the middle none.
        if (row.def.max == 200 || row.def.max == 30)
            s.value = std::abs (2.0 * base - 1.0);
        break;

    case Kind::lowRtMultiplier:
        if (text.endsWithIgnoreCase ("x"))
        {
            // The floor keeps zero and negative numbers out of the logarithm.
            const double r = std::max (0.01, text.getDoubleValue());
            s.value = multiplierPosition (r, r < 1.0);
        }
        break;

    case Kind::lfo:
        walkLfo (s, rows, row.def, c);
        break;

    default:
        break;
    }
}
} // namespace

double normalisedValue (const zelvano::ParamDef& def, int raw)
{
    const int span = def.max - def.min;
    // A span below 2 divides by 1, so a definition with equal limits cannot divide by zero.
    const double d = span >= 2 ? span : 1.0;
    return clamp01 ((raw - def.min) / d);
}

// The steps depend on their order: the filter walk may replace the kind, the Hz text is read
// against that kind, and reshapeByKind needs the final kind and base. A bad index gives the
// default state.
State stateForRow (const std::vector<Row>& rows, int index)
{
    State s;

    if (index < 0 || index >= static_cast<int> (rows.size()))
        return s;

    const auto& row = rows[(size_t) index];
    const auto& def = row.def;
    const auto& text = row.valueText;
    const auto c = compact (def.name);

    s.kind = def.kind == zelvano::kindKeyword ? Kind::selector
                                              : classify (def.name, def.page, def.kind == zelvano::kindCustomControl);

    double base = normalisedValue (def, row.raw);
    s.value = base;

    // A delay name without "right" is mirrored when its compact form ends in "r", so "Delay R"
    // counts as a right channel.
    if (contains (c, "right"))
        s.mirrored = true;
    else if (contains (c, "delay") || contains (c, "dly"))
        s.mirrored = c.getLastCharacter() == 'r';

    s.off = text.equalsIgnoreCase ("Off");
    s.high = contains (c, "hf") || contains (c, "high");

    if (s.kind == Kind::lowRtMultiplier && def.min == 0 && def.max == 9)
    {
        const int raw = std::clamp (row.raw, 0, 9);
        // Raw 0..3 are the ratios below 1; raw 4 is exactly 1 and lands on 0.5.
        s.value = base = multiplierPosition (detail::lowRtRatios[raw], row.raw < 4);
    }

    if (def.kind == zelvano::kindSoftRow && contains (c, "filter"))
        walkSoftRowFilter (s, base, rows, c);

    // The row's own frequency replaces one found by the filter walk.
    if (text.endsWithIgnoreCase ("Hz"))
    {
        const double x = hertzOf (text);
        if (x > 0.0 && (s.kind == Kind::lowPass || s.kind == Kind::highPass || s.kind == Kind::crossover))
            s.value = base = frequencyPosition (x);
    }

    reshapeByKind (s, base, row, rows, c);

    // Set last so that it follows a kind the filter walk replaced.
    s.diffusion = s.kind == Kind::diffusion;
    return s;
}

Picture pictureForRow (const std::vector<Row>& rows, int index, int model)
{
    Picture p;
    p.state = stateForRow (rows, index);

    if (index < 0 || index >= static_cast<int> (rows.size()))
        return p;

    const auto& def = rows[(size_t) index].def;
    const bool valueKind = def.kind == zelvano::kindSysEx || def.kind == zelvano::kindSoftRow;
    p.title = pcmDisplay::label (model, def.name, def.page, def.max, valueKind, false);
    p.valueText = rows[(size_t) index].valueText;
    p.key = zelvano::paramKey (def);
    p.rowKind = def.kind;
    return p;
}

// A chosen row becomes the shown one and yields one picture. An unchosen change redraws the shown
// row if it is that row or a sibling on its page; otherwise the result is empty.
std::vector<Picture> update (Shown& shown, const std::vector<Row>& rows, int index, bool chosen, int model)
{
    std::vector<Picture> out;

    if (index < 0 || index >= static_cast<int> (rows.size()))
        return out;

    const auto& def = rows[(size_t) index].def;
    const int key = zelvano::paramKey (def);

    if (!chosen && (key != shown.key || def.kind != shown.kind || def.page != shown.page))
    {
        // A sibling changed: redraw the shown row when it is on this page.
        if (def.page == shown.page)
        {
            // Copied because the nested call writes to shown while the loop still compares against
            // it. That call passes chosen as true, so it skips this branch and cannot recurse
            // further.
            const Shown target = shown;

            for (int i = 0; i < static_cast<int> (rows.size()); ++i)
                if (zelvano::paramKey (rows[(size_t) i].def) == target.key && rows[(size_t) i].def.kind == target.kind)
                    for (auto& p : update (shown, rows, i, true, model))
                        out.push_back (std::move (p));
        }

        return out;
    }

    shown = { key, def.kind, def.page };
    out.push_back (pictureForRow (rows, index, model));
    return out;
}

// Returns -1 for an empty list and row 0 when the page has changed or the shown row is gone. If
// several rows match, the last one wins.
int rowAfterRebuild (const Shown& shown, const std::vector<zelvano::ParamDef>& defs, const juce::String& currentPage)
{
    if (defs.empty())
        return -1;

    int found = 0;

    if (currentPage == shown.page)
        for (int i = 0; i < static_cast<int> (defs.size()); ++i)
            if (zelvano::paramKey (defs[(size_t) i]) == shown.key && defs[(size_t) i].kind == shown.kind)
                found = i;

    return found;
}

} // namespace zelvano::pcmGraph
