#pragma once

#include "model/PCMDisplay.h"
#include "model/ParamDef.h"

#include <functional>

// How a parameter row writes a raw value when no rule of the value-text chain answers (the
// per-definition formatter choice and the two formatters with rules of their own), its range
// line, and how a display text received from the unit becomes the text the row shows. Window-free.
namespace zelvano::rowFormat
{
using Formatter = std::function<juce::String (int)>;

// The formatter for a definition; empty means "the plain number".
Formatter choose (const zelvano::ParamDef& def, int model);

// How a row of kind 0 or 3 writes r when the unit has sent no text for it: the known rules, then
// the number with its unit word, then chosen (choose (def, model)), then the plain number.
juce::String plainValueText (const zelvano::ParamDef& def, int model, const pcmDisplay::Context& context,
                             const Formatter& chosen, int r);

// value with exactly that many decimals, halves rounded away from zero, always with a point.
juce::String fixed (double value, int decimals);

// Soft-row value r (0..127) mapped onto displayMin..displayMax and written by the unit named in `name`.
juce::String softRow (const juce::String& name, int displayMin, int displayMax, int r);

// PCM 70 value r for a caption like "1.2  PDELAY" whose range starts at min.
juce::String pcm70 (const juce::String& name, int min, int r);

// True for PCM 70 captions: "d.d " at the start and longer than 4 characters.
bool isPcm70Caption (const juce::String& name);

// The range line of a row: "KeyWord", "CC n", the display range of a soft row, the value texts of
// min and max, the unit alone, or "min - max".
juce::String rangeText (const zelvano::ParamDef& def, int model, const pcmDisplay::Context& context);

// The value part of a display text the unit sent for the parameter `name`: the text after the
// name and its ":" / "=" separators, or after the last gap of two or more blanks; empty when
// nothing is left.
juce::String displayValuePart (const juce::String& text, const juce::String& name);

// The text a row shows for a received display text (its value part with the row's unit), or an
// empty text when the display text holds no value.
juce::String displayTextToShow (const juce::String& text, const zelvano::ParamDef& def, int model);
} // namespace zelvano::rowFormat
