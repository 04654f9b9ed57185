/*
 * Checks how a parameter's name, page and custom flag become a graph kind, and how its name and
 * page select one of four LFO groups. Two of the tests run a table through pcmGraph::classify or
 * pcmGraph::lfoGroup and compare the result with the number in the row. A name can satisfy several
 * rules and the earliest one decides, so the rows also guard the order of the rules. A third test
 * feeds in text outside ASCII, which must not disturb the word matching.
 */
#include <gtest/gtest.h>

#include "graph/GraphState.h"

using namespace zelvano;

namespace
{
using pcmGraph::Kind;

// One call of classify and its expected result. The fields stand in the order in which the rows
// fill them, so a new field belongs at the end unless the whole table is changed with it.
struct ClassCase
{
    const char* name;
    // The page can settle the kind when the name holds no known word: "Voice 1" is pan on
    // "Panning", feedback on "Feedback" and level on "Levels".
    const char* page;
    // Set in the first row alone, where it overrules the word "Level" that would otherwise give
    // Kind::level.
    bool custom;
    int kind;
    // Printed when the row fails. It names the rule that should decide and, for the traps, the
    // later rule that must not.
    const char* why;
};

// One row per word rule, then the traps where an earlier rule must beat a later one.
const ClassCase classCases[] = {
    { "Control 1 Level", "Controls", true, Kind::plain, "rule 1: a custom control whatever its name" },
    { "Selected LFO", "Controls", false, Kind::selector, "rule 2 before the LFO rule" },
    { "LFO 1 Rate (x0.1 Hz)", "LFO", false, Kind::lfo, "rule 3 before rate (rule 13)" },
    { "Depth", "LFO", false, Kind::lfo, "rule 3 through the page" },
    { "Switch 1 Mode", "Controls", false, Kind::lfo, "rule 3 before mode (rule 4)" },
    { "AR Env Attack", "LFO / Env", false, Kind::attack, "rule 3 excludes env: attack by rule 25" },
    { "AR Env Mode", "LFO / Env", false, Kind::selector, "rule 3 excludes env: mode by rule 4" },
    { "Release", "LFO / Env", false, Kind::release, "rule 3 excludes release" },
    { "Reverb Type", "Controls", false, Kind::selector, "rule 4" },
    { "Delay Mode", "Delay", false, Kind::selector, "rule 4 before delay (rule 28)" },
    { "Filter Type", "Filter", false, Kind::selector, "rule 4 before filterfreq" },
    { "KeyWord 2", "Keywords", false, Kind::selector, "rule 4" },
    { "Link", "Time", false, Kind::selector, "rule 5" },
    { "Infinite", "Time", false, Kind::selector, "rule 5" },
    { "Link Level", "Levels", false, Kind::level, "rule 5 is an equality test" },
    { "Bass RT", "Time", false, Kind::lowRtMultiplier, "rule 6 before rt (rule 27)" },
    { "RT LOW", "Time", false, Kind::lowRtMultiplier, "rule 6" },
    { "HF RT", "Time", false, Kind::lowRtMultiplier, "rule 6" },
    { "Early Bass XOver (Hz)", "Early", false, Kind::crossover, "rule 7" },
    { "Bass Shelf (dB)", "EQ", false, Kind::shelf, "rule 8" },
    { "Treble Boost", "EQ", false, Kind::shelf, "rule 8" },
    { "Input Filter Bandwidth", "Filter", false, Kind::bandPass, "rule 9 before width (rule 15)" },
    { "Low Cut", "EQ", false, Kind::highPass, "rule 10" },
    { "LC", "EQ", false, Kind::highPass, "rule 10 equality" },
    { "Lo Cut Freq", "EQ", false, Kind::highPass, "rule 10 before freq (rule 30)" },
    { "VLF Cut", "EQ", false, Kind::highPass, "rule 10" },
    { "High Cut", "EQ", false, Kind::lowPass, "rule 11" },
    { "HC", "EQ", false, Kind::lowPass, "rule 11 equality" },
    { "Rt HC", "Time", false, Kind::lowPass, "rule 11 before rt (rule 27)" },
    { "Rolloff", "EQ", false, Kind::lowPass, "rule 11" },
    { "Input Filter Frequency (Hz)", "Filter", false, Kind::lowPass, "rule 11 filterfreq before freq" },
    { "Resonator 1 Frequency", "Resonators", false, Kind::pitch, "rule 12 both words, before freq" },
    { "Pitch Shift", "Pitch", false, Kind::pitch, "rule 12" },
    { "Detune", "Pitch", false, Kind::pitch, "rule 12" },
    { "Spin", "Controls", false, Kind::modulation, "rule 13" },
    { "Wander", "Controls", false, Kind::modulation, "rule 13" },
    { "Chorus Rate", "Controls", false, Kind::modulation, "rule 13 off an LFO page" },
    { "Pan", "Controls", false, Kind::pan, "rule 14" },
    { "Voice 1", "Panning", false, Kind::pan, "rule 14 through the page" },
    { "Pan Level", "Levels", false, Kind::pan, "rule 14 before level (rule 19)" },
    { "Stereo Width", "Controls", false, Kind::width, "rule 15" },
    { "Diffusion", "Controls", false, Kind::diffusion, "rule 16" },
    { "Density", "Controls", false, Kind::density, "rule 17" },
    { "Definition", "Controls", false, Kind::density, "rule 17" },
    { "Feedback", "Delay", false, Kind::feedback, "rule 18 before delay page (rule 28)" },
    { "Fdbk Level", "Delay", false, Kind::feedback, "rule 18 before level (rule 19)" },
    { "Voice 1", "Feedback", false, Kind::feedback, "rule 18 through the page" },
    { "Resonance", "Filter", false, Kind::feedback, "rule 18" },
    { "Reverb Level (dB)", "Levels", false, Kind::level, "rule 19" },
    { "Gain", "Controls", false, Kind::level, "rule 19" },
    { "Reverb Out", "Controls", false, Kind::level, "rule 20 equality" },
    { "RvbOut", "Controls", false, Kind::level, "rule 20 equality" },
    { "Output", "Controls", false, Kind::level, "rule 20" },
    { "Voice 1", "Levels", false, Kind::level, "rule 20 through the page" },
    { "Wet Dry Mix (%)", "Controls", false, Kind::mix, "rule 21" },
    { "FX Adjust", "Controls", false, Kind::mix, "rule 21 equality" },
    { "Size", "Controls", false, Kind::roomSize, "rule 22" },
    { "Scale", "Controls", false, Kind::roomSize, "rule 22 equality" },
    { "Pre Delay", "Controls", false, Kind::preDelay, "rule 23 before delay (rule 28)" },
    { "PDL", "Controls", false, Kind::preDelay, "rule 23" },
    { "Gate Time", "Controls", false, Kind::gate, "rule 24" },
    { "Duration", "Controls", false, Kind::gate, "rule 24" },
    { "Attack", "Env", false, Kind::attack, "rule 25" },
    { "Envelope Follower", "Env", false, Kind::release, "rule 26" },
    { "Mid RT", "Time", false, Kind::decay, "rule 27" },
    { "Decay", "Controls", false, Kind::decay, "rule 27" },
    { "Slope", "Controls", false, Kind::decay, "rule 27" },
    { "Reverb Time", "Controls", false, Kind::decay, "rule 27" },
    { "Delay Time", "Delay", false, Kind::delayTaps, "rule 28" },
    { "Dly R", "Controls", false, Kind::delayTaps, "rule 28" },
    { "Voice 1 Time", "Delay", false, Kind::delayTaps, "rule 28 through the page" },
    { "Rfl ms", "Early", false, Kind::delayTaps, "rule 28" },
    { "Spread", "Controls", false, Kind::envelopeShape, "rule 29" },
    { "Shape", "Controls", false, Kind::envelopeShape, "rule 29 off an LFO page" },
    { "Freq", "Controls", false, Kind::modulation, "rule 30" },
    { "Early", "Design A", false, Kind::design, "rule 31" },
    { "Something", "Controls", false, Kind::plain, "rule 32" },
    { "", "", false, Kind::plain, "empty name and page" },
    // The PCM 70 parameter number is removed before the word tests.
    { "0.3  LINK", "Program", false, Kind::selector, "number removed, then equality" },
    { "4.5  LC", "Program", false, Kind::highPass, "number removed, then equality" },
    { "1.2  DECAY", "Program", false, Kind::decay, "number removed" },
    { "12.3 LC", "Program", false, Kind::plain, "not a parameter number: kept" },
};

// The first rule that matches wins, so "Rt HC" is a low-pass by rule 11 although its "rt" would
// satisfy rule 27. Equality rules need the whole name: "Link" is a selector, while "Link Level"
// falls through to rule 19. A leading parameter number is taken off first, so "4.5  LC" equals
// "lc", but "12.3 LC" keeps its number, matches nothing and ends as plain.
TEST (GraphClassify, RulesInOrder)
{
    // EXPECT lets the loop go on after a mismatch, so one run lists every row that a changed rule
    // has moved.
    for (const auto& c : classCases)
        EXPECT_EQ (pcmGraph::classify (c.name, c.page, c.custom), c.kind) << c.name << " / " << c.page << ": " << c.why;
}

// Dropping a character must leave its neighbours joined, so the accented "Reverb Level" still
// contains "level". In the last case the literal is split before its C because a hex escape takes
// in all hex digits that follow, and C is one.
TEST (GraphClassify, NonAsciiNamesAreSafeAndIgnored)
{
    // UTF-8 from the unit or a restored tree: high bytes are dropped, never classified as negative chars.
    EXPECT_EQ (pcmGraph::classify (juce::String::fromUTF8 ("R\xc3\xa9verb Level"), "Levels", false), Kind::level);
    // A trailing dash of three bytes vanishes and "Mid RT" still matches rule 27.
    EXPECT_EQ (pcmGraph::classify (juce::String::fromUTF8 ("Mid RT \xe2\x80\x94"), "Time", false), Kind::decay);
    // Neither the name nor the page has an ASCII character, so both become empty and the result is
    // plain, as in the table's empty row.
    EXPECT_EQ (pcmGraph::classify (juce::String::fromUTF8 ("\xef\xbf\xbf\xc3\xbf\xe2\x82\xac"),
                                   juce::String::fromUTF8 ("\xc2\x80"), false),
               Kind::plain);
    // The accent is dropped, leaving "lc".
    EXPECT_EQ (pcmGraph::classify (juce::String::fromUTF8 ("L\xc3\x8f"
                                                           "C"),
                                   "EQ", false),
               Kind::highPass);
}

struct GroupCase
{
    const char* name;
    const char* page;
    // 1 and 2 stand for the two LFOs, 3 and 4 for switch 1 and switch 2.
    int group;
};

TEST (GraphClassify, LfoGroups)
{
    // The name goes before the page: "Sw1 Depth" on page "LFO 2" is group 3. If the name says
    // nothing the page decides, so "Rate" on "LFO 2" is group 2. A switch without a number counts
    // as the first, and a row with neither word falls back to group 1. The "0.1" in "LFO 2 Rate
    // (x0.1 Hz)" must not be taken for the LFO's number.
    const GroupCase cases[] = {
        { "LFO 1 Rate (x0.1 Hz)", "LFO", 1 },
        { "LFO 2 Rate (x0.1 Hz)", "LFO", 2 },
        { "Rate", "LFO 2", 2 },
        { "FSw2 Speedup", "Switch", 4 },
        { "Switch 2 Rate", "Controls", 4 },
        { "Switch 1 Rate", "Controls", 3 },
        { "Sw1 Depth", "LFO 2", 3 },
        { "Rate", "Switches", 3 },
        { "Depth", "Controls", 1 },
    };

    for (const auto& c : cases)
    {
        // Built anew for each row, so nothing carries over. Only name and page are filled in,
        // which makes them the sole difference between rows.
        zelvano::ParamDef d;
        d.name = c.name;
        d.page = c.page;
        EXPECT_EQ (pcmGraph::lfoGroup (d), c.group) << c.name << " / " << c.page;
    }
}

} // namespace
