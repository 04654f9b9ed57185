#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

#include "storage/SafeFile.h"

// Reading and writing the library file and the exchange files. Every file read here may come from
// outside (a user's download, a crafted file), so it is read into a bounded string and parsed as text:
// no external DTD or entity is ever followed, and a file that is not a plain file is never opened.
namespace zelvano::pcmPresets
{
constexpr juce::int64 maxXmlFileBytes = zelvano::storage::maxFileBytes;

using ReadProblem = zelvano::storage::ReadProblem;

struct XmlRead
{
    std::unique_ptr<juce::XmlElement> element; // null unless problem is none
    ReadProblem problem = ReadProblem::none;
};

// Reads a library or exchange file: a bounded plain-file read, UTF-8 text, then parseXmlText.
XmlRead readXmlFile (const juce::File& file, juce::int64 maxBytes = maxXmlFileBytes);
// What readXmlFile does with the bytes once it has read them: UTF-8 text, then parseXmlText.
XmlRead readXmlBytes (const juce::MemoryBlock& bytes);

// Parses XML text that must be complete (ending with its root's end tag), nested no deeper than
// storage::maxNestingDepth, without a document type declaration, and free of parse errors.
// Null otherwise.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// Writes the element with JUCE's default text format and replaces the target with it as a whole
// (storage::replaceFile). On failure the target is untouched and the result says why.
zelvano::storage::ReplaceResult writeXmlFile (const juce::XmlElement& element, const juce::File& target);

// Writes XML text byte for byte as juce::XmlElement::writeTo with the default text format writes it
// (declaration, CRLF line ends, attributes wrapped after 60 characters, the same escapes), but
// straight from the values, without building an XmlElement tree first: a full library is several
// megabytes, and the tree costs as much again as the writing.
class XmlTextWriter
{
public:
    explicit XmlTextWriter (juce::OutputStream& output) : out (output) {}

    // The declaration and the blank line after it.
    void declaration();
    // "<tag" at the indentation of an element depth levels down.
    void open (const juce::String& tag, int depth);
    void attribute (const juce::String& name, const juce::String& value);
    // After the attributes: ">" when children follow (each starting with child()), else "/>".
    void beginChildren() { out.writeByte ('>'); }
    void child() { out << "\r\n"; }
    void endChildren (const juce::String& tag, int depth);
    void endEmpty() { out.write ("/>", 2); }
    // A whole tree as ValueTree::createXml would give it, at that depth. False (and nothing
    // reliable written) for the one tree it cannot write the same: a binary value whose "base64:"
    // name another property also has.
    bool tree (const juce::ValueTree& tree, int depth);
    // The line end after the document element.
    void finish() { out << "\r\n"; }

private:
    juce::OutputStream& out;
    size_t attributeIndent = 0;
    juce::int64 lineLength = 0;
};

// The file an export writes for the name chosen in the file chooser: a name ending in ".xml" is kept,
// any other extension is replaced by ".pcmuser.xml", and a name without one gets it added.
juce::File exportTargetFor (const juce::File& chosen);

// An int from a stored property, saturated to the int range. Text reads its leading decimal digits
// (text without any reads 0); a void value gives the fallback.
int readInt (const juce::var& value, int fallback);
} // namespace zelvano::pcmPresets
