/*
 * Checks how a parameter row becomes a picture. stateForRow picks a kind and a value in 0..1 from
 * a row's name, raw number and value text, and takes what the row lacks from neighbours of the
 * same group. pictureForRow adds the title, text and key, and update decides which row is drawn
 * after a choice or a change. The selection tests pass one Shown object through successive update
 * calls, so their order matters.
 */
#include <gtest/gtest.h>

#include "graph/ParameterGraph.h"

using namespace zelvano;

namespace
{
using pcmGraph::Kind;
using pcmGraph::Row;
using pcmGraph::Waveform;

// The defaults give an ordinary parameter with a range of 0..100, so raw 30 reads as the base
// value 0.30.
Row row (const char* name, const char* page, int raw, const char* text, int max = 100, int kind = 0, int type = 1,
         int offset = 0, int min = 0)
{
    Row r;
    r.def.name = name;
    r.def.page = page;
    r.def.kind = kind;
    r.def.type = type;
    r.def.offset = offset;
    r.def.min = min;
    r.def.max = max;
    r.raw = raw;
    r.valueText = text;
    return r;
}

// Puts the row on a page of its own, so no neighbour can influence the result.
pcmGraph::State stateOf (const Row& r)
{
    return pcmGraph::stateForRow ({ r }, 0);
}

// With kind 0 the name Reverb Level gives Kind::level. Here def.kind has to win, or a caption
// would choose the picture.
TEST (GraphState, KeywordSlotAndCustomControlIgnoreTheirNames)
{
    EXPECT_EQ (stateOf (row ("Reverb Level", "Controls", 3, "3", 49, zelvano::kindKeyword, 0, 0)).kind, Kind::selector);
    EXPECT_EQ (stateOf (row ("Reverb Level", "Controls", 3, "3", 127, zelvano::kindCustomControl, 0, 0)).kind,
               Kind::plain);
}

struct ValueCase
{
    Row r;
    int kind;
    // Rounded to four decimals, hence the tolerance of 5e-5 below.
    double value;
    const char* why;
};

TEST (GraphState, ValuesReshapedByKind)
{
    // Frequencies lie on a log axis from 20 Hz to 20 kHz: 1000 Hz gives ln(50) / ln(1000) =
    // 0.5663. Times fit ln(1 + s) / ln(71), so 2 s gives 0.2577 and 70 s gives 1. Levels fit (dB +
    // 85) / 85, so -12 dB gives 0.8588. Bipolar feedback is the distance from the middle, so raw 0
    // and raw 200 of 200 both give 1.
    const ValueCase cases[] = {
        { row ("High Cut", "EQ", 30, "12.5 kHz"), Kind::lowPass, 0.9320, "log frequency axis" },
        { row ("High Cut", "EQ", 30, "1000 Hz"), Kind::lowPass, 0.5663, "1 kHz" },
        { row ("High Cut", "EQ", 30, "0 Hz"), Kind::lowPass, 0.30, "non-positive frequency keeps the base" },
        { row ("Early Bass XOver (Hz)", "Early", 10, "20 Hz"), Kind::crossover, 0.0, "crossover uses the axis" },
        { row ("Freq", "Controls", 10, "1 kHz"), Kind::modulation, 0.10, "frequency only for filter kinds" },
        { row ("Mid RT", "Time", 10, "2.0 sec"), Kind::decay, 0.2577, "log time" },
        { row ("Mid RT", "Time", 10, "70 s"), Kind::decay, 1.0, "70 s is the top" },
        { row ("Mid RT", "Time", 10, "2.0"), Kind::decay, 0.10, "no unit keeps the base" },
        { row ("Reverb Level", "Levels", 10, "-12 dB"), Kind::level, 0.8588, "dB scale" },
        { row ("Reverb Level", "Levels", 10, "-85 dB INV"), Kind::level, 0.0, "bottom" },
        { row ("Feedback", "Delay", 100, "0 %", 200), Kind::feedback, 0.0, "bipolar middle" },
        { row ("Feedback", "Delay", 0, "-100 %", 200), Kind::feedback, 1.0, "bipolar end" },
        { row ("Feedback", "Delay", 200, "100 %", 200), Kind::feedback, 1.0, "bipolar end" },
        { row ("Feedback", "Delay", 0, "-100 %", 30), Kind::feedback, 1.0, "bipolar 0..30" },
        { row ("Feedback", "Delay", 30, "30 %", 100), Kind::feedback, 0.30, "unipolar keeps the base" },
        { row ("Bass RT", "Time", 5, "0.5x", 20), Kind::lowRtMultiplier, 0.1719, "multiplier text" },
        { row ("Bass RT", "Time", 5, "0.5 X", 9), Kind::lowRtMultiplier, 0.1719, "text replaces the table" },
        { row ("Size", "Controls", 150, "", 100), Kind::roomSize, 1.0, "clamped to 1" },
        { row ("Size", "Controls", 5, "", 5, 0, 1, 0, 5), Kind::roomSize, 0.0, "empty range divides by 1" },
    };

    for (const auto& c : cases)
    {
        const auto s = stateOf (c.r);
        EXPECT_EQ (s.kind, c.kind) << c.why;
        EXPECT_NEAR (s.value, c.value, 5e-5) << c.r.def.name << " " << c.r.valueText << ": " << c.why;
    }
}

// With empty text and a maximum of 9 the raw number selects a table entry instead of being divided
// by 9: raw 4 gives 0.5, not 0.444.
TEST (GraphState, LowRtTable)
{
    const double expected[] = { 0.0, 0.1227, 0.2183, 0.3138, 0.5, 0.6813, 0.7704, 0.8536, 0.9451, 1.0 };

    for (int raw = 0; raw <= 9; ++raw)
        EXPECT_NEAR (stateOf (row ("Bass RT", "Time", raw, "", 9)).value, expected[raw], 5e-5) << raw;

    EXPECT_NEAR (stateOf (row ("RT LOW", "Time", 12, "", 9)).value, 1.0, 1e-9) << "raw beyond the table";
}

TEST (GraphState, MirroredHighAndOff)
{
    // The R counts as a word of its own, as in Dly R, but not as a letter inside Reverb. Right
    // mirrors even without a delay.
    const struct
    {
        const char* name;
        bool mirrored;
    } cases[] = {
        { "Dly R", true },    { "Right Delay", true }, { "Right Level", true }, { "Delay R", true },
        { "Delay L", false }, { "Delay Time", false }, { "Level", false },      { "Reverb", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stateOf (row (c.name, "Controls", 0, "")).mirrored, c.mirrored) << c.name;

    EXPECT_TRUE (stateOf (row ("HF Cut", "EQ", 0, "")).high);
    EXPECT_TRUE (stateOf (row ("High Shelf", "EQ", 0, "")).high);
    EXPECT_FALSE (stateOf (row ("Bass Shelf", "EQ", 0, "")).high);
    // Case does not matter, since Off on the LFO page counts too, but the word has to match in
    // full: Offset only begins with it.
    EXPECT_TRUE (stateOf (row ("High Cut", "EQ", 0, "OFF")).off);
    EXPECT_FALSE (stateOf (row ("High Cut", "EQ", 0, "Offset")).off);
}

TEST (GraphState, DiffusionFlagFollowsKind)
{
    EXPECT_TRUE (stateOf (row ("Diffusion", "Controls", 0, "")).diffusion);
    EXPECT_FALSE (stateOf (row ("Density", "Controls", 0, "")).diffusion);
}

// A PCM 90-style LFO page with two LFOs and a switch.
std::vector<Row> lfoPage()
{
    // Group 2 lacks a depth row and has a shape of raw 9 above its maximum of 6, which leads into
    // the fallbacks. Switch 1 reads Triangle, so a forced pulse can be told from a shape that was
    // read.
    return {
        row ("LFO 1 Rate (x0.1 Hz)", "LFO", 50, "5.0 Hz", 100, 0, 1, 0),
        row ("LFO 1 Depth", "LFO", 25, "25 %", 100, 0, 1, 1),
        row ("LFO 1 Shape", "LFO", 5, "Triangle", 6, 0, 1, 2),
        row ("LFO 1 Pulse Width", "LFO", 48, "49 %", 98, 0, 1, 3),
        row ("LFO 2 Rate (x0.1 Hz)", "LFO", 80, "8.0 Hz", 100, 0, 1, 4),
        row ("LFO 2 Shape", "LFO", 9, "?", 6, 0, 1, 5),
        row ("LFO 2 Mode", "LFO", 0, "Off", 2, 0, 1, 6),
        row ("Switch 1 Shape", "LFO", 5, "Triangle", 6, 0, 1, 7),
        row ("Switch 1 Rate", "LFO", 10, "1.0 Hz", 100, 0, 1, 8),
    };
}

TEST (GraphState, LfoWalkReadsItsOwnGroup)
{
    const auto rows = lfoPage();

    // The name's prefix and number bound the walk. From row 5 it takes the rate of row 4 (80 /
    // 100) and the Off of row 6, and nothing from LFO 1.
    auto s1 = pcmGraph::stateForRow (rows, 0);
    EXPECT_EQ (s1.kind, Kind::lfo);
    EXPECT_NEAR (s1.rate, 0.5, 1e-9);
    EXPECT_NEAR (s1.depth, 0.25, 1e-9);
    EXPECT_EQ (s1.waveform, Waveform::triangle);
    // Raw 0..98 maps to a width of 0.01..0.99; 48 gives 0.49, the 49 % in the text.
    EXPECT_NEAR (s1.pulseWidth, 48.0 / 98.0 * 0.98 + 0.01, 1e-9);
    EXPECT_FALSE (s1.off);

    auto s2 = pcmGraph::stateForRow (rows, 5);
    EXPECT_NEAR (s2.rate, 0.8, 1e-9);
    EXPECT_NEAR (s2.depth, 1.0, 1e-9) << "no depth row in group 2: initial value";
    EXPECT_EQ (s2.waveform, 6) << "unknown text: raw clamped to 0..6";
    EXPECT_TRUE (s2.off) << "group 2's mode row reads Off";
}

// Two cases override the shape row: asking for the pulse width row itself, and any row of a switch
// group. The switch still reads its own rate, 10 / 100 = 0.1, not the 0.5 of LFO 1.
TEST (GraphState, PulseWidthRowAndSwitchGroupForcePulse)
{
    const auto rows = lfoPage();

    auto pw = pcmGraph::stateForRow (rows, 3);
    EXPECT_EQ (pw.waveform, Waveform::pulse) << "the pulse width row shows a pulse";
    EXPECT_NEAR (pw.pulseWidth, 48.0 / 98.0 * 0.98 + 0.01, 1e-9);

    auto sw = pcmGraph::stateForRow (rows, 8);
    EXPECT_EQ (sw.kind, Kind::lfo);
    EXPECT_EQ (sw.waveform, Waveform::pulse) << "switch group even though its shape reads Triangle";
    EXPECT_NEAR (sw.rate, 0.1, 1e-9);
}

TEST (GraphState, SoftRowShapeNumbers)
{
    const int expected[] = { Waveform::sine, Waveform::rectifiedSine, Waveform::triangle, Waveform::random,
                             Waveform::random };

    // The shape number is in the text while raw stays 0, so any result but sine shows that the
    // text was read.
    for (int shape = 0; shape <= 4; ++shape)
    {
        std::vector<Row> rows{ row ("LFO Rate", "Mod", 64, "2.5 Hz", 127, zelvano::kindSoftRow, 1, 48),
                               row ("LFO Shape", "Mod", 0, std::to_string (shape).c_str(), 127, zelvano::kindSoftRow, 1,
                                    49) };
        EXPECT_EQ (pcmGraph::stateForRow (rows, 0).waveform, expected[shape]) << shape;
    }
}

// Only the type row's text varies and its raw number stays 2, so the text alone can change the
// kind.
std::vector<Row> softFilterPage (const char* type)
{
    return {
        row ("Input Filter Type", "Filter", 2, type, 127, zelvano::kindSoftRow, 1, 48),
        row ("Input Filter Frequency (Hz)", "Filter", 40, "1.00 kHz", 127, zelvano::kindSoftRow, 1, 49),
        row ("Input Filter Bandwidth", "Filter", 64, "1.0 oct", 127, zelvano::kindSoftRow, 1, 50),
        row ("Input Filter Shelf (dB)", "Filter", 70, "+3 dB", 127, zelvano::kindSoftRow, 1, 51),
    };
}

TEST (GraphState, SoftRowFilterWalk)
{
    const double kHz = std::log (50.0) / std::log (1000.0);

    auto band = pcmGraph::stateForRow (softFilterPage ("2"), 1);
    EXPECT_EQ (band.kind, Kind::bandPass);
    EXPECT_NEAR (band.centre, kHz, 1e-9);
    EXPECT_NEAR (band.bandwidth, 64.0 / 127.0, 1e-9);

    EXPECT_EQ (pcmGraph::stateForRow (softFilterPage ("3"), 1).kind, Kind::notch);
    EXPECT_EQ (pcmGraph::stateForRow (softFilterPage ("1"), 1).kind, Kind::highPass);
    EXPECT_EQ (pcmGraph::stateForRow (softFilterPage ("2"), 3).kind, Kind::shelf) << "a shelf row keeps its kind";

    auto low = pcmGraph::stateForRow (softFilterPage ("0"), 2);
    EXPECT_EQ (low.kind, Kind::lowPass);
    EXPECT_NEAR (low.value, kHz, 1e-9) << "the frequency row's position, not the bandwidth's own value";

    auto noFreq = softFilterPage ("0");
    // The row's raw 40 would give 40 / 127 = 0.315; the expected 0.5 shows that raw is no
    // substitute for an unreadable frequency.
    noFreq[1].valueText = "Off";
    EXPECT_NEAR (pcmGraph::stateForRow (noFreq, 2).value, 0.5, 1e-9) << "no frequency: the middle";
}

TEST (GraphPicture, TitleKeyAndRowKind)
{
    std::vector<Row> rows{ row ("Reverb Level (dB)", "Levels", 10, "-12 dB", 100, 0, 2, 7),
                           row ("Control 1 (dB)", "Controls", 10, "10", 127, zelvano::kindCustomControl, 0, 0) };

    // The key is type * 256 + offset, here 519. It does not contain the row's kind, so rowKind
    // travels beside it.
    auto p = pcmGraph::pictureForRow (rows, 0, zelvano::modelPCM91);
    EXPECT_EQ (p.title, "Reverb Level");
    EXPECT_EQ (p.valueText, "-12 dB");
    EXPECT_EQ (p.key, 2 * 256 + 7);
    EXPECT_EQ (p.rowKind, 0);

    auto c = pcmGraph::pictureForRow (rows, 1, zelvano::modelPCM91);
    EXPECT_EQ (c.title, "Control 1 (dB)") << "a custom control keeps its caption";
    EXPECT_EQ (c.rowKind, zelvano::kindCustomControl);
}

// Control 1 and KeyWord 1 share key 0 on the same page.
std::vector<Row> controlsPage()
{
    // The LFO rows have keys 261 and 262 and form one group.
    return {
        row ("Control 1", "Controls", 10, "10", 127, zelvano::kindCustomControl, 0, 0),
        row ("KeyWord 1", "Controls", 3, "Hall", 49, zelvano::kindKeyword, 0, 0),
        row ("LFO 1 Rate", "Controls", 30, "3 Hz", 100, 0, 1, 5),
        row ("LFO 1 Depth", "Controls", 50, "50 %", 100, 0, 1, 6),
    };
}

TEST (GraphSelection, ChosenRowIsShown)
{
    pcmGraph::Shown shown;
    auto rows = controlsPage();

    // Passing true makes row 2 the shown row; false reports only that a row changed. An empty
    // result means nothing to draw, so the size is asserted before out[0] is read.
    auto out = pcmGraph::update (shown, rows, 2, true, zelvano::modelPCM91);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (shown.key, 256 + 5);
    EXPECT_EQ (shown.kind, 0);
    EXPECT_EQ (shown.page, "Controls");
    EXPECT_NEAR (out[0].state.depth, 0.5, 1e-9);
}

TEST (GraphSelection, SiblingChangeRedrawsShownRow)
{
    pcmGraph::Shown shown;
    auto rows = controlsPage();
    pcmGraph::update (shown, rows, 2, true, zelvano::modelPCM91);

    rows[3].raw = 90; // depth changed on the unit
    // The index names the changed row, not the one to draw. The shown rate row is rebuilt from the
    // new rows, which moves its depth from 0.5 to 0.9.
    auto out = pcmGraph::update (shown, rows, 3, false, zelvano::modelPCM91);
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].key, 256 + 5) << "the rate row is redrawn, not the depth row";
    EXPECT_NEAR (out[0].state.depth, 0.9, 1e-9);
    EXPECT_EQ (shown.key, 256 + 5);

    auto own = pcmGraph::update (shown, rows, 2, false, zelvano::modelPCM91);
    ASSERT_EQ (own.size(), 1u) << "the shown row changed from elsewhere";
}

TEST (GraphSelection, ChangeOnAnotherPageDoesNothing)
{
    pcmGraph::Shown shown;
    auto rows = controlsPage();
    pcmGraph::update (shown, rows, 2, true, zelvano::modelPCM91);

    // Type 1 and offset 5 give key 261 with kind 0, the same as the shown rate row, so only the
    // page name keeps this change out.
    std::vector<Row> other{ row ("Mid RT", "Time", 10, "1.0 sec", 63, 0, 1, 5) };
    EXPECT_TRUE (pcmGraph::update (shown, other, 0, false, zelvano::modelPCM91).empty());
    EXPECT_EQ (shown.page, "Controls");

    other[0].def.page = "controls"; // pages compare case-sensitively
    EXPECT_TRUE (pcmGraph::update (shown, other, 0, false, zelvano::modelPCM91).empty());
}

TEST (GraphSelection, SharedKeyRowsStayApart)
{
    pcmGraph::Shown shown;
    auto rows = controlsPage();
    pcmGraph::update (shown, rows, 0, true, zelvano::modelPCM91); // Control 1

    auto out = pcmGraph::update (shown, rows, 1, false, zelvano::modelPCM91); // KeyWord 1 changed elsewhere
    ASSERT_EQ (out.size(), 1u) << "only Control 1 is redrawn, though KeyWord 1 has the same key";
    EXPECT_EQ (out[0].rowKind, zelvano::kindCustomControl);
    EXPECT_EQ (shown.kind, zelvano::kindCustomControl);

    // Choosing KeyWord 1 leaves the key at 0. A view that compared keys alone would take it for
    // the same row.
    auto kw = pcmGraph::update (shown, rows, 1, true, zelvano::modelPCM91);
    ASSERT_EQ (kw.size(), 1u);
    EXPECT_EQ (kw[0].key, out[0].key);
    EXPECT_NE (kw[0].rowKind, out[0].rowKind) << "the view must see a different row";
}

// Finds the shown row again by key, kind and page. Control 1 at index 0 has the same key, so the
// answer 1 depends on the kind. A list without a match gives 0, but an empty list gives -1, which
// a caller must check before using it as an index.
TEST (GraphSelection, RowAfterRebuild)
{
    pcmGraph::Shown shown{ 0, zelvano::kindKeyword, "Controls" };
    std::vector<zelvano::ParamDef> defs;
    for (const auto& r : controlsPage())
        defs.push_back (r.def);

    EXPECT_EQ (pcmGraph::rowAfterRebuild (shown, defs, "Controls"), 1);
    defs.push_back (defs[1]);
    EXPECT_EQ (pcmGraph::rowAfterRebuild (shown, defs, "Controls"), 4) << "the last match";
    EXPECT_EQ (pcmGraph::rowAfterRebuild (shown, defs, "Time"), 0) << "another page: the first row";
    EXPECT_EQ (pcmGraph::rowAfterRebuild ({ 999, 0, "Controls" }, defs, "Controls"), 0);
    EXPECT_EQ (pcmGraph::rowAfterRebuild (shown, {}, "Controls"), -1) << "no rows: clear";
}

TEST (GraphSelection, BadIndexGivesNothing)
{
    // Index 9 is past the four rows, and index 0 is already out of range for an empty list.
    // Neither call may alter shown, so its key keeps the initial -1.
    pcmGraph::Shown shown;
    EXPECT_TRUE (pcmGraph::update (shown, controlsPage(), 9, true, 5).empty());
    EXPECT_TRUE (pcmGraph::update (shown, {}, 0, true, 5).empty());
    EXPECT_EQ (shown.key, -1);
}

} // namespace
