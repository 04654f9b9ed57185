#pragma once

#include "editor/dispatch/HardwareDisplayCache.h"
#include "model/ParamDef.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// Reading and writing the parameter snapshot (PARAMETER_STATE with its PARAM children)
// and the stored numbers of the settings trees, without any editor state. Trees come
// from host projects and library files, so every read tolerates any content.
// No state; any thread.
namespace zelvano::settingsTrees
{
// A stored number: ints, bools and finite doubles (truncated) as they are, text only
// when it is a plain decimal integer; numbers beyond int are saturated. Anything else
// (missing, other text, NaN, objects) gives nothing.
std::optional<int> intValue (const juce::var& value);
int readInt (const juce::ValueTree& tree, const juce::Identifier& property, int fallback);

// Bools, numbers (non-zero is true) and the texts "true"/"false"/"1"/"0"; else the fallback.
bool readBool (const juce::ValueTree& tree, const juce::Identifier& property, bool fallback);

// The PARAM of one definition. tempoFlags decides "tempo" where it has the key; the
// display text is written only when it belongs to the current value and that tempo.
// A keyword slot (kind 2) gets neither "raw" nor "hardwareDisplay": its value is one of
// the four keyword values, and its key belongs to the custom control of the same number.
juce::ValueTree makeParam (const ParamDef& definition, const std::map<int, int>& values,
                           const std::map<int, bool>& tempoFlags, const HardwareDisplayCache& displayCache);

struct CachedDisplay
{
    int key = 0;
    int raw = 0;
    bool tempo = false;
    std::string text; // UTF-8, never empty
};

// What a snapshot's PARAM children say.
struct SnapshotContent
{
    std::vector<ParamDef> definitions; // the accepted children, in order
    std::map<int, int> values;         // raw values clamped to their definition's range, and to
                                       // the range of the key's last definition
    std::map<int, bool> tempoFlags;
    std::vector<CachedDisplay> displays; // from every PARAM with "raw" and "hardwareDisplay", unchecked
};

// Nothing when tree is no PARAMETER_STATE or not one PARAM in it is a valid definition.
std::optional<SnapshotContent> readSnapshot (const juce::ValueTree& tree);

// Whether a PARAMETER_STATE holds a raw value for at least one valid definition (a
// snapshot of a fresh editor holds the definitions alone).
bool snapshotCarriesValues (const juce::ValueTree& tree);
} // namespace zelvano::settingsTrees
