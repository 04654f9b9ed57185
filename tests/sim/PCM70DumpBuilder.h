#pragma once

// Builds PCM 70 program dumps the way the unit sends them, for protocol, engine and editor tests:
// 341 data bytes 06 00 (0x00 | channel) program, length 334 as two 7-bit bytes, 167 decoded bytes as
// nibbles high first, then the sum of the nibbles & 0x7F.

#include "protocol/PCM70Spec.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace zelvano;

namespace pcm70Sim
{

class PCM70DumpBuilder
{
public:
    static constexpr int decodedSize = 167;
    static constexpr int dataSize = 341;
    static constexpr int nameOffset = 3;
    static constexpr int nameLength = 14;
    static constexpr int patchOffset = 17; // parameters 60..89, one plain byte each
    static constexpr int slotOffset = 47;  // slot k of the 10-bit program parameters at 47 + 2k

    explicit PCM70DumpBuilder (int programType = 7, int programNumber = 0)
    {
        bytes.fill (0);
        setProgramType (programType);
        setProgram (programNumber);
        setName ("");
    }

    PCM70DumpBuilder& setProgramType (int type)
    {
        bytes[0] = (uint8_t) type;
        return *this;
    }
    PCM70DumpBuilder& setProgram (int number)
    {
        program = number;
        return *this;
    }
    PCM70DumpBuilder& setChannel (int zeroBased)
    {
        channel = zeroBased & 0x0F;
        return *this;
    }

    // 14 characters, padded with blanks.
    PCM70DumpBuilder& setName (const char* text)
    {
        bool ended = false;
        for (int i = 0; i < nameLength; ++i)
        {
            ended = ended || text[i] == 0;
            bytes[(size_t) (nameOffset + i)] = ended ? (uint8_t) ' ' : (uint8_t) text[i];
        }
        return *this;
    }

    // Patch parameter 60..89 as its plain byte.
    PCM70DumpBuilder& setPatch (int parameter, int value)
    {
        if (parameter >= 60 && parameter <= 89)
            bytes[(size_t) (patchOffset + parameter - 60)] = (uint8_t) value;
        return *this;
    }

    // 10-bit value in dump slot 0..59 (the tables use 0..44).
    PCM70DumpBuilder& setSlot (int slot, int value)
    {
        if (slot >= 0 && slotOffset + 2 * slot + 1 < decodedSize)
            setWordAt (slotOffset + 2 * slot, value);
        return *this;
    }

    // Program parameter 0..59 where the program type's table for that firmware puts it. Returns false
    // (and writes nothing) when the parameter has no description there.
    bool setParameter (int parameter, int value, int firmware)
    {
        const auto* spec = pcm70Display::spec (bytes[0], parameter, firmware);
        if (spec == nullptr)
            return false;
        setWordAt (spec->dumpOffset, value);
        return true;
    }

    // Every described parameter of the program type set to its lowest raw value, so the dump reads
    // like one the unit could send.
    PCM70DumpBuilder& setAllToMinimum (int firmware)
    {
        if (const auto* table = pcm70Display::specTable (bytes[0], firmware))
            for (const auto& r : *table)
                setWordAt (r.dumpOffset, r.min);
        return *this;
    }

    PCM70DumpBuilder& setDecoded (int index, int value)
    {
        if (index >= 0 && index < decodedSize)
            bytes[(size_t) index] = (uint8_t) value;
        return *this;
    }

    const std::array<uint8_t, decodedSize>& decoded() const noexcept { return bytes; }

    // The System Exclusive data without F0 and F7.
    std::vector<uint8_t> data() const
    {
        std::vector<uint8_t> d{
            0x06, 0x00, (uint8_t) channel, (uint8_t) program, (uint8_t) (334 >> 7), (uint8_t) (334 & 0x7F)
        };
        for (auto b : bytes)
        {
            d.push_back ((uint8_t) (b >> 4));
            d.push_back ((uint8_t) (b & 0x0F));
        }
        d.push_back (0);
        fixChecksum (d);
        return d;
    }

    juce::MidiMessage message() const { return toMessage (data()); }

    // Rewrites the closing byte after a test has altered the nibbles.
    static void fixChecksum (std::vector<uint8_t>& d)
    {
        if (d.size() != (size_t) dataSize)
            return;
        int sum = 0;
        for (size_t i = 6; i < 340; ++i)
            sum += d[i];
        d[340] = (uint8_t) (sum & 0x7F);
    }

    static juce::MidiMessage toMessage (const std::vector<uint8_t>& d)
    {
        return juce::MidiMessage::createSysExMessage (d.data(), (int) d.size());
    }

private:
    void setWordAt (int offset, int value)
    {
        bytes[(size_t) offset] = (uint8_t) (value & 0xFF);
        bytes[(size_t) offset + 1] = (uint8_t) ((value >> 8) & 0x03);
    }

    std::array<uint8_t, decodedSize> bytes{};
    int program = 0;
    int channel = 0;
};

} // namespace pcm70Sim
