/*
 * Checks the built-in parameter lists of the PCM 80/81 and PCM 90/91 models and the rules that
 * sort parameters onto editor pages. The lists come from maker functions, and the PCM 90 table
 * behind them is also read directly, so both ends of that path are pinned by literal counts, names
 * and ranges. The tests share small helpers that build tab lists and check rows, plus one table of
 * row counts per algorithm. A change to a list, a range or the page order has to be matched by the
 * literals here, often in several tests at once.
 */
#include <gtest/gtest.h>

#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"

#include <map>

using namespace zelvano;

using zelvano::ParamDef;

namespace
{
// Starts from an empty tab list and hands back what the refresh puts in it. The current page is
// taken by value because the refresh writes the settled page into it; that result is dropped here
// and has a test of its own, RefreshSettlesTheCurrentPage.
juce::StringArray pagesOf (int model, const std::vector<ParamDef>& defs, juce::String current = {})
{
    juce::StringArray pages;
    zelvano::refreshPagesFromParameters (model, defs, pages, current);
    return pages;
}

// Lets an expected tab list be written as literals and compared in one step with the result of
// pagesOf, so count, order and text all have to match.
juce::StringArray strings (std::initializer_list<const char*> texts)
{
    juce::StringArray a;
    for (auto* t : texts)
        a.add (t);
    return a;
}

// Makes a row whose other fields, the name included, keep ParamDef's defaults. Passing "" gives a
// row without a page. The default kind has to be 0, because the seeding test expects that of the
// row it leaves under number 20.
ParamDef onPage (const char* page, int offset = 0)
{
    ParamDef d;
    d.page = page;
    d.offset = offset;
    return d;
}

// The rules that hold for every built-in row, whatever the model. The checks are EXPECT, not
// ASSERT, so one run reports each bad row instead of stopping at the first. The display limits are
// checked although hasDisplayRange is false: a built-in row must leave them at 0 and 100.
void expectEveryRowValid (const std::vector<ParamDef>& defs)
{
    for (const auto& d : defs)
    {
        EXPECT_TRUE (zelvano::isValidStoredDefinition (d.kind, d.type, d.offset, d.min, d.max)) << d.name;
        EXPECT_TRUE (d.page.isNotEmpty() && d.name.isNotEmpty());
        EXPECT_FALSE (d.hasDisplayRange);
        EXPECT_FALSE (d.tempo);
        EXPECT_EQ (d.min, 0);
        EXPECT_EQ (d.displayMin, 0);
        EXPECT_EQ (d.displayMax, 100);
    }
}

// Row counts of the PCM 90 table, without the nine "Custom" rows that the maker function adds.
// Algorithm numbers start at 1 and the vector at 0, so algorithm a is found at a - 1: algorithm 5
// is at index 4 with 77 rows, and its full list has 77 + 9 = 86.
const std::vector<int> tableRowsPerAlgorithm{ 36, 59, 60, 73, 77, 73, 67, 57, 63, 69, 67, 73, 63, 64 };
} // namespace

// This list is one fixed set, not one per algorithm: 68 rows of kind 0 and a single ADJUST row of
// kind 1 make 69. The size is asserted first because rows are read by index further down, up to
// index 68.
TEST (ModelPcm80, FixedSet)
{
    const auto defs = zelvano::makePCM80Parameters();
    ASSERT_EQ (defs.size(), 69u);
    expectEveryRowValid (defs);

    std::map<juce::String, int> perPage;
    int adjustRows = 0;
    for (const auto& d : defs)
    {
        ++perPage[d.page];
        // A row of any other kind must be the ADJUST row. A second one would fail the count of 1
        // after the loop even if its fields were right.
        if (d.kind != 0)
        {
            ++adjustRows;
            EXPECT_EQ (d.name, "ADJUST");
            EXPECT_EQ (d.kind, 1);
            EXPECT_EQ (zelvano::paramKey (d), 0);
            EXPECT_EQ (d.max, 127);
        }
        else
        {
            EXPECT_EQ (d.type, 1);
        }
    }
    EXPECT_EQ (adjustRows, 1);

    const auto pages = pagesOf (zelvano::modelPCM81, defs);
    EXPECT_EQ (pages, zelvano::pcm80Pages());
    EXPECT_EQ (pages, strings ({ "Controls", "LFO / Env", "Switches", "Rvb Design", "Rvb Time", "Delay Time", "Levels",
                                 "Feedback", "Panning", "Adjust" }));
    // In tab order. The numbers add up to 69, the size of the list, so no row can sit on a page
    // that has no tab.
    const int expectedRows[] = { 10, 9, 6, 8, 12, 8, 5, 5, 5, 1 };
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ (perPage[pages[i]], expectedRows[i]) << pages[i];

    // Offsets never repeat inside block 1, so every kind-0 row has a key of its own.
    std::set<int> keys;
    // ADJUST takes part here too. Its key is 0 and Mix also has offset 0, so the two only stay
    // apart if more than the offset goes into a key. The second member of insert's result is false
    // when the key was already there.
    for (const auto& d : defs)
        EXPECT_TRUE (keys.insert (zelvano::paramKey (d)).second) << d.name;

    struct Row
    {
        int index;
        const char* page;
        const char* name;
        int offset, max;
    };
    // Samples chosen largely at the seams between pages: index 9 closes Controls and 10 opens LFO
    // / Env, 52 closes Delay Time and 53 opens Levels, 67 closes Panning. A row added, dropped or
    // moved shifts the indices behind it, which shows here even if the totals per page still
    // match.
    const Row rows[] = {
        { 0, "Controls", "Mix", 0, 100 },
        { 9, "Controls", "High Cut", 70, 121 },
        { 10, "LFO / Env", "LFO Rate", 1, 2500 },
        { 37, "Rvb Time", "Pre Delay", 23, 465 },
        { 52, "Delay Time", "Glide Range", 74, 1365 },
        { 53, "Levels", "Master", 49, 80 },
        { 67, "Panning", "Voice 4", 63, 100 },
        { 68, "Adjust", "ADJUST", 0, 127 },
    };
    for (const auto& r : rows)
    {
        const auto& d = defs[(size_t) r.index];
        EXPECT_EQ (d.page, r.page);
        EXPECT_EQ (d.name, r.name);
        EXPECT_EQ (d.offset, r.offset);
        EXPECT_EQ (d.max, r.max);
    }
}

TEST (ModelPcm90, MapsTableShape)
{
    std::map<int, std::vector<int>> offsets;
    for (const auto& e : pcm90Maps::parameters)
    {
        // Fatal, because a row with a number outside 1 to 14 would be collected in the map but
        // never visited by the loop over the algorithms further down.
        ASSERT_GE (e.algorithm, 1);
        ASSERT_LE (e.algorithm, 14);
        EXPECT_GT (e.maximum, 0);
        offsets[e.algorithm].push_back (e.offset);
    }
    // Stored algorithm by algorithm, offsets strictly ascending within each.
    int previousAlgorithm = 0;
    for (const auto& e : pcm90Maps::parameters)
    {
        // Equal numbers pass and a lower one fails, which keeps the rows of each algorithm in one
        // unbroken run.
        EXPECT_GE (e.algorithm, previousAlgorithm);
        previousAlgorithm = e.algorithm;
    }
    for (int a = 1; a <= 14; ++a)
    {
        EXPECT_EQ ((int) offsets[a].size(), tableRowsPerAlgorithm[(size_t) a - 1]) << a;
        // Starts at 1 so that each offset has a predecessor. The strict comparison also rules out
        // a duplicate offset inside an algorithm. Gaps are allowed: algorithm 1 has 36 rows, yet
        // its last offset is 38.
        for (size_t i = 1; i < offsets[a].size(); ++i)
            EXPECT_LT (offsets[a][i - 1], offsets[a][i]) << "algorithm " << a;
    }

    const auto& first = pcm90Maps::parameters[0];
    EXPECT_EQ (first.algorithm, 1);
    EXPECT_STREQ (first.hardwarePage, "Controls");
    EXPECT_STREQ (first.name, "Mix");
    const auto& last = pcm90Maps::parameters[pcm90Maps::parameterCount - 1];
    EXPECT_EQ (last.algorithm, 14);
    EXPECT_EQ (last.offset, 65);
    EXPECT_STREQ (last.name, "BInLvl");
    EXPECT_EQ (last.maximum, 15);
}

// Covers three ranges of algorithm number: 0 gives the same list as RANDOM HALL, 1 to 14 give the
// table rows followed by the "Custom" rows, and the numbers tried outside that range give the
// "Custom" rows alone.
TEST (ModelPcm90, AlgorithmListSizes)
{
    const auto randomHall = zelvano::makeRandomHallParameters();
    ASSERT_EQ (randomHall.size(), 63u);
    expectEveryRowValid (randomHall);

    const auto zero = zelvano::makePCM90AlgorithmParameters (0);
    ASSERT_EQ (zero.size(), randomHall.size());
    for (size_t i = 0; i < zero.size(); ++i)
    {
        EXPECT_EQ (zero[i].page, randomHall[i].page);
        EXPECT_EQ (zero[i].name, randomHall[i].name);
        EXPECT_EQ (zelvano::paramKey (zero[i]), zelvano::paramKey (randomHall[i]));
        EXPECT_EQ (zero[i].kind, randomHall[i].kind);
    }

    for (int a = 1; a <= 14; ++a)
    {
        SCOPED_TRACE (a);
        const auto defs = zelvano::makePCM90AlgorithmParameters (a);
        ASSERT_EQ ((int) defs.size(), tableRowsPerAlgorithm[(size_t) a - 1] + 9);
        expectEveryRowValid (defs);
        // The list ends with the nine "Custom" rows of RANDOM HALL, in their order.
        for (size_t i = 0; i < 9; ++i)
        {
            // RANDOM HALL has 63 rows, so its own "Custom" rows sit at 54 to 62. In the list of
            // algorithm 1, with 45 rows, i = 0 compares row 45 - 9 = 36 with row 54. The size
            // assertions before this keep both indices in range.
            const auto& d = defs[defs.size() - 9 + i];
            EXPECT_EQ (d.page, "Custom");
            EXPECT_EQ (d.name, randomHall[54 + i].name);
            EXPECT_EQ (d.kind, randomHall[54 + i].kind);
            EXPECT_EQ (d.type, 0);
        }
    }
    EXPECT_EQ (zelvano::makePCM90AlgorithmParameters (1).size(), 45u);
    EXPECT_EQ (zelvano::makePCM90AlgorithmParameters (5).size(), 86u);

    // Just above the range, below it and far beyond it. An unknown number is not an error and does
    // not give an empty list: the nine rows that depend on no algorithm remain, from ADJUST to
    // KeyWord 4.
    for (int a : { 15, 16, -1, 100 })
    {
        const auto defs = zelvano::makePCM90AlgorithmParameters (a);
        ASSERT_EQ (defs.size(), 9u) << a;
        EXPECT_EQ (defs.front().name, "ADJUST");
        EXPECT_EQ (zelvano::paramKey (defs.front()), 4);
        EXPECT_EQ (defs.back().name, "KeyWord 4");
        EXPECT_EQ (defs.back().kind, 2);
        EXPECT_EQ (defs.back().max, 49);
    }
}

// Tabs follow the fixed page order and not the order in which rows are stored: the table's very
// first row is on Controls, yet Time is the first tab. A page gets a tab only if some row uses it,
// which is why the two lists differ in length.
TEST (ModelPcm90, TabsOfBuiltInAlgorithms)
{
    juce::String page;
    EXPECT_EQ (pagesOf (zelvano::modelPCM91, zelvano::makeRandomHallParameters()),
               strings ({ "Time", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design", "Reflect", "Delay",
                          "Custom" }));
    EXPECT_EQ (pagesOf (zelvano::modelPCM90, zelvano::makePCM90AlgorithmParameters (2)),
               strings ({ "Time", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design", "Design A",
                          "Reflect", "Echo", "Delay", "Custom" }));

    // The Design A tab of algorithm 2 hangs on one row, Attack at offset 38. If that row were
    // mapped elsewhere, the tab would vanish from the list above.
    const auto plate = zelvano::makePCM90AlgorithmParameters (2);
    int onDesignA = 0;
    for (const auto& d : plate)
        if (d.page == "Design A")
        {
            ++onDesignA;
            EXPECT_EQ (d.name, "Attack");
            EXPECT_EQ (d.offset, 38);
        }
    EXPECT_EQ (onDesignA, 1);

    // No built-in row falls outside the fixed page order.
    for (int a = 0; a <= 14; ++a)
        for (const auto& d : zelvano::makePCM90AlgorithmParameters (a))
            EXPECT_TRUE (zelvano::pcm90PageOrder().contains (d.page)) << a << " " << d.page << " " << d.name;
}

// Walks the real table, so each combination of hardware page and name in it is mapped once per
// model. Different spellings may share one editor page: "AR Env", "AREnv" and "Follow" all become
// Envelopes, and "Sw 1" and "Sw1" both become Switches.
TEST (ModelPcm90, HardwarePagesMapToEditorPages)
{
    const std::map<juce::String, juce::String> expected{
        { "Controls", "Controls" },    { "LFO1", "LFO 1" },        { "LFO2", "LFO 2" },
        { "Follow", "Envelopes" },     { "AR Env", "Envelopes" },  { "AREnv", "Envelopes" },
        { "Sw 1", "Switches" },        { "Sw 2", "Switches" },     { "Sw1", "Switches" },
        { "Sw2", "Switches" },         { "Delay", "Delay" },       { "Time", "Time" },
        { "Time:A", "Time A" },        { "Time:B", "Time B" },     { "Design:A", "Design A" },
        { "Design:B", "Design B" },    { "Reflect", "Reflect" },   { "Reflect:A", "Reflect A" },
        { "Reflect:B", "Reflect B" },  { "Echo", "Echo" },         { "Echo:A", "Echo A" },
        { "Echo:B", "Echo B" },        { "Compress", "Compress" }, { "Expand", "Expand" },
        { "SpatialEQ", "Spatial EQ" }, { "Design", "Design" },
    };
    for (const auto& e : pcm90Maps::parameters)
    {
        const auto it = expected.find (e.hardwarePage);
        // Fatal, since the iterator is dereferenced next. A hardware page that is new to the table
        // stops the test here until it gets an entry in the map above.
        ASSERT_NE (it, expected.end()) << e.hardwarePage;
        auto want = it->second;
        // The one place where the parameter name overrides the hardware page: Attack on plain
        // "Design" belongs to Design A, while the other rows of that page stay on Design. The
        // value is a copy, so the map itself is not changed for later rows.
        if (juce::String (e.hardwarePage) == "Design" && juce::String (e.name) == "Attack")
            want = "Design A";
        for (int model : { zelvano::modelPCM90, zelvano::modelPCM91 })
            EXPECT_EQ (zelvano::pageForParameterForModel (model, e.hardwarePage, e.name), want)
                << e.algorithm << " " << e.hardwarePage << " " << e.name;
    }
}

// The page is found by trying rules in a fixed order on the hardware page and the name, and the
// first match wins. Models 2 and 3 follow one rule list and the PCM 90 and 91 another, so rule
// numbers in the comments below count separately for each: "Delay" gives Delay for model 5 but
// Delay Time for model 2.
TEST (ModelPcm90, PageRulesForLearntParameters)
{
    struct Case
    {
        int model;
        const char* hardwarePage;
        const char* name;
        const char* page;
    };
    // For model 2, "Rvb Time" with "Pre Delay" goes to Delay Time because the delay rule (6) comes
    // before the time rule (7), while "Low RT" on the same hardware page stays on Rvb Time. "Mix
    // RT" on Controls stays there, but "RT High Cut" moves to Rvb Time. When nothing matches, or
    // both texts are empty, the result is Controls.
    const Case cases[] = {
        { 5, "Sw 1", "Mode", "Switches" },
        { 5, "Delay", "Mstr Dly", "Delay" },
        { 5, " DELAY ", "Mstr Fbk", "Delay" },
        { 5, "Time:A", "Pre Delay", "Time A" },
        { 5, "Misc", "Thing", "Controls" },
        { 4, "", "", "Controls" },
        { 5, "Matrix", "LFO Rate", "LFO / Env" },
        { 5, "Patch 3", "Src", "Patches" },
        { 5, "Mod", "Amount", "LFO / Env" },
        { 5, "Tone", "Spatial EQ Gain", "Spatial EQ" },
        { 5, "Pitch", "Delay Time", "Time" },
        { 5, "Controls", "Echo Level", "Echo" },
        { 0, "Time B", "RtHC", "Time B" },
        { 6, "Reflect b", "Lvl", "Reflect B" },
        { 2, "Delay Time", "Voice 1", "Delay Time" },
        { 2, "Rvb Time", "Pre Delay", "Delay Time" },
        { 2, "Rvb Time", "Low RT", "Rvb Time" },
        { 3, "Controls", "Input Pan L", "Panning" },
        { 2, "Controls", "Mix RT", "Controls" },
        { 2, "Rvb", "RT HC", "Rvb Time" },
        { 2, "Controls", "RT High Cut", "Rvb Time" },
        { 2, "Rvb Design", "Size", "Rvb Design" },
        { 2, "Voice", "Sw 2 Rate", "Switches" },
        { 2, "Mod", "Depth", "LFO / Env" },
        { 3, "Voices", "Fdbk 1", "Feedback" },
        { 3, "Mix", "Gain", "Levels" },
        { 3, "Rvb Design", "Attack", "Rvb Design" },
        { 2, "", "", "Controls" },
        // Precedence traps: the earlier rule wins.
        { 5, "Delays", "Tap", "Delay" },               // rule 19: "delay" without the exact page
        { 5, "Sw2", "Lfo", "LFO / Env" },              // rule 3 before rule 4
        { 5, "Envelope", "Time", "Envelopes" },        // rule 5 before rule 9
        { 5, "Time", "Echo", "Time" },                 // rule 9 before rule 18
        { 5, "Design", "Reflect", "Design" },          // rule 12 before rule 15
        { 5, "Patch", "Mod Depth", "Patches" },        // rule 23 before rule 24
        { 5, "Compress", "Expand", "Compress" },       // rule 20 before rule 21
        { 4, "LFO 2", "LFO1 Rate", "LFO 1" },          // rule 1 before rule 2
        { 2, "Envelope", "Switch", "Switches" },       // rule 1 before rule 2
        { 2, "LFO", "Delay", "LFO / Env" },            // rule 2 before rule 6
        { 2, "Voices", "Feedback Level", "Feedback" }, // rule 3 before rule 5
        { 2, "Echo", "Level", "Levels" },              // rule 5 before rule 6
        { 2, "Delay", "Size", "Delay Time" },          // rule 6 before rule 8
        { 2, "Design", "Time", "Rvb Time" },           // rule 7 before rule 8
        { 2, "", "Pan", "Panning" },                   // " pan" after the joining blank
        { 2, "Compander", "Span", "Controls" },        // "span" holds no " pan"
    };
    for (const auto& c : cases)
        EXPECT_EQ (zelvano::pageForParameterForModel (c.model, c.hardwarePage, c.name), c.page)
            << c.model << " '" << c.hardwarePage << "' '" << c.name << "'";
    // A name that is not plain ASCII is lowered as a whole, its ASCII letters too.
    EXPECT_EQ (zelvano::pageForParameterForModel (5, juce::String::fromUTF8 ("\xc3\x84 TIME:B"), "X"), "Time B");
    EXPECT_EQ (zelvano::pageForParameterForModel (2, "Mix", juce::String::fromUTF8 ("\xc3\x9c GAIN")), "Levels");

    // A list learnt from a PCM 90 unit's specifications orders its tabs by the fixed page order,
    // with pages outside that order after it in first-seen order.
    std::vector<ParamDef> learnt;
    // Only the first element names std::pair: the type of the whole list is deduced from it, and
    // the bare braces after it convert to that type. The rows are deliberately out of tab order,
    // with Echo B ahead of Time A.
    for (auto [row, name] :
         { std::pair{ "Echo:B", "Dly L" }, { "Patch 1", "Src" }, { "Time:A", "Rt HC" }, { "Matrix", "LFO Rate" } })
    {
        ParamDef d;
        d.page = zelvano::pageForParameterForModel (zelvano::modelPCM90, row, name);
        d.name = name;
        learnt.push_back (d);
    }
    learnt.push_back (onPage ("Bespoke"));
    // Repeats a page that is already in the list; it must not produce a second tab.
    learnt.push_back (onPage ("Echo B"));
    EXPECT_EQ (pagesOf (zelvano::modelPCM90, learnt),
               strings ({ "Time A", "Echo B", "Patches", "LFO / Env", "Bespoke" }));
    // Other models keep the order of first appearance.
    EXPECT_EQ (pagesOf (zelvano::modelPCM80, learnt),
               strings ({ "Echo B", "Patches", "Time A", "LFO / Env", "Bespoke" }));
}

// A current page that still has a tab is kept. Otherwise the first tab takes its place, so "Design
// B" becomes Time for RANDOM HALL but stays for algorithm 4, which has that page. With no usable
// page at all, the answer is Controls.
TEST (ModelPcm90, RefreshSettlesTheCurrentPage)
{
    struct Case
    {
        int model;
        std::vector<ParamDef> defs;
        const char* current;
        const char* settled;
    };
    const std::vector<ParamDef> blank{ onPage (""), onPage ("") };
    const Case cases[] = {
        { 5, blank, "Delay", "Controls" },
        { 2, {}, "", "Controls" },
        { 5, zelvano::makePCM90AlgorithmParameters (2), "Delay", "Delay" },
        { 5, zelvano::makeRandomHallParameters(), "Design B", "Time" },
        { 4, zelvano::makePCM90AlgorithmParameters (4), "Design B", "Design B" },
        { 1, { onPage ("Levels"), onPage ("Controls") }, "Panning", "Levels" },
        { 1, { onPage ("Levels"), onPage ("Controls") }, "controls", "Levels" }, // case-sensitive
        { 6, { onPage ("Controls"), onPage ("Filter") }, "Filter", "Filter" },
    };
    for (const auto& c : cases)
    {
        // Filled beforehand so that a refresh which only appended to the old tabs, without
        // clearing them, would fail the last check of the loop.
        juce::StringArray pages{ "stale" };
        juce::String page = c.current;
        zelvano::refreshPagesFromParameters (c.model, c.defs, pages, page);
        EXPECT_EQ (page, c.settled) << c.model << " from " << c.current;
        EXPECT_FALSE (pages.contains ("stale"));
    }

    juce::StringArray pages;
    juce::String page;
    // Rows without a page add no blank tab, and the list is not left empty either: the fallback
    // page becomes a tab as well, so the settled page can be found among the tabs.
    zelvano::refreshPagesFromParameters (zelvano::modelPCM91, blank, pages, page);
    EXPECT_EQ (pages, strings ({ "Controls" }));
}

// Seeding replaces the lists under the built-in algorithm numbers and leaves other numbers alone.
// The PCM 91 has 15 such lists, numbered 0 to 14, and the PCM 90 has five, numbered 0 to 4.
TEST (ModelPcm90, SeedingStoresAlgorithmRowsOnly)
{
    for (auto [model, lists] : { std::pair{ zelvano::modelPCM91, 15 }, { zelvano::modelPCM90, 5 } })
    {
        zelvano::AlgorithmDefinitions map;
        map[0] = { onPage ("Learnt") };
        map[20] = { onPage ("Learnt") };
        zelvano::seedPCM90AlgorithmDefinitions (model, map);
        // The extra entry is number 20, so the PCM 91 map ends with 15 + 1 = 16 entries and the
        // PCM 90 map with 6.
        ASSERT_EQ ((int) map.size(), lists + 1);
        EXPECT_EQ (map[20].size(), 1u); // numbers outside the built-in range stay as they were
        // The learnt row under 0 is replaced, not added to, or there would be 55. The 54 are
        // RANDOM HALL's 63 rows without its nine "Custom" rows.
        EXPECT_EQ (map[0].size(), 54u);
        for (int a = 1; a < lists; ++a)
            EXPECT_EQ ((int) map[a].size(), tableRowsPerAlgorithm[(size_t) a - 1]) << a;
        for (const auto& [a, defs] : map)
            for (const auto& d : defs)
                EXPECT_EQ (d.kind, 0) << a;
    }

    // For these model numbers seeding must do nothing: it adds no lists, and the row under 3
    // survives although 3 is a built-in number for the PCM 90 and 91.
    for (int model : { 0, 1, 2, 3, 6, 7 })
    {
        zelvano::AlgorithmDefinitions map;
        map[3] = { onPage ("Learnt") };
        zelvano::seedPCM90AlgorithmDefinitions (model, map);
        ASSERT_EQ (map.size(), 1u);
        EXPECT_EQ (map[3].size(), 1u);
    }
}

// The counterpart of algorithmRowsOf: one function returns the rows tied to an algorithm, the
// other the rest. For RANDOM HALL that splits 63 rows into 54 and 9. Position and key are not the
// same thing in the kept list, as ADJUST comes first with key 4 and Control 1 second with key 0.
TEST (ModelPcm90, RowsKeptBesideLearntLists)
{
    const auto pcm80 = zelvano::nonAlgorithmRowsForModel (zelvano::modelPCM80);
    ASSERT_EQ (pcm80.size(), 1u);
    EXPECT_EQ (pcm80[0].name, "ADJUST");
    EXPECT_EQ (pcm80[0].page, "Adjust");
    EXPECT_EQ (zelvano::nonAlgorithmRowsForModel (zelvano::modelPCM81).size(), 1u);

    const auto pcm91 = zelvano::nonAlgorithmRowsForModel (zelvano::modelPCM91);
    ASSERT_EQ (pcm91.size(), 9u);
    EXPECT_EQ (pcm91[0].name, "ADJUST");
    EXPECT_EQ (zelvano::paramKey (pcm91[0]), 4);
    EXPECT_EQ (pcm91[1].name, "Control 1");
    EXPECT_EQ (zelvano::paramKey (pcm91[1]), 0);
    EXPECT_EQ (pcm91[8].name, "KeyWord 4");
    EXPECT_EQ (zelvano::paramKey (pcm91[8]), 3);
    EXPECT_EQ (zelvano::nonAlgorithmRowsForModel (zelvano::modelPCM90).size(), 9u);

    for (int model : { 0, 1, 6, 7 })
        EXPECT_TRUE (zelvano::nonAlgorithmRowsForModel (model).empty()) << model;

    EXPECT_EQ (zelvano::algorithmRowsOf (zelvano::makeRandomHallParameters()).size(), 54u);
}

// Per algorithm 1..14: the tabs in the fixed order with their row counts, the last table row, and the
// sum of every table row's maximum (so any changed range shows up).
TEST (ModelPcm90, TabsRowsAndRangesOfEveryAlgorithm)
{
    // The final row of the table part of a list. The offset is not a row index: algorithm 1 ends
    // at index 35 with offset 38.
    struct Last
    {
        int offset;
        const char* name;
        int max;
    };
    // rowsPerTab runs parallel to tabs and needs the same length, because one index reads both.
    // Its sum is the table's row count plus the nine "Custom" rows: for algorithm 1, 5 + 5 + 4 + 4
    // + 6 + 6 + 5 + 1 + 9 = 45.
    struct Case
    {
        int algorithm;
        std::vector<const char*> tabs;
        std::vector<int> rowsPerTab;
        Last last;
        int maxSum;
    };
    const Case cases[] = {
        { 1,
          { "Time", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design", "Delay", "Custom" },
          { 5, 5, 4, 4, 6, 6, 5, 1, 9 },
          { 38, "In Width", 720 },
          9773 },
        { 2,
          { "Time", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design", "Design A", "Reflect", "Echo",
            "Delay", "Custom" },
          { 5, 5, 4, 4, 6, 6, 6, 1, 6, 6, 10, 9 },
          { 61, "Mstr Dly", 200 },
          16987 },
        { 3,
          { "Time", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design", "Reflect", "Delay", "Compress",
            "Expand", "Spatial EQ", "Custom" },
          { 5, 5, 4, 4, 6, 6, 10, 6, 1, 6, 3, 4, 9 },
          { 62, "Mstr Dly", 200 },
          13353 },
        { 4,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Echo A", "Echo B", "Delay", "Custom" },
          { 5, 6, 6, 4, 4, 6, 6, 8, 9, 6, 6, 6, 1, 9 },
          { 74, "Mstr Fbk", 100 },
          15155 },
        { 5,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Reflect B", "Echo A", "Echo B", "Delay", "Custom" },
          { 5, 5, 6, 4, 4, 6, 6, 8, 8, 6, 6, 6, 6, 1, 9 },
          { 78, "Mstr Dly", 200 },
          16663 },
        { 6,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Echo A", "Echo B", "Delay", "Custom" },
          { 5, 6, 6, 4, 4, 6, 6, 8, 9, 6, 6, 6, 1, 9 },
          { 74, "Mstr Fbk", 100 },
          15155 },
        { 7,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Reflect B", "Echo A", "Delay", "Custom" },
          { 5, 5, 6, 4, 4, 6, 6, 8, 4, 6, 6, 6, 1, 9 },
          { 69, "Mstr Dly", 200 },
          14342 },
        { 8,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Reflect B", "Delay", "Custom" },
          { 5, 5, 6, 4, 4, 6, 6, 4, 4, 6, 6, 1, 9 },
          { 60, "MstrDly", 200 },
          12021 },
        { 9,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Echo B", "Delay", "Custom" },
          { 5, 6, 6, 4, 4, 6, 6, 4, 9, 6, 6, 1, 9 },
          { 65, "MstrFbk", 100 },
          12834 },
        { 10,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B", "Echo A",
            "Echo B", "Delay", "Custom" },
          { 6, 6, 6, 4, 4, 6, 6, 9, 9, 6, 6, 1, 9 },
          { 70, "MstrFbk", 100 },
          13647 },
        { 11,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Reflect B", "Echo B", "Delay", "Custom" },
          { 5, 5, 6, 4, 4, 6, 6, 4, 8, 6, 6, 6, 1, 9 },
          { 69, "MstrDly", 200 },
          14342 },
        { 12,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect B", "Echo A", "Echo B", "Delay", "Custom" },
          { 6, 5, 6, 4, 4, 6, 6, 9, 8, 6, 6, 6, 1, 9 },
          { 74, "MstrDly", 200 },
          15155 },
        { 13,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Echo B", "Delay", "Custom" },
          { 5, 6, 6, 4, 4, 6, 6, 4, 9, 6, 6, 1, 9 },
          { 65, "MstrFbk", 100 },
          12834 },
        { 14,
          { "Time A", "Time B", "Controls", "LFO 1", "LFO 2", "Envelopes", "Switches", "Design A", "Design B",
            "Reflect A", "Echo A", "Delay", "Custom" },
          { 5, 5, 6, 4, 4, 6, 6, 8, 7, 6, 6, 1, 9 },
          { 65, "BInLvl", 15 },
          13558 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.algorithm);
        const auto defs = zelvano::makePCM90AlgorithmParameters (c.algorithm);
        const auto tabs = pagesOf (zelvano::modelPCM91, defs);
        // Fatal, because the loop below uses the index of each tab to read the expected names and
        // counts.
        ASSERT_EQ (tabs.size(), (int) c.tabs.size());
        for (int i = 0; i < tabs.size(); ++i)
        {
            EXPECT_EQ (tabs[i], c.tabs[(size_t) i]);
            // Counting per tab catches a row that moved from one existing page to another, which
            // would leave the tab names unchanged.
            int onTab = 0;
            for (const auto& d : defs)
                onTab += d.page == tabs[i] ? 1 : 0;
            EXPECT_EQ (onTab, c.rowsPerTab[(size_t) i]) << tabs[i];
        }
        // The PCM 90 shows the same tabs for its algorithms.
        if (c.algorithm <= 4)
        {
            // The limit of 4 matches the last algorithm number that seeding stores for the PCM 90.
            // The same rows must give the same tabs for either model.
            EXPECT_EQ (pagesOf (zelvano::modelPCM90, defs), tabs);
        }

        // Without the "Custom" rows, back() is the last table row; with them it would be KeyWord
        // 4. The check for an empty list is fatal because back() needs at least one element.
        const auto table = zelvano::algorithmRowsOf (defs);
        ASSERT_FALSE (table.empty());
        EXPECT_EQ (table.back().offset, c.last.offset);
        EXPECT_EQ (table.back().name, c.last.name);
        EXPECT_EQ (table.back().max, c.last.max);
        int sum = 0;
        for (const auto& d : table)
            sum += d.max;
        EXPECT_EQ (sum, c.maxSum);
    }
}
