#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <utility>

// Reading a typed value text back into a raw value. Pure functions without state; any thread may call
// them. Numbers are read with "." as the decimal point whatever the process locale ("," is accepted too).
namespace zelvano::pcmInput
{

// Writes one raw value exactly as the value label shows it.
using Formatter = std::function<juce::String (int raw)>;

// text without any white space, lower-cased, every "," replaced by "." ("1,5 kHz" -> "1.5khz").
// Classified by the classic locale whatever the process locale: ASCII white space is dropped and ASCII
// letters lower-cased; characters outside ASCII are kept as they are.
juce::String clean (const juce::String& text);

// The number at the start of the cleaned text and the rest as its unit. "khz" reads as "hz" (x 1000),
// "ms" as "s" (/ 1000). Nothing when no number starts the text or it is infinite or not a number.
std::optional<std::pair<double, juce::String>> number (const juce::String& text);

// The raw value in min..max whose text the user typed: first an exact match of a value text, then the
// value whose number is nearest with the same unit (a bare number borrows the unit of the current
// value's text). Ties go to the lowest raw value. Nothing when nothing fits or min is above max.
// format is called once per raw value in the range (the nearest pass reuses the texts of the exact
// pass), plus once for current when it lies outside the range; it must give the same text for the same
// raw value within one call.
std::optional<int> rawForText (const juce::String& text, int min, int max, int current, const Formatter& format);

} // namespace zelvano::pcmInput
