/*
 * Checks the row lists that makePCM70Parameters builds from a program type and a firmware number:
 * their length, order, captions, pages, value ranges and tempo marks. No engine or simulated unit
 * takes part; each test builds its lists afresh and shares no state with the others, so they can
 * run in any order. Expectations are mostly literals, but for offsets below 60 the ranges are
 * compared with the display's spec table, which ties the two sources together. Two small helpers
 * let the tests look a row up by its offset or reduce a list to its page order.
 */
#include "model/PCM70Parameters.h"
#include "protocol/PCM70Spec.h"
#include "protocol/PCM70Firmware.h"

#include <gtest/gtest.h>

#include <set>

using namespace zelvano;

namespace
{

using pcm70::firmware2;
using pcm70::firmware3;
using zelvano::ParamDef;

// Returns a pointer into the caller's vector. Where a test passes a freshly built list, that list
// lives only to the end of the full expression, so the result has to be used in the same statement
// and not kept. An offset without a row gives nullptr, which the absence checks compare against.
const ParamDef* findOffset (const std::vector<ParamDef>& defs, int offset)
{
    for (const auto& d : defs)
        if (d.offset == offset)
            return &d;
    return nullptr;
}

// A page that comes back later in the list is kept once, at its first place. The patch rows
// alternate between three pages, yet add just three names.
juce::StringArray pagesOf (const std::vector<ParamDef>& defs)
{
    juce::StringArray pages;
    for (const auto& d : defs)
        pages.addIfNotAlreadyThere (d.page);
    return pages;
}

// Counts include the patch rows, which are ten patches of three rows each: type 4 has 65, so 35
// are its own. A bare 30 is therefore the result for a type with no rows of its own, as with 0, 3
// and 15, and with 14 on firmware 2.
TEST (PCM70Parameters, RowCountsPerProgramTypeAndFirmware)
{
    struct Case
    {
        int programType, firmware, rows;
    };
    const Case cases[] = {
        { 4, firmware3, 65 },  { 5, firmware3, 71 },  { 6, firmware3, 72 },  { 7, firmware3, 58 },
        { 8, firmware3, 61 },  { 9, firmware3, 61 },  { 10, firmware3, 54 }, { 11, firmware3, 71 },
        { 12, firmware3, 65 }, { 13, firmware3, 72 }, { 14, firmware3, 57 }, { 4, firmware2, 65 },
        { 7, firmware2, 58 },  { 9, firmware2, 61 },  { 13, firmware2, 72 }, { 14, firmware2, 30 },
        { 3, firmware3, 30 },  { 15, firmware3, 30 }, { 0, firmware2, 30 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (zelvano::makePCM70Parameters (c.programType, c.firmware).size(), (size_t) c.rows)
            << "type " << c.programType << " firmware " << c.firmware;
}

TEST (PCM70Parameters, EveryRowIsAPlainSysExRowWithTheSpecRange)
{
    for (int firmware : { 2, 3 })
        for (int type = 4; type <= 14; ++type)
        {
            const auto defs = zelvano::makePCM70Parameters (type, firmware);
            // Serves twice: a failed insert exposes a duplicate offset within the list, and the
            // finished set is then searched for each number in the spec table.
            std::set<int> offsets;
            for (const auto& d : defs)
            {
                SCOPED_TRACE (d.name.toStdString());
                EXPECT_EQ (d.type, 1);
                EXPECT_EQ (d.kind, 0);
                EXPECT_FALSE (d.hasDisplayRange);
                EXPECT_EQ (d.displayMin, 0);
                EXPECT_EQ (d.displayMax, 100);
                EXPECT_TRUE (zelvano::isValidStoredDefinition (d.kind, d.type, d.offset, d.min, d.max));
                EXPECT_TRUE (offsets.insert (d.offset).second);
                // Five characters are the offset's two digits around a dot, then two spaces:
                // offset 36 gives "3.6  ". This relies on offsets staying below 100; the patch
                // rows end at 89.
                EXPECT_EQ (d.name.substring (0, 5),
                           juce::String (d.offset / 10) + "." + juce::String (d.offset % 10) + "  ");
                // Offsets from 60 up are patch rows with fixed ranges, which have a test of their
                // own below.
                if (d.offset < 60)
                {
                    const auto* s = pcm70Display::spec (type, d.offset, firmware);
                    ASSERT_NE (s, nullptr);
                    EXPECT_EQ (d.min, s->min);
                    EXPECT_EQ (d.max, s->max);
                }
            }
            // Every description belongs to an offered row.
            if (const auto* table = pcm70Display::specTable (type, firmware))
            {
                for (const auto& r : *table)
                    EXPECT_EQ (offsets.count (r.number), 1u) << type << " " << r.number;
            }
        }
}

TEST (PCM70Parameters, ChorusAndEchoStartsWithMixAndItsPages)
{
    const auto defs = zelvano::makePCM70Parameters (4, firmware3);
    ASSERT_FALSE (defs.empty());
    EXPECT_EQ (defs[0].name, "0.0  MIX");
    EXPECT_EQ (defs[0].page, "Controls");
    EXPECT_EQ (defs[0].min, 462);
    EXPECT_EQ (defs[0].max, 562);
    EXPECT_EQ (defs[1].name, "0.1  FX ADJ");
    EXPECT_EQ (defs[2].name, "0.2  SOFT KNOB");
    EXPECT_EQ (defs[3].name, "0.3  CHORUSING");
    EXPECT_EQ (defs[4].name, "0.4  CHORUS MODE");
    EXPECT_EQ (defs[5].name, "0.5  HC");
    EXPECT_EQ (defs[5].page, "Filters");
    // Looked up by offset because the position in the list depends on how many rows come before
    // it.
    EXPECT_EQ (findOffset (defs, 36)->name, "3.6  V6 FDBK");
    EXPECT_EQ (findOffset (defs, 36)->page, "Feedback");
    EXPECT_EQ (findOffset (defs, 40)->name, "4.0  PAN MST");
}

TEST (PCM70Parameters, PagesInOrderOfFirstAppearance)
{
    const juce::StringArray patch{ "Patch Sources", "Patch Destinations", "Patch Scaling" };
    struct Case
    {
        int programType;
        juce::StringArray pages;
    };
    const Case cases[] = {
        { 4, { "Controls", "Filters", "Levels", "Delay", "Feedback", "Panning" } },
        { 12, { "Controls", "Filters", "Levels", "Delay", "Feedback", "Panning" } },
        { 5, { "Controls", "Feedback", "Levels", "Delay", "Low Cut", "High Cut", "Panning" } },
        { 11, { "Controls", "Feedback", "Levels", "Delay", "Low Cut", "High Cut", "Panning" } },
        { 6, { "Controls", "Feedback", "Filters", "Levels", "Pitch", "Resonance", "Delay", "Panning" } },
        { 13, { "Controls", "Feedback", "Filters", "Levels", "Pitch", "Resonance", "Delay", "Panning" } },
        { 7, { "Controls", "Filters", "Reverb Time", "Reverb Design", "Reflection Level", "Reflection Delay" } },
        { 8, { "Controls", "Filters", "Reverb Time", "Reverb Design", "Reflection Level", "Reflection Delay" } },
        { 9, { "Controls", "Filters", "Reverb Time", "Reverb Design", "Reflection Level", "Reflection Delay" } },
        { 14, { "Controls", "Filters", "Reverb Time", "Reverb Design", "Reflection Level", "Reflection Delay" } },
        { 10, { "Controls", "Reverb Time", "Filters", "Reverb Design", "Reflection Level", "Reflection Delay" } },
    };
    for (const auto& c : cases)
        for (int firmware : { 2, 3 })
        {
            // On firmware 2 this type yields patch rows alone, so the page list above holds for
            // firmware 3 only; the other result is asserted after the loop.
            if (c.programType == 14 && firmware == 2)
                continue;
            auto expected = c.pages;
            expected.addArray (patch);
            EXPECT_EQ (pagesOf (zelvano::makePCM70Parameters (c.programType, firmware)), expected)
                << "type " << c.programType << " firmware " << firmware;
        }

    EXPECT_EQ (pagesOf (zelvano::makePCM70Parameters (14, firmware2)), patch);
    // An unknown type still gets the patch pages, not an empty list.
    EXPECT_EQ (pagesOf (zelvano::makePCM70Parameters (99, firmware3)), patch);
}

TEST (PCM70Parameters, ConcertHallHasFourReflectionLevelsAndNoLaterDelays)
{
    for (int firmware : { 2, 3 })
    {
        const auto defs = zelvano::makePCM70Parameters (7, firmware);
        EXPECT_EQ (findOffset (defs, 30)->name, "3.0  REFL LVL MST");
        EXPECT_EQ (findOffset (defs, 34)->name, "3.4  R1 RFL (DB)");
        EXPECT_EQ (findOffset (defs, 34)->page, "Reflection Level");
        EXPECT_EQ (findOffset (defs, 40)->name, "4.0  REFL DLY MST");
        EXPECT_EQ (findOffset (defs, 44)->name, "4.4  R1 RFL (MS)");
        EXPECT_EQ (findOffset (defs, 44)->page, "Reflection Delay");
        // Gaps in the numbering are normal: 8 exists here and 9 does not, so an offset can't serve
        // as an index into the list.
        for (int absent : { 35, 36, 45, 46, 9 })
            EXPECT_EQ (findOffset (defs, absent), nullptr) << absent;
        EXPECT_EQ (findOffset (defs, 8)->name, "0.8  CHORUSING");
    }
    // One offset of one type can have a different lowest value on each firmware, so a range has to
    // be chosen by type and firmware together.
    EXPECT_EQ (findOffset (zelvano::makePCM70Parameters (7, firmware2), 40)->min, 94);
    EXPECT_EQ (findOffset (zelvano::makePCM70Parameters (7, firmware3), 40)->min, 206);
    EXPECT_EQ (findOffset (zelvano::makePCM70Parameters (9, firmware3), 10)->min, 486);
    EXPECT_EQ (findOffset (zelvano::makePCM70Parameters (9, firmware2), 10)->min, 496);
}

// The same offset means different things in different types: 3 is DURATION here but CHORUSING in
// type 4, and 36 is a reflection delay here but V6 FDBK there.
TEST (PCM70Parameters, InfiniteReverbAndInverseRoomPlaceTheirOwnRows)
{
    const auto infinite = zelvano::makePCM70Parameters (10, firmware3);
    EXPECT_EQ (findOffset (infinite, 4)->name, "0.4  REV TIME");
    EXPECT_EQ (findOffset (infinite, 4)->page, "Reverb Time");
    EXPECT_EQ (findOffset (infinite, 12)->name, "1.2  DEFINITION");
    EXPECT_EQ (findOffset (infinite, 26)->name, "2.6  R3 RFL (DB)");
    EXPECT_EQ (findOffset (infinite, 36)->name, "3.6  R3 RFL (MS)");

    const auto inverse = zelvano::makePCM70Parameters (14, firmware3);
    EXPECT_EQ (findOffset (inverse, 3)->name, "0.3  DURATION");
    EXPECT_EQ (findOffset (inverse, 11)->name, "1.1  MID SLOPE");
    EXPECT_EQ (findOffset (inverse, 13)->page, "Reverb Time");
    EXPECT_EQ (findOffset (inverse, 14), nullptr);
}

TEST (PCM70Parameters, TempoRuleMarksOnlyTheRhythmVoiceDelays)
{
    for (int firmware : { 2, 3 })
        for (int type = 4; type <= 14; ++type)
            for (const auto& d : zelvano::makePCM70Parameters (type, firmware))
            {
                // Offset 20, the delay master, stays outside the range on purpose: it is on the
                // same unit page but carries no tempo mark.
                const bool voiceDelay = ((type == 11 || type == 12) && d.offset >= 21 && d.offset <= 26)
                                        || (type == 13 && d.offset >= 41 && d.offset <= 46);
                // Compared for every row, so a mark on a wrong row fails just as a missing one
                // does.
                EXPECT_EQ (d.tempo, voiceDelay) << type << " " << d.name;
                if (d.tempo)
                {
                    EXPECT_EQ (d.min, 500);
                    EXPECT_EQ (d.max, 524);
                }
            }

    const auto rhythm = zelvano::makePCM70Parameters (12, firmware3);
    EXPECT_EQ (findOffset (rhythm, 20)->name, "2.0  DLY MST");
    EXPECT_EQ (findOffset (rhythm, 20)->min, 448);
    EXPECT_FALSE (findOffset (rhythm, 20)->tempo);
    EXPECT_EQ (findOffset (zelvano::makePCM70Parameters (4, firmware3), 21)->min, 386);

    // The true case meets all three conditions; each line after it breaks one: the type, then the
    // page, then the number, 575 in place of 524.
    EXPECT_TRUE (zelvano::pcm70StartsInTempo (13, "Delay", 524));
    EXPECT_FALSE (zelvano::pcm70StartsInTempo (6, "Delay", 524));
    EXPECT_FALSE (zelvano::pcm70StartsInTempo (12, "Feedback", 524));
    EXPECT_FALSE (zelvano::pcm70StartsInTempo (11, "Delay", 575));
}

TEST (PCM70Parameters, PatchRowsAreInterleavedWithFixedRanges)
{
    for (int firmware : { 2, 3 })
    {
        const auto defs = zelvano::makePCM70Parameters (5, firmware);
        ASSERT_GE (defs.size(), 30u);
        // Counted from the end, since the number of rows before the patches varies by type. The
        // size check above keeps this unsigned subtraction from wrapping round.
        const auto first = defs.size() - 30;
        for (int p = 1; p <= 10; ++p)
        {
            // Patches count from 1 and take three neighbouring rows, while their offsets lie ten
            // apart: patch 10 sits at first + 27 to first + 29 with offsets 69, 79 and 89.
            const auto& source = defs[first + (size_t) (p - 1) * 3];
            const auto& destination = defs[first + (size_t) (p - 1) * 3 + 1];
            const auto& scale = defs[first + (size_t) (p - 1) * 3 + 2];
            const auto patch = "PATCH " + juce::String (p);
            EXPECT_EQ (source.offset, 59 + p);
            EXPECT_EQ (source.name, zelvano::pcm70Caption (59 + p, patch + " SOURCE"));
            EXPECT_EQ (source.page, "Patch Sources");
            EXPECT_EQ (source.max, firmware == 2 ? 69 : 70);
            EXPECT_EQ (destination.offset, 69 + p);
            EXPECT_EQ (destination.name, zelvano::pcm70Caption (69 + p, patch + " DESTINATION"));
            EXPECT_EQ (destination.page, "Patch Destinations");
            EXPECT_EQ (destination.max, 59);
            EXPECT_EQ (scale.offset, 79 + p);
            EXPECT_EQ (scale.page, "Patch Scaling");
            EXPECT_EQ (scale.max, 255);
            for (const auto* d : { &source, &destination, &scale })
            {
                EXPECT_EQ (d->min, 0);
                EXPECT_FALSE (d->tempo);
            }
        }
        // The loop builds its expected names with pcm70Caption; these literals pin the finished
        // text independently of it, and cover the scale captions, which the loop leaves out.
        EXPECT_EQ (defs[first].name, "6.0  PATCH 1 SOURCE");
        EXPECT_EQ (defs[first + 1].name, "7.0  PATCH 1 DESTINATION");
        EXPECT_EQ (defs[first + 2].name, "8.0  PATCH 1 SCALE");
        EXPECT_EQ (defs[first + 3].name, "6.1  PATCH 2 SOURCE");
        EXPECT_EQ (defs[first + 27].name, "6.9  PATCH 10 SOURCE");
        EXPECT_EQ (defs.back().name, "8.9  PATCH 10 SCALE");
    }
}

} // namespace
