/*
 * Drives a parameter row of the editor from the mouse down to the text it shows. ValueLabel turns
 * drags and wheel steps into clamped raw values and reports changes; rowFormat turns a raw value
 * into text by name, range and kind; ParamRow joins both with texts received from a unit, the
 * tempo mode and a display context. Each test builds its own label or row, and events are passed
 * straight to the handlers. A row needs its definition before raw values or display texts mean
 * anything, since the texts are stored against the current raw value.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "editor/ui/ParamRow.h"
#include "editor/ui/RowFormatters.h"
#include "editor/ui/ValueLabel.h"

using namespace zelvano;

namespace
{
// Fields that are not set here, such as offset, tempo and the display range, keep the defaults of
// ParamDef; tests that need them set them afterwards.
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

// A label of a range with a recorder of what it reports.
struct LabelFixture
{
    // The recorder is attached after setRange, so the starting value is not counted as a report.
    // The callback holds this fixture's address, so the fixture must stay where it was built.
    explicit LabelFixture (int min, int max, int value)
    {
        label.setSize (100, 28);
        label.setRange (min, max, value);
        label.onValueChanged = [this] (int v) { reported.push_back (v); };
    }

    // One press and one move, without a release. Y grows downwards, so a toY smaller than fromY
    // raises the value.
    void drag (int fromY, int toY)
    {
        label.mouseDown (windowTest::mouseAt (label, 10.0f, (float) fromY));
        label.mouseDrag (windowTest::mouseAt (label, 10.0f, (float) toY));
    }

    ValueLabel label;
    std::vector<int> reported;
};
} // namespace

TEST (WindowValueLabel, DragSpansTheRangeOver180PixelsAndClamps)
{
    struct Case
    {
        int min, max, start, fromY, toY, expected;
        bool reported;
    };
    // The change is (fromY - toY) / 180 of the range: from 200 to 110 is 90 px, so 0..100 gains
    // 50. The reported column is false where the clamped result equals the start.
    const Case cases[] = {
        { 0, 100, 0, 200, 110, 50, true },   // 90 px up adds half the range
        { 0, 100, 0, 200, 20, 100, true },   // 180 px up reaches the top
        { 0, 100, 0, 400, 0, 100, true },    // further up stays at max
        { 0, 100, 100, 110, 200, 50, true }, // 90 px down lowers the same way
        { 0, 100, 30, 0, 500, 0, true },     // far down stops at min
        { 10, 20, 15, 100, 100, 15, false }, // no movement keeps the value and says nothing
        { 0, 1000, 500, 100, 100, 500, false },
        { 0, 100, 100, 200, 0, 100, false }, // pushed past max from max: clamped back, no change
        { 0, 100, 0, 0, 300, 0, false },     // pushed past min from min
    };
    for (const auto& c : cases)
    {
        LabelFixture f (c.min, c.max, c.start);
        f.drag (c.fromY, c.toY);
        EXPECT_EQ (f.label.getRawValue(), c.expected)
            << c.min << ".." << c.max << " from " << c.fromY << " to " << c.toY;
        // A single move may report once at most, and the reported number has to be the clamped
        // one, not the raw result of the movement.
        if (c.reported)
        {
            ASSERT_EQ (f.reported.size(), 1u);
            EXPECT_EQ (f.reported.back(), c.expected);
        }
        else
        {
            EXPECT_TRUE (f.reported.empty()) << c.min << ".." << c.max << " from " << c.fromY << " to " << c.toY;
        }
    }
}

TEST (WindowValueLabel, EveryMouseMoveOfOneDragReportsOnlyNewValues)
{
    // 0..10 over 180 px: one step per 18 px, so most moves land on the value already shown.
    LabelFixture f (0, 10, 5);
    f.label.mouseDown (windowTest::mouseAt (f.label, 10.0f, 300.0f));
    // A 3 px move is only a sixth of a step, so movement has to add up over several moves;
    // rounding each move by itself would leave the value at 5.
    for (int y = 300; y >= 0; y -= 3)
        f.label.mouseDrag (windowTest::mouseAt (f.label, 10.0f, (float) y));
    for (int y = 0; y <= 600; y += 3) // and back down past the bottom
        f.label.mouseDrag (windowTest::mouseAt (f.label, 10.0f, (float) y));

    // Five steps up take 90 px, so 10 is reached at about y = 210 and held to the top and back. It
    // still appears once in the list, because moves that leave the value alone stay silent.
    const std::vector<int> expected = { 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    EXPECT_EQ (f.reported, expected);
    EXPECT_EQ (f.label.getRawValue(), 0);
}

TEST (WindowValueLabel, WheelStepsByAHundredthOrOneWithShift)
{
    struct Case
    {
        int max;
        bool shift;
        float delta;
        int expected;
    };
    // Without shift a step is a hundredth of the range, 1000 / 100 = 10, and only the sign of the
    // delta counts: -0.5 still takes off a full 10. With shift the step is 1. In the 127 row the
    // start of 500 is clamped to 127, and jmin below lowers the expected 501 to the same value.
    const Case cases[] = {
        { 1000, false, 1.0f, 510 }, { 1000, false, -0.5f, 490 }, { 127, false, 1.0f, 501 },
        { 1000, true, 1.0f, 501 },  { 1000, true, -1.0f, 499 },
    };
    for (const auto& c : cases)
    {
        LabelFixture f (0, c.max, 500);
        const auto mods = c.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        f.label.mouseWheelMove (windowTest::mouseAt (f.label, 5.0f, 5.0f, mods), windowTest::wheel (c.delta));
        EXPECT_EQ (f.label.getRawValue(), juce::jmin (c.max, c.expected)) << c.max << (c.shift ? " shift" : "");
    }

    // A delta of zero has no direction, so it must not fall through to a step either way.
    LabelFixture still (0, 100, 40);
    still.label.mouseWheelMove (windowTest::mouseAt (still.label, 5.0f, 5.0f), windowTest::wheel (0.0f));
    EXPECT_TRUE (still.reported.empty());

    // At an end the step is clamped: a partial step still moves, a step past the end says nothing.
    struct End
    {
        int min, max, start;
        float delta;
        int expected;
        bool reported;
    };
    // From 995 a step of 10 would give 1005 and stops at 1000, which is still a change and is
    // reported. In -12..12 a step from either end stays on that end and stays silent.
    const End ends[] = {
        { 0, 1000, 995, 1.0f, 1000, true }, { 0, 1000, 1000, 1.0f, 1000, false }, { 0, 1000, 4, -1.0f, 0, true },
        { 0, 1000, 0, -1.0f, 0, false },    { -12, 12, 12, 2.0f, 12, false },     { -12, 12, -12, -2.0f, -12, false },
    };
    for (const auto& c : ends)
    {
        LabelFixture f (c.min, c.max, c.start);
        f.label.mouseWheelMove (windowTest::mouseAt (f.label, 5.0f, 5.0f), windowTest::wheel (c.delta));
        EXPECT_EQ (f.label.getRawValue(), c.expected) << c.start << " " << c.delta;
        EXPECT_EQ (f.reported.size(), c.reported ? 1u : 0u) << c.start << " " << c.delta;
    }
}

TEST (WindowValueLabel, RangeAndOutsideValuesAreClamped)
{
    ValueLabel label;
    label.setRange (5, 5, 9); // max not above min gets min + 1
    EXPECT_EQ (label.getMaximum(), 6);
    EXPECT_EQ (label.getRawValue(), 6);
    // Below the range the value goes to the minimum, and the text has to follow the clamped value
    // rather than the -20 passed in.
    label.setRawValue (-20, false);
    EXPECT_EQ (label.getRawValue(), 5);
    EXPECT_EQ (label.getText(), "5");
}

TEST (WindowValueLabel, OutsideValueIsIgnoredWhileTyping)
{
    juce::Component parent;
    parent.setSize (200, 100);
    ValueLabel label;
    parent.addAndMakeVisible (label);
    label.setBounds (0, 0, 100, 28);
    label.setRange (0, 100, 10);

    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    // While the text editor is open an incoming value is ignored, so it cannot replace what the
    // user is typing.
    label.setRawValue (70, false);
    EXPECT_EQ (label.getRawValue(), 10);
    // True discards the editor's content, so the 70 checked below can only come from the call that
    // follows.
    label.hideEditor (true);
    label.setRawValue (70, false);
    EXPECT_EQ (label.getRawValue(), 70);
}

TEST (WindowRowFormat, SoftRowValuesFollowTheDisplayRange)
{
    struct Case
    {
        const char* name;
        int lo, hi, raw;
        const char* text;
    };
    // Raw 0..127 is spread over lo..hi. Levels are linear: -100 + 100 * 64 / 127 gives -49.6.
    // Frequencies are logarithmic: 20 * 1000^(64 / 127) gives 650, where a linear scale would give
    // about 10088. The x0.1 row reaches 100 tenths, shown as 10.0 Hz.
    const Case cases[] = {
        { "Level (dB)", -100, 0, 0, "-100.0 dB" },
        { "Level (dB)", -100, 0, 64, "-49.6 dB" },
        { "Level (dB)", -100, 0, 127, "0.0 dB" },
        { "Freq (Hz)", 20, 20000, 0, "20 Hz" },
        { "Freq (Hz)", 20, 20000, 64, "650 Hz" },
        { "Freq (Hz)", 20, 20000, 127, "20000 Hz" },
        { "Rate (x0.1 Hz)", 1, 100, 127, "10.0 Hz" },
        { "Infinite", 0, 1, 127, "On" },
        { "Infinite", 0, 1, 0, "Off" },
        { "Delay (ms)", 0, 1000, 127, "1000 ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rowFormat::softRow (c.name, c.lo, c.hi, c.raw), c.text) << c.name << " @" << c.raw;
}

TEST (WindowRowFormat, Pcm70DelaysAndChorusModes)
{
    struct Case
    {
        const char* name;
        int min, raw;
        const char* text;
    };
    // Delays up to raw 97 show the bare number; from 98 they show time on a scale that gets
    // coarser: the next 50 steps add 50 ms, the 50 after that 100 ms, and the last 50 add 200 ms.
    // A patch destination is split into its digits, so 23 reads 2.3.
    const Case cases[] = {
        { "1.2  L DELAY", 0, 97, "97" },       { "1.2  L DELAY", 0, 98, "50 ms" },
        { "1.2  L DELAY", 0, 148, "100 ms" },  { "1.2  L DELAY", 0, 198, "200 ms" },
        { "1.2  L DELAY", 0, 248, "400 ms" },  { "0.5  CHORUS MODE", 0, 3, "3VC S" },
        { "0.5  CHORUS MODE", 0, 8, "2VC T" }, { "0.5  CHORUS MODE", 0, 0, "Off" },
        { "2.1  MIX", 0, 40, "40 %" },         { "3.4  PATCH DESTINATION", 0, 23, "2.3" },
        { "1.1  PDELAY", 2, 12, "20 ms" },     { "4.4  DECAY OPT", 1, 1, "Off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rowFormat::pcm70 (c.name, c.min, c.raw), c.text) << c.name << " @" << c.raw;

    EXPECT_TRUE (rowFormat::isPcm70Caption ("1.2  L DELAY"));
    EXPECT_FALSE (rowFormat::isPcm70Caption ("Mix"));
}

TEST (WindowRowFormat, FormatterChoiceByNameAndRange)
{
    struct Case
    {
        const char* name;
        int min, max, kind, raw;
        const char* text;
    };
    // The factor in the name scales the raw value: 25 with x0.1 reads 2.5, and 5 with x0.01 reads
    // 0.05. Wet Mix names no unit and still gets a percent sign.
    const Case cases[] = {
        { "Low RT", 0, 9, kindSysEx, 4, "1.0 x" },
        { "LFO Rate (x0.1 Hz)", 0, 100, kindSysEx, 25, "2.5 Hz" },
        { "Gain (x0.01)", 0, 200, kindSysEx, 5, "0.05 x" },
        { "Pre (ms)", 0, 500, kindSysEx, 12, "12 ms" },
        { "Switch", 0, 1, kindSysEx, 1, "On" },
        { "Wet Mix", 0, 100, kindSysEx, 30, "30 %" },
        { "KeyWord 1", 0, 49, kindKeyword, 7, "Chamber" },
    };
    for (const auto& c : cases)
    {
        auto f = rowFormat::choose (makeDef (c.name, c.min, c.max, c.kind), modelPCM91);
        // The test has to stop here when no formatter is found, because the next line calls it.
        ASSERT_TRUE (f != nullptr) << c.name;
        EXPECT_EQ (f (c.raw), c.text) << c.name;
    }
    // A null formatter means that no rule fits, and the row then shows the plain number.
    EXPECT_TRUE (rowFormat::choose (makeDef ("Size", 0, 144), modelPCM91) == nullptr);
    // Rounding -0.04 to one place would leave a minus sign in front of zero, which must not be
    // shown. 2.25 is exact in binary and therefore a true tie: it goes up to 2.3, where rounding
    // half to even would give 2.2.
    EXPECT_EQ (rowFormat::fixed (-0.04, 1), "0.0");
    EXPECT_EQ (rowFormat::fixed (2.25, 1), "2.3");
}

TEST (WindowParamRow, DisplayTextBelongsToItsRawValue)
{
    ParamRow row;
    row.setSize (220, 90);
    int outside = 0;
    // Counts the notices that do not come from the user, such as those for a new text or raw
    // value.
    row.onRowChanged = [&outside] (ParamRow&, bool user) { outside += user ? 0 : 1; };
    row.setDefinition (makeDef ("Feedback Lvl", 0, 100), 40, modelPCM91, {});

    row.setDisplayText ("Feedback Lvl: 40 XYZ");
    EXPECT_EQ (row.getValueText(), "40 XYZ");
    // The text was stored for raw 40. At 41 it must not show, but it is kept and comes back with
    // 40.
    row.setRawValue (41);
    EXPECT_NE (row.getValueText(), "40 XYZ");
    row.setRawValue (40);
    EXPECT_EQ (row.getValueText(), "40 XYZ");
    // A lower bound, so extra notices do not fail the test.
    EXPECT_GE (outside, 3);

    // "name   value" from a unit that writes its own caption
    row.setDisplayText ("Other Name    55 BEAT");
    // The caption differs from the row's own name, so the value has to be found by the run of
    // blanks before it.
    EXPECT_EQ (row.getValueText(), "55 BEAT");
}

TEST (WindowParamRow, TempoChangeDropsDisplayTextsAndReadsBeats)
{
    ParamRow row;
    row.setDefinition (makeDef ("Delay Time", 0, 1000), 40, modelPCM91, {});
    row.setDisplayText ("123 ms");
    ASSERT_TRUE (row.getValueText().contains ("123"));
    // A time received in ms no longer fits once the row counts in beats, so the stored text goes
    // and the raw value is shown as beats.
    row.setTempoMode (true);
    EXPECT_EQ (row.getValueText(), "40 beat");
}

TEST (WindowParamRow, RangeLinesByKind)
{
    ParamRow row;
    row.setDefinition (makeDef ("KeyWord 2", 0, 49, kindKeyword, "Custom"), 3, modelPCM91, {});
    EXPECT_EQ (row.getRangeLabel().getText(), "KeyWord");
    EXPECT_EQ (row.getValueText(), "Ballad");

    // With a display range the line shows its ends and the unit taken from the name, not the raw
    // 0..127.
    auto soft = makeDef ("Mix Level (dB)", 0, 127, kindSoftRow, "Levels");
    soft.hasDisplayRange = true;
    soft.displayMin = -100;
    soft.displayMax = 0;
    row.setDefinition (soft, 0, modelPCM96, {});
    EXPECT_EQ (row.getRangeLabel().getText(), "-100 - 0 dB");
    EXPECT_EQ (row.getValueText(), "-100.0 dB");

    // Without a display range the line falls back to the controller number, which is the offset.
    // The row is given the changed definition again so that it builds its line anew.
    soft.hasDisplayRange = false;
    soft.offset = 51;
    row.setDefinition (soft, 0, modelPCM96, {});
    EXPECT_EQ (row.getRangeLabel().getText(), "CC 51");
}

TEST (WindowParamRow, UserEditReachesTheOwnerWithTheDefinition)
{
    ParamRow row;
    row.setSize (220, 90);
    row.resized();
    std::vector<std::pair<int, int>> sent; // key, value
    bool userReported = false;
    auto def = makeDef ("Size", 0, 144);
    def.offset = 7;
    // The flag is kept once set, because notices with user false also arrive here and would
    // otherwise clear it.
    row.onRowChanged = [&userReported] (ParamRow&, bool user) { userReported = userReported || user; };
    // The last argument is the owner's send function, called with the definition and the new
    // value; rows in the other tests pass an empty one.
    row.setDefinition (def, 72, modelPCM91,
                       [&sent] (const ParamDef& d, int v) {
                           sent.push_back ({ paramKey (d), v });
                       });

    auto& label = row.getValueLabel();
    label.mouseDown (windowTest::mouseAt (label, 5.0f, 300.0f));
    // 300 px over a range of 144 would add 240 to 72, so the value sent must be the clamped 144
    // and not 312.
    label.mouseDrag (windowTest::mouseAt (label, 5.0f, 0.0f)); // far up: clamped to 144
    // Reading back() from an empty vector is undefined, so the test ends here if nothing was sent.
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back(), std::make_pair (paramKey (1, 7), 144));
    EXPECT_TRUE (userReported);
}

TEST (WindowParamRow, DisplayTextLosesItsNameSeparatorsAndBlanks)
{
    // The name is matched without regard to case, and colons, equals signs and blanks around the
    // value go with it. The last text has no name and must pass through unchanged.
    const char* texts[] = { "Feedback Lvl: 40 XYZ",    "Feedback Lvl = 40 XYZ",  "feedback lvl :  = 40 XYZ",
                            "  Feedback Lvl=:40 XYZ ", "Feedback Lvl    40 XYZ", "40 XYZ" };
    for (const auto* text : texts)
    {
        // A new row for each text, so that a text left from the case before cannot make this one
        // pass.
        ParamRow row;
        row.setDefinition (makeDef ("Feedback Lvl", 0, 100), 40, modelPCM91, {});
        row.setDisplayText (text);
        EXPECT_EQ (row.getValueText(), "40 XYZ") << text;
    }

    // Nothing left after the name: the row keeps what it showed.
    ParamRow row;
    row.setDefinition (makeDef ("Feedback Lvl", 0, 100), 40, modelPCM91, {});
    const auto before = row.getValueText();
    row.setDisplayText ("Feedback Lvl : ");
    EXPECT_EQ (row.getValueText(), before);
}

TEST (WindowParamRow, ValueTextTakesTheFirstSourceThatAnswers)
{
    // Each case names the source that must answer; the sources before it are checked to be silent,
    // so the case shows the order rather than one rule.
    enum Source
    {
        hardware,
        known,
        unitWord,
        formatter,
        plain
    };
    struct Case
    {
        int model;
        const char* name;
        const char* page;
        int min, max, raw;
        Source source;
        const char* text;
    };
    const Case cases[] = {
        { modelPCM91, "Mid RT", "Time A", 0, 255, 40, hardware, "1.23 sec" },
        { modelPCM91, "Low RT", "Time A", 0, 9, 4, known, "1.0 x" },
        { modelPCM91, "Echo Level", "Custom", 0, 100, 30, unitWord, "30 dB" }, // the unit word before F16's "30 %"
        { modelPCM92, "Echo Level", "Custom", 0, 100, 30, formatter, "30 %" }, // no unit step on the soft-row models
        { modelPCM91, "Thing", "Custom", 0, 1, 1, formatter, "On" },
        { modelPCM91, "Thing", "Custom", 0, 144, 17, plain, "17" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " " + c.name);
        const auto def = makeDef (c.name, c.min, c.max, kindSysEx, c.page);
        ParamRow row;
        row.setDefinition (def, c.raw, c.model, {});
        // Only this case receives a text from a unit; the other rows must find theirs from the
        // definition and the raw value.
        if (c.source == hardware)
            row.setDisplayText (c.text);
        EXPECT_EQ (row.getValueText(), c.text);

        const pcmDisplay::Context context;
        const auto knownText = pcmDisplay::knownValue (c.model, c.name, c.page, c.min, c.max, c.raw, false, context);
        const auto unit = pcmDisplay::unit (c.model, c.name, c.page, c.max, true, false);
        // For sources after known, the known-value lookup must give nothing, otherwise the
        // expected text would not show who answered.
        if (c.source > known)
        {
            EXPECT_FALSE (knownText.has_value());
        }
        if (c.source > unitWord && c.model <= modelPCM91)
        {
            EXPECT_TRUE (unit.isEmpty());
        }
        const auto chosen = rowFormat::choose (def, c.model);
        // In the unitWord case a formatter is available too, so showing 30 dB proves that the unit
        // word wins over it. For plain no formatter may exist.
        if (c.source >= unitWord)
        {
            EXPECT_EQ (chosen != nullptr, c.source != plain);
        }
    }

    // A received text answers before a known value, and only for its own raw value.
    ParamRow row;
    row.setDefinition (makeDef ("Mid RT", 0, 255, kindSysEx, "Time A"), 40, modelPCM91, {});
    // Taken before a text arrives, so the last check can show that 9.99 sec differs from the text
    // the row finds by itself.
    const auto computed = row.getValueText();
    row.setDisplayText ("Mid RT  9.99 sec");
    EXPECT_EQ (row.getValueText(), "9.99 sec");
    row.setRawValue (41);
    row.setRawValue (40);
    EXPECT_EQ (row.getValueText(), "9.99 sec");
    EXPECT_NE (computed, "9.99 sec");
}

TEST (WindowParamRow, FormatterPrecedenceOfOverlappingRules)
{
    struct Case
    {
        int model;
        const char* name;
        int min, max, kind, raw;
        bool range;
        const char* text;
    };
    // Each overlapping name could be read by two rules, and the text shows which one won. The
    // first row gives 500 ms from the display range, where the plain ms rule would give 127 ms.
    const Case cases[] = {
        { modelPCM96, "Decay (ms)", 0, 127, kindSoftRow, 127, true, "500 ms" },                // F1 before F8
        { modelPCM91, "KeyWord (ms)", 0, 49, kindKeyword, 7, false, "Chamber" },               // F3 before F8
        { modelPCM91, "Low RT (ms)", 0, 9, kindCustomControl, 4, false, "1.0 x" },             // F4 before F8
        { modelPCM91, "Rate (x0.1 Hz) (Hz)", 0, 100, kindCustomControl, 25, false, "2.5 Hz" }, // F5 before F9
        { modelPCM91, "Amount (ms) (dB)", 0, 100, kindCustomControl, 25, false, "25 ms" },     // F8 before F10
        { modelPCM91, "Infinite", 0, 5, kindCustomControl, 3, false, "On" },                   // F14 whatever the range
        { modelPCM91, "Hold", 0, 1, kindCustomControl, 0, false, "Off" },                      // F15
        { modelPCM91, "Spread", 0, 100, kindCustomControl, 30, false, "30 %" },                // F16
        { modelPCM91, "Spread", 0, 99, kindCustomControl, 30, false, "30" },                   // F16 needs 0..100
    };
    for (const auto& c : cases)
    {
        auto def = makeDef (c.name, c.min, c.max, c.kind);
        // The display ends are set for all cases, but with hasDisplayRange false they must have no
        // effect on the text.
        def.hasDisplayRange = c.range;
        def.displayMin = 0;
        def.displayMax = 500;
        ParamRow row;
        row.setDefinition (def, c.raw, c.model, {});
        EXPECT_EQ (row.getValueText(), c.text) << c.name;
    }
}

TEST (WindowParamRow, ContextChangeClearsTextsOnlyWhereTheyDependOnIt)
{
    struct Case
    {
        int model;
        const char* name;
        bool clears;
    };
    // Whether a text depends on the context is decided by model and name: Pre Delay keeps its
    // text, the other three lose it.
    const Case cases[] = {
        { modelPCM91, "Mid RT", true },
        { modelPCM91, "Spread", true },
        { modelPCM70, "1.2  DECAY", true },
        { modelPCM91, "Pre Delay", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ParamRow row;
        row.setDefinition (makeDef (c.name, 0, 255, kindSysEx, "Time A"), 40, c.model, {});
        int outside = 0;
        row.onRowChanged = [&outside] (ParamRow&, bool user) { outside += user ? 0 : 1; };
        row.setDisplayText ("77 QQ");
        ASSERT_EQ (row.getValueText(), "77 QQ");
        // Storing the text may itself send a notice, so the count starts again here and covers
        // just the context calls.
        outside = 0;

        // The same context is no change at all.
        row.setDisplayContext (row.getContext());
        EXPECT_EQ (outside, 0);
        EXPECT_EQ (row.getValueText(), "77 QQ");

        // Several fields differ from the row's context at once, so the comparison with the old one
        // cannot come out equal.
        pcmDisplay::Context other;
        other.size = 20;
        other.sizeMax = 144;
        other.link = true;
        row.setDisplayContext (other);
        EXPECT_EQ (row.getContext(), other);
        EXPECT_EQ (row.getValueText() != "77 QQ", c.clears);
        // Clearing sends exactly one notice, marked as not from the user; where the text stays,
        // there is none.
        EXPECT_EQ (outside, c.clears ? 1 : 0);

        // Once cleared, the text does not come back for the same raw value.
        row.setRawValue (40);
        EXPECT_EQ (row.getValueText() == "77 QQ", !c.clears);
    }
}

TEST (WindowParamRow, TempoChangeRewritesCaptionAndRangeAndDropsEveryText)
{
    ParamRow row;
    row.setDefinition (makeDef ("Delay Time", 0, 1000), 40, modelPCM91, {});
    row.setDisplayText ("123 ms");
    // The row now holds two texts, one for raw 40 and one for raw 41, so the tempo change can be
    // checked on a value that is not the current one.
    row.setRawValue (41);
    row.setDisplayText ("124 ms");
    int outside = 0;
    row.onRowChanged = [&outside] (ParamRow&, bool user) { outside += user ? 0 : 1; };

    row.setTempoMode (false); // unchanged: nothing
    EXPECT_EQ (outside, 0);
    EXPECT_EQ (row.getValueText(), "124 ms");

    row.setTempoMode (true);
    // The tempo flag is written into the row's own definition, so whoever reads the definition
    // afterwards sees the new mode.
    EXPECT_TRUE (row.getDefinition().tempo);
    EXPECT_EQ (row.getValueText(), "41 beat");
    // The expected text comes from pcmDisplay::unit with its tempo argument set, so the check
    // follows that function's wording instead of repeating it.
    EXPECT_EQ (row.getRangeLabel().getText(), pcmDisplay::unit (modelPCM91, "Delay Time", "Time A", 1000, true, true));
    row.setRawValue (40);
    EXPECT_EQ (row.getValueText(), "40 beat"); // the text of raw 40 went too
    EXPECT_GE (outside, 1);
}
