#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// Reading and writing the library file and the exchange files. Every file read here may come from
// outside (a user's download, a crafted file), so it is read into a bounded string and parsed as text:
// no external DTD or entity is ever followed, and a file that is not a plain file is never opened.
namespace pcmPresets
{
// Far above a full library (64 sounds of a few hundred parameters each).
constexpr juce::int64 maxXmlFileBytes = 32 * 1024 * 1024;

enum class ReadProblem
{
    none,
    missing,    // no such file
    notRegular, // a folder, FIFO, device or socket
    tooLarge,
    unreadable, // could not be opened or read
    malformed   // not UTF-8 text, a document type declaration, or XML that does not parse
};

struct XmlRead
{
    std::unique_ptr<juce::XmlElement> element; // null unless problem is none
    ReadProblem problem = ReadProblem::none;
};

XmlRead readXmlFile (const juce::File& file, juce::int64 maxBytes = maxXmlFileBytes);

// Parses XML text that must not carry a document type declaration. Null when it does, or when it
// does not parse cleanly.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// Writes the element with JUCE's default text format through a temporary file next to the target,
// then moves it over the target. False when anything failed; the target is then untouched.
bool writeXmlFile (const juce::XmlElement& element, const juce::File& target);

// The file an export writes for the name chosen in the file chooser: a name ending in ".xml" is kept,
// any other extension is replaced by ".pcmuser.xml", and a name without one gets it added.
juce::File exportTargetFor (const juce::File& chosen);

// An int from a stored property, saturated to the int range. Text reads its leading decimal digits
// (text without any reads 0); a void value gives the fallback.
int readInt (const juce::var& value, int fallback);
} // namespace pcmPresets
