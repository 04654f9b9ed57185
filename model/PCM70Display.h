#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// PCM 70 value text: the unit sends no display texts, so raw values are worded here the way its own
// display words them. Pure functions over constant tables; no state, any thread. Texts are 8-bit
// (ASCII) juce::Strings; decimals always use a point, whatever the process locale.
namespace zelvano::pcm70Display
{

// Display kinds of the parameter descriptions (PCM70Spec.h).
enum DisplayKind
{
    kindChorusMode = 0,
    kindDelay = 1,       // voice and reflection delays, stepped table
    kindApproxDelay = 2, // linear, "~N ms"
    kindFrequency = 3,
    kindFxAdjust = 4,
    kindGateTime = 5,
    kindLevel = 6,
    kindLinear = 7,
    kindMix = 8,
    kindDecayOption = 9,
    kindPanLeftNegative = 10,
    kindPanLeftPositive = 11,
    kindLinearPercent = 12,
    kindPitch = 13,
    kindPlain = 14,
    kindPreDelay = 15,
    kindReverbTimeOrInfinite = 16,
    kindReverbTime = 17,
    kindLinearSigned = 18,
    kindSize = 19,
    kindSoftKnob = 20
};

// Constant tables, indices from 0.
extern const int freq[32];                    // Hz; index 0 is never read
extern const double levels[36];               // dB; indices 0 and 35 are never read
extern const int reverb[32];                  // reverb time factors
extern const int delay[98];                   // delay steps in units of 148/5000 ms
extern const char* const patchSourceNames[6]; // raw 65..70
extern const char* const pitchClasses[12];

// The value text of a raw value of one parameter (0..89) of a program type and firmware; nothing when
// the parameter has no description there (for the reverb times also when parameter 3 has none).
// size is the current raw value of parameter 3 of the same program, when known.
std::optional<juce::String> format (int programType, int firmware, int parameter, int raw, std::optional<int> size);

// "+3 dB", "-2 dB", "0 dB", "+17": sign only when not 0; unit after one blank when not empty.
juce::String signedNumber (int value, const juce::String& unit);

// "170 Hz" below 1000, else "1.12 kHz", "10 kHz".
juce::String frequency (int hz);

// x with digits significant digits (0..6 decimals), point as separator, no trailing zeros or point.
juce::String number (double x, int digits);

// Milliseconds of a delay step (negative steps count as 0).
double delayMs (int step);

// x cut (not rounded) to three significant digits: 0.46799 -> 0.467, 12.5208 -> 12.5; 0 stays 0.
double threeDigits (double x);

} // namespace zelvano::pcm70Display
