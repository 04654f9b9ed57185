// PCM 70 parameter descriptions, laid out as shapes and, per program type and firmware, the dump slots
// in order. Entry { n, Sx } in slot k makes the record: number n, dump offset 47 + 2k, the fields of Sx.
// The records are built and sorted at compile time; a duplicate number fails the build.

#include "protocol/PCM70Spec.h"

#include <array>
#include <cstddef>

namespace zelvano::pcm70Display
{
namespace
{

// Every field of a record but number and dump offset.
struct Shape
{
    int min, max, kind;
    double lo, hi;
    const char* unit;
    bool floorRound;
    int base;
};

//                 min  max  kind  lo   hi  unit  floor  base
constexpr Shape S1  { 506, 518,  0,    0,   0, "",   false, 496 };
constexpr Shape S2  { 354, 669,  1,    0,   0, "",   false, 496 };
constexpr Shape S3  { 386, 638,  1,    0,   0, "",   false, 496 };
constexpr Shape S4  { 400, 624,  1,    0,   0, "",   false, 496 };
constexpr Shape S5  { 500, 524,  1,    0,   0, "",   false, 496 };
constexpr Shape S6  { 512, 736,  1,    0,   0, "",   false, 496 };
constexpr Shape S7  { 410, 614,  2,    0, 773, "ms", false, 496 };
constexpr Shape S8  { 500, 524,  2,    0, 773, "ms", false, 496 };
constexpr Shape S9  { 496, 527,  3,    0,   0, "",   false, 496 };
constexpr Shape S10 { 497, 527,  3,    0,   0, "",   false, 496 };
constexpr Shape S11 { 531, 561,  3,    0,   0, "",   false, 530 };
constexpr Shape S12 { 461, 563,  4,  -90,  12, "dB", false, 496 };
constexpr Shape S13 { 384, 639,  5,    0,   0, "",   false, 496 };
constexpr Shape S14 { 495, 530,  6,    0,   0, "",   false, 496 };
constexpr Shape S15 { 260, 764,  7, -252, 252, "ms", false, 496 };
constexpr Shape S16 { 292, 732,  7, -315, 315, "ms", false, 496 };
constexpr Shape S17 { 448, 575,  7, -315, 315, "ms", false, 496 };
constexpr Shape S18 { 448, 575,  7, -252, 252, "ms", false, 496 };
constexpr Shape S19 { 493, 531,  7,  120, 600, "ms", true , 496 };
constexpr Shape S20 { 496, 527,  7,  -64,  60, "%" , false, 496 };
constexpr Shape S21 { 462, 562,  8,    0,   0, "",   false, 496 };
constexpr Shape S22 { 512, 513,  9,    0,   0, "",   false, 496 };
constexpr Shape S23 { 462, 562, 10,  -50,  50, "",   false, 496 };
constexpr Shape S24 { 462, 562, 11,  -50,  50, "",   false, 496 };
constexpr Shape S25 { 415, 609, 12,  -97,  97, "%" , false, 496 };
constexpr Shape S26 { 413, 487, 13,    0,   0, "",   false, 496 };
constexpr Shape S27 { 475, 549, 13,    0,   0, "",   false, 496 };
constexpr Shape S28 { 462, 561, 14,    0,   0, "",   false, 496 };
constexpr Shape S29 { 385, 638, 15,    0,   0, "",   false, 496 };
constexpr Shape S30 { 496, 528, 16,    0,   0, "",   false, 496 };
constexpr Shape S31 { 486, 517, 17,    0,   0, "",   false, 496 };
constexpr Shape S32 { 493, 524, 17,    0,   0, "",   false, 496 };
constexpr Shape S33 { 496, 527, 17,    0,   0, "",   false, 496 };
constexpr Shape S34 {  94, 706, 18, -306, 306, "ms", false, 496 };
constexpr Shape S35 { 206, 818, 18, -306, 306, "ms", false, 496 };
constexpr Shape S36 { 308, 716, 18, -204, 204, "",   false, 496 };
constexpr Shape S37 { 318, 706, 18, -194, 194, "",   false, 496 };
constexpr Shape S38 { 376, 524, 18,  -74,  74, "",   false, 496 };
constexpr Shape S39 { 412, 612, 18, -100, 100, "",   false, 496 };
constexpr Shape S40 { 438, 586, 18,  -74,  74, "",   false, 496 };
constexpr Shape S41 { 448, 575, 18, -204, 204, "",   false, 496 };
constexpr Shape S42 { 477, 547, 18,  -35,  35, "",   false, 496 };
constexpr Shape S43 { 481, 543, 18,  -30,  30, "",   false, 496 };
constexpr Shape S44 { 488, 537, 19,    0,   0, "",   false, 496 };
constexpr Shape S45 { 491, 532, 19,    0,   0, "",   false, 496 };
constexpr Shape S46 { 493, 531, 19,    0,   0, "",   false, 496 };
constexpr Shape S47 { 448, 575, 20,    0,   0, "",   false, 496 };

struct Slot
{
    int number;  // -1: an empty slot
    Shape shape;
};

constexpr Slot gap { -1, { 0, 0, 0, 0, 0, "", false, 0 } };

template <std::size_t M>
constexpr std::size_t filledSlots (const Slot (&slots)[M])
{
    std::size_t n = 0;
    for (std::size_t k = 0; k < M; ++k)
        if (slots[k].number >= 0)
            ++n;
    return n;
}

// Records of the filled slots in increasing number order.
template <std::size_t N, std::size_t M>
constexpr std::array<Spec, N> recordsOf (const Slot (&slots)[M])
{
    std::array<Spec, N> out {};
    std::size_t n = 0;
    for (std::size_t k = 0; k < M; ++k)
    {
        const auto& slot = slots[k];
        if (slot.number < 0)
            continue;
        const auto& s = slot.shape;
        const Spec record { slot.number, 47 + 2 * (int) k, s.min, s.max, s.kind, s.lo, s.hi, s.unit, s.floorRound,
                            s.base };
        std::size_t i = n++;
        for (; i > 0 && out[i - 1].number >= record.number; --i)
        {
            if (out[i - 1].number == record.number)
                throw "two slots hold the same parameter";
            out[i] = out[i - 1];
        }
        out[i] = record;
    }
    return out;
}

// Program type 4, firmware 3
constexpr Slot fw3type4Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S28 }, { 5, S10 }, { 6, S28 }, { 4, S1 }, gap, gap, gap, { 10, S42 },
    { 11, S14 }, { 12, S14 }, { 13, S14 }, { 14, S14 }, { 15, S14 }, { 16, S14 }, { 20, S15 }, { 21, S3 },
    { 22, S3 }, { 23, S3 }, { 24, S3 }, { 25, S3 }, { 26, S3 }, { 30, S37 }, { 31, S25 }, { 32, S25 }, { 33, S25 },
    { 34, S25 }, { 35, S25 }, { 36, S25 }, { 40, S39 }, { 41, S23 }, { 42, S23 }, { 43, S23 }, { 44, S23 },
    { 45, S23 }, { 46, S23 }
};
constexpr auto fw3type4Records = recordsOf<filledSlots (fw3type4Slots)> (fw3type4Slots);

// Program type 5, firmware 3
constexpr Slot fw3type5Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S28 }, { 4, S28 }, { 5, S28 }, gap, gap, gap, gap, { 10, S42 },
    { 11, S14 }, { 12, S14 }, { 13, S14 }, { 14, S14 }, { 15, S14 }, { 16, S14 }, { 20, S16 }, { 21, S2 },
    { 22, S2 }, { 23, S2 }, { 24, S2 }, { 25, S2 }, { 26, S2 }, { 30, S43 }, { 31, S9 }, { 32, S9 }, { 33, S9 },
    { 34, S9 }, { 35, S9 }, { 36, S9 }, { 40, S43 }, { 41, S9 }, { 42, S9 }, { 43, S9 }, { 44, S9 }, { 45, S9 },
    { 46, S9 }, { 50, S39 }, { 51, S23 }, { 52, S23 }, { 53, S23 }, { 54, S23 }, { 55, S23 }, { 56, S23 }
};
constexpr auto fw3type5Records = recordsOf<filledSlots (fw3type5Slots)> (fw3type5Slots);

// Program type 6, firmware 3
constexpr Slot fw3type6Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S28 }, { 4, S28 }, { 5, S10 }, { 6, S10 }, gap, gap, gap, { 10, S42 },
    { 11, S14 }, { 12, S14 }, { 13, S14 }, { 14, S14 }, { 15, S14 }, { 16, S14 }, { 20, S40 }, { 21, S27 },
    { 22, S27 }, { 23, S27 }, { 24, S27 }, { 25, S27 }, { 26, S27 }, { 30, S37 }, { 31, S25 }, { 32, S25 },
    { 33, S25 }, { 34, S25 }, { 35, S25 }, { 36, S25 }, { 40, S36 }, { 41, S7 }, { 42, S7 }, { 43, S7 }, { 44, S7 },
    { 45, S7 }, { 46, S7 }, { 50, S39 }, { 51, S24 }, { 52, S24 }, { 53, S24 }, { 54, S24 }, { 55, S24 },
    { 56, S24 }
};
constexpr auto fw3type6Records = recordsOf<filledSlots (fw3type6Slots)> (fw3type6Slots);

// Program type 7, firmware 3
constexpr Slot fw3type7Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S44 }, { 4, S13 }, { 5, S29 }, { 6, S10 }, { 8, S28 }, { 7, S22 }, gap,
    { 10, S32 }, { 11, S32 }, { 12, S10 }, { 13, S9 }, { 14, S33 }, { 15, S33 }, { 20, S28 }, { 21, S28 },
    { 22, S28 }, { 30, S42 }, { 31, S14 }, { 32, S14 }, { 33, S14 }, { 34, S14 }, { 40, S35 }, { 41, S4 },
    { 42, S4 }, { 43, S4 }, { 44, S4 }
};
constexpr auto fw3type7Records = recordsOf<filledSlots (fw3type7Slots)> (fw3type7Slots);

// Program type 7, firmware 2
constexpr Slot fw2type7Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S44 }, { 4, S13 }, { 5, S29 }, { 6, S10 }, { 8, S28 }, { 7, S22 }, gap,
    { 10, S33 }, { 11, S33 }, { 12, S10 }, { 13, S9 }, { 14, S33 }, { 15, S33 }, { 20, S28 }, { 21, S28 },
    { 22, S28 }, { 30, S42 }, { 31, S14 }, { 32, S14 }, { 33, S14 }, { 34, S14 }, gap, gap, { 40, S34 }, { 41, S6 },
    { 42, S6 }, { 43, S6 }, { 44, S6 }
};
constexpr auto fw2type7Records = recordsOf<filledSlots (fw2type7Slots)> (fw2type7Slots);

// Program type 8, firmware 3
constexpr Slot fw3type8Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S46 }, { 4, S13 }, { 5, S29 }, { 6, S10 }, { 7, S22 }, gap, gap,
    { 10, S33 }, { 11, S33 }, { 12, S10 }, { 13, S9 }, { 14, S33 }, { 15, S33 }, { 20, S28 }, { 21, S28 },
    { 22, S28 }, { 30, S42 }, { 31, S14 }, { 32, S14 }, { 33, S14 }, { 34, S14 }, { 35, S14 }, { 36, S14 },
    { 40, S35 }, { 41, S4 }, { 42, S4 }, { 43, S4 }, { 44, S4 }, { 45, S4 }, { 46, S4 }
};
constexpr auto fw3type8Records = recordsOf<filledSlots (fw3type8Slots)> (fw3type8Slots);

// Program type 9, firmware 3
constexpr Slot fw3type9Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S45 }, { 4, S13 }, { 5, S29 }, { 6, S10 }, { 7, S22 }, gap, gap,
    { 10, S31 }, { 11, S31 }, { 12, S10 }, { 13, S9 }, { 14, S33 }, { 15, S33 }, { 20, S28 }, { 21, S28 },
    { 22, S28 }, { 30, S42 }, { 31, S14 }, { 32, S14 }, { 33, S14 }, { 34, S14 }, { 35, S14 }, { 36, S14 },
    { 40, S35 }, { 41, S4 }, { 42, S4 }, { 43, S4 }, { 44, S4 }, { 45, S4 }, { 46, S4 }
};
constexpr auto fw3type9Records = recordsOf<filledSlots (fw3type9Slots)> (fw3type9Slots);

// Program type 9, firmware 2
constexpr Slot fw2type9Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S45 }, { 4, S13 }, { 5, S29 }, { 6, S10 }, { 7, S22 }, gap, gap,
    { 10, S33 }, { 11, S33 }, { 12, S10 }, { 13, S9 }, { 14, S33 }, { 15, S33 }, { 20, S28 }, { 21, S28 },
    { 22, S28 }, { 30, S42 }, { 31, S14 }, { 32, S14 }, { 33, S14 }, { 34, S14 }, { 35, S14 }, { 36, S14 },
    { 40, S35 }, { 41, S4 }, { 42, S4 }, { 43, S4 }, { 44, S4 }, { 45, S4 }, { 46, S4 }
};
constexpr auto fw2type9Records = recordsOf<filledSlots (fw2type9Slots)> (fw2type9Slots);

// Program type 10, firmware 3
constexpr Slot fw3type10Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S46 }, { 4, S30 }, { 5, S29 }, { 6, S10 }, gap, gap, gap, { 10, S28 },
    { 11, S28 }, { 12, S28 }, { 20, S42 }, { 21, S14 }, { 22, S14 }, { 23, S14 }, { 24, S14 }, { 25, S14 },
    { 26, S14 }, { 30, S35 }, { 31, S4 }, { 32, S4 }, { 33, S4 }, { 34, S4 }, { 35, S4 }, { 36, S4 }
};
constexpr auto fw3type10Records = recordsOf<filledSlots (fw3type10Slots)> (fw3type10Slots);

// Program type 11, firmware 3
constexpr Slot fw3type11Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S28 }, { 4, S28 }, { 5, S28 }, gap, gap, gap, gap, { 10, S42 },
    { 11, S14 }, { 12, S14 }, { 13, S14 }, { 14, S14 }, { 15, S14 }, { 16, S14 }, { 20, S17 }, { 21, S5 },
    { 22, S5 }, { 23, S5 }, { 24, S5 }, { 25, S5 }, { 26, S5 }, { 30, S43 }, { 31, S9 }, { 32, S9 }, { 33, S9 },
    { 34, S9 }, { 35, S9 }, { 36, S9 }, { 40, S43 }, { 41, S9 }, { 42, S9 }, { 43, S9 }, { 44, S9 }, { 45, S9 },
    { 46, S9 }, { 50, S39 }, { 51, S23 }, { 52, S23 }, { 53, S23 }, { 54, S23 }, { 55, S23 }, { 56, S23 }
};
constexpr auto fw3type11Records = recordsOf<filledSlots (fw3type11Slots)> (fw3type11Slots);

// Program type 12, firmware 3
constexpr Slot fw3type12Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S28 }, { 5, S10 }, { 6, S28 }, { 4, S1 }, gap, gap, gap, { 10, S42 },
    { 11, S14 }, { 12, S14 }, { 13, S14 }, { 14, S14 }, { 15, S14 }, { 16, S14 }, { 20, S18 }, { 21, S5 },
    { 22, S5 }, { 23, S5 }, { 24, S5 }, { 25, S5 }, { 26, S5 }, { 30, S37 }, { 31, S25 }, { 32, S25 }, { 33, S25 },
    { 34, S25 }, { 35, S25 }, { 36, S25 }, { 40, S39 }, { 41, S23 }, { 42, S23 }, { 43, S23 }, { 44, S23 },
    { 45, S23 }, { 46, S23 }
};
constexpr auto fw3type12Records = recordsOf<filledSlots (fw3type12Slots)> (fw3type12Slots);

// Program type 13, firmware 3
constexpr Slot fw3type13Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S28 }, { 4, S28 }, { 5, S11 }, { 6, S11 }, gap, gap, gap, { 10, S42 },
    { 11, S14 }, { 12, S14 }, { 13, S14 }, { 14, S14 }, { 15, S14 }, { 16, S14 }, { 20, S38 }, { 21, S26 },
    { 22, S26 }, { 23, S26 }, { 24, S26 }, { 25, S26 }, { 26, S26 }, { 30, S37 }, { 31, S25 }, { 32, S25 },
    { 33, S25 }, { 34, S25 }, { 35, S25 }, { 36, S25 }, { 40, S41 }, { 41, S8 }, { 42, S8 }, { 43, S8 }, { 44, S8 },
    { 45, S8 }, { 46, S8 }, { 50, S39 }, { 51, S24 }, { 52, S24 }, { 53, S24 }, { 54, S24 }, { 55, S24 },
    { 56, S24 }
};
constexpr auto fw3type13Records = recordsOf<filledSlots (fw3type13Slots)> (fw3type13Slots);

// Program type 14, firmware 3
constexpr Slot fw3type14Slots[] = {
    { 0, S21 }, { 1, S12 }, { 2, S47 }, { 3, S19 }, gap, { 4, S29 }, { 5, S10 }, gap, gap, gap, { 10, S20 },
    { 11, S20 }, { 12, S9 }, { 13, S9 }, gap, gap, { 20, S28 }, { 21, S28 }, { 22, S28 }, { 30, S42 }, { 31, S14 },
    { 32, S14 }, { 33, S14 }, { 34, S14 }, { 35, S14 }, { 36, S14 }, { 40, S35 }, { 41, S4 }, { 42, S4 }, { 43, S4 },
    { 44, S4 }, { 45, S4 }, { 46, S4 }
};
constexpr auto fw3type14Records = recordsOf<filledSlots (fw3type14Slots)> (fw3type14Slots);

template <std::size_t N>
constexpr SpecTable tableOf (const std::array<Spec, N>& records)
{
    return { records.data(), (int) N };
}

} // namespace

constexpr SpecTable fw3type4 = tableOf (fw3type4Records);
constexpr SpecTable fw3type5 = tableOf (fw3type5Records);
constexpr SpecTable fw3type6 = tableOf (fw3type6Records);
constexpr SpecTable fw3type7 = tableOf (fw3type7Records);
constexpr SpecTable fw3type8 = tableOf (fw3type8Records);
constexpr SpecTable fw3type9 = tableOf (fw3type9Records);
constexpr SpecTable fw3type10 = tableOf (fw3type10Records);
constexpr SpecTable fw3type11 = tableOf (fw3type11Records);
constexpr SpecTable fw3type12 = tableOf (fw3type12Records);
constexpr SpecTable fw3type13 = tableOf (fw3type13Records);
constexpr SpecTable fw3type14 = tableOf (fw3type14Records);

// Firmware 2 words types 7 and 9 differently and shares the other tables.
constexpr SpecTable fw2type4 = tableOf (fw3type4Records);
constexpr SpecTable fw2type5 = tableOf (fw3type5Records);
constexpr SpecTable fw2type6 = tableOf (fw3type6Records);
constexpr SpecTable fw2type7 = tableOf (fw2type7Records);
constexpr SpecTable fw2type8 = tableOf (fw3type8Records);
constexpr SpecTable fw2type9 = tableOf (fw2type9Records);
constexpr SpecTable fw2type10 = tableOf (fw3type10Records);
constexpr SpecTable fw2type11 = tableOf (fw3type11Records);
constexpr SpecTable fw2type12 = tableOf (fw3type12Records);
constexpr SpecTable fw2type13 = tableOf (fw3type13Records);

} // namespace pcm70Display
