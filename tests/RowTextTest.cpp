/*
 * Checks the text helpers in rowFormat with hand-made parameter definitions, so no row component
 * is built. The two builders at the top supply those definitions. The tests then cover cutting the
 * value out of a unit's display text, returning an empty text when no value is left, and the range
 * line for several kinds of definition. The cases sit in tables, and each failure prints its input
 * text or case name.
 */
#include <gtest/gtest.h>

#include "editor/ui/RowFormatters.h"
#include "model/ModelCatalogue.h"

// The texts of a parameter row without a row: what is left of the unit's display texts and the
// range line, for every kind.

using namespace zelvano;

namespace
{
ParamDef makeDef (const char* name, int min, int max, int kind = kindSysEx, const char* page = "Time A")
{
    ParamDef d;
    d.page = page;
    d.name = name;
    d.min = min;
    d.max = max;
    d.kind = kind;
    return d;
}

// The raw range stays 0 to 127 while the display limits differ, so an expected "20 - 20000 Hz" can
// only come from the display limits.
ParamDef softDef (const char* name, int displayMin, int displayMax)
{
    auto d = makeDef (name, 0, 127, kindSoftRow, "Levels");
    d.hasDisplayRange = true;
    d.displayMin = displayMin;
    d.displayMax = displayMax;
    return d;
}
} // namespace

TEST (RowText, DisplayValuePartDropsTheNameItsSeparatorsAndWideGaps)
{
    struct Case
    {
        const char *text, *name, *value;
    };
    // Two rules meet here. A leading name goes with the blanks, colons and equals signs behind it,
    // and a run of two or more blanks also ends a label, so "Decay  Opt   2.5 s" gives "2.5 s"
    // although "Size" is not in it.
    const Case cases[] = {
        { "Feedback Lvl: 40 XYZ", "Feedback Lvl", "40 XYZ" },
        { "Feedback Lvl = 40 XYZ", "Feedback Lvl", "40 XYZ" },
        { "feedback lvl :  = 40 XYZ", "Feedback Lvl", "40 XYZ" }, // the name without regard to case
        { "  Feedback Lvl=:40 XYZ ", "Feedback Lvl", "40 XYZ" },
        { "Feedback Lvl    40 XYZ", "Feedback Lvl", "40 XYZ" },
        { "40 XYZ", "Feedback Lvl", "40 XYZ" },        // a single blank is no gap
        { "Decay  Opt   2.5 s", "Size", "2.5 s" },     // the last wide gap counts
        { "Trailing gap   ", "Size", "Trailing gap" }, // a gap at the end leads to nothing
        { "Feedback Lvl : ", "Feedback Lvl", "" },     // nothing left after the name
        { "x", "Size", "x" },
        { "   ", "Size", "" },
        { "Mix  50%", "", "50%" }, // no name to strip
    };
    for (const auto& c : cases)
        EXPECT_EQ (rowFormat::displayValuePart (c.text, c.name), c.value) << "'" << c.text << "'";
}

TEST (RowText, DisplayTextToShowIsEmptyWhenTheTextHoldsNoValue)
{
    const auto def = makeDef ("Feedback Lvl", 0, 100);
    EXPECT_EQ (rowFormat::displayTextToShow ("Feedback Lvl: 40 XYZ", def, modelPCM91), "40 XYZ");
    EXPECT_TRUE (rowFormat::displayTextToShow ("Feedback Lvl : ", def, modelPCM91).isEmpty());
    EXPECT_TRUE (rowFormat::displayTextToShow ("", def, modelPCM91).isEmpty());
}

TEST (RowText, RangeLinesByKind)
{
    const pcmDisplay::Context none;
    struct Case
    {
        const char* what;
        ParamDef def;
        int model;
        const char* range;
    };
    auto noRange = softDef ("Mix Level (dB)", -100, 0);
    // The display limits of -100 and 0 stay set, so the expected "CC 51" shows that the flag
    // decides, not the limits.
    noRange.hasDisplayRange = false;
    noRange.offset = 51;
    // The brackets in a name carry the unit or the scale: with "(x0.1)" the limits 1 and 50 read
    // 0.1 and 5.0, with "(x0.01)" 5 reads 0.05.
    const Case cases[] = {
        { "keyword slot", makeDef ("KeyWord 2", 0, 49, kindKeyword, "Custom"), modelPCM91, "KeyWord" },
        { "soft row without a range", noRange, modelPCM96, "CC 51" },
        { "soft row in dB", softDef ("Mix Level (dB)", -100, 0), modelPCM96, "-100 - 0 dB" },
        { "soft row in Hz", softDef ("Low Cut (Hz)", 20, 20000), modelPCM92, "20 - 20000 Hz" },
        { "soft row in tenths", softDef ("Rate (x0.1)", 1, 50), modelPCM92, "0.1 - 5.0 x" },
        { "soft row in hundredths", softDef ("Depth (x0.01)", 5, 250), modelPCM92, "0.05 - 2.50 x" },
        { "soft row without a unit", softDef ("Balance", -50, 50), modelPCM92, "-50 - 50" },
        { "plain number range", makeDef ("Widget", 3, 9), modelPCM92, "3 - 9" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rowFormat::rangeText (c.def, c.model, none), c.range) << c.what;
}
