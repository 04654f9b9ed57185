#pragma once

// Descriptions of the PCM 70's program parameters 0..59 per firmware and program type: where a value
// lies in the program dump, its raw range and how the unit words it. The unit cannot report these
// itself, so they are fixed tables. Constant for the whole run; any thread may read them.
namespace zelvano::pcm70Display
{

struct Spec
{
    int number;       // parameter number 0..59 (row x 10 + column on the unit)
    int dumpOffset;   // index of the low byte of the 10-bit value in the 167 decoded dump bytes
    int min;          // lowest raw value
    int max;          // highest raw value
    int displayKind;  // how the value is worded (see PCM70Display.h)
    double lo;        // display value at min, for the linear kinds
    double hi;        // display value at max, for the linear kinds
    const char* unit; // unit written after a linear value; never null, "" when there is none
    bool floorRound;  // a linear value is floored instead of rounded
    int base;         // raw value at and below which a filter frequency reads "Flat"
};

// One program type's records, in increasing number order, at most one per number.
struct SpecTable
{
    const Spec* records;
    int count;

    const Spec* begin() const noexcept { return records; }
    const Spec* end() const noexcept { return records + count; }
};

// The tables. Firmware 2 shares firmware 3's tables except for types 7 and 9 and has no type 14.
extern const SpecTable fw2type4, fw2type5, fw2type6, fw2type7, fw2type8, fw2type9, fw2type10, fw2type11, fw2type12,
    fw2type13;
extern const SpecTable fw3type4, fw3type5, fw3type6, fw3type7, fw3type8, fw3type9, fw3type10, fw3type11, fw3type12,
    fw3type13, fw3type14;

// The table of a program type (4..13 on firmware 2, 4..14 on firmware 3); null for any other type or
// any firmware but 2 and 3.
const SpecTable* specTable (int programType, int firmware) noexcept;

// The description of one parameter, or null when the program type and firmware have none for it.
// Pure and allocation-free; the pointer stays valid for the whole run.
const Spec* spec (int programType, int number, int firmware) noexcept;

} // namespace zelvano::pcm70Display
