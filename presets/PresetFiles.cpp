#include "presets/PresetFiles.h"

#include <cmath>
#include <limits>

namespace zelvano::pcmPresets
{
namespace
{
int saturate (double value)
{
    if (std::isnan (value))
        return 0;
    if (value >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) value;
}

int parseLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    juce::int64 magnitude = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = juce::jmin ((juce::int64) 1 << 40, magnitude * 10 + (c - '0'));
    return saturate ((double) (negative ? -magnitude : magnitude));
}
} // namespace

XmlRead readXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto read = zelvano::storage::readFile (file, maxBytes);
    if (read.problem != ReadProblem::none)
    {
        XmlRead result;
        result.problem = read.problem;
        return result;
    }
    return readXmlBytes (read.bytes);
}

XmlRead readXmlBytes (const juce::MemoryBlock& bytes)
{
    XmlRead result;
    juce::String text;
    if (!zelvano::storage::decodeText (bytes, text))
    {
        result.problem = ReadProblem::malformed;
        return result;
    }

    result.element = parseXmlText (text);
    if (result.element == nullptr)
        result.problem = ReadProblem::malformed;
    return result;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    return zelvano::storage::parseXml (text);
}

zelvano::storage::ReplaceResult writeXmlFile (const juce::XmlElement& element, const juce::File& target)
{
    juce::MemoryOutputStream out;
    element.writeTo (out, juce::XmlElement::TextFormat());
    return zelvano::storage::replaceFile (target, out.getData(), out.getDataSize());
}

juce::File exportTargetFor (const juce::File& chosen)
{
    if (chosen.getFileExtension().equalsIgnoreCase (".xml"))
        return chosen;
    return chosen.withFileExtension ("pcmuser.xml");
}

int readInt (const juce::var& value, int fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;
    if (value.isString())
        return parseLeadingInt (value.toString());
    if (value.isDouble())
        return saturate ((double) value);
    if (value.isInt64())
        return saturate ((double) (juce::int64) value);
    if (value.isInt() || value.isBool())
        return (int) value;
    return parseLeadingInt (value.toString());
}
} // namespace zelvano::pcmPresets
