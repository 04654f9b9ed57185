#include "presets/PresetFiles.h"

#include <cmath>
#include <limits>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <sys/stat.h>
#endif

namespace pcmPresets
{
namespace
{
bool isPlainFile (const juce::File& file)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Follows symbolic links, so a link to a FIFO or a device is refused too.
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#else
    return file.existsAsFile();
#endif
}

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
    XmlRead result;
    if (! file.exists())
    {
        result.problem = ReadProblem::missing;
        return result;
    }
    if (! isPlainFile (file))
    {
        result.problem = ReadProblem::notRegular;
        return result;
    }
    if (file.getSize() > maxBytes)
    {
        result.problem = ReadProblem::tooLarge;
        return result;
    }

    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        result.problem = ReadProblem::unreadable;
        return result;
    }

    // The file may grow between the size check and the read: never take more than the limit.
    juce::MemoryBlock bytes;
    const auto got = in.readIntoMemoryBlock (bytes, (ssize_t) (maxBytes + 1));
    if ((juce::int64) got > maxBytes)
    {
        result.problem = ReadProblem::tooLarge;
        return result;
    }

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = (int) bytes.getSize();
    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3;
        size -= 3;
    }
    if (size == 0 || std::memchr (data, 0, (size_t) size) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (data, size))
    {
        result.problem = ReadProblem::malformed;
        return result;
    }

    result.element = parseXmlText (juce::String::fromUTF8 (data, size));
    if (result.element == nullptr)
        result.problem = ReadProblem::malformed;
    return result;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    // Our files never declare a document type. Refusing one keeps JUCE's parser from expanding
    // entities defined in it (nested definitions can grow without bound).
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;
    // Nor a processing instruction past the leading declaration: JUCE's parser loops for ever on
    // one followed by text inside an element.
    const auto start = text.trimStart();
    const int afterDeclaration = start.startsWith ("<?xml") ? start.indexOf ("?>") : 0;
    if (afterDeclaration < 0 || start.indexOf (afterDeclaration, "<?") >= 0)
        return nullptr;

    juce::XmlDocument document (text);
    auto element = document.getDocumentElement();
    if (element == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return element;
}

bool writeXmlFile (const juce::XmlElement& element, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        element.writeTo (out, juce::XmlElement::TextFormat());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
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
} // namespace pcmPresets
