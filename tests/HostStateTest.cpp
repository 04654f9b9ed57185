#include <gtest/gtest.h>

#include "editor/settings/HostState.h"
#include "presets/Identifiers.h"

using namespace zelvano;

namespace
{
// The block a host hands back: JUCE's binary XML layout (magic, text length, text, a zero byte).
std::vector<juce::uint8> block (const std::string& text)
{
    const auto length = (juce::uint32) text.size();
    std::vector<juce::uint8> bytes (8 + length + 1, 0);
    const juce::uint32 magic = 0x21324356;
    std::memcpy (bytes.data(), &magic, 4);
    std::memcpy (bytes.data() + 4, &length, 4);
    std::memcpy (bytes.data() + 8, text.data(), length);
    return bytes;
}

std::vector<juce::uint8> block (const juce::String& text)
{
    return block (text.toStdString());
}

juce::ValueTree read (const std::vector<juce::uint8>& bytes)
{
    return zelvano::hostState::read (bytes.data(), (int) bytes.size());
}
} // namespace

TEST (HostState, ReadsOurTreeAndRefusesEveryOtherBlock)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<ZELVANO_AUTOMATION><MIDI_SETTINGS model=\"5\"/></ZELVANO_AUTOMATION>";
    const auto tree = read (block (good));
    ASSERT_TRUE (tree.hasType (zelvano::hostState::automationStateType));
    EXPECT_EQ ((int) tree.getChildWithName (zelvano::ids::midiSettings)["model"], 5);

    auto lengthPastTheEnd = block (good);
    lengthPastTheEnd[4] = 0xff;
    auto wrongMagic = block (good);
    wrongMagic[0] ^= 1;
    auto badUtf8 = block (good);
    badUtf8[60] = 0xff;
    auto headerOnly = block (good);
    headerOnly.resize (8);

    struct Case
    {
        const char* label;
        std::vector<juce::uint8> bytes;
    };
    const Case cases[] = {
        { "empty", {} },
        { "header only", headerOnly },
        { "length past the end", lengthPastTheEnd },
        { "wrong magic", wrongMagic },
        { "invalid UTF-8", badUtf8 },
        { "other tree", block (juce::String ("<OTHER/>")) },
        { "document type", block (juce::String ("<!DOCTYPE ZELVANO_AUTOMATION [<!ENTITY x \"y\">]><ZELVANO_AUTOMATION a=\"&x;\"/>")) },
        // JUCE's parser never returns from text after a processing instruction inside an element.
        { "processing instruction", block (juce::String ("<ZELVANO_AUTOMATION><?x?>text</ZELVANO_AUTOMATION>")) },
        // An over-long UTF-8 form: JUCE lets it through, and copying a String holding one overruns.
        { "over-long UTF-8", block (std::string ("<ZELVANO_AUTOMATION a=\"\xe0\x8d\x9e\"/>")) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (read (c.bytes).isValid()) << c.label;
}
