/*
 * Pins down how raw PCM 70 parameter values are worded, and when the formatter gives no text at
 * all. The table tests fill FormatCase rows, and check passes each row to pcm70Display::format and
 * compares the result. The helper tests call the number, frequency, sign, truncation and delay
 * functions directly, so a wrong digit can be traced to its step. The last test sweeps the
 * parameter sets of types 4 to 14 on both firmwares. The tests share no state except the
 * process-wide locale, which one of them swaps and must put back.
 */
#include "model/PCM70Display.h"
#include "model/PCM70Parameters.h"
#include "protocol/PCM70Spec.h"
#include "model/PCMDisplay.h"

#include <gtest/gtest.h>

#include <locale>

using namespace zelvano;

namespace
{

constexpr int fw2 = 2;
constexpr int fw3 = 3;
// An empty size means the program's SIZE is not known. Reverb times depend on it and then answer
// "Read Size", unless the raw value reads "Inf".
const std::optional<int> noSize;

// One table row: the arguments of pcm70Display::format and the text they must give. Rows are
// filled by position, so swapping two of the int fields would still compile and test something
// else.
struct FormatCase
{
    const char* what;
    int programType, firmware, parameter, raw;
    std::optional<int> size;
    const char* expected; // nullptr: no text
};

// Runs the rows in order. A wrong text is reported and the loop goes on, but a missing text is a
// fatal failure that leaves this function, so the later rows of that table are not run.
void check (const FormatCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const auto& c = cases[i];
        const auto text = pcm70Display::format (c.programType, c.firmware, c.parameter, c.raw, c.size);
        // No braces are needed around the macro: GoogleTest guards its expansion so that the else
        // below still belongs to this if. value_or puts the unexpected text into the failure
        // message.
        if (c.expected == nullptr)
            EXPECT_FALSE (text.has_value()) << c.what << ": " << text.value_or ("");
        else
        {
            ASSERT_TRUE (text.has_value()) << c.what;
            EXPECT_EQ (text->toStdString(), c.expected) << c.what;
        }
    }
}

// Takes the row count from the array type, so a table can grow without a count to keep in step.
// The two-argument call inside picks the pointer overload and does not recurse.
template <size_t N> void check (const FormatCase (&cases)[N])
{
    check (cases, N);
}

// Patch rows are parameters 60 to 89, with sources from 60, destinations from 70 and scales from
// 80. They are worded without a parameter description, which is why type 14 on firmware 2 still
// gets a text here.
TEST (PCM70DisplayFormat, PatchParameters)
{
    // A scale has no zero: raw 0 to 127 reads raw + 1 and 128 to 255 reads raw - 256, so 127 gives
    // +128 and 128 gives -128. Sources 1 to 32 are CC raw - 1 and 33 to 64 are Switch raw + 31, so
    // 33 gives Switch 64. Raws outside the range take the text of the nearest limit, and the last
    // source has a different name on each firmware.
    const FormatCase cases[] = {
        { "scale 0", 4, fw3, 80, 0, noSize, "+1" },
        { "scale 127", 4, fw3, 89, 127, noSize, "+128" },
        { "scale 128", 4, fw3, 85, 128, noSize, "-128" },
        { "scale 255", 4, fw3, 85, 255, noSize, "-1" },
        { "scale above range", 4, fw3, 85, 300, noSize, "-1" },
        { "scale negative", 4, fw3, 85, -4, noSize, "+1" },
        { "destination 13", 7, fw3, 70, 13, noSize, "1.3" },
        { "destination 59", 7, fw3, 79, 59, noSize, "5.9" },
        { "destination above range", 7, fw3, 79, 99, noSize, "5.9" },
        { "destination 0", 7, fw3, 79, 0, noSize, "0.0" },
        { "source 0", 4, fw3, 60, 0, noSize, "Off" },
        { "source negative", 4, fw3, 60, -3, noSize, "Off" },
        { "source 1", 4, fw3, 60, 1, noSize, "CC 0" },
        { "source 6", 4, fw3, 60, 6, noSize, "CC 5" },
        { "source 32", 4, fw3, 69, 32, noSize, "CC 31" },
        { "source 33", 4, fw3, 60, 33, noSize, "Switch 64" },
        { "source 64", 4, fw3, 60, 64, noSize, "Switch 95" },
        { "source 65", 4, fw3, 60, 65, noSize, "Pitch Wheel" },
        { "source 68", 4, fw2, 60, 68, noSize, "Last Velocity" },
        { "source 70 fw3", 4, fw3, 60, 70, noSize, "MIDI Clock" },
        { "source 70 fw2", 4, fw2, 60, 70, noSize, "Soft Knob" },
        { "source 99 fw3", 4, fw3, 60, 99, noSize, "MIDI Clock" },
        { "source 99 fw2", 4, fw2, 60, 99, noSize, "Soft Knob" },
        { "patch rows need no description", 14, fw2, 60, 65, noSize, "Pitch Wheel" },
    };
    check (cases);
}

TEST (PCM70DisplayFormat, MissingDescriptionsGiveNoText)
{
    // These rows fail on the parameter lookup, not on the raw value. Parameter 90 is one past the
    // last patch row and type 3 one below the first type in use, while parameter 3 of type 14 is
    // missing on firmware 2 but present on firmware 3.
    const FormatCase cases[] = {
        { "INVERSE ROOM fw2", 14, fw2, 3, 500, noSize, nullptr },
        { "CONCERT HALL 45", 7, fw3, 45, 500, noSize, nullptr },
        { "CHORUS AND ECHO 7", 4, fw3, 7, 500, noSize, nullptr },
        { "parameter 90", 4, fw3, 90, 0, noSize, nullptr },
        { "parameter -1", 4, fw3, -1, 0, noSize, nullptr },
        { "program type 3", 3, fw3, 0, 500, noSize, nullptr },
    };
    check (cases);
}

// Program type and parameter choose both the kind of wording and its base, so one kind appears
// with several raw ranges. The high cut of type 4 reaches 170 Hz at 497, that of type 13 at 531.
TEST (PCM70DisplayFormat, KindsAtTheirBoundaries)
{
    // Gate time runs in 18 ms steps from 384: 439 gives 55 x 18 = 990 ms, 440 gives 1008 ms, shown
    // as 1 s, and 638 gives 4572 ms, shown as 4.57 s. The raw above that means Off. Levels change
    // step at 510: from there each raw adds 0.5 dB, so 511 is -9.5 dB and 530 is full. Voice pitch
    // moves a semitone per raw, so 413 to 487 covers the 74 semitones from Db1 to Eb7.
    const FormatCase cases[] = {
        // MIX (kind 8), out-of-range raws limited first
        { "mix low", 4, fw3, 0, 462, noSize, "0 %" },
        { "mix high", 4, fw3, 0, 562, noSize, "100 %" },
        { "mix above", 4, fw3, 0, 600, noSize, "100 %" },
        { "mix below", 4, fw3, 0, 0, noSize, "0 %" },
        // FX ADJ (kind 4)
        { "fx adj low", 4, fw3, 1, 461, noSize, "-90 dB" },
        { "fx adj zero", 4, fw3, 1, 551, noSize, "0 dB" },
        { "fx adj high", 4, fw3, 1, 563, noSize, "+12 dB" },
        // SOFT KNOB (kind 20), DIFFUSION (kind 14)
        { "soft knob", 4, fw3, 2, 575, noSize, "127" },
        { "diffusion", 4, fw3, 6, 462, noSize, "0" },
        // CHORUS MODE (kind 0)
        { "chorus off", 4, fw3, 4, 506, noSize, "Off" },
        { "chorus 1 S", 4, fw3, 4, 507, noSize, "1VC S" },
        { "chorus 6 S", 4, fw3, 4, 512, noSize, "6VC S" },
        { "chorus 1 T", 4, fw3, 4, 513, noSize, "1VC T" },
        { "chorus 6 T", 4, fw3, 4, 518, noSize, "6VC T" },
        // voice delays (kind 1), CHORUS AND ECHO 386..638
        { "delay 0", 4, fw3, 21, 386, noSize, "0 ms" },
        { "delay 1", 4, fw3, 21, 387, noSize, "0.0296 ms" },
        { "delay 48", 4, fw3, 21, 434, noSize, "12.5 ms" },
        { "delay 97", 4, fw3, 21, 483, noSize, "49.1 ms" },
        { "delay 98", 4, fw3, 21, 484, noSize, "50 ms" },
        { "delay 252", 4, fw3, 21, 638, noSize, "432 ms" },
        // filters (kind 3)
        { "hc 497", 4, fw3, 5, 497, noSize, "170 Hz" },
        { "hc 502", 4, fw3, 5, 502, noSize, "1.12 kHz" },
        { "hc 523", 4, fw3, 5, 523, noSize, "10 kHz" },
        { "hc 524", 4, fw3, 5, 524, noSize, "11.1 kHz" },
        { "hc 527", 4, fw3, 5, 527, noSize, "15 kHz" },
        { "low cut at base", 5, fw3, 31, 496, noSize, "Flat" },
        { "low cut below range", 5, fw3, 31, 10, noSize, "Flat" },
        { "HFC base 530", 13, fw3, 5, 531, noSize, "170 Hz" },
        { "HFC top", 13, fw3, 6, 561, noSize, "15 kHz" },
        // levels (kind 6)
        { "level off", 4, fw3, 11, 495, noSize, "Off" },
        { "level -30", 4, fw3, 11, 496, noSize, "-30 dB" },
        { "level -10", 4, fw3, 11, 510, noSize, "-10 dB" },
        { "level -9.5", 4, fw3, 11, 511, noSize, "-9.5 dB" },
        { "level -0.5", 4, fw3, 11, 529, noSize, "-0.5 dB" },
        { "level full", 4, fw3, 11, 530, noSize, "Full (0 dB)" },
        // GATE TIME (kind 5)
        { "gate 0", 7, fw3, 4, 384, noSize, "0 ms" },
        { "gate 990", 7, fw3, 4, 439, noSize, "990 ms" },
        { "gate 1 s", 7, fw3, 4, 440, noSize, "1 s" },
        { "gate 4.57", 7, fw3, 4, 638, noSize, "4.57 s" },
        { "gate off", 7, fw3, 4, 639, noSize, "Off" },
        // DECAY OPT (kind 9)
        { "decay off", 7, fw3, 7, 512, noSize, "Off" },
        { "decay on", 7, fw3, 7, 513, noSize, "On" },
        // PDELAY (kind 15)
        { "pdelay 0", 7, fw3, 5, 385, noSize, "0 ms" },
        { "pdelay top", 7, fw3, 5, 638, noSize, "506 ms" },
        // voice pitch (kind 13)
        { "pitch Db1", 13, fw3, 21, 413, noSize, "Db1" },
        { "pitch Eb7", 13, fw3, 21, 487, noSize, "Eb7" },
        { "pitch C2", 6, fw3, 21, 475 + 11, noSize, "C2" },
        // SIZE (kind 19)
        { "hall size low", 7, fw3, 3, 488, noSize, "3.5 m" },
        { "hall size high", 7, fw3, 3, 537, noSize, "38.3 m" },
        { "chamber size low", 8, fw3, 3, 493, noSize, "5.6 m" },
        { "chamber size high", 8, fw3, 3, 531, noSize, "32.6 m" },
    };
    check (cases);
}

// Covers kinds whose text follows a straight line from the raw value, tested at the ends and at
// zero, where a wrong centre, sign or step shows up.
TEST (PCM70DisplayFormat, LinearKinds)
{
    // Pan counts away from 512, and the program type decides which side is left: 462 is 50L on
    // type 4 but 50R on type 6. The centre is not 512 everywhere, as raw 94 reads -306 ms and so
    // lies 306 below 400. Inverse duration spreads 480 ms over 38 steps, so 494 is 120 + 12.63 ms
    // and is cut to 132.
    const FormatCase cases[] = {
        { "pan left-negative low", 4, fw3, 41, 462, noSize, "50L" },
        { "pan left-negative centre", 4, fw3, 41, 512, noSize, "C" },
        { "pan left-negative high", 4, fw3, 41, 562, noSize, "50R" },
        { "pan left-negative 3L", 5, fw3, 51, 509, noSize, "3L" },
        { "pan left-positive low", 6, fw3, 51, 462, noSize, "50R" },
        { "pan left-positive centre", 13, fw3, 51, 512, noSize, "C" },
        { "pan left-positive high", 6, fw3, 51, 562, noSize, "50L" },
        { "approx delay low", 6, fw3, 41, 410, noSize, "~0 ms" },
        { "approx delay high", 6, fw3, 41, 614, noSize, "~773 ms" },
        { "pitch master low", 6, fw3, 20, 438, noSize, "-74 st" },
        { "pitch master zero", 6, fw3, 20, 512, noSize, "0 st" },
        { "pitch master high", 13, fw3, 20, 524, noSize, "+74 st" },
        { "chorus master delay low", 4, fw3, 20, 260, noSize, "-252 ms" },
        { "chorus master delay high", 4, fw3, 20, 764, noSize, "+252 ms" },
        { "voice feedback high", 4, fw3, 31, 609, noSize, "+97 %" },
        { "voice feedback low", 4, fw3, 31, 415, noSize, "-97 %" },
        { "feedback master high", 4, fw3, 30, 706, noSize, "+194" },
        { "hall reflection delay master", 7, fw2, 40, 94, noSize, "-306 ms" },
        { "inverse duration low", 14, fw3, 3, 493, noSize, "120 ms" },
        { "inverse duration floored", 14, fw3, 3, 494, noSize, "132 ms" },
        { "inverse duration high", 14, fw3, 3, 531, noSize, "600 ms" },
        { "inverse slope low", 14, fw3, 10, 496, noSize, "-64 %" },
        { "inverse slope high", 14, fw3, 10, 527, noSize, "+60 %" },
    };
    check (cases);
}

TEST (PCM70DisplayFormat, TempoWordsOnRhythmTypes)
{
    // Masters read raw - 384 in BPM, so 448 is 64 and 575 is 191. Voices count 24ths of a beat
    // from a base that differs by type: 500 is zero on type 12, while type 13 reaches 24/24 at
    // 530. The last rows keep the tempo wording from spreading to other parameters or types.
    const FormatCase cases[] = {
        { "type 12 master low", 12, fw3, 20, 448, noSize, "64 BPM" },
        { "type 12 master high", 12, fw3, 20, 575, noSize, "191 BPM" },
        { "type 11 master", 11, fw2, 20, 512, noSize, "128 BPM" },
        { "type 13 pdl master", 13, fw3, 40, 448, noSize, "64 BPM" },
        { "type 12 voice", 12, fw3, 21, 512, noSize, "12/24 beat" },
        { "type 12 voice low", 12, fw3, 26, 500, noSize, "0/24 beat" },
        { "type 11 voice high", 11, fw3, 21, 524, noSize, "24/24 beat" },
        { "type 13 voice", 13, fw3, 46, 530, noSize, "24/24 beat" },
        { "soft knob keeps its number", 12, fw3, 2, 448, noSize, "0" },
        { "type 6 voice delay is not tempo", 6, fw3, 41, 614, noSize, "~773 ms" },
        { "type 4 voice delay is not tempo", 4, fw3, 21, 434, noSize, "12.5 ms" },
    };
    check (cases);
}

TEST (PCM70DisplayFormat, ReverbTimesDependOnSize)
{
    // The fifth value is the raw SIZE, limited to the type's range before use, so 900 counts as
    // 537 for the hall. In the notes below, z is the size above its minimum, a and b are rounded
    // steps, and the result is b x reverb / 500: 48 x 700 / 500 = 67.2 s. Inf is decided before
    // the size is looked at.
    const FormatCase cases[] = {
        { "chamber example", 8, fw3, 11, 496 + 10, 493 + 19, "0.468 s" },
        { "no size", 8, fw3, 10, 500, noSize, "Read Size" },
        { "rev time inf without size", 10, fw3, 4, 528, noSize, "Inf" },
        { "rev time inf whatever size", 10, fw3, 4, 528, 531, "Inf" },
        { "rev time without size", 10, fw3, 4, 527, noSize, "Read Size" },
        // hall: z 0 -> a 0 -> b 4 (4.44); reverb[0] 5 -> 0.04
        { "hall smallest", 7, fw3, 11, 493, 488, "0.04 s" },
        // hall: z 49 -> a 98 -> b 48 (47.952); reverb[31] 700 -> 67.2
        { "hall largest", 7, fw3, 11, 524, 537, "67.2 s" },
        // fw2 hall RT MID range 496..527, size limited to 488..537
        { "hall size above range", 7, fw2, 11, 527, 900, "67.2 s" },
        // plate: z 41 -> a 51 (51.25) -> b 29 (28.731); reverb[31] 700 -> 40.6
        { "plate largest", 9, fw3, 11, 517, 532, "40.6 s" },
        // infinite: z 0 -> a 0 -> b 4 (3.88); reverb[31] -> 5.6
        { "infinite just below inf", 10, fw3, 4, 527, 493, "5.6 s" },
    };
    check (cases);
}

TEST (PCM70DisplayHelpers, NumberFrequencySignedAndDelay)
{
    // The second argument is a count of significant digits, and trailing zeros are dropped. Whole
    // digits are kept even beyond that count, so 1234 stays 1234.
    EXPECT_EQ (pcm70Display::number (1.5, 3), "1.5");
    EXPECT_EQ (pcm70Display::number (12.34, 3), "12.3");
    EXPECT_EQ (pcm70Display::number (0.0123, 3), "0.0123");
    EXPECT_EQ (pcm70Display::number (1234, 3), "1234");
    EXPECT_EQ (pcm70Display::number (-30, 3), "-30");
    EXPECT_EQ (pcm70Display::number (10.0, 3), "10");
    EXPECT_EQ (pcm70Display::number (0.5, 3), "0.5");
    EXPECT_EQ (pcm70Display::number (0, 3), "0");
    // Very small values stop at six decimals, which leaves one significant digit here instead of
    // three.
    EXPECT_EQ (pcm70Display::number (0.000001234, 3), "0.000001");

    EXPECT_EQ (pcm70Display::frequency (170), "170 Hz");
    EXPECT_EQ (pcm70Display::frequency (999), "999 Hz");
    // The unit changes at exactly 1000 Hz; 999 still reads in Hz.
    EXPECT_EQ (pcm70Display::frequency (1000), "1 kHz");
    EXPECT_EQ (pcm70Display::frequency (1120), "1.12 kHz");
    EXPECT_EQ (pcm70Display::frequency (15000), "15 kHz");

    EXPECT_EQ (pcm70Display::signedNumber (3, "dB"), "+3 dB");
    EXPECT_EQ (pcm70Display::signedNumber (-2, "dB"), "-2 dB");
    EXPECT_EQ (pcm70Display::signedNumber (0, "dB"), "0 dB");
    // An empty unit must not leave a trailing space, and zero above carries no sign.
    EXPECT_EQ (pcm70Display::signedNumber (17, {}), "+17");

    // Digits past the third are cut, not rounded: rounding would give 0.468 here.
    EXPECT_DOUBLE_EQ (pcm70Display::threeDigits (0.46799), 0.467);
    EXPECT_DOUBLE_EQ (pcm70Display::threeDigits (12.5208), 12.5);
    // The cut goes towards zero; rounding down would give -12.6.
    EXPECT_DOUBLE_EQ (pcm70Display::threeDigits (-12.5208), -12.5);
    // 0.468 has no exact binary form, so a plain cut after scaling could lose its last digit. The
    // value must come back unchanged.
    EXPECT_DOUBLE_EQ (pcm70Display::threeDigits (0.468), 0.468);
    EXPECT_EQ (pcm70Display::threeDigits (0), 0);

    // An index below zero counts as zero.
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (-5), 0);
    // Up to index 97 a delay is a number of samples times 148 / 5000 ms, here 49.1064 ms.
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (97), 1659 * 148.0 / 5000.0);
    // From here the checks sit at the corners of the curve: 98 to 148 adds 50 ms, 148 to 198 adds
    // 100 ms and 198 to 248 adds 200 ms, each over 50 steps.
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (98), 50);
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (147), 99);
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (148), 100);
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (198), 200);
    EXPECT_DOUBLE_EQ (pcm70Display::delayMs (248), 400);
}

// The general value text hands PCM 70 rows to this formatter through a plain function pointer.
TEST (PCM70DisplayFormat, FitsTheGeneralValueTextHook)
{
    // The assignment is itself a check: it compiles only while the signature of format matches the
    // hook's type. The call then shows a MIX of 512 - 462 = 50 %.
    pcmDisplay::PCM70Formatter formatter = &pcm70Display::format;
    EXPECT_EQ (formatter (4, 3, 0, 512, std::nullopt).value_or ("none"), "50 %");
}

// A process-wide locale that writes a comma must not reach the value text.
TEST (PCM70DisplayHelpers, DecimalPointWhateverTheLocale)
{
    struct CommaDecimals : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet and frees it, so there is no delete. global returns
    // the locale it replaces, kept here to be restored.
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimals));
    EXPECT_EQ (pcm70Display::number (1.12, 3), "1.12");
    const auto delay = pcm70Display::format (4, 3, 21, 434, std::nullopt);
    // Restored before the fatal assertion below, which could leave the test early and let the
    // comma locale reach later tests.
    std::locale::global (previous);
    ASSERT_TRUE (delay.has_value());
    EXPECT_EQ (*delay, "12.5 ms");
}

// Every row of every parameter set gets a text at its limits; patch rows too.
TEST (PCM70DisplayFormat, EveryRowOfEveryProgramTypeIsWorded)
{
    // Tries the minimum, middle and maximum of each row. Size 500 lies inside the hall and chamber
    // ranges, so their reverb times are worked out instead of asking for a size.
    for (int firmware : { 2, 3 })
        for (int type = 4; type <= 14; ++type)
            for (const auto& d : zelvano::makePCM70Parameters (type, firmware))
                for (int raw : { d.min, (d.min + d.max) / 2, d.max })
                {
                    const auto text = pcm70Display::format (type, firmware, d.offset, raw, 500);
                    // Fatal, because the next checks dereference the text.
                    ASSERT_TRUE (text.has_value()) << type << " " << d.name;
                    EXPECT_TRUE (text->isNotEmpty()) << type << " " << d.name;
                    EXPECT_FALSE (text->containsChar (',')) << type << " " << d.name << " " << *text;
                }
}

} // namespace
