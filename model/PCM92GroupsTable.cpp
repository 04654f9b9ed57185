/*
 * Holds the soft-row pages as literal tables and says which of them an algorithm shows. softLayout
 * gives the group ids in page order, and softGroup turns one id into its page name and rows. A row
 * carries no controller number: its position in the group is the number, counted from 48, so
 * inserting or moving a row shifts all rows after it. Small builders make the pages whose names
 * follow a pattern, and fixed makes the others.
 */
#include "model/PCM92Groups.h"

// PCM 92/96 soft-row groups, one row per controller from 48 up: name, display minimum, display maximum.
// Page and row names feed the host automation ids and must stay exactly as they are.
namespace zelvano::pcm92
{
namespace
{

// Uses plain C strings so that the tables below can stay literals, and so that reverb2Seven can
// pass a name in; the builders make the juce::String copies.
struct Row
{
    const char* name;
    int displayMin;
    int displayMax;
};

// Copies the rows in list order, which sets their controllers: the third row of a page sits on 50.
SoftGroup fixed (const char* page, std::initializer_list<Row> rows)
{
    SoftGroup group { page, {} };
    for (const auto& r : rows)
        group.rows.push_back ({ r.name, r.displayMin, r.displayMax });
    return group;
}

// Two numbered voices or resonators per page: n on controllers 48..51, n + 1 on 52..55.
SoftGroup pairPage (const char* pagePrefix, const char* rowPrefix, int n, std::initializer_list<Row> suffixes)
{
    SoftGroup group { juce::String (pagePrefix) + juce::String (n) + "-" + juce::String (n + 1), {} };
    // The member loop must stay outside the suffix loop, so that one member's four rows are
    // adjacent. With n = 1, " Pan" becomes "Voice 1 Pan" on 51 and "Voice 2 Pan" on 55. A fifth
    // suffix would make ten rows, more than the eight controllers of a page.
    for (int member : { n, n + 1 })
        for (const auto& s : suffixes)
            group.rows.push_back ({ juce::String (rowPrefix) + juce::String (member) + s.name, s.displayMin,
                                    s.displayMax });
    return group;
}

// n is the first voice of the pair: 3 gives page "Voices 3-4". The suffixes start with a blank
// because the number is joined to them directly.
SoftGroup voices (int n)
{
    return pairPage ("Voices ", "Voice ", n, {
        { " Delay (ms)",      0, 12000 },
        { " Level (dB)",   -100,     0 },
        { " Feedback (%)", -100,   100 },
        { " Pan",          -100,   100 },
    });
}

// Same layout as the voices: with n = 5, "Resonator 5 Frequency" sits on 48 and "Resonator 6
// Frequency" on 52.
SoftGroup resonators (int n)
{
    return pairPage ("Resonators ", "Resonator ", n, {
        { " Frequency",           0,   127 },
        { " Detune (cent)",     -50,    50 },
        { " Resonance (%)",       0,   100 },
        { " Filter Freq (Hz)",   20, 20000 },
    });
}

// Two rows for each of four voices fill the page. Voice v starts on controller 48 + 2 * (v - 1),
// so "Voice 3 Selected LFO" is on 52.
SoftGroup voiceMod()
{
    SoftGroup group { "Voice Mod", {} };
    for (int voice = 1; voice <= 4; ++voice)
    {
        group.rows.push_back ({ "Voice " + juce::String (voice) + " Selected LFO", 0, 4 });
        group.rows.push_back ({ "Voice " + juce::String (voice) + " Delay Wander", 0, 100 });
    }
    return group;
}

// Both seven-row forms share the page name and the first six rows; only the row on controller 54
// is named by the caller.
SoftGroup reverb2Seven (const char* lastRow)
{
    return fixed ("Reverb 2", {
        { "Shape (%)",          0, 100 },
        { "Spread (%)",         0, 100 },
        { "Definition (%)",     0, 100 },
        { "Reverb Spin",        0, 100 },
        { "Reverb Wander",      0, 100 },
        { "Infinite",           0,   1 },
        { lastRow,              0, 100 },
    });
}

// The prefix goes into the page and into each row name, so the three filter pages keep distinct
// names although all of them use controllers 48 to 51.
SoftGroup filter (const char* which)
{
    const juce::String w (which);
    SoftGroup group { w + " Filter", {} };
    group.rows = {
        { w + " Filter Type",               0,     3 },
        { w + " Filter Frequency (Hz)",    20, 20000 },
        { w + " Filter Bandwidth",          1,    40 },
        { w + " Filter Shelf (dB)",      -100,     0 },
    };
    return group;
}

} // namespace

SoftGroup softGroup (GroupId id)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a GroupId added without a page.
    switch (id)
    {
        case GroupId::controls:
            return fixed ("Controls", {
                { "Wet Dry Mix (%)",            0,  100 },
                { "Input Level (dB)",        -100,    0 },
                { "Output Level (dB)",       -100,    0 },
                { "Front Early Level (dB)",  -100,    0 },
                { "Reverb Level (dB)",       -100,    0 },
            });

        case GroupId::reverb1:
            // Fills all eight controllers, so nothing can be added here. Display limits are whole
            // numbers, and the name tells the scale: "BassRT (x0.1)" with 2..50 reads as 0.2 to
            // 5.0.
            return fixed ("Reverb 1", {
                { "Reverb PreDelay (ms)",       0,  1000 },
                { "Room Size (m)",              4,   100 },
                { "MidRT (ms)",                70, 70000 },
                { "BassRT (x0.1)",              2,    50 },
                { "Bass Crossover (Hz)",       30, 24000 },
                { "Reverb Time Hi Cut (Hz)",   20, 20000 },
                { "RtHC Damping",               0,     2 },
                { "Diffusion (%)",              0,   100 },
            });

        case GroupId::reverb2Modulation:    return reverb2Seven ("Reverb Modulation");
        case GroupId::reverb2Randomization: return reverb2Seven ("Randomization");

        // Same page name as the seven-row forms, but other positions: "Definition (%)" is on 48
        // here and on 50 there, "Infinite" on 51 instead of 53. A layout should hold just one of
        // the three, or page and row names would repeat.
        case GroupId::reverb2Short:
            return fixed ("Reverb 2", {
                { "Definition (%)",     0, 100 },
                { "Chorus Rate",        0, 100 },
                { "Chorus Depth",       0, 100 },
                { "Infinite",           0,   1 },
            });

        case GroupId::echo:
            // Also full: the two masters take 48 and 49, echo 1 takes 50 to 52 and echo 2 takes 53
            // to 55.
            return fixed ("Echo", {
                { "Master Echo Delay (%)",        0,   100 },
                { "Master Echo Feedback (%)",     0,   100 },
                { "Echo 1 Delay (ms)",            0, 12000 },
                { "Echo 1 Level (dB)",         -100,     0 },
                { "Echo 1 Feedback (%)",       -100,   100 },
                { "Echo 2 Delay (ms)",            0, 12000 },
                { "Echo 2 Level (dB)",         -100,     0 },
                { "Echo 2 Feedback (%)",       -100,   100 },
            });

        case GroupId::reflect1to3:
            // The master on 48 pushes the pairs up by one: "Reflection 1 Delay (ms)" is on 49.
            return fixed ("Reflect 1-3", {
                { "Reflection Time Master (%)",     0,  100 },
                { "Reflection 1 Delay (ms)",        0, 1000 },
                { "Reflection 1 Level (dB)",     -100,    0 },
                { "Reflection 2 Delay (ms)",        0, 1000 },
                { "Reflection 2 Level (dB)",     -100,    0 },
                { "Reflection 3 Delay (ms)",        0, 1000 },
                { "Reflection 3 Level (dB)",     -100,    0 },
            });

        case GroupId::reflect4to6:
            // No master here, so the pairs start at 48, one lower than on "Reflect 1-3".
            return fixed ("Reflect 4-6", {
                { "Reflection 4 Delay (ms)",        0, 1000 },
                { "Reflection 4 Level (dB)",     -100,    0 },
                { "Reflection 5 Delay (ms)",        0, 1000 },
                { "Reflection 5 Level (dB)",     -100,    0 },
                { "Reflection 6 Delay (ms)",        0, 1000 },
                { "Reflection 6 Level (dB)",     -100,    0 },
            });

        case GroupId::inputFilter:    return filter ("Input");
        case GroupId::outputFilter:   return filter ("Output");
        case GroupId::feedbackFilter: return filter ("Feedback");

        case GroupId::roomPattern:
            // "Scale (x0.01)" counts in hundredths: 50..200 reads as 0.50 to 2.00.
            return fixed ("Room Pattern", {
                { "Category",                  0,     4 },
                { "Pattern",                   0,    31 },
                { "Scale (x0.01)",            50,   200 },
                { "Early Shape (%)",           0,   100 },
                { "Early Spread (%)",          0,   100 },
                { "Early Bass Boost (dB)",   -12,    12 },
                { "Early Bass XOver (Hz)",    30, 24000 },
            });

        case GroupId::delayMaster:
            return fixed ("Delay Master", {
                { "Delay Time Master (%)",       0, 100 },
                { "Delay Level Master (%)",      0, 100 },
                { "Delay Feedback Master (%)",   0, 100 },
                { "Feedback Diffusion (%)",      0, 100 },
            });

        case GroupId::voices1to2: return voices (1);
        case GroupId::voices3to4: return voices (3);

        case GroupId::lfo:
            // Rates count in tenths of a hertz, so 1000 reads as 100.0 Hz.
            return fixed ("LFO", {
                { "LFO 1 Rate (x0.1 Hz)",   0, 1000 },
                { "LFO 1 Waveform",         0,    3 },
                { "LFO 2 Rate (x0.1 Hz)",   0, 1000 },
                { "LFO 2 Waveform",         0,    3 },
            });

        case GroupId::voiceMod: return voiceMod();

        case GroupId::resonance:
            return fixed ("Resonance", {
                { "Resonance Tuning Master",      -100, 100 },
                { "Resonance Detune Master (%)",     0, 100 },
                { "Resonance Master (%)",            0, 100 },
                { "Resonance Filter Master (%)",     0, 100 },
            });

        case GroupId::resonators1to2: return resonators (1);
        case GroupId::resonators3to4: return resonators (3);
        case GroupId::resonators5to6: return resonators (5);

        case GroupId::signal:
            return fixed ("Signal", {
                { "Signal Type",                 0,     4 },
                { "Signal Frequency (Hz)",      20, 20000 },
                { "Signal Event Frequency",      1,  1000 },
                { "Signal Level (dB)",        -100,     0 },
            });
    }
    // Reached just for a value outside the enum. The group has no rows, so appending it adds
    // nothing.
    return {};
}

// "Controls" is not part of these lists; makePCM92_96Parameters puts it in front. Together with
// its five rows, the longest layouts come to 49 rows, the number reserved there, so a longer
// layout calls for a new figure.
std::vector<GroupId> softLayout (int algorithm)
{
    using G = GroupId;
    switch (algorithm)
    {
        case 1:   // Hall
        case 3:   // Plate
        case 4:   // Chamber
            return { G::reverb1, G::reverb2Modulation, G::echo, G::reflect1to3, G::reflect4to6, G::inputFilter,
                     G::outputFilter };
        // Differs from the Hall layout in one id, the form of "Reverb 2" whose last row is
        // "Randomization".
        case 2:   // Random Hall
            return { G::reverb1, G::reverb2Randomization, G::echo, G::reflect1to3, G::reflect4to6, G::inputFilter,
                     G::outputFilter };
        case 5:   // Concert Hall
            return { G::reverb1, G::reverb2Short, G::echo, G::inputFilter, G::outputFilter };
        // "Room Pattern" comes before the reverb pages and takes the place of both "Reflect"
        // pages.
        case 6:   // Room
            return { G::roomPattern, G::reverb1, G::reverb2Modulation, G::echo, G::inputFilter, G::outputFilter };
        case 7:   // Random Delay
        case 8:   // Dual Delay
        case 9:   // Chorus / Flange
            return { G::delayMaster, G::voices1to2, G::voices3to4, G::lfo, G::voiceMod, G::inputFilter,
                     G::outputFilter, G::feedbackFilter };
        case 10:  // Resonant Chords
            return { G::resonance, G::resonators1to2, G::resonators3to4, G::resonators5to6, G::delayMaster,
                     G::inputFilter, G::outputFilter };
        case 11:  // Signal Generator
            return { G::signal };
        // Ids outside the list get the two reverb pages, which makes 20 rows with "Controls".
        default:
            return { G::reverb1, G::reverb2Modulation };
    }
}

} // namespace zelvano::pcm92
