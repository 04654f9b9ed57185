/*
 * Turns a raw PCM 70 value into display text. format words patch parameters 60..89 from their
 * number alone; for the rest it fetches the Spec, clamps the raw value to its range and works with
 * step, the distance from the minimum. The Spec's display kind then selects a table, a formula or
 * the linear scaling. Delays, gate times and reverb times pass through threeDigits before number,
 * because number alone would round where the text has to be cut.
 */
#include "model/PCM70Display.h"

#include "protocol/PCM70Spec.h"
#include "model/ModelCatalogue.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace zelvano::pcm70Display
{
namespace
{

// Guards floor() against values a hair below a whole number after binary arithmetic.
constexpr double epsilon = 0.000000001;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway (double x)
{
    return (int) std::round (x);
}

juce::String text (int value)
{
    return juce::String (value);
}

// Raw 0..127 become +1..+128 and 128..255 become -128..-1, so a scale of 0 cannot occur.
juce::String patchScaling (int raw)
{
    const int c = juce::jlimit (0, 255, raw);
    return signedNumber (raw < 128 ? c + 1 : c - 256, {});
}

juce::String patchDestination (int raw)
{
    const int c = juce::jlimit (0, 59, raw);
    return text (c / 10) + "." + text (c % 10);
}

// Raw 1..32 read CC 0..31, 33..64 read Switch 64..95, and higher values index patchSourceNames
// from 0. Only the upper end is clamped, so the test for raw <= 0 must come before c is used.
// Firmware 2 stops at 69 and never reaches the last name.
juce::String patchSource (int firmware, int raw)
{
    const int limit = pcm70::firmwareFrom (firmware) == pcm70::firmware2 ? 69 : 70;
    const int c = std::min (raw, limit);
    if (raw <= 0)
        return "Off";
    if (raw <= 32)
        return "CC " + text (c - 1);
    if (raw <= 64)
        return "Switch " + text (c + 31);
    return patchSourceNames[c - 65];
}

std::optional<juce::String> reverbTime (int programType, int firmware, int step, std::optional<int> size)
{
    const auto* s = spec (programType, 3, firmware);
    if (s == nullptr)
        return std::nullopt;
    // The time depends on the size in parameter 3, so without that value a prompt is shown instead
    // of a wrong figure.
    if (!size.has_value())
        return juce::String ("Read Size");

    const bool concertHall = programType == 7;
    const int z = juce::jlimit (s->min, s->max, *size) - s->min;
    // The intermediate roundings affect the result, so keep them. For type 8, a size 16 steps
    // above its minimum gives a = 20 and b = 12 (from 11.64); a table factor of 100 would then
    // give 2.4 s.
    const int a = roundHalfAway (z * 10.0 / (concertHall ? 5.0 : 8.0));
    const int f = concertHall ? 444 : (programType == 9 ? 471 : 388);
    const int b = roundHalfAway ((a + 10) * f / 1000.0);
    const double t = b * reverb[juce::jlimit (0, 31, step)] / 500.0;
    return number (threeDigits (t), 3) + " s";
}

juce::String linear (const Spec& s, int programType, int parameter, int step)
{
    // Equal limits would divide by zero, so such a parameter shows lo.
    const double x = s.max == s.min ? s.lo : s.lo + (s.hi - s.lo) * step / (double) (s.max - s.min);
    const int n = s.floorRound ? (int) std::floor (x + epsilon) : roundHalfAway (x);
    const juce::String unit (s.unit);

    // The two pan kinds differ only in which sign means left: -25 is "25L" here and "25R" in the
    // next kind.
    if (s.displayKind == kindPanLeftNegative)
        return n == 0 ? juce::String ("C") : (n < 0 ? text (-n) + "L" : text (n) + "R");
    if (s.displayKind == kindPanLeftPositive)
        return n == 0 ? juce::String ("C") : (n > 0 ? text (n) + "L" : text (-n) + "R");
    if (s.displayKind == kindApproxDelay)
        return "~" + text (n) + " ms";
    if ((programType == 6 || programType == 13) && parameter == 20)
        return signedNumber (n, "st");
    // The sign of lo decides, not that of n, so a positive value in such a range carries a plus.
    if (s.lo < 0)
        return signedNumber (n, unit);
    return unit.isEmpty() ? text (n) : text (n) + " " + unit;
}

} // namespace

juce::String signedNumber (int value, const juce::String& unit)
{
    auto result = (value > 0 ? "+" : "") + text (value);
    return unit.isEmpty() ? result : result + " " + unit;
}

juce::String frequency (int hz)
{
    if (hz < 1000)
        return text (hz) + " Hz";
    return number (hz / 1000.0, 3) + " kHz";
}

juce::String number (double x, int digits)
{
    int decimals = 0;
    // The decimals follow the magnitude: with three digits, 0.467 gets 3, 12.5 gets 1 and 1200
    // gets 0. Zero and infinities have no usable logarithm and skip this.
    if (x != 0.0 && std::isfinite (x))
        decimals = juce::jlimit (0, 6, digits - 1 - (int) std::floor (std::log10 (std::abs (x))));

    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << std::fixed << std::setprecision (decimals) << x;
    auto s = out.str();
    // Zeros are stripped only after a point, otherwise 100 would turn into 1.
    if (s.find ('.') != std::string::npos)
    {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return juce::String (s);
}

// Past the table the step widens from 1 to 2, 4 and 8 ms, and the offsets make the pieces join:
// 147 gives 99 and 148 gives 100, 247 gives 396 and 248 gives 400. There is no upper limit here.
double delayMs (int step)
{
    const int i = std::max (step, 0);
    if (i <= 97)
        return delay[i] * 148.0 / 5000.0;
    if (i <= 147)
        return i - 48;
    if (i <= 197)
        return 2.0 * i - 196;
    if (i <= 247)
        return 4.0 * i - 592;
    return 8.0 * i - 1584;
}

double threeDigits (double x)
{
    if (x == 0.0 || !std::isfinite (x))
        return x;
    const double p = std::pow (10.0, 2 - (int) std::floor (std::log10 (std::abs (x))));
    // Cuts the absolute value, so negatives move towards zero too. 123.96 becomes 123, where
    // number would show 124.
    const double cut = std::floor (std::abs (x) * p + epsilon) / p;
    return x < 0 ? -cut : cut;
}

std::optional<juce::String> format (int programType, int firmware, int parameter, int raw, std::optional<int> size)
{
    if (parameter >= 80 && parameter <= 89)
        return patchScaling (raw);
    if (parameter >= 70 && parameter <= 79)
        return patchDestination (raw);
    if (parameter >= 60 && parameter <= 69)
        return patchSource (firmware, raw);

    const auto* s = spec (programType, parameter, firmware);
    if (s == nullptr)
        return std::nullopt;
    const int v = juce::jlimit (s->min, s->max, raw);
    const int step = v - s->min;

    // These tempo ranges are recognised by their limits and must be caught before the switch,
    // which would word them by display kind. Step 0 of the first reads 64 BPM, and raw 512 of the
    // second reads 12/24 beat.
    if (programType == 11 || programType == 12 || programType == 13)
    {
        if (s->min == 448 && s->max == 575 && parameter >= 20)
            return text (step + 64) + " BPM";
        if (s->min == 500 && s->max == 524)
            return text (step) + "/24 beat";
    }

    switch (s->displayKind)
    {
    case kindChorusMode:
        if (v == s->min)
            return juce::String ("Off");
        return step <= 6 ? text (step) + "VC S" : text (step - 6) + "VC T";

    case kindDelay:
        return number (threeDigits (delayMs (step)), 3) + " ms";

    case kindFrequency:
    {
        // Counts from the Spec's base, not its minimum; values up to the base read "Flat", so
        // freq[0] is not used.
        const int d = v - s->base;
        if (d <= 0)
            return juce::String ("Flat");
        return frequency (freq[std::min (d, 31)]);
    }

    case kindFxAdjust:
        return signedNumber (v - 551, "dB");

    case kindGateTime:
    {
        if (v == s->max)
            return juce::String ("Off");
        const int t = 18 * step;
        // Step 55 gives 990 ms; step 56 gives 1.008 s, cut and trimmed to "1 s".
        if (step < 56)
            return text (t) + " ms";
        return number (threeDigits (t / 1000.0), 3) + " s";
    }

    case kindLevel:
    {
        const int c = juce::jlimit (0, 35, step);
        if (c == 0)
            return juce::String ("Off");
        if (c == 35)
            return juce::String ("Full (0 dB)");
        return number (levels[c], 3) + " dB";
    }

    case kindMix:
        return text (step) + " %";

    case kindDecayOption:
        return juce::String (v == s->max ? "On" : "Off");

    case kindPitch:
    {
        // Step 0 gives n = 13, which is pitchClasses[1] with octave 1; step 11 gives
        // pitchClasses[0] with octave 2.
        const int n = step + 13;
        return juce::String (pitchClasses[n % 12]) + text (n / 12);
    }

    case kindPlain:
    case kindSoftKnob:
        return text (step);

    case kindPreDelay:
        return text (2 * step) + " ms";

    case kindReverbTimeOrInfinite:
        // Must come before reverbTime, which would clamp the step to 31 and show a finite time.
        if (step >= 32)
            return juce::String ("Inf");
        return reverbTime (programType, firmware, step, size);

    case kindReverbTime:
        return reverbTime (programType, firmware, step, size);

    case kindSize:
    {
        // Works in tenths of a metre: step 0 gives 35.5, cut to 3.5 m, for type 7 and 56.8, cut to
        // 5.6 m, for the others.
        const double tenths = std::floor ((step + (programType == 7 ? 5 : 8)) * 7.1 + epsilon);
        return number (tenths / 10.0, 3) + " m";
    }

    default:
        return linear (*s, programType, parameter, step);
    }
}

} // namespace zelvano::pcm70Display
