/*
 * Turns XML files and bytes into elements, writes elements and whole value trees back as XML text,
 * and reads stored properties as ints that cannot leave the int range. Reading narrows step by
 * step: readXmlFile fetches bounded bytes, readXmlBytes decodes them, parseXmlText parses the
 * text, and a failure at any step leaves a null element with a problem set. XmlTextWriter streams
 * text directly and remembers only the wrap column and current line length, both set by open, so
 * open must come before the attributes of each tag.
 */
#include "presets/PresetFiles.h"

#include <cmath>
#include <limits>

namespace zelvano::pcmPresets
{
namespace
{
int saturate (double value)
{
    // NaN fails both range comparisons below, and converting it or an out-of-range double to int
    // is undefined behaviour, so the cast comes last.
    if (std::isnan (value))
        return 0;
    if (value >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) value;
}

// Skips leading whitespace, accepts one minus sign and stops at the first non-digit: "  -12abc"
// gives -12, while "abc" and "+5" give 0.
int parseLeadingInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    juce::int64 magnitude = 0;
    // The cap of 2^40 keeps a long digit run from overflowing the 64-bit value, yet lies far
    // outside the int range, so saturate still ends at the int limit.
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        magnitude = juce::jmin ((juce::int64) 1 << 40, magnitude * 10 + (c - '0'));
    return saturate ((double) (negative ? -magnitude : magnitude));
}
} // namespace

XmlRead readXmlFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto read = zelvano::storage::readFile (file, maxBytes);
    // The storage problem is passed on unchanged, which keeps a failed read distinct from
    // malformed content.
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
    // The whole text is built in memory first, so the target is not touched until there is
    // something complete to replace it with.
    juce::MemoryOutputStream out;
    element.writeTo (out, juce::XmlElement::TextFormat());
    return zelvano::storage::replaceFile (target, out.getData(), out.getDataSize());
}

namespace
{
// The characters JUCE's writer leaves as they are; everything else becomes an entity or a numeric
// reference (every character above 127 too).
bool isPlain (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || juce::CharPointer_ASCII (" .,;:-()_+=?!$#@[]/|*%~{}'\\").indexOf (c) >= 0;
}

// Works on whole code points, so a character such as U+00E9 becomes &#233; and a line feed &#10;.
// The output is therefore pure ASCII and the narrowing cast loses nothing.
void writeEscaped (juce::OutputStream& out, const juce::String& text)
{
    for (auto t = text.getCharPointer();;)
    {
        const auto c = t.getAndAdvance();
        if (c == 0)
            return;
        if (isPlain (c))
            out.writeByte ((char) c);
        else if (c == '&')
            out << "&amp;";
        else if (c == '"')
            out << "&quot;";
        else if (c == '>')
            out << "&gt;";
        else if (c == '<')
            out << "&lt;";
        else
            out << "&#" << juce::String ((int) c) << ';';
    }
}
} // namespace

void XmlTextWriter::declaration()
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";
}

void XmlTextWriter::open (const juce::String& tag, int depth)
{
    const auto indent = (size_t) (depth * 2);
    out.writeRepeatedByte (' ', indent);
    out.writeByte ('<');
    out << tag;
    // Lines wrapped attributes up under the first one. For SLOT at depth 2 this is 4 + 4 + 1 = 9,
    // and the space each attribute starts with puts its name in column 10.
    attributeIndent = indent + (size_t) tag.length() + 1;
    lineLength = 0;
}

void XmlTextWriter::attribute (const juce::String& name, const juce::String& value)
{
    // Tested before writing, so an attribute is never split and a line may run past 60 by the
    // length of its last attribute.
    if (lineLength > 60)
    {
        out << "\r\n";
        out.writeRepeatedByte (' ', attributeIndent);
        lineLength = 0;
    }
    const auto start = out.getPosition();
    out.writeByte (' ');
    out << name;
    out.write ("=\"", 2);
    writeEscaped (out, value);
    out.writeByte ('"');
    // Counts the bytes written after escaping, without the tag or the indentation.
    lineLength += out.getPosition() - start;
}

void XmlTextWriter::endChildren (const juce::String& tag, int depth)
{
    out << "\r\n";
    out.writeRepeatedByte (' ', (size_t) (depth * 2));
    out.write ("</", 2);
    out << tag;
    out.writeByte ('>');
}

bool XmlTextWriter::tree (const juce::ValueTree& tree, int depth)
{
    const auto tag = tree.getType().toString();
    open (tag, depth);
    const int count = tree.getNumProperties();
    for (int i = 0; i < count; ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        if (auto* binary = value.getBinaryData())
        {
            if (tree.hasProperty ("base64:" + name.toString()))
                return false; // JUCE would write one attribute for the two
            attribute ("base64:" + name.toString(), binary->toBase64Encoding());
        }
        else
        {
            attribute (name.toString(), value.toString());
        }
    }

    if (tree.getNumChildren() == 0)
    {
        endEmpty();
        return true;
    }
    beginChildren();
    for (const auto& c : tree)
    {
        child();
        // A failure deep in the tree stops the writing at once, so the caller must discard the
        // partial text.
        if (!this->tree (c, depth + 1))
            return false;
    }
    endChildren (tag, depth);
    return true;
}

juce::File exportTargetFor (const juce::File& chosen)
{
    if (chosen.getFileExtension().equalsIgnoreCase (".xml"))
        return chosen;
    // Whatever follows the last dot counts as the extension: "Live 1.5" becomes "Live
    // 1.pcmuser.xml".
    return chosen.withFileExtension ("pcmuser.xml");
}

int readInt (const juce::var& value, int fallback)
{
    if (value.isVoid() || value.isUndefined())
        return fallback;
    // Properties loaded from XML are strings, so this is the path for values that come from a
    // file.
    if (value.isString())
        return parseLeadingInt (value.toString());
    if (value.isDouble())
        return saturate ((double) value);
    // Going through double can round very large values, but only those far outside the int range,
    // which saturate clips anyway.
    if (value.isInt64())
        return saturate ((double) (juce::int64) value);
    if (value.isInt() || value.isBool())
        return (int) value;
    return parseLeadingInt (value.toString());
}
} // namespace zelvano::pcmPresets
