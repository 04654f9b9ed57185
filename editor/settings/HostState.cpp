#include "editor/settings/HostState.h"

#include "storage/SafeFile.h"

namespace zelvano::hostState
{
const juce::Identifier automationStateType { "ZELVANO_AUTOMATION" };

namespace
{
constexpr juce::uint32 xmlBinaryMagic = 0x21324356;
} // namespace

juce::ValueTree read (const void* data, int sizeInBytes)
{
    // JUCE's own reader trusts the length field; a damaged one must not make anything read past
    // the block.
    if (data == nullptr || sizeInBytes < 9)
        return {};
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlBinaryMagic)
        return {};
    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0 || length > (juce::int64) sizeInBytes - 8)
        return {};
    // A text that is not strict UTF-8, cut short, nested too deeply or with any parse error is
    // refused as a whole (see storage::parseXml).
    auto xml = storage::parseXml (reinterpret_cast<const char*> (bytes + 8), (size_t) length);
    if (xml == nullptr || ! xml->hasTagName (automationStateType.toString()))
        return {};
    return juce::ValueTree::fromXml (*xml);
}
} // namespace zelvano::hostState
