/*
 * Turns parameter definitions, raw values, tempo flags and display texts into PARAM trees, and
 * reads such trees back into plain structures. Reading goes from a loose property value (intValue,
 * readInt, readBool) to one definition (readDefinition) and on to the whole snapshot
 * (readSnapshot); what cannot be used is skipped or replaced by a fallback. Values and tempo flags
 * are held by parameter key, so definitions with the same key share one entry. makeParam and
 * readSnapshot have to agree on the property names and on keyword slots carrying no value.
 */
#include "editor/settings/SettingsTrees.h"

#include "presets/Identifiers.h"

#include <cmath>
#include <limits>

namespace zelvano::settingsTrees
{

namespace
{
// Held as 64-bit values so that the comparisons and intMax + 1 below cannot overflow an int.
constexpr juce::int64 intMin = std::numeric_limits<int>::min();
constexpr juce::int64 intMax = std::numeric_limits<int>::max();

int saturate (juce::int64 value) noexcept
{
    return (int) juce::jlimit (intMin, intMax, value);
}

// "-12", " 7 ", "+3"; no decimals, exponents or trailing text.
std::optional<int> parseDecimalInteger (const juce::String& text)
{
    auto t = text.trim();
    bool negative = false;
    // At most one sign is taken off, so "--5" and "- 5" still hold a non-digit and are refused
    // below, as is a lone "-".
    if (t.startsWithChar ('-') || t.startsWithChar ('+'))
    {
        negative = t[0] == '-';
        t = t.substring (1);
    }
    if (t.isEmpty() || !t.containsOnly ("0123456789"))
        return std::nullopt;

    // The magnitude may reach intMax + 1 because -2147483648 is a valid int: "-2147483648" passes
    // unchanged, while "2147483648" is saturated to 2147483647. Stopping at the first magnitude
    // above that keeps a long digit string from overflowing 64 bits.
    juce::int64 magnitude = 0;
    for (auto c : t)
    {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > intMax + 1)
            break; // saturated; the rest cannot bring it back
    }
    return saturate (negative ? -magnitude : magnitude);
}

bool isParam (const juce::ValueTree& child)
{
    return child.hasType (ids::param);
}

// raw stays empty when the child has no readable value, which keeps "no value" apart from a stored
// 0.
struct StoredDefinition
{
    ParamDef definition;
    std::optional<int> raw;
};

std::optional<StoredDefinition> readDefinition (const juce::ValueTree& child)
{
    const int kind = readInt (child, ids::kind, 0);
    const int type = readInt (child, ids::type, 0);
    const int offset = readInt (child, ids::offset, 0);
    const int min = readInt (child, ids::min, 0);
    const int max = readInt (child, ids::max, 0);
    // Missing or unreadable numbers have become 0 by now, so they are judged exactly like a stored
    // 0.
    if (!isValidStoredDefinition (kind, type, offset, min, max))
        return std::nullopt;

    StoredDefinition stored;
    auto& d = stored.definition;
    d.page = child.getProperty (ids::page).toString();
    d.name = child.getProperty (ids::name).toString();
    d.type = type;
    d.offset = offset;
    d.max = max;
    d.kind = kind;
    d.min = min;
    d.tempo = readBool (child, ids::tempo, false);
    d.hasDisplayRange = readBool (child, ids::hasDisplayRange, false);
    d.displayMin = readInt (child, ids::displayMin, 0);
    d.displayMax = readInt (child, ids::displayMax, 0);
    if (auto raw = intValue (child.getProperty (ids::raw)))
        stored.raw = juce::jlimit (min, max, *raw);
    return stored;
}
} // namespace

//==============================================================================
std::optional<int> intValue (const juce::var& value)
{
    if (value.isInt() || value.isBool())
        return (int) value;
    if (value.isInt64())
        return saturate ((juce::int64) value);
    if (value.isDouble())
    {
        // NaN and the limits are handled before the cast, since converting a double outside the
        // range of int is undefined. 1e12 and infinity give intMax; -3.9 is truncated to -3.
        const double d = (double) value;
        if (std::isnan (d))
            return std::nullopt;
        if (d >= (double) intMax)
            return (int) intMax;
        if (d <= (double) intMin)
            return (int) intMin;
        return (int) d;
    }
    if (value.isString())
        return parseDecimalInteger (value.toString());
    return std::nullopt;
}

int readInt (const juce::ValueTree& tree, const juce::Identifier& property, int fallback)
{
    return intValue (tree.getProperty (property)).value_or (fallback);
}

bool readBool (const juce::ValueTree& tree, const juce::Identifier& property, bool fallback)
{
    const auto value = tree.getProperty (property);
    if (value.isBool())
        return (bool) value;
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true"))
            return true;
        if (text.equalsIgnoreCase ("false"))
            return false;
    }
    // Text other than true and false gets here too: "1" and "0" parse as integers, while "yes"
    // gives nothing and ends in the fallback.
    if (auto number = intValue (value))
        return *number != 0;
    return fallback;
}

//==============================================================================
juce::ValueTree makeParam (const ParamDef& definition, const std::map<int, int>& values,
                           const std::map<int, bool>& tempoFlags, const HardwareDisplayCache& displayCache)
{
    const int key = paramKey (definition);
    auto learnt = tempoFlags.find (key);
    const bool tempo = learnt != tempoFlags.end() ? learnt->second : definition.tempo;

    juce::ValueTree param (ids::param);
    param.setProperty (ids::page, definition.page, nullptr);
    param.setProperty (ids::name, definition.name, nullptr);
    param.setProperty (ids::kind, definition.kind, nullptr);
    param.setProperty (ids::type, definition.type, nullptr);
    param.setProperty (ids::offset, definition.offset, nullptr);
    param.setProperty (ids::min, definition.min, nullptr);
    param.setProperty (ids::max, definition.max, nullptr);
    param.setProperty (ids::hasDisplayRange, definition.hasDisplayRange, nullptr);
    param.setProperty (ids::displayMin, definition.displayMin, nullptr);
    param.setProperty (ids::displayMax, definition.displayMax, nullptr);
    param.setProperty (ids::tempo, tempo, nullptr);

    if (definition.kind == kindKeyword)
        return param;

    // Without a held value the PARAM carries its definition alone; a 0 written here would be read
    // back as a real value.
    auto value = values.find (key);
    if (value == values.end())
        return param;

    // A text cached for raw 40 is left out once the value is 41 or the tempo flag has changed,
    // because it would describe another setting.
    if (const auto* cached = displayCache.find (key);
        cached != nullptr && cached->raw == value->second && cached->tempo == tempo && !cached->hardwareDisplay.empty())
        param.setProperty (ids::hardwareDisplay, juce::String::fromUTF8 (cached->hardwareDisplay.c_str()), nullptr);

    param.setProperty (ids::raw, value->second, nullptr);
    return param;
}

//==============================================================================
std::optional<SnapshotContent> readSnapshot (const juce::ValueTree& tree)
{
    if (!tree.hasType (ids::parameterState) || tree.getNumChildren() == 0)
        return std::nullopt;

    SnapshotContent content;
    for (const auto& child : tree)
    {
        if (!isParam (child))
            continue;
        auto stored = readDefinition (child);
        if (!stored)
            continue;

        const auto& d = stored->definition;
        content.definitions.push_back (d);
        if (d.kind == kindKeyword)
            continue; // the key is the custom control's; the keyword's own value is a tree property

        const int key = paramKey (d);
        // A child's own raw replaces what an earlier child of the key left. Without one, the
        // earlier value is fitted to this range: 80 held from a 0..100 definition becomes 50 under
        // a later 0..50 one.
        if (stored->raw)
            content.values[key] = *stored->raw;
        else if (auto held = content.values.find (key); held != content.values.end())
            // Several definitions of one key share its value, and each writes it back: it must lie
            // in the range of the last, whose clamp wins when the written state is read again.
            held->second = juce::jlimit (d.min, d.max, held->second);
        // The last definition of a key decides the flag, whether or not it carries a raw value.
        content.tempoFlags[key] = d.tempo;
    }

    if (content.definitions.empty())
        return std::nullopt;

    // Display texts are kept for every child that has one, valid definition or not; a text
    // only shows while its raw value and tempo flag match, so nothing wrong can appear.
    for (const auto& child : tree)
    {
        if (!isParam (child) || !child.hasProperty (ids::raw) || !child.hasProperty (ids::hardwareDisplay))
            continue;
        const auto raw = intValue (child.getProperty (ids::raw));
        const auto text = child.getProperty (ids::hardwareDisplay).toString().toStdString();
        // Computed in 64 bits because type and offset may be any int here: type 8388608 gives
        // 2147483648, which no longer fits and is dropped below.
        const juce::int64 key = (juce::int64) readInt (child, ids::type, 0) * 256 + readInt (child, ids::offset, 0);
        if (!raw || text.empty() || key < intMin || key > intMax)
            continue;
        // The raw value is kept as stored, not clamped: 120 in a 0..100 definition stays 120 here
        // while content.values holds 100.
        content.displays.push_back ({ (int) key, *raw, readBool (child, ids::tempo, false), text });
    }

    return content;
}

// Runs the full read, so a raw value in a refused child or a keyword slot does not count, nor does
// one that intValue cannot read.
bool snapshotCarriesValues (const juce::ValueTree& tree)
{
    auto content = readSnapshot (tree);
    return content && !content->values.empty();
}

} // namespace zelvano::settingsTrees
