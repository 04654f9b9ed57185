/*
 * Pins down how a parameter's model, name, page, range and raw value become the text on screen:
 * the cleaned name, the label, the unit, the known value text and the tidied hardware text. Most
 * tests send a table of cases through one pcmDisplay function, and many rows match several rules
 * at once, so the tables also fix the order in which the rules are tried. Suites built on
 * LocaleSuite run once under the classic locale and once with a decimal comma, and must give the
 * same texts both times. PCM 70 values go through a formatter, which one suite replaces with a
 * recording fake.
 */
#include <gtest/gtest.h>

#include "model/PCMDisplay.h"

#include <clocale>
#include <locale>
#include <optional>

using namespace zelvano;

namespace
{

// The functions take the model as a plain int; 0 and 7 serve below as models nobody knows.
constexpr int pcm70 = 1, pcm80 = 2, pcm81 = 3, pcm90 = 4, pcm91 = 5, pcm92 = 6;

// The maximum must be 144 for the context to count as complete; DisplayContext shows that 143 does
// not.
pcmDisplay::Context completeContext (bool link, int size)
{
    pcmDisplay::Context c;
    c.link = link;
    c.size = size;
    c.sizeMax = 144;
    return c;
}

// Leaves the maximum size unset, so the context stays incomplete even when a size is given. That
// is enough for the PCM 80/81 rules but not for a PCM 90/91 page with a side.
pcmDisplay::Context linkOnly (bool link, std::optional<int> size = std::nullopt)
{
    pcmDisplay::Context c;
    c.link = link;
    c.size = size;
    return c;
}

// A decimal point that is a comma, installed as the global C++ locale for the lifetime of the guard.
struct CommaPoint : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    // Together with the grouping this would turn 24772 into 24.772 in any stream that follows the
    // global locale, so whole numbers are put to the test as well as decimals.
    char do_thousands_sep() const override { return '.'; }
    // The character with the value 3, meaning groups of three digits, not the digit '3'.
    std::string do_grouping() const override { return "\3"; }
};

// std::locale::global() returns the locale it replaces, so one call both installs the comma and
// fills previous. The new locale counts references to the facet and deletes it, which is why the
// plain new has no delete.
struct CommaLocaleGuard
{
    CommaLocaleGuard() : previous (std::locale::global (std::locale (std::locale::classic(), new CommaPoint))) {}
    ~CommaLocaleGuard() { std::locale::global (previous); }
    std::locale previous;
};

// Every value-text suite runs twice: under the classic locale and under a comma-decimal global locale,
// as a host may set one. The texts must not change.
struct LocaleSuite : ::testing::TestWithParam<bool>
{
    void SetUp() override
    {
        if (GetParam())
        {
            comma.emplace();
            // Proves that the comma is really in force; otherwise the second run would pass
            // without testing anything.
            ASSERT_EQ (std::use_facet<std::numpunct<char>> (std::locale()).decimal_point(), ',');
        }
    }
    // Puts the old locale back after each test, before other suites in the same process can see
    // the comma.
    void TearDown() override { comma.reset(); }
    // Empty in the classic run, so the global locale is left alone there.
    std::optional<CommaLocaleGuard> comma;
};

std::string localeName (const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "CommaDecimal" : "Classic";
}

using DisplayNames = LocaleSuite;
using DisplayUnits = LocaleSuite;
using DisplayKnownValue = LocaleSuite;
using DisplayGain = LocaleSuite;
using DisplayHardware = LocaleSuite;
using DisplayNumber = LocaleSuite;
using DisplayContext = LocaleSuite;

} // namespace

// The aliases all name one fixture class, so the suite name given here is what keeps them apart,
// and a suite without such a line would not run. Bool() yields false for the classic run and true
// for the comma run.
INSTANTIATE_TEST_SUITE_P (Locales, DisplayNames, ::testing::Bool(), localeName);
INSTANTIATE_TEST_SUITE_P (Locales, DisplayUnits, ::testing::Bool(), localeName);
INSTANTIATE_TEST_SUITE_P (Locales, DisplayKnownValue, ::testing::Bool(), localeName);
INSTANTIATE_TEST_SUITE_P (Locales, DisplayGain, ::testing::Bool(), localeName);
INSTANTIATE_TEST_SUITE_P (Locales, DisplayHardware, ::testing::Bool(), localeName);
INSTANTIATE_TEST_SUITE_P (Locales, DisplayNumber, ::testing::Bool(), localeName);
INSTANTIATE_TEST_SUITE_P (Locales, DisplayContext, ::testing::Bool(), localeName);

TEST_P (DisplayNames, CompactKeepsAsciiLettersAndDigitsLowerCased)
{
    EXPECT_EQ (pcmDisplay::compact ("Mid RT"), "midrt");
    EXPECT_EQ (pcmDisplay::compact ("Design A"), "designa");
    EXPECT_EQ (pcmDisplay::compact ("LFO 1 Rate (x0.1 Hz)"), "lfo1ratex01hz");
    EXPECT_EQ (pcmDisplay::compact (""), "");
    // Non-ASCII bytes are dropped, never classified through a signed char.
    EXPECT_EQ (pcmDisplay::compact (juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f"
                                                            "e 2 \xe2\x82\xac")),
               "gre2");
}

TEST_P (DisplayNames, ContainsAndParameterName)
{
    // An empty search text counts as contained.
    EXPECT_TRUE (pcmDisplay::contains ("midrt", ""));
    EXPECT_TRUE (pcmDisplay::contains ("midrt", "rt"));
    EXPECT_FALSE (pcmDisplay::contains ("midrt", "lrt"));

    struct Case
    {
        const char* name;
        const char* expected;
    };
    // A digit, a point, a digit and a space in front are dropped together with further spaces, so
    // "1.2 DECAY" gives "DECAY". With two digits before the point, or no space after the number,
    // the name stays whole. The bare number shows the limit: "1.2 " with one space is kept, while
    // with two spaces nothing is left.
    const Case cases[] = {
        { "1.2  DECAY", "DECAY" }, { "1.2 DECAY", "DECAY" }, { "1.2  ", "" },        { "12.3 X", "12.3 X" },
        { "1.2X", "1.2X" },        { "1.2 ", "1.2 " },       { "Mid RT", "Mid RT" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmDisplay::parameterName (c.name), c.expected) << c.name;
}

TEST_P (DisplayUnits, ExplicitUnitFromBrackets)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // The last bracket decides, so "A (ms) then (dB)" gives dB, but a (%) wins even when it stands
    // first. A scale such as (x0.1) gives x unless it names Hz as well. "(cents)" is folded into
    // cent, while an unknown unit like (msec) or a bracket that is not closed gives nothing.
    const Case cases[] = {
        { "Wet Dry Mix (%)", "%" },
        { "Early Bass XOver (Hz)", "Hz" },
        { "LFO 1 Rate (x0.1 Hz)", "Hz" },
        { "BassRT (x0.1)", "x" },
        { "Scale (x0.01)", "x" },
        { " Detune (cent)", "cent" },
        { "Shift (cents)", "cent" },
        { "Time (msec)", "" },
        { "Odd ) name (dB", "" },
        { "Delay (ms)", "ms" },
        { "Decay (s)", "s" },
        { "Level (dB)", "dB" },
        { "Size (m)", "m" },
        { "Range (Oct)", "oct" },
        { "Width (deg)", "deg" },
        { "A (ms) then (dB)", "dB" },
        { "Plain", "" },
        { "(%) first (ms)", "%" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmDisplay::explicitUnit (c.name), c.expected) << c.name;
}

TEST_P (DisplayUnits, LabelDropsBracketOnlyWhenUnitShows)
{
    // The last two arguments say whether units are shown and whether the value is in tempo mode.
    // The bracket may go only if the unit appears beside the value; with units off it is the
    // reader's only hint and has to stay.
    EXPECT_EQ (pcmDisplay::label (pcm92, "Reverb Level (dB)", "Controls", 127, true, false), "Reverb Level");
    EXPECT_EQ (pcmDisplay::label (pcm92, "Reverb Level (dB)", "Controls", 127, false, false), "Reverb Level (dB)");
    // (msec) is no unit the code knows, so nothing is cut, not even the spaces at the end.
    EXPECT_EQ (pcmDisplay::label (pcm91, "Time (msec)  ", "P", 10, true, false), "Time (msec)  ");
    // Once a bracket is dropped, the spaces before it go too.
    EXPECT_EQ (pcmDisplay::label (pcm91, "Mix  (%)", "P", 10, true, true), "Mix");
}

TEST_P (DisplayUnits, UnitRuleChain)
{
    struct Case
    {
        int model;
        const char* name;
        const char* page;
        // The maximum takes part in the choice: "Depth" is a percentage at 100 but has no unit at
        // 50, and "Master Level" on a PCM 91 changes from % at 100 to dB at 80.
        int max;
        const char* expected;
    };
    // The first rule that matches decides, and the U numbers in the remarks follow the order of
    // the rules. Neighbouring rows often change a single input to show what counts: "Rate" is in
    // Hz on the page "LFO / Env" but has no unit on "Controls", and "Spread" is in ms on a PCM 91
    // but bare on a PCM 80. Moving a rule up or down should break one of the precedence rows at
    // the end.
    const Case cases[] = {
        { pcm92, "Feedback Filter Frequency (Hz)", "Feedback Filter", 127, "Hz" },
        { pcm91, "Mode", "LFO", 3, "" },
        { pcm91, "Rate", "LFO / Env", 100, "Hz" },
        { pcm91, "Rate", "Controls", 100, "" },
        { pcm90, "Master Level", "Levels", 100, "%" },
        { pcm91, "Master Level", "Levels", 100, "%" },
        { pcm80, "Master Level", "Levels", 100, "dB" },
        { pcm81, "Master Level", "Levels", 100, "dB" },
        { pcm91, "Master Level", "Levels", 80, "dB" },
        { pcm91, "Filter Type", "X", 3, "" },
        { pcm91, "Link", "X", 1, "" },
        { pcm91, "Shape", "LFO 1", 6, "" },
        { pcm91, "Shape", "Reverb", 100, "" },
        { pcm91, "Bandwidth", "EQ", 40, "oct" },
        { pcm91, "Pulse Width", "LFO", 98, "%" },
        { pcm91, "Stereo Width", "X", 720, "deg" },
        { pcm91, "Tempo", "X", 200, "BPM" },
        { pcm91, "Delay Tempo", "X", 200, "ms" },
        { pcm91, "Low RT", "X", 9, "x" },
        { pcm91, "Mid RT", "X", 63, "sec" },
        { pcm91, "Size", "X", 144, "m" },
        { pcm91, "Voice Detune", "X", 100, "cent" },
        { pcm91, "Detune Master", "X", 100, "%" },
        { pcm91, "Resonator 1 Frequency", "X", 127, "note" },
        { pcm91, "Pitch MST", "X", 127, "semitone" },
        { pcm91, "Pitch", "X", 127, "note" },
        { pcm70, "Freq Master", "X", 31, "steps" },
        { pcm91, "Freq Master", "X", 31, "Hz" },
        { pcm91, "HF Cut", "X", 31, "Hz" },
        { pcm91, "LFO Rate", "X", 100, "Hz" },
        { pcm91, "Bass Boost", "X", 100, "dB" },
        { pcm91, "Rvb Out", "X", 100, "dB" },
        { pcm80, "FX Adjust", "X", 80, "dB" },
        { pcm80, "FX Adjust", "X", 100, "" },
        { pcm91, "Gain", "Feedback", 100, "%" },
        { pcm91, "Pan", "X", 100, "" },
        { pcm91, "Mix", "X", 100, "%" },
        { pcm91, "Depth", "X", 100, "%" },
        { pcm91, "Depth", "X", 50, "" },
        { pcm91, "Level", "X", 80, "dB" },
        { pcm91, "Voice 1", "Delay", 100, "ms" },
        { pcm91, "Delay Master", "X", 100, "%" },
        { pcm91, "Glide Range", "X", 100, "ms" },
        { pcm91, "Wander", "X", 100, "ms" },
        { pcm91, "Attack", "Env 1", 100, "ms" },
        { pcm91, "Attack", "Controls", 100, "" },
        { pcm80, "Spin", "X", 50, "%" },
        { pcm70, "Spin", "X", 50, "" },
        { pcm91, "Spread", "X", 255, "ms" },
        { pcm80, "Spread", "X", 255, "" },
        { pcm70, "4.0  PDL MST", "X", 100, "%" },
        { pcm70, "1.2  DECAY", "X", 100, "" },
        // Precedence traps: an earlier row wins over a later one that also matches.
        { pcm91, "Delay Mode", "Delay", 3, "" },            // U1 before U21
        { pcm91, "Source Level", "X", 80, "" },             // U1 before U20
        { pcm91, "Bandwidth", "X", 40, "oct" },             // U3 before U5 ("width")
        { pcm91, "Feedback Level", "X", 80, "%" },          // U17 before U20
        { pcm91, "Pan Level", "X", 80, "" },                // U18 before U20
        { pcm91, "Mix Level", "X", 80, "%" },               // U19 before U20
        { pcm91, "Delay Level", "X", 80, "dB" },            // U20 before U21
        { pcm91, "Size Spin", "X", 50, "m" },               // U9 before U24
        { pcm91, "Resonator Frequency", "X", 127, "note" }, // U11 before U13
        { pcm91, "Level", "Feedback", 80, "%" },            // U17 by page before U20
        { pcm91, "Env Attack", "Controls", 100, "ms" },     // U22 before U23
    };
    // Units shown and tempo off, so that the rule chain alone decides.
    for (const auto& c : cases)
        EXPECT_EQ (pcmDisplay::unit (c.model, c.name, c.page, c.max, true, false), c.expected)
            << c.name << " on " << c.page << " model " << c.model;

    // Hiding units wins over everything. With units shown, tempo mode replaces the usual unit,
    // here %, with beat.
    EXPECT_EQ (pcmDisplay::unit (pcm91, "Mix", "X", 100, false, false), "");
    EXPECT_EQ (pcmDisplay::unit (pcm91, "Mix", "X", 100, true, true), "beat");
    EXPECT_EQ (pcmDisplay::unit (pcm91, "Mix", "X", 100, false, true), "");
}

TEST_P (DisplayKnownValue, RuleTable)
{
    // Neither link nor size is set, as for a page whose side has no such parameters.
    const pcmDisplay::Context none;
    struct Case
    {
        // The same row can have a text on one model and none on another: "Pan" from 0 to 100 reads
        // "C" at 50 on a PCM 80 but has no known text on a PCM 91.
        int model;
        const char* name;
        // Tells a side apart: "Design A" and "Design B" may use the context, while "Design"
        // without a letter gives no Spread text on a PCM 90 even with a complete one.
        const char* page;
        // The maximum also picks the table. A Crossover starts at 10 Hz when its maximum is 62, at
        // 30 Hz when it is 60 and at 525 Hz when it is 48; the last step of each is "Off". A raw
        // value past the end is limited, so 900 on the 48-step table reads "Off" too.
        int min, max, raw;
        // Matters for Mid RT and Spread. With link on, a smaller size shortens the value: raw 0 of
        // Mid RT is 0.292 sec at size 144 but 0.074 sec at size 0, and a Spread of 100 ms shrinks
        // to 10 ms. Size 500 reads like 144, so it is limited. With link off the size has no
        // effect.
        pcmDisplay::Context context;
        // Empty means that the function must return no text at all, which is not the same as an
        // empty string.
        std::optional<const char*> expected;
    };
    // Some rows worked through: Size grows by half a metre per step from 4.0 m, so 144 gives 76.0
    // m. FX Adjust on a PCM 80 is raw minus 68 dB from 5 up, so 80 reads 12 dB, with larger steps
    // below and "Off" at 0. Level with 160 steps has "Off" in the middle at 80, inverted levels
    // below it and normal ones above, so 79 and 81 are both 85 dB down. Feedback with 30 steps has
    // its zero at 15, and 29 is 14/15 of full scale, shown as 93 %.
    const Case cases[] = {
        // Mid RT on the PCM 90/91, with and without an algorithm side.
        { pcm90, "Mid RT", "Time", 0, 63, 0, none, "0.292 sec" },
        { pcm91, "Mid RT", "Time", 0, 63, 63, none, "65.443 sec" },
        { pcm91, "Mid RT", "Time A", 0, 63, 0, none, std::nullopt },
        { pcm91, "Mid RT", "Time B", 0, 63, 0, linkOnly (false, 3), std::nullopt },
        { pcm91, "Mid RT", "Time A", 0, 63, 0, completeContext (false, 50), "0.292 sec" },
        { pcm91, "Mid RT", "Time A", 0, 63, 0, completeContext (true, 144), "0.292 sec" },
        { pcm91, "Mid RT", "Time A", 0, 63, 0, completeContext (true, 0), "0.074 sec" },
        { pcm91, "Mid RT", "Time A", 0, 63, 0, completeContext (true, 500), "0.292 sec" },
        // Crossovers.
        { pcm91, "Crossover", "X", 0, 62, 0, none, "10 Hz" },
        { pcm91, "Crossover", "X", 0, 62, 1, none, "20 Hz" },
        { pcm91, "Crossover", "X", 0, 62, 2, none, "30 Hz" },
        { pcm91, "Crossover", "X", 0, 62, 61, none, "24772 Hz" },
        { pcm91, "Crossover", "X", 0, 62, 62, none, "Off" },
        { pcm80, "Crossover", "X", 0, 60, 0, none, "30 Hz" },
        { pcm80, "Crossover", "X", 0, 60, 60, none, "Off" },
        { pcm80, "Crossover", "X", 0, 48, 0, none, "525 Hz" },
        { pcm80, "Crossover", "X", 0, 48, 47, none, "24772 Hz" },
        { pcm80, "Crossover", "X", 0, 48, 48, none, "Off" },
        // Index from min; raw outside the range is limited.
        { pcm80, "Crossover", "X", 0, 48, 900, none, "Off" },
        { pcm91, "Low RT", "X", 0, 9, 3, none, "0.8 x" },
        { pcm91, "Low RT", "X", 0, 9, 9, none, "4.0 x" },
        { pcm91, "LFO Shape", "X", 0, 6, 5, none, "Triangle" },
        { pcm91, "Shape", "LFO 1", 0, 6, 6, none, "Random" },
        { pcm91, "Env Mode", "X", 0, 3, 1, none, "One Shot" },
        { pcm91, "Mode", "Switch", 0, 2, 2, none, "Ramp" },
        { pcm91, "LFO Rate", "X", 0, 1000, 250, none, "2.50 Hz" },
        { pcm91, "Rate", "Switch", 0, 2500, 2500, none, "25.00 Hz" },
        { pcm91, "Pulse Width", "X", 0, 98, 0, none, "1 %" },
        { pcm91, "Env Follower", "X", 0, 500, 3, none, "60 ms" },
        { pcm91, "Delay Time", "X", 0, 250, 10, none, "200 ms" },
        { pcm91, "Width", "X", 0, 720, 0, none, "-360 deg" },
        { pcm91, "Reverb Level", "X", 0, 15, 3, none, "-14.5 dB" },
        { pcm91, "Reverb Level", "X", 0, 15, 0, none, "Off" },
        { pcm91, "Level 1", "X", 0, 80, 80, none, "0 dB" },
        { pcm80, "Level 1", "X", 0, 80, 0, none, "-85 dB" },
        { pcm91, "Decay Lvl", "X", 0, 25, 0, none, "Off" },
        { pcm91, "Decay Lvl", "X", 0, 25, 5, none, "-20 dB" },
        { pcm80, "FX Adjust", "X", 0, 80, 0, none, "Off" },
        { pcm80, "FX Adjust", "X", 0, 80, 1, none, "-73 dB" },
        { pcm81, "FX Adjust", "X", 0, 80, 5, none, "-63 dB" },
        { pcm80, "FX Adjust", "X", 0, 80, 6, none, "-62 dB" },
        { pcm80, "FX Adjust", "X", 0, 80, 80, none, "12 dB" },
        { pcm90, "FX Adjust", "X", 0, 80, 10, none, std::nullopt },
        { pcm80, "Delay 1", "X", 0, 400, 10, none, "20 ms" },
        { pcm80, "Delay Mstr", "X", 0, 400, 10, none, std::nullopt },
        { pcm91, "Size", "X", 0, 144, 0, none, "4.0 m" },
        { pcm91, "Size", "X", 0, 144, 1, none, "4.5 m" },
        { pcm91, "Size", "X", 0, 144, 144, none, "76.0 m" },
        { pcm91, "Spin", "X", 0, 50, 25, none, "50 %" },
        { pcm91, "Duration", "X", 0, 112, 0, none, "140 ms" },
        { pcm91, "Slope", "X", 0, 32, 0, none, "-64 %" },
        { pcm91, "Feedback", "X", 0, 30, 0, none, "-100 %" },
        { pcm91, "Feedback", "X", 0, 30, 15, none, "0 %" },
        { pcm91, "Feedback", "X", 0, 30, 29, none, "93 %" },
        { pcm91, "Mix", "X", 0, 100, 37, none, "37 %" },
        { pcm91, "Feedback", "X", 0, 200, 0, none, "-100 %" },
        // Spread on a PCM 90/91 side needs the side's size and link.
        { pcm90, "Spread", "Design A", 0, 255, 100, none, std::nullopt },
        { pcm90, "Spread", "Design A", 0, 255, 100, completeContext (true, 144), "100 ms" },
        { pcm90, "Spread", "Design B", 0, 255, 100, completeContext (true, 0), "10 ms" },
        { pcm90, "Spread", "Design B", 0, 255, 100, completeContext (false, 0), "100 ms" },
        { pcm90, "Spread", "Design", 0, 255, 100, completeContext (true, 0), std::nullopt },
        // PCM 80/81 link rules take the context as far as it goes.
        { pcm80, "Mid RT", "X", 0, 63, 0, none, std::nullopt },
        { pcm80, "Mid RT", "X", 0, 63, 0, linkOnly (false), "0.292 sec" },
        { pcm80, "Mid RT", "X", 0, 63, 0, linkOnly (true), std::nullopt },
        { pcm80, "Mid RT", "X", 0, 63, 0, linkOnly (true, 0), "0.074 sec" },
        { pcm81, "Mid RT", "X", 0, 63, 0, linkOnly (true, 144), "0.292 sec" },
        { pcm80, "Spread", "X", 0, 255, 200, linkOnly (false), "200" },
        { pcm80, "Spread", "X", 0, 255, 200, linkOnly (true, 0), "20" },
        { pcm80, "Spread", "X", 0, 255, 200, none, std::nullopt },
        { pcm80, "Pan", "X", 0, 100, 50, none, "C" },
        { pcm80, "Pan", "X", 0, 100, 0, none, "L50" },
        { pcm80, "Pan", "X", 0, 100, 100, none, "R50" },
        { pcm91, "Pan", "X", 0, 100, 100, none, std::nullopt },
        { pcm80, "Level", "X", 0, 160, 0, none, "0 dB INV" },
        { pcm80, "Level", "X", 0, 160, 75, none, "-75 dB INV" },
        { pcm80, "Level", "X", 0, 160, 76, none, "-77 dB INV" },
        { pcm80, "Level", "X", 0, 160, 79, none, "-85 dB INV" },
        { pcm80, "Level", "X", 0, 160, 80, none, "Off" },
        { pcm80, "Level", "X", 0, 160, 81, none, "-85 dB" },
        { pcm80, "Level", "X", 0, 160, 160, none, "0 dB" },
        { pcm80, "Low Cut", "X", 0, 121, 0, none, "Off" },
        { pcm80, "Low Cut", "X", 0, 121, 1, none, "20 Hz" },
        { pcm80, "High Cut", "X", 0, 121, 0, none, "20 Hz" },
        { pcm80, "High Cut", "X", 0, 121, 120, none, "20000 Hz" },
        { pcm80, "High Cut", "X", 0, 121, 121, none, "Off" },
        { pcm80, "Master Level", "X", 0, 80, 0, none, "-40 dB" },
        { pcm81, "Master Level", "X", 0, 80, 80, none, "40 dB" },
        // Models and modes without known texts.
        { pcm92, "Mix", "X", 0, 100, 37, none, std::nullopt },
        { 7, "Mix", "X", 0, 100, 37, none, std::nullopt },
        { 0, "Mix", "X", 0, 100, 37, none, std::nullopt },
        { pcm91, "Unknown Thing", "X", 0, 100, 37, none, std::nullopt },
        // Precedence traps between the known-value rows.
        { pcm80, "Crossover", "X", 0, 62, 0, none, std::nullopt },      // K2 is the PCM 90/91's only
        { pcm91, "High Cut", "X", 0, 60, 0, none, "30 Hz" },            // K3 on any model
        { pcm91, "HighCut", "Design A", 0, 15, 3, none, std::nullopt }, // max 15 but "Hz": not K13
        { pcm91, "Mode", "Envelopes", 0, 2, 1, none, std::nullopt },    // K6 needs max 3, K7 a switch
        { pcm91, "Mode", "Switches", 0, 3, 1, none, std::nullopt },     // K7 needs max 2
        { pcm80, "Pan", "Panning", 0, 30, 0, none, std::nullopt },      // no unit: not K22
        { pcm80, "Feedback", "X", 0, 100, 0, none, "0 %" },             // K23 before K29
        { pcm80, "Master", "Levels", 0, 80, 0, none, "-40 dB" },        // K14 skips masters, K32 takes them
        { pcm91, "Master", "Levels", 0, 80, 0, none, std::nullopt },    // K32 is the PCM 80/81's only
        { pcm91, "Delay Mstr", "X", 0, 200, 0, none, "-100 %" },        // K24 for a master delay
        { pcm91, "Env Delay", "X", 0, 500, 2, none, "40 ms" },          // K10 by name before K17
    };
    for (const auto& c : cases)
    {
        const auto text = pcmDisplay::knownValue (c.model, c.name, c.page, c.min, c.max, c.raw, false, c.context);
        if (c.expected.has_value())
            EXPECT_EQ (text.value_or ("<none>"), juce::String (*c.expected))
                << c.name << " / " << c.page << " model " << c.model << " raw " << c.raw;
        else
            EXPECT_FALSE (text.has_value()) << c.name << " / " << c.page << " model " << c.model << " raw " << c.raw
                                            << " gave " << text->toStdString();
    }
}

TEST_P (DisplayKnownValue, TempoModeHasNoKnownTextOnPcm80To91)
{
    // On a PCM 91 this Mix range does have a known text outside tempo mode, as the table above
    // shows, so there it is the tempo flag alone that takes it away.
    for (int model : { pcm80, pcm81, pcm90, pcm91 })
        EXPECT_FALSE (pcmDisplay::knownValue (model, "Mix", "X", 0, 100, 10, true, {}).has_value()) << model;
}

namespace
{
struct Pcm70Call
{
    // No test passes -1, so a field still at -1 shows that the formatter was not called.
    int programType = -1, firmware = -1, parameter = -1, raw = -1;
    std::optional<int> size;
    int calls = 0;
};
// The fake is a free function with no object to write to, so its last call is kept here.
Pcm70Call lastPcm70Call;

std::optional<juce::String> fakePcm70 (int programType, int firmware, int parameter, int raw, std::optional<int> size)
{
    // The right side reads the old count before the record is replaced, so calls keeps growing
    // while the other fields show the latest call only.
    lastPcm70Call = { programType, firmware, parameter, raw, size, lastPcm70Call.calls + 1 };
    // 99 is this fake's sign for "no text"; a name starting with 9.9 leads to it.
    if (parameter == 99)
        return std::nullopt;
    return juce::String ("p") + juce::String (parameter);
}

// knownValue with the fake PCM 70 formatter passed in.
struct DisplayPcm70 : LocaleSuite
{
    void SetUp() override
    {
        // The override hides the base version, so without this call the comma run would quietly
        // use the classic locale.
        LocaleSuite::SetUp();
        // The record is global and would otherwise carry the count of the test before.
        lastPcm70Call = {};
    }
    static std::optional<juce::String> known (const char* name, const char* page, int min, int max, int raw, bool tempo,
                                              pcmDisplay::Context c)
    {
        return pcmDisplay::knownValue (pcm70, name, page, min, max, raw, tempo, c, &fakePcm70);
    }
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Locales, DisplayPcm70, ::testing::Bool(), localeName);

TEST_P (DisplayPcm70, KeywordRowsGoToTheFormatterWithTheirContext)
{
    // All three values differ from what a new Context holds (program type 7, firmware 3, no size),
    // so a default slipping through would be noticed.
    pcmDisplay::Context c;
    c.programType = 9;
    c.firmware = 2;
    c.size = 19;

    struct Case
    {
        const char* name;
        int parameter;
    };
    // The number in front gives the parameter, with the digit before the point as tens: 6.3 is 63
    // and 0.0 is 0. No space is needed here, so "1.2X" counts as 12 although parameterName()
    // leaves that name whole. Mix, FX Adj and Soft Knob carry no number and stand for 0, 1 and 2.
    const Case cases[] = { { "6.3  PITCH", 63 }, { "0.0  MIX", 0 }, { "1.2X", 12 },
                           { "Mix", 0 },         { "FX Adj", 1 },   { "Soft Knob", 2 } };
    for (const auto& k : cases)
    {
        const auto text = known (k.name, "Page", 0, 10, 5, false, c);
        EXPECT_EQ (text.value_or ("<none>"), "p" + juce::String (k.parameter)) << k.name;
        EXPECT_EQ (lastPcm70Call.programType, 9);
        EXPECT_EQ (lastPcm70Call.firmware, 2);
        EXPECT_EQ (lastPcm70Call.raw, 5);
        EXPECT_EQ (lastPcm70Call.size, std::optional<int> (19));
    }

    // Tempo mode still asks the formatter; a missing text stays missing.
    EXPECT_EQ (known ("2.0  DLY MST", "P", 448, 575, 448, true, c).value_or ("<none>"), "p20");
    // 9.9 is parameter 99, which the fake refuses; the caller must pass that on and not make up a
    // text.
    EXPECT_FALSE (known ("9.9  NONE", "P", 0, 10, 1, false, c).has_value());

    // A PCM 70 name without a keyword never reaches the formatter.
    const int callsBefore = lastPcm70Call.calls;
    // "DECAY" has neither a leading number nor one of the three names, so there is no parameter to
    // ask for. The unchanged call count proves that the formatter was left out, not merely that it
    // found nothing.
    EXPECT_FALSE (known ("DECAY", "P", 0, 10, 1, false, c).has_value());
    EXPECT_EQ (lastPcm70Call.calls, callsBefore);
}

// Nothing has to be wired first: the value text of a PCM 70 row is the PCM 70 tables' own.
TEST_P (DisplayPcm70, ByDefaultTheRowsReadThePcm70Tables)
{
    pcmDisplay::Context c;
    c.programType = 4;
    c.firmware = 3;
    // No formatter is passed, so the default one is at work. Raw 512 lies 50 above the minimum of
    // 462 in a range of 100, hence the 50 % expected at the end.
    const auto text = pcmDisplay::knownValue (pcm70, "0.0  MIX", "P", 462, 562, 512, false, c);
    ASSERT_TRUE (text.has_value());
    // Compared with the table itself and then with a fixed text, because a fault in the table
    // would make the first two agree on a wrong value.
    EXPECT_EQ (*text, pcm70Display::format (4, 3, 0, 512, std::nullopt).value_or ("<none>"));
    EXPECT_EQ (*text, "50 %");
}

TEST_P (DisplayPcm70, NoFormatterGivesNoText)
{
    // An explicit nullptr means no formatter at all and must not fall back to the default one.
    EXPECT_FALSE (pcmDisplay::knownValue (pcm70, "0.0  MIX", "P", 462, 562, 500, false, {}, nullptr).has_value());
}

TEST_P (DisplayGain, SixteenAndEightyOneSteps)
{
    struct Case
    {
        int index;
        const char* expected;
    };
    // Indexes outside 0 to 15 are limited, so -3 reads like 0 and 20 like 15. The steps are
    // uneven, wide at the bottom and about 1 dB at the top, so they cannot be worked out from the
    // index by one simple formula.
    const Case gain15[] = { { -3, "Off" },     { 0, "Off" },    { 1, "-24 dB" }, { 3, "-14.5 dB" },
                            { 5, "-10.1 dB" }, { 14, "-1 dB" }, { 15, "0 dB" },  { 20, "0 dB" } };
    for (const auto& c : gain15)
        EXPECT_EQ (pcmDisplay::gain15Value (c.index), c.expected) << c.index;

    // Unlike the 16-step scale, index 0 is -85 dB here and not "Off". From 5 up the level is the
    // index minus 80, so 79 gives -1 dB; 4 also reads -75 dB. The 160-step Level of the PCM 80 has
    // a different bottom end, with -85 dB one step above "Off" where this scale has -81 dB at
    // index 1, so the two cannot be merged.
    const Case gain80[] = { { -5, "-85 dB" }, { 0, "-85 dB" }, { 1, "-81 dB" }, { 4, "-75 dB" },
                            { 5, "-75 dB" },  { 79, "-1 dB" }, { 80, "0 dB" },  { 200, "0 dB" } };
    for (const auto& c : gain80)
        EXPECT_EQ (pcmDisplay::gain80Value (c.index), c.expected) << c.index;
}

TEST_P (DisplayHardware, TidiesUnitTexts)
{
    struct Case
    {
        const char* text;
        const char* unit;
        const char* expected;
    };
    // A unit is added only when the text is a bare number, so "Off", "-" and the empty text stay
    // as they are. SEC is lowered even when it touches the number, but a lone s becomes sec only
    // after white space: "2.5 s" changes and "2.5s" does not. Nothing is trimmed, which is why "
    // 1,5 " ends up with two spaces before dB.
    const Case cases[] = {
        { "2.5 SEC", "sec", "2.5 sec" },
        { "1.2SEC", "sec", "1.2sec" },
        { "2.5 s", "sec", "2.5 sec" },
        { "2.5 S", "sec", "2.5 sec" },
        { "2.5s", "sec", "2.5s" },
        { "2.5", "sec", "2.5 sec" },
        { "-", "dB", "-" },
        { "+3", "dB", "+3 dB" },
        { "12", "ms", "12 ms" },
        { " 1,5 ", "dB", " 1,5  dB" },
        { "12 ms", "ms", "12 ms" },
        { "Off", "dB", "Off" },
        { "", "dB", "" },
        { "12", "", "12" },
        { "s", "sec", "s" },
        { "1\t2", "dB", "1\t2 dB" },
        { "2.5\ts", "sec", "2.5\tsec" },
        // Outside ASCII nothing counts as white space or digit, whatever the character locale.
        { "12\xe2\x80\x83", "ms", "12\xe2\x80\x83" },
        { "2.5\xc2\xa0s", "sec", "2.5\xc2\xa0s" },
        { "\xd9\xa3", "dB", "\xd9\xa3" },
    };
    // Passing nullptr only asks for the current name. It is copied into a string because a later
    // setlocale() call may overwrite the buffer it points to.
    const std::string previous = std::setlocale (LC_CTYPE, nullptr);
    // Systems spell the UTF-8 locale differently, so both forms are tried and one that is not
    // installed is skipped. "C" exists everywhere, so the table is checked at least once.
    for (const char* name : { "C", "C.UTF-8", "C.utf8" })
    {
        if (std::setlocale (LC_CTYPE, name) == nullptr)
            continue;
        for (const auto& c : cases)
            EXPECT_EQ (pcmDisplay::hardwareValue (juce::String::fromUTF8 (c.text), c.unit),
                       juce::String::fromUTF8 (c.expected))
                << c.text << " / " << c.unit << " under " << name;
    }
    // The setting belongs to the whole process and would carry over into later tests.
    std::setlocale (LC_CTYPE, previous.c_str());
}

TEST_P (DisplayNumber, FixedDecimalsWithPointWhateverTheLocale)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    // A negative count of decimals is treated as zero, so 7.0 with -2 gives "7". One third at two
    // places shows that the rest is cut to the width asked for.
    const Case cases[] = { { 0.292, 3, "0.292" },    { 4.0, 1, "4.0" },       { -24.0, 0, "-24" },
                           { 1.0 / 3.0, 2, "0.33" }, { 65.443, 3, "65.443" }, { 7.0, -2, "7" } };

    // Checks number() on its own and then value texts with decimals in them, so a rule that
    // formats numbers some other way is caught as well.
    const auto check = [&cases]
    {
        for (const auto& c : cases)
            EXPECT_EQ (pcmDisplay::number (c.value, c.decimals), c.expected) << c.value;
        EXPECT_EQ (pcmDisplay::knownValue (pcm91, "Mid RT", "Time", 0, 63, 0, false, {}).value_or (""), "0.292 sec");
        EXPECT_EQ (pcmDisplay::gain15Value (3), "-14.5 dB");
        EXPECT_EQ (pcmDisplay::knownValue (pcm91, "Low RT", "X", 0, 9, 3, false, {}).value_or (""), "0.8 x");
    };

    check();
    {
        // In the comma run this guard sits inside the one from SetUp(). Each puts back the locale
        // it found, so the inner one has to end first, which the block ensures.
        CommaLocaleGuard commaDecimal;
        ASSERT_EQ (std::use_facet<std::numpunct<char>> (std::locale()).decimal_point(), ',');
        check();
    }
}

TEST_P (DisplayContext, CompleteAndEqual)
{
    pcmDisplay::Context a;
    // A new context already has a program type and a firmware; what it lacks to be complete is
    // link, size and maximum.
    EXPECT_EQ (a.programType, 7);
    EXPECT_EQ (a.firmware, 3);
    EXPECT_FALSE (a.isComplete());
    // Link off and size 0 are values like any other and must not be taken for missing ones.
    EXPECT_TRUE (completeContext (false, 0).isComplete());

    auto b = completeContext (true, 10);
    b.sizeMax = 143;
    EXPECT_FALSE (b.isComplete());

    EXPECT_EQ (pcmDisplay::Context(), pcmDisplay::Context());
    pcmDisplay::Context withZeroSize;
    withZeroSize.size = 0;
    // A held 0 is not the same as no value, and the same goes for link off just below. If the two
    // compared equal, the change from unknown to 0 would look like no change.
    EXPECT_NE (withZeroSize, pcmDisplay::Context()); // empty equals only empty
    pcmDisplay::Context linkOff;
    linkOff.link = false;
    EXPECT_NE (linkOff, pcmDisplay::Context());
    pcmDisplay::Context otherFirmware;
    // Differs from the default of 3, so the comparison must cover the firmware as well as the
    // optional fields.
    otherFirmware.firmware = 2;
    EXPECT_NE (otherFirmware, pcmDisplay::Context());
    EXPECT_EQ (completeContext (true, 10), completeContext (true, 10));
}
