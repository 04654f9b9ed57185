/*
 * Checks the tables that makePCM92_96Parameters builds for a machine number and an algorithm
 * number. The small helpers turn a table into page lists, name lists, single rows or a yes/no
 * comparison, and the tests hold those against literal expectations. The layout being pinned is
 * one of pages, each numbering its rows upward from controller 48, with the machine number carried
 * in the row's type. Tables are built afresh inside each test, so the tests share only the two
 * constant page lists and can run in any order.
 */
#include <gtest/gtest.h>

#include "model/PCM92Parameters.h"

#include <map>
#include <string>
#include <vector>

using namespace zelvano;

namespace
{

using zelvano::makePCM92_96Parameters;
using zelvano::ParamDef;

// Adds a page only when it differs from the previous row's page, so the result keeps table order
// and shows whether a page's rows are contiguous. Rows on pages A, A, B, A give A, B, A, not A, B.
std::vector<std::string> pagesOf (const std::vector<ParamDef>& defs)
{
    std::vector<std::string> pages;
    for (const auto& d : defs)
        if (pages.empty() || pages.back() != d.page.toStdString())
            pages.push_back (d.page.toStdString());
    return pages;
}

// Scans the whole table and keeps row order, so a comparison with a literal list checks order as
// well as content. A page the table lacks gives an empty list, which is how
// GroupEndsAndDisplayRanges proves that a page is absent.
std::vector<std::string> namesOnPage (const std::vector<ParamDef>& defs, const char* page)
{
    std::vector<std::string> names;
    for (const auto& d : defs)
        if (d.page == page)
            names.push_back (d.name.toStdString());
    return names;
}

// Returns the first row matching both page and name, or nullptr. The pointer refers into the
// caller's vector, so keep that vector in a named variable for as long as the row is used.
const ParamDef* find (const std::vector<ParamDef>& defs, const char* page, const char* name)
{
    for (const auto& d : defs)
        if (d.page == page && d.name == name)
            return &d;
    return nullptr;
}

// Compares row by row, so the same rows in another order count as different. Pass false for
// compareType when the tables belong to different machines, because type holds the machine number
// and would differ on every row. Kind, min and max are not compared;
// EveryRowIsAValidSoftRowOnItsController pins those to constants.
bool sameRows (const std::vector<ParamDef>& a, const std::vector<ParamDef>& b, bool compareType)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].page != b[i].page || a[i].name != b[i].name || a[i].offset != b[i].offset
            || a[i].displayMin != b[i].displayMin || a[i].displayMax != b[i].displayMax
            || (compareType && a[i].type != b[i].type))
            return false;
    return true;
}

// Expected pages of algorithms 1 to 4. Order matters, since the lists are compared as vectors.
const std::vector<std::string> reverbPages{ "Controls",    "Reverb 1",    "Reverb 2",     "Echo",
                                            "Reflect 1-3", "Reflect 4-6", "Input Filter", "Output Filter" };
const std::vector<std::string> delayPages{ "Controls",  "Delay Master", "Voices 1-2",    "Voices 3-4",     "LFO",
                                           "Voice Mod", "Input Filter", "Output Filter", "Feedback Filter" };

} // namespace

TEST (PCM92Params, PagesAndRowCountsPerAlgorithm)
{
    struct Case
    {
        int algorithm;
        size_t rows;
        std::vector<std::string> pages;
    };
    // Expected for algorithm numbers outside 1 to 11. The cases below try 0 and 12, just past each
    // end, and -1 and 1000 further out.
    const std::vector<std::string> fallback{ "Controls", "Reverb 1", "Reverb 2" };
    const Case cases[] = {
        { 1, 49, reverbPages },
        { 2, 49, reverbPages },
        { 3, 49, reverbPages },
        { 4, 49, reverbPages },
        { 5, 33, { "Controls", "Reverb 1", "Reverb 2", "Echo", "Input Filter", "Output Filter" } },
        { 6, 43, { "Controls", "Room Pattern", "Reverb 1", "Reverb 2", "Echo", "Input Filter", "Output Filter" } },
        { 7, 49, delayPages },
        { 8, 49, delayPages },
        { 9, 49, delayPages },
        { 10,
          45,
          { "Controls", "Resonance", "Resonators 1-2", "Resonators 3-4", "Resonators 5-6", "Delay Master",
            "Input Filter", "Output Filter" } },
        { 11, 9, { "Controls", "Signal" } },
        { 0, 20, fallback },
        { 12, 20, fallback },
        { -1, 20, fallback },
        { 1000, 20, fallback },
    };
    for (const auto& c : cases)
    {
        const auto defs = makePCM92_96Parameters (1, c.algorithm);
        EXPECT_EQ (defs.size(), c.rows) << "algorithm " << c.algorithm;
        EXPECT_EQ (pagesOf (defs), c.pages) << "algorithm " << c.algorithm;
        // Each page appears once, so the page list is also the tab list.
        std::map<std::string, int> seen;
        // A new map entry starts at 0, so the first sighting counts to 1 and passes. A page whose
        // rows were split by another page is listed twice by pagesOf, counts to 2 and fails.
        for (const auto& p : pagesOf (defs))
            EXPECT_EQ (++seen[p], 1) << p << " repeated in algorithm " << c.algorithm;
    }
    EXPECT_EQ (namesOnPage (makePCM92_96Parameters (1, 0), "Reverb 2").back(), "Reverb Modulation");
}

TEST (PCM92Params, EveryRowIsAValidSoftRowOnItsController)
{
    // The range runs past both ends of the valid machines 1 to 4 to exercise the clamping, and the
    // algorithm loop likewise includes 0 and 12, which use the fallback table.
    for (int machine = -2; machine <= 7; ++machine)
    {
        // The machine number the rows must carry after clamping: -2 gives 1, 3 stays 3, 7 gives 4.
        const int type = std::min (4, std::max (1, machine));
        for (int algorithm = 0; algorithm <= 12; ++algorithm)
        {
            const auto defs = makePCM92_96Parameters (machine, algorithm);
            juce::String page;
            int expectedController = 48;
            for (const auto& d : defs)
            {
                if (d.page != page)
                {
                    page = d.page;
                    // Numbering restarts on each page, which leaves room for eight rows per page,
                    // controllers 48 to 55.
                    expectedController = 48;
                }
                // Compares first and then advances, so a gap or a repeated controller within a
                // page fails here. The third row of a page must sit on 50.
                EXPECT_EQ (d.offset, expectedController++) << d.name;
                EXPECT_LE (d.offset, 55) << d.name;
                EXPECT_EQ (d.type, type);
                EXPECT_EQ (d.kind, zelvano::kindSoftRow);
                EXPECT_EQ (d.min, 0);
                EXPECT_EQ (d.max, 127);
                EXPECT_TRUE (d.hasDisplayRange);
                EXPECT_LT (d.displayMin, d.displayMax) << d.name;
                EXPECT_FALSE (d.tempo);
                EXPECT_FALSE (d.name.isEmpty());
                EXPECT_TRUE (zelvano::isValidStoredDefinition (d.kind, d.type, d.offset, d.min, d.max));
                // The key packs type and controller as type * 256 + offset, so division and
                // remainder recover both. Machine 3 with controller 52 gives 820, and 820 / 256 is
                // 3 with remainder 52.
                const int key = zelvano::paramKey (d);
                EXPECT_EQ (key / 256, type);
                EXPECT_GE (key % 256, 48);
                EXPECT_LE (key % 256, 55);
            }
            // A machine number out of range must give the same table as the number it is clamped
            // to. For 1 to 4 both calls have equal arguments, so this checks that building twice
            // gives equal rows.
            EXPECT_TRUE (sameRows (defs, makePCM92_96Parameters (type, algorithm), true));
        }
    }
    EXPECT_EQ (makePCM92_96Parameters (0, 1).front().type, 1);
    EXPECT_EQ (makePCM92_96Parameters (-7, 1).front().type, 1);
    EXPECT_EQ (makePCM92_96Parameters (5, 1).front().type, 4);
    EXPECT_TRUE (sameRows (makePCM92_96Parameters (1, 6), makePCM92_96Parameters (3, 6), false));
}

TEST (PCM92Params, HallFamilyAndRandomHall)
{
    const auto hall = makePCM92_96Parameters (2, 1);
    EXPECT_TRUE (sameRows (hall, makePCM92_96Parameters (2, 3), true));
    EXPECT_TRUE (sameRows (hall, makePCM92_96Parameters (2, 4), true));

    const auto randomHall = makePCM92_96Parameters (2, 2);
    // Must stop the test on a mismatch, because the loop indexes both tables with the same i.
    ASSERT_EQ (randomHall.size(), hall.size());
    int differing = 0;
    for (size_t i = 0; i < hall.size(); ++i)
    {
        if (hall[i].name == randomHall[i].name)
            continue;
        ++differing;
        EXPECT_EQ (hall[i].page, "Reverb 2");
        EXPECT_EQ (hall[i].name, "Reverb Modulation");
        EXPECT_EQ (randomHall[i].name, "Randomization");
        EXPECT_EQ (randomHall[i].offset, 54);
        EXPECT_EQ (randomHall[i].displayMax, 100);
    }
    // Needed because the loop skips rows with equal names: if algorithm 2 returned the plain hall
    // table, no expectation inside the loop would run.
    EXPECT_EQ (differing, 1);

    // This page has fewer rows than the hall version, so "Infinite" comes fourth and lands on
    // controller 51 (48 + 3), where the hall has it on 53.
    EXPECT_EQ (namesOnPage (makePCM92_96Parameters (1, 5), "Reverb 2"),
               (std::vector<std::string>{ "Definition (%)", "Chorus Rate", "Chorus Depth", "Infinite" }));
}

TEST (PCM92Params, ComposedGroupNames)
{
    const auto delay = makePCM92_96Parameters (1, 8);
    // Four rows per voice, so two voices fill a page's eight controllers. "Voice Mod" has two rows
    // per voice and fits all four voices on one page.
    EXPECT_EQ (namesOnPage (delay, "Voices 3-4"),
               (std::vector<std::string>{ "Voice 3 Delay (ms)", "Voice 3 Level (dB)", "Voice 3 Feedback (%)",
                                          "Voice 3 Pan", "Voice 4 Delay (ms)", "Voice 4 Level (dB)",
                                          "Voice 4 Feedback (%)", "Voice 4 Pan" }));
    EXPECT_EQ (namesOnPage (delay, "Voice Mod"),
               (std::vector<std::string>{ "Voice 1 Selected LFO", "Voice 1 Delay Wander", "Voice 2 Selected LFO",
                                          "Voice 2 Delay Wander", "Voice 3 Selected LFO", "Voice 3 Delay Wander",
                                          "Voice 4 Selected LFO", "Voice 4 Delay Wander" }));
    EXPECT_EQ (namesOnPage (delay, "Feedback Filter"),
               (std::vector<std::string>{ "Feedback Filter Type", "Feedback Filter Frequency (Hz)",
                                          "Feedback Filter Bandwidth", "Feedback Filter Shelf (dB)" }));

    const auto chords = makePCM92_96Parameters (1, 10);
    EXPECT_EQ (
        namesOnPage (chords, "Resonators 1-2"),
        (std::vector<std::string>{ "Resonator 1 Frequency", "Resonator 1 Detune (cent)", "Resonator 1 Resonance (%)",
                                   "Resonator 1 Filter Freq (Hz)", "Resonator 2 Frequency", "Resonator 2 Detune (cent)",
                                   "Resonator 2 Resonance (%)", "Resonator 2 Filter Freq (Hz)" }));
    const auto fiveSix = namesOnPage (chords, "Resonators 5-6");
    // Guards front() and back() below, which need a list that is not empty.
    ASSERT_EQ (fiveSix.size(), 8u);
    EXPECT_EQ (fiveSix.front(), "Resonator 5 Frequency");
    EXPECT_EQ (fiveSix.back(), "Resonator 6 Filter Freq (Hz)");
}

// First and last row of every fixed group, with controller and display range.
TEST (PCM92Params, GroupEndsAndDisplayRanges)
{
    struct Case
    {
        int algorithm;
        const char* page;
        const char* name;
        // The controller is compared with the row's offset. The values lo and hi are the displayed
        // range, in the unit or scale given in the name, while the raw range stays 0 to 127.
        // "BassRT (x0.1)" from 2 to 50 therefore stands for 0.2 to 5.0.
        int controller, lo, hi;
    };
    const Case cases[] = {
        { 1, "Controls", "Wet Dry Mix (%)", 48, 0, 100 },
        { 1, "Controls", "Reverb Level (dB)", 52, -100, 0 },
        { 1, "Reverb 1", "Reverb PreDelay (ms)", 48, 0, 1000 },
        { 1, "Reverb 1", "MidRT (ms)", 50, 70, 70000 },
        { 1, "Reverb 1", "BassRT (x0.1)", 51, 2, 50 },
        { 1, "Reverb 1", "Bass Crossover (Hz)", 52, 30, 24000 },
        { 1, "Reverb 1", "RtHC Damping", 54, 0, 2 },
        { 1, "Reverb 1", "Diffusion (%)", 55, 0, 100 },
        { 1, "Reverb 2", "Shape (%)", 48, 0, 100 },
        { 1, "Reverb 2", "Infinite", 53, 0, 1 },
        { 1, "Echo", "Master Echo Delay (%)", 48, 0, 100 },
        { 1, "Echo", "Echo 1 Delay (ms)", 50, 0, 12000 },
        { 1, "Echo", "Echo 2 Feedback (%)", 55, -100, 100 },
        { 1, "Reflect 1-3", "Reflection Time Master (%)", 48, 0, 100 },
        { 1, "Reflect 1-3", "Reflection 3 Level (dB)", 54, -100, 0 },
        { 1, "Reflect 4-6", "Reflection 4 Delay (ms)", 48, 0, 1000 },
        { 1, "Reflect 4-6", "Reflection 6 Level (dB)", 53, -100, 0 },
        { 1, "Input Filter", "Input Filter Type", 48, 0, 3 },
        { 1, "Input Filter", "Input Filter Bandwidth", 50, 1, 40 },
        { 1, "Output Filter", "Output Filter Shelf (dB)", 51, -100, 0 },
        { 5, "Reverb 2", "Infinite", 51, 0, 1 },
        { 6, "Room Pattern", "Category", 48, 0, 4 },
        { 6, "Room Pattern", "Scale (x0.01)", 50, 50, 200 },
        { 6, "Room Pattern", "Early Bass Boost (dB)", 53, -12, 12 },
        { 6, "Room Pattern", "Early Bass XOver (Hz)", 54, 30, 24000 },
        { 7, "Delay Master", "Delay Time Master (%)", 48, 0, 100 },
        { 7, "Delay Master", "Feedback Diffusion (%)", 51, 0, 100 },
        { 9, "Voices 1-2", "Voice 1 Delay (ms)", 48, 0, 12000 },
        { 9, "Voices 1-2", "Voice 2 Pan", 55, -100, 100 },
        { 9, "LFO", "LFO 1 Rate (x0.1 Hz)", 48, 0, 1000 },
        { 9, "LFO", "LFO 2 Waveform", 51, 0, 3 },
        { 9, "Voice Mod", "Voice 4 Selected LFO", 54, 0, 4 },
        { 9, "Voice Mod", "Voice 4 Delay Wander", 55, 0, 100 },
        { 9, "Feedback Filter", "Feedback Filter Frequency (Hz)", 49, 20, 20000 },
        { 10, "Resonance", "Resonance Tuning Master", 48, -100, 100 },
        { 10, "Resonance", "Resonance Filter Master (%)", 51, 0, 100 },
        { 10, "Resonators 3-4", "Resonator 3 Frequency", 48, 0, 127 },
        { 10, "Resonators 3-4", "Resonator 4 Detune (cent)", 53, -50, 50 },
        { 10, "Resonators 5-6", "Resonator 6 Filter Freq (Hz)", 55, 20, 20000 },
        { 11, "Signal", "Signal Type", 48, 0, 4 },
        { 11, "Signal", "Signal Event Frequency", 50, 1, 1000 },
        { 11, "Signal", "Signal Level (dB)", 51, -100, 0 },
    };
    for (const auto& c : cases)
    {
        const auto defs = makePCM92_96Parameters (1, c.algorithm);
        const auto* d = find (defs, c.page, c.name);
        // Ends the whole test at the first row not found, since the checks below dereference d. A
        // wrong controller or range only records a failure, and the remaining cases still run.
        ASSERT_NE (d, nullptr) << c.page << " / " << c.name;
        EXPECT_EQ (d->offset, c.controller) << c.name;
        EXPECT_EQ (d->displayMin, c.lo) << c.name;
        EXPECT_EQ (d->displayMax, c.hi) << c.name;
    }

    // Pages that a set must not have.
    for (int algorithm : { 5, 6 })
        for (const char* page : { "Reflect 1-3", "Reflect 4-6" })
            EXPECT_TRUE (namesOnPage (makePCM92_96Parameters (1, algorithm), page).empty());
    EXPECT_EQ (pagesOf (makePCM92_96Parameters (1, 7)).back(), "Feedback Filter");
}

// The key leaves out the page, so rows on different pages of one machine share a key when they
// share a controller. Here both rows sit on 48 and get 3 * 256 + 48 = 816. Code that looks rows up
// by key alone cannot tell them apart and needs the page as well.
TEST (PCM92Params, SameControllerOnDifferentPagesSharesAKey)
{
    const auto defs = makePCM92_96Parameters (3, 1);
    const auto* mix = find (defs, "Controls", "Wet Dry Mix (%)");
    const auto* preDelay = find (defs, "Reverb 1", "Reverb PreDelay (ms)");
    ASSERT_NE (mix, nullptr);
    ASSERT_NE (preDelay, nullptr);
    EXPECT_EQ (zelvano::paramKey (*mix), 3 * 256 + 48);
    EXPECT_EQ (zelvano::paramKey (*mix), zelvano::paramKey (*preDelay));
    EXPECT_EQ (zelvano::paramKey (*find (defs, "Reverb 1", "Bass Crossover (Hz)")), 3 * 256 + 52);
}
