/*
 * Checks the PCM 70 parameter records that spec() and specTable() in pcm70Display hand out. Two
 * lists of fixed cases come first: records that must be found with exact contents, and keys that
 * must give null. The later tests sweep whole tables for their size, order and slot offsets, and
 * then compare the two firmwares record by record. The tests share no state, and the type, number
 * and firmware together form the lookup key throughout.
 */
#include "protocol/PCM70Spec.h"
#include "protocol/PCM70Firmware.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelvano;

namespace
{

using pcm70::firmware2;
using pcm70::firmware3;

// The first three fields are the lookup key and the rest is what the record must hold. Rows are
// filled by position, so a field added or moved here shifts the meaning of each row below. The
// first row looks up type 4, number 0 on firmware 3 and expects offset 47, range 462 to 562 and
// kind 8.
struct SpecCase
{
    int programType, number, firmware;
    int dumpOffset, min, max, kind;
    double lo, hi;
    const char* unit;
    bool floorRound;
    // 496 in these rows except the two of type 13, which expect 530.
    int base;
};

// Records that pin down slot order, shapes and firmware differences.
const SpecCase presentCases[] = {
    { 4, 0, firmware3, 47, 462, 562, 8, 0, 0, "", false, 496 }, // MIX
    { 4, 4, firmware3, 59, 506, 518, 0, 0, 0, "", false, 496 }, // CHORUS MODE sits after 5 and 6
    { 4, 5, firmware3, 55, 497, 527, 3, 0, 0, "", false, 496 },
    { 4, 46, firmware3, 121, 462, 562, 10, -50, 50, "", false, 496 }, // last slot of type 4
    { 5, 56, firmware3, 135, 462, 562, 10, -50, 50, "", false, 496 }, // slot 44, the last one used
    { 6, 41, firmware3, 111, 410, 614, 2, 0, 773, "ms", false, 496 },
    { 7, 7, firmware3, 63, 512, 513, 9, 0, 0, "", false, 496 }, // DECAY OPT after CHORUSING
    { 7, 8, firmware3, 61, 462, 561, 14, 0, 0, "", false, 496 },
    { 7, 10, firmware3, 67, 493, 524, 17, 0, 0, "", false, 496 },
    { 7, 10, firmware2, 67, 496, 527, 17, 0, 0, "", false, 496 },
    { 7, 40, firmware3, 95, 206, 818, 18, -306, 306, "ms", false, 496 },
    { 7, 40, firmware2, 99, 94, 706, 18, -306, 306, "ms", false, 496 },
    { 7, 44, firmware2, 107, 512, 736, 1, 0, 0, "", false, 496 },
    { 9, 11, firmware3, 69, 486, 517, 17, 0, 0, "", false, 496 },
    { 9, 11, firmware2, 69, 496, 527, 17, 0, 0, "", false, 496 },
    { 10, 4, firmware2, 55, 496, 528, 16, 0, 0, "", false, 496 }, // shared with firmware 3
    { 12, 21, firmware3, 83, 500, 524, 1, 0, 0, "", false, 496 },
    { 13, 5, firmware3, 57, 531, 561, 3, 0, 0, "", false, 530 },
    { 13, 6, firmware2, 59, 531, 561, 3, 0, 0, "", false, 530 },
    { 14, 3, firmware3, 53, 493, 531, 7, 120, 600, "ms", true, 496 },
    { 14, 4, firmware3, 57, 385, 638, 15, 0, 0, "", false, 496 },  // slot 4 is empty
    { 14, 20, firmware3, 79, 462, 561, 14, 0, 0, "", false, 496 }, // slots 14 and 15 are empty
};

TEST (PCM70SpecLookup, PresentRecordsCarrySlotAndShape)
{
    for (const auto& c : presentCases)
    {
        SCOPED_TRACE ("type " + std::to_string (c.programType) + " number " + std::to_string (c.number) + " firmware "
                      + std::to_string (c.firmware));
        const auto* s = pcm70Display::spec (c.programType, c.number, c.firmware);
        // Fatal on purpose, as the lines below read through the pointer. The checks after it are
        // not, so one run shows each field that is off in a record.
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->number, c.number);
        EXPECT_EQ (s->dumpOffset, c.dumpOffset);
        EXPECT_EQ (s->min, c.min);
        EXPECT_EQ (s->max, c.max);
        EXPECT_EQ (s->displayKind, c.kind);
        // Compared exactly, without a tolerance: the limits listed are whole numbers, which a
        // double holds exactly.
        EXPECT_EQ (s->lo, c.lo);
        EXPECT_EQ (s->hi, c.hi);
        // Compares the text, not the pointers. A record without a unit must hold an empty string,
        // since a null would not match "".
        EXPECT_STREQ (s->unit, c.unit);
        EXPECT_EQ (s->floorRound, c.floorRound);
        EXPECT_EQ (s->base, c.base);
    }
}

struct AbsentCase
{
    int programType, number, firmware;
};

// Types 3 and 15 lie just outside the range 4 to 14, and numbers -1, 60 and 89 lie outside the
// numbers a table may use.
const AbsentCase
    absentCases
        [] = {
            { 4, 7, firmware3 },                                               // no parameter 7 in CHORUS AND ECHO
            { 7, 45, firmware3 },                                              // CONCERT HALL stops at R1 RFL (MS)
            { 7, 45, firmware2 }, { 7, 35, firmware3 },  { 14, 3, firmware2 }, // no firmware-2 INVERSE ROOM
            { 14, 0, firmware2 }, { 14, 14, firmware3 }, { 3, 0, firmware3 },  { 15, 0, firmware3 },
            { 4, 60, firmware3 }, { 4, 89, firmware3 },  { 4, -1, firmware3 }, { 14, 60, firmware3 },
            { 4, 0, 1 }, // no tables for a firmware but 2 and 3, even where both have the record
            { 8, 3, 1 },          { 4, 0, 4 },           { 8, 3, 4 },          { 14, 3, 4 },
        };

TEST (PCM70SpecLookup, AbsentRecordsGiveNull)
{
    for (const auto& c : absentCases)
        EXPECT_EQ (pcm70Display::spec (c.programType, c.number, c.firmware), nullptr)
            << "type " << c.programType << " number " << c.number << " firmware " << c.firmware;
}

// Program parameters per program type (patch rows come on top in the parameter set).
TEST (PCM70SpecLookup, TablesHoldTheExpectedCountsOnBothFirmwares)
{
    // Indexed by type - 4, so type 7 reads counts[3], which is 28. The eleven entries match types
    // 4 to 14.
    const int counts[] = { 35, 41, 42, 28, 31, 31, 24, 41, 35, 42, 27 };
    for (int type = 4; type <= 14; ++type)
    {
        const auto* fw3 = pcm70Display::specTable (type, firmware3);
        ASSERT_NE (fw3, nullptr);
        EXPECT_EQ (fw3->count, counts[type - 4]) << type;
        const auto* fw2 = pcm70Display::specTable (type, firmware2);
        // A type the firmware lacks gives a null table, not one with a count of zero.
        if (type == 14)
            EXPECT_EQ (fw2, nullptr);
        else
        {
            ASSERT_NE (fw2, nullptr);
            EXPECT_EQ (fw2->count, counts[type - 4]) << type;
        }
    }
}

TEST (PCM70SpecLookup, EveryTableIsOrderedWithSlotOffsetsAndFixedControls)
{
    for (int firmware : { 2, 3 })
        for (int type = 4; type <= 14; ++type)
        {
            const auto* table = pcm70Display::specTable (type, firmware);
            // Type 14 on firmware 2 ends up here. A table that went missing by mistake would be
            // skipped too; the count test above is the one that catches it.
            if (table == nullptr)
                continue;
            SCOPED_TRACE ("type " + std::to_string (type) + " firmware " + std::to_string (firmware));
            // Starts below zero so that number 0 passes as the first record. The strict comparison
            // also rules out a number listed twice.
            int previous = -1;
            // Fresh for each table: two types may use the same dump offset, but two records of one
            // table may not.
            bool offsetUsed[256] = {};
            for (const auto& r : *table)
            {
                EXPECT_GT (r.number, previous);
                EXPECT_LT (r.number, 60);
                previous = r.number;
                EXPECT_GE (r.dumpOffset, 47);
                // Slots 0 to 44 start at 47 and lie two apart, so slot 4 is at 55 and slot 44 at
                // 135. The remainder check below refuses an offset between two slots, such as 56.
                EXPECT_LE (r.dumpOffset, 47 + 2 * 44);
                EXPECT_EQ ((r.dumpOffset - 47) % 2, 0);
                EXPECT_FALSE (offsetUsed[r.dumpOffset]);
                offsetUsed[r.dumpOffset] = true;
                EXPECT_LE (r.min, r.max);
                EXPECT_LE (r.max, 1023);
                EXPECT_NE (r.unit, nullptr);
                // Compares addresses: the lookup must return the very record that stands in the
                // table, not an equal one from elsewhere.
                EXPECT_EQ (pcm70Display::spec (type, r.number, firmware), &r);
            }
            // Numbers 0, 1 and 2 have the same display kinds, 8, 4 and 20, whatever the type or
            // firmware.
            EXPECT_EQ (pcm70Display::spec (type, 0, firmware)->displayKind, 8);
            EXPECT_EQ (pcm70Display::spec (type, 1, firmware)->displayKind, 4);
            EXPECT_EQ (pcm70Display::spec (type, 2, firmware)->displayKind, 20);
        }
}

TEST (PCM70SpecLookup, FirmwaresDifferOnlyInConcertHallAndRichPlate)
{
    // Stops at 13 because type 14 has no firmware 2 table to compare with. Numbers below 60 cover
    // each record, as the sweep above holds them to that limit.
    for (int type = 4; type <= 13; ++type)
        for (int n = 0; n < 60; ++n)
        {
            const auto* a = pcm70Display::spec (type, n, firmware2);
            const auto* b = pcm70Display::spec (type, n, firmware3);
            // Both firmwares must have the record or both must lack it. With that settled, the
            // null check on a alone also covers b.
            ASSERT_EQ (a == nullptr, b == nullptr) << type << " " << n;
            if (a == nullptr)
                continue;
            // Looks at offset, range and kind only; a difference in unit, lo, hi, base or rounding
            // is not noticed here.
            const bool differs = a->dumpOffset != b->dumpOffset || a->min != b->min || a->max != b->max
                                 || a->displayKind != b->displayKind;
            // Works both ways: a listed record that is equal on both firmwares fails as well as an
            // unlisted one that differs. Type 7 number 10 keeps offset 67 but moves from 496..527
            // to 493..524, while number 40 changes both its offset and its range.
            const bool expected =
                (type == 7 && (n == 10 || n == 11 || (n >= 40 && n <= 44))) || (type == 9 && (n == 10 || n == 11));
            EXPECT_EQ (differs, expected) << type << " " << n;
        }
}

} // namespace
