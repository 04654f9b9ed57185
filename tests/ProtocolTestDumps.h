#pragma once

// Encoders that build program dumps the way a unit sends them, for the protocol and
// discovery tests.

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace protocolTest
{

inline juce::MidiMessage sysEx (const std::vector<int>& bytes)
{
    std::vector<juce::uint8> raw;
    for (auto b : bytes)
        raw.push_back ((juce::uint8) b);
    return juce::MidiMessage::createSysExMessage (raw.data(), (int) raw.size());
}

inline std::vector<int> dataOf (const juce::MidiMessage& m)
{
    std::vector<int> out;
    if (m.isSysEx())
        for (int i = 0; i < m.getSysExDataSize(); ++i)
            out.push_back (m.getSysExData()[i]);
    return out;
}

// Decoded program bytes of a PCM 80/81 (706) or PCM 90/91 (1168) dump.
struct DecodedDump
{
    explicit DecodedDump (bool pcm90Layout) : bytes (pcm90Layout ? 1168u : 706u, 0)
    {
        if (pcm90Layout)
            setWord (0, 1168);
    }

    void setWord (int at, int value)
    {
        bytes[(size_t) at] = value & 0xFF;
        bytes[(size_t) at + 1] = (value >> 8) & 0xFF;
    }

    void setText (int at, const char* text, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes[(size_t) (at + i)] = ' ';
        for (int i = 0; text[i] != 0 && i < width; ++i)
            bytes[(size_t) (at + i)] = (unsigned char) text[i];
    }

    std::vector<int> bytes;
};

// 06 pp dd 02 B P, then each decoded byte as two nibbles (low first), then one closing byte.
inline juce::MidiMessage encodeEffectDump (int product, int device, int bank, int program, const DecodedDump& dump)
{
    std::vector<int> data{ 0x06, product, device, 0x02, bank, program };
    for (auto b : dump.bytes)
    {
        data.push_back (b & 0x0F);
        data.push_back ((b >> 4) & 0x0F);
    }
    data.push_back (0);
    return sysEx (data);
}

// The 167 decoded bytes E of a PCM 70 dump, sent as 334 nibbles high first, with length and checksum.
inline std::vector<int> encodePCM70DumpBytes (int channel, int program, const std::vector<int>& E)
{
    std::vector<int> data{ 0x06, 0x00, channel & 0x0F, program, 334 >> 7, 334 & 0x7F };
    int sum = 0;
    for (size_t m = 0; m < 167; ++m)
    {
        const int b = m < E.size() ? E[m] : 0;
        data.push_back ((b >> 4) & 0x0F);
        data.push_back (b & 0x0F);
        sum += ((b >> 4) & 0x0F) + (b & 0x0F);
    }
    data.push_back (sum & 0x7F);
    return data;
}

} // namespace protocolTest
