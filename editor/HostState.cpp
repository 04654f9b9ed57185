#include "editor/HostState.h"

namespace zelvano::hostState
{
const juce::Identifier automationStateType { "ZELVANO_AUTOMATION" };

namespace
{
constexpr juce::uint32 xmlBinaryMagic = 0x21324356;
} // namespace

juce::ValueTree read (const void* data, int sizeInBytes)
{
    // JUCE's XML parser can read past the end of malformed UTF-8, so the header and the text are
    // checked before anything parses them.
    if (data == nullptr || sizeInBytes < 9)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBinaryMagic)
        return {};
    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0 || length > (juce::int64) sizeInBytes - 8)
        return {};
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return {};

    // Our state never declares a document type nor holds a processing instruction past the leading
    // declaration: the first lets JUCE's parser expand entities, the second makes it loop for ever
    // when text follows one inside an element.
    const auto xmlText = juce::String::fromUTF8 (text, (int) length).trimStart();
    if (xmlText.containsIgnoreCase ("<!DOCTYPE") || xmlText.containsIgnoreCase ("<!ENTITY"))
        return {};
    const int afterDeclaration = xmlText.startsWith ("<?xml") ? xmlText.indexOf ("?>") : 0;
    if (afterDeclaration < 0 || xmlText.indexOf (afterDeclaration, "<?") >= 0)
        return {};

    auto xml = juce::parseXML (xmlText);
    if (xml == nullptr || ! xml->hasTagName (automationStateType.toString()))
        return {};
    return juce::ValueTree::fromXml (*xml);
}
} // namespace zelvano::hostState
