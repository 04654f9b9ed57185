#include "protocol/PCM91SysEx.h"
#include "protocol/PCM70Spec.h"

#include <vector>

namespace zelvano::pcm91
{

namespace
{
using juce::uint8;

constexpr uint8 maker = 0x06;

uint8 sevenBit (int v) noexcept
{
    return (uint8) juce::jlimit (0, 0x7F, v);
}

juce::MidiMessage sysEx (const std::vector<uint8>& bytes)
{
    // JUCE adds the 0xF0 and 0xF7 framing bytes, so callers pass only what lies between them.
    return juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size());
}

// The data bytes between F0 and F7; null when the message is no System Exclusive or carries a byte
// above 0x7F (no unit sends one, and the parsers promise 7-bit fields).
const uint8* sysExData (const juce::MidiMessage& message, int& size)
{
    size = 0;
    if (!message.isSysEx() || message.getSysExDataSize() <= 0)
        return nullptr;
    const auto* data = message.getSysExData();
    const int count = message.getSysExDataSize();
    for (int i = 0; i < count; ++i)
        if (data[i] > 0x7F)
            return nullptr;
    size = count;
    return data;
}

bool isPCM80Layout (uint8 product) noexcept
{
    return product == productPCM80 || product == productPCM81;
}

// Header accepted with the wanted type and at least minSize data bytes.
std::optional<Header> typedHeader (const juce::MidiMessage& message, uint8 type, int minSize)
{
    auto header = parseHeader (message);
    if (!header || header->type != type || header->size < minSize)
        return std::nullopt;
    return header;
}

// Byte j of a dump body sent as nibble pairs, low nibble first.
int lowFirstByte (const uint8* body, int j) noexcept
{
    // The bytes 0x0B, 0x02 give 0x2B. The caller must have checked that index 2 * j + 1 exists.
    return (body[2 * j] & 0x0F) | ((body[2 * j + 1] & 0x0F) << 4);
}
} // namespace

juce::String readAscii (const juce::uint8* bytes, int count)
{
    if (bytes == nullptr || count <= 0)
        return {};

    // Starting from spaces turns each unprintable byte into a space, zero bytes included, so c_str
    // does not end early. Trailing padding is then trimmed, while a zero between two letters stays
    // as a space.
    std::string text ((size_t) count, ' ');
    for (int i = 0; i < count; ++i)
        if (bytes[i] >= 0x20 && bytes[i] <= 0x7E)
            text[(size_t) i] = (char) bytes[i];

    return juce::String (text.c_str()).trim();
}

// Reads four bytes without a size check, lowest nibble first: 4, 2, 1, 0 give 4 + 32 + 256 = 292.
int decodeNibble16 (const juce::uint8* bytes) noexcept
{
    return (bytes[0] & 0x0F) | ((bytes[1] & 0x0F) << 4) | ((bytes[2] & 0x0F) << 8) | ((bytes[3] & 0x0F) << 12);
}

//==============================================================================
juce::MidiMessage makeDataRequest (juce::uint8 product, juce::uint8 device, juce::uint8 type,
                                   const std::array<juce::uint8, 5>& address)
{
    std::vector<uint8> bytes{ maker, sevenBit (product), sevenBit (device), typeRequest, sevenBit (type) };
    for (auto a : address)
        bytes.push_back (sevenBit (a));
    return sysEx (bytes);
}

juce::MidiMessage makeParameterValue (juce::uint8 product, juce::uint8 device, int type, int offset, int value,
                                      bool tempo)
{
    const int v = juce::jlimit (0, 65535, value);
    return sysEx ({ maker, sevenBit (product), sevenBit (device), typeParameterValue, (uint8) juce::jlimit (0, 2, type),
                    (uint8) juce::jlimit (0, 127, offset), (uint8) (tempo ? 1 : 0), (uint8) (v & 0x0F),
                    (uint8) ((v >> 4) & 0x0F), (uint8) ((v >> 8) & 0x0F), (uint8) ((v >> 12) & 0x0F) });
}

juce::MidiMessage makePresetRecallMessage (juce::uint8 product, juce::uint8 device, int bank, int preset)
{
    return sysEx ({ maker, sevenBit (product), sevenBit (device), typePresetRecall, (uint8) juce::jlimit (0, 127, bank),
                    (uint8) juce::jlimit (0, 127, preset) });
}

juce::MidiMessage makeCustomControlValue (juce::uint8 product, juce::uint8 device, int control, int value)
{
    const auto v = (uint8) juce::jlimit (0, 127, value);
    // The PCM 80 and 81 form carries just the value, so control is ignored for them. The others
    // get the control index, limited to 0..4, ahead of the value.
    if (isPCM80Layout (product))
        return sysEx ({ maker, sevenBit (product), sevenBit (device), typeCustomControlValue, v });

    return sysEx ({ maker, sevenBit (product), sevenBit (device), typeCustomControlValue,
                    (uint8) juce::jlimit (0, 4, control), v });
}

juce::MidiMessage makeKeywordDump (juce::uint8 product, juce::uint8 device, const std::array<int, 4>& keywords)
{
    std::vector<uint8> bytes{ maker, sevenBit (product), sevenBit (device), typeKeywordDump };
    for (auto k : keywords)
        bytes.push_back ((uint8) juce::jlimit (0, 49, k));
    return sysEx (bytes);
}

juce::MidiMessage makePCM70ParameterValue (juce::uint8 channel, int parameter, int value)
{
    // Ten bits are split into a high part of up to 7 and a low part of seven bits: 300 becomes 2
    // and 44, 1023 becomes 7 and 127. The command nibble 0x20 shares its byte with the channel.
    const int v = juce::jlimit (0, 1023, value);
    return sysEx ({ maker, productPCM70, (uint8) (0x20 | (channel & 0x0F)), (uint8) juce::jlimit (0, 89, parameter),
                    (uint8) (v >> 7), (uint8) (v & 0x7F) });
}

juce::MidiMessage makePCM70EffectRequest (juce::uint8 channel, bool current, int program)
{
    const auto command = (uint8) (0x30 | (channel & 0x0F));
    // With current set, program is not used; otherwise it is limited to 0..49.
    if (current)
        return sysEx ({ maker, productPCM70, command, 0x60, 0x32 });
    return sysEx ({ maker, productPCM70, command, 0x61, (uint8) juce::jlimit (0, 49, program) });
}

//==============================================================================
std::optional<Header> parseHeader (const juce::MidiMessage& message)
{
    int size = 0;
    const auto* data = sysExData (message, size);
    if (data == nullptr || size < 4 || data[0] != maker)
        return std::nullopt;

    Header header;
    header.product = data[1];
    header.data = data;
    header.size = size;

    switch (header.product)
    {
    case productPCM80:
    case productPCM90:
    case productPCM81:
    case productPCM91:
        header.device = data[2];
        header.type = data[3];
        return header;

    case productPCM70:
    {
        const uint8 command = data[2];
        if (command >= 0x40)
            return std::nullopt;
        header.device = command & 0x0F;
        if ((command & 0xF0) == 0x30)
            header.type = data[3];
        else if ((command & 0xF0) == 0x20)
            header.type = 0x20;
        else
            header.type = typeEffectDump;
        return header;
    }

    default:
        return std::nullopt;
    }
}

std::optional<ParameterValue> parseParameterValue (const juce::MidiMessage& message)
{
    auto h = typedHeader (message, typeParameterValue, 11);
    if (!h)
        return std::nullopt;

    ParameterValue p;
    p.type = h->data[4];
    p.offset = h->data[5];
    p.tempo = h->data[6] != 0;
    p.value = decodeNibble16 (h->data + 7);
    return p;
}

std::optional<ParameterValue> parsePCM70ParameterValue (const juce::MidiMessage& message)
{
    int size = 0;
    const auto* d = sysExData (message, size);
    // This message must be exactly six bytes long, unlike the typedHeader parsers, which accept
    // longer ones.
    if (d == nullptr || size != 6 || d[0] != maker || d[1] != productPCM70 || (d[2] & 0xF0) != 0x20)
        return std::nullopt;
    if (d[3] > 89 || d[4] > 7 || d[5] > 0x7F)
        return std::nullopt;

    ParameterValue p;
    // The PCM 70 message has no type field, so its parameters are reported as type 1, matching the
    // type1 array its effect dump fills.
    p.type = 1;
    p.offset = d[3];
    // The high part was limited to 7 above, so the result is at most 7 * 128 + 127 = 1023. The
    // bytes 2 and 44 give 300.
    p.value = d[4] * 128 + d[5];
    p.tempo = false;
    return p;
}

std::optional<ParameterDisplay> parseParameterDisplay (const juce::MidiMessage& message)
{
    auto h = typedHeader (message, typeParameterDisplay, 26);
    if (!h)
        return std::nullopt;

    ParameterDisplay p;
    p.type = h->data[4];
    p.offset = h->data[5];
    p.text = readAscii (h->data + 6, 20);
    return p;
}

std::optional<ParameterSpec> parseParameterSpec (const juce::MidiMessage& message)
{
    auto h = typedHeader (message, typeParameterSpec, 37);
    if (!h)
        return std::nullopt;

    const auto* d = h->data;
    ParameterSpec s;
    s.type = d[4];
    s.offset = d[5];
    s.flags = d[6];
    s.row = readAscii (d + 7, 12);
    s.name = readAscii (d + 19, 12);
    s.max_value = decodeNibble16 (d + 31);
    s.dest_list_id = d[35] == 0x7F ? -1 : d[35];
    s.dest_list_index = d[36] == 0x7F ? -1 : d[36];
    return s;
}

std::optional<CustomControlName> parseCustomControlName (const juce::MidiMessage& message)
{
    auto h = typedHeader (message, typeCustomControlName, 26);
    if (!h)
        return std::nullopt;

    CustomControlName c;
    c.index = h->data[4];
    c.name = readAscii (h->data + 5, 20);
    return c;
}

std::optional<KeywordDump> parseKeywordDump (const juce::MidiMessage& message)
{
    auto h = typedHeader (message, typeKeywordDump, 8);
    if (!h)
        return std::nullopt;

    KeywordDump k;
    for (int i = 0; i < 4; ++i)
        k.keywords[(size_t) i] = juce::jmin ((int) h->data[4 + i], 49);
    return k;
}

std::optional<EffectDump> parseEffectDump (const juce::MidiMessage& message)
{
    auto h = parseHeader (message);
    if (!h || h->type != typeEffectDump)
        return std::nullopt;

    const bool pcm80 = isPCM80Layout (h->product);
    const int decodedCount = pcm80 ? 706 : 1168;
    if (h->size < 6 + 2 * decodedCount + 1)
        return std::nullopt;

    std::vector<int> D ((size_t) decodedCount);
    for (int j = 0; j < decodedCount; ++j)
        D[(size_t) j] = lowFirstByte (h->data + 6, j);

    auto word = [&D] (int k) { return D[(size_t) k] | (D[(size_t) k + 1] << 8); };
    auto text = [&D] (int first, int count)
    {
        std::array<uint8, 16> bytes{};
        for (int i = 0; i < count; ++i)
            bytes[(size_t) i] = (uint8) D[(size_t) (first + i)];
        return readAscii (bytes.data(), count);
    };

    EffectDump dump;
    dump.bank = h->data[4];
    dump.preset = h->data[5];
    dump.algorithm = D[2];

    if (pcm80)
    {
        dump.name = text (4, 12);
        for (int k = 0; k < 15; ++k)
            dump.type2[(size_t) k] = word (36 + 2 * k);
        for (int i = 0; i < 110; ++i)
        {
            dump.tempo[(size_t) i] = D[(size_t) (66 + 3 * i)] != 0;
            dump.type1[(size_t) i] = word (67 + 3 * i);
        }
        return dump;
    }

    if (word (0) != 1168)
        return std::nullopt;

    dump.name = text (5, 12);
    for (int i = 0; i < 4; ++i)
        dump.keywords[(size_t) i] = D[(size_t) (17 + i)];
    for (int k = 0; k < 32; ++k)
        dump.type2[(size_t) k] = word (31 + 2 * k);
    for (int i = 0; i < 86; ++i)
    {
        dump.tempo[(size_t) i] = D[(size_t) (95 + 3 * i)] != 0;
        dump.type1[(size_t) i] = word (96 + 3 * i);
    }
    return dump;
}

int pcm70DumpOffset (int programType, int parameter, int firmware)
{
    const auto* slot = pcm70Display::spec (programType, parameter, firmware);
    // -1 means the parameter has no place in the dump for this program type and firmware; the dump
    // parser then skips it.
    return slot != nullptr ? slot->dumpOffset : -1;
}

std::optional<EffectDump> parsePCM70EffectDump (const juce::MidiMessage& message, pcm70::Firmware firmware)
{
    // Uses the built-in table lookup; the other overload lets the caller supply a different one.
    return parsePCM70EffectDump (message, firmware, &pcm70DumpOffset);
}

std::optional<EffectDump> parsePCM70EffectDump (const juce::MidiMessage& message, pcm70::Firmware firmware,
                                                PCM70DumpOffsetLookup lookup)
{
    constexpr int nibbleCount = 334;
    constexpr int decodedCount = nibbleCount / 2;

    int size = 0;
    const auto* d = sysExData (message, size);
    if (d == nullptr || size != pcm70DumpSize || d[0] != maker || d[1] != productPCM70 || d[2] >= 0x20 || d[3] > 50)
        return std::nullopt;
    if ((((d[4] & 0x7F) << 7) | (d[5] & 0x7F)) != nibbleCount)
        return std::nullopt;

    int sum = 0;
    for (int i = 0; i < nibbleCount; ++i)
    {
        if (d[6 + i] >= 16)
            return std::nullopt;
        sum += d[6 + i];
    }
    if ((sum & 0x7F) != d[6 + nibbleCount])
        return std::nullopt;

    std::array<int, decodedCount> E{};
    for (int m = 0; m < decodedCount; ++m)
        E[(size_t) m] = (d[6 + 2 * m] << 4) | (d[7 + 2 * m] & 0x0F);

    const int programType = E[0];
    if (programType < 4 || programType > 14 || (programType == 14 && firmware == pcm70::firmware2))
        return std::nullopt;

    EffectDump dump;
    dump.programType = programType;
    dump.algorithm = programType;
    dump.bank = 0;
    dump.preset = d[3];

    std::array<uint8, 14> nameBytes{};
    for (int i = 0; i < 14; ++i)
        nameBytes[(size_t) i] = (uint8) E[(size_t) (3 + i)];
    dump.name = readAscii (nameBytes.data(), 14);

    for (int i = 0; i < 30; ++i)
        dump.type1[(size_t) (60 + i)] = E[(size_t) (17 + i)];

    for (int j = 0; j < 60 && lookup != nullptr; ++j)
    {
        const int off = lookup (programType, j, (int) firmware);
        // A slot outside the decoded bytes would read past the dump: treat it as no record.
        if (off >= 0 && off + 1 < decodedCount)
            dump.type1[(size_t) j] = E[(size_t) off] | ((E[(size_t) off + 1] & 0x03) << 8);
    }
    return dump;
}

} // namespace zelvano::pcm91
