#pragma once

#include <juce_core/juce_core.h>

#include "model/PCM70Display.h"

#include <optional>

// Value text and units of the PCM 70 to PCM 96: how a raw parameter value reads when the unit has not
// sent a display text for it. Pure functions without state; any thread may call them.
//
// Texts are 8-bit strings (juce::String, UTF-8). Name matching works on the compact form: ASCII letters
// and digits only, lower-cased. Decimals are always written with a point, whatever the process locale.
// model is the device model number of model/ParamDef.h (1 PCM 70 .. 7 PCM 96).
namespace zelvano::pcmDisplay
{

// Values of related parameters on which a row's value text depends. Passed by value.
struct Context
{
    std::optional<int> size;    // raw value of "Size" on the same side (PCM 70: value of key 0x103)
    std::optional<bool> link;   // "Link" on the same side is on
    std::optional<int> sizeMax; // maximum of that "Size" parameter
    int programType = 7;        // PCM 70 program type (4..14)
    int firmware = 3;           // PCM 70 firmware, 2 or 3

    // link, size and sizeMax present, and sizeMax is 144.
    bool isComplete() const noexcept;

    bool operator== (const Context& other) const noexcept;
    bool operator!= (const Context& other) const noexcept { return !operator== (other); }
};

// ASCII letters and digits of text, lower-cased, in order ("Mid RT" -> "midrt"). Other bytes are dropped.
juce::String compact (const juce::String& text);

// True when word occurs in text; an empty word is always contained.
bool contains (const juce::String& text, const juce::String& word);
// The same for an ASCII word (the rule words), without building a string per call.
bool contains (const juce::String& text, const char* word);

// name without a leading PCM 70 parameter number ("1.2  DECAY" -> "DECAY"); other names unchanged.
juce::String parameterName (const juce::String& name);

// The unit written in brackets in name ("Reverb Level (dB)" -> "dB"), or empty.
juce::String explicitUnit (const juce::String& name);

// The row caption: with plain set and a bracketed unit, the name without that bracket.
juce::String label (int model, const juce::String& name, const juce::String& page, int max, bool plain, bool tempo);

// The unit word of a parameter ("ms", "dB", "Hz", "beat" in tempo mode ...), or empty.
// plain is true for a plain value row (kinds 0 and 3, the value formatter and the range line).
juce::String unit (int model, const juce::String& name, const juce::String& page, int max, bool plain, bool tempo);

// PCM 70 value text: (programType, firmware, parameter, raw, size of parameter 3) -> text or nothing.
using PCM70Formatter = std::optional<juce::String> (*) (int programType, int firmware, int parameter, int raw,
                                                        std::optional<int> size);

// The unit's own wording of raw where the rule is known, otherwise nothing. PCM 70 keyword rows are
// worded by pcm70Text (the PCM 70 value text unless a caller passes another; null: no text);
// nothing is returned for the PCM 92/96 or in tempo mode.
std::optional<juce::String> knownValue (int model, const juce::String& name, const juce::String& page, int min, int max,
                                        int raw, bool tempo, Context context,
                                        PCM70Formatter pcm70Text = &pcm70Display::format);

// A display text received from the unit, tidied for the given unit ("2.5 s" -> "2.5 sec", "12" -> "12 ms").
juce::String hardwareValue (const juce::String& text, const juce::String& unit);

// value in fixed notation with exactly that many decimals (negative counts as 0), point as separator.
juce::String number (double value, int decimals);

// 16-step gain text: index below 1 "Off", else "-24 dB" .. "0 dB".
juce::String gain15Value (int index);

// 81-step level text: "-85 dB" .. "0 dB".
juce::String gain80Value (int index);

} // namespace zelvano::pcmDisplay
