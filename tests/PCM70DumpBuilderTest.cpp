/*
 * Checks the simulated PCM 70's dump builder from both sides: the bytes it lays out, and what the
 * real parser reads back from them. A dump is 341 bytes: six of header, 334 nibbles that carry 167
 * bytes, and a checksum. The tests set values through the builder, then decode the nibbles by hand
 * or pass the dump to pcm91::parsePCM70EffectDump with offsetFromTables as its slot lookup.
 * Damaged copies must be refused.
 */
#include "protocol/PCM91SysEx.h"
#include "sim/PCM70DumpBuilder.h"

#include <gtest/gtest.h>

using namespace zelvano;

namespace
{

// Decodes the way the unit's dumps are read, independently of the builder.
std::vector<int> decode (const std::vector<uint8_t>& d)
{
    // Joins two nibbles per byte, high one first, from index 6 on: 0x0A, 0x07 becomes 0xA7. The
    // input must hold at least 340 bytes, as nothing here checks its length.
    std::vector<int> e;
    for (int m = 0; m < 167; ++m)
        e.push_back ((d[(size_t) (6 + 2 * m)] << 4) | (d[(size_t) (7 + 2 * m)] & 0x0F));
    return e;
}

TEST (PCM70DumpBuilder, LayoutHeaderNibblesAndChecksum)
{
    pcm70Sim::PCM70DumpBuilder dump (8, 37);
    dump.setChannel (5).setName ("RICH CHAMBER");
    // Must come before setParameter, or it would put parameter 40 back to its minimum.
    dump.setAllToMinimum (3);
    ASSERT_TRUE (dump.setParameter (40, 818 - 100, 3));
    dump.setPatch (60, 0xA7);

    const auto d = dump.data();
    ASSERT_EQ (d.size(), 341u);
    EXPECT_EQ (d[0], 0x06);
    EXPECT_EQ (d[1], 0x00);
    EXPECT_EQ (d[2], 0x05);
    EXPECT_EQ (d[3], 37);
    // The count is sent as two 7-bit halves, high half first: 2 x 128 + 78 = 334. It covers the
    // nibbles, not the header or checksum.
    EXPECT_EQ (((d[4] & 0x7F) << 7) | (d[5] & 0x7F), 334);

    int sum = 0;
    for (size_t i = 6; i < 340; ++i)
    {
        EXPECT_LT (d[i], 16);
        sum += d[i];
    }
    EXPECT_EQ (d[340], sum & 0x7F);

    const auto e = decode (d);
    EXPECT_EQ (e[0], 8);
    // The name fills 14 characters, padded with spaces. Padding with zeros would end the C string
    // early and fail here.
    EXPECT_EQ (juce::String (std::string (e.begin() + 3, e.begin() + 17).c_str()), "RICH CHAMBER  ");
    EXPECT_EQ (e[17], 0xA7);
    EXPECT_EQ (d[6 + 2 * 17], 0x0A); // high nibble first

    const auto* spec = pcm70Display::spec (8, 40, 3);
    ASSERT_NE (spec, nullptr);
    // A value takes two slots, the low eight bits first and bits 8 and 9 in the next: 718 is 206 +
    // 2 x 256.
    EXPECT_EQ (e[(size_t) spec->dumpOffset] | (e[(size_t) spec->dumpOffset + 1] & 3) << 8, 718);
    const auto* mix = pcm70Display::spec (8, 0, 3);
    EXPECT_EQ (e[(size_t) mix->dumpOffset] | (e[(size_t) mix->dumpOffset + 1] & 3) << 8, 462);

    const auto message = dump.message();
    ASSERT_TRUE (message.isSysEx());
    // JUCE leaves the F0 and F7 framing out of this size, so it equals the size of data().
    EXPECT_EQ (message.getSysExDataSize(), 341);
}

TEST (PCM70DumpBuilder, UndescribedParameterIsNotWritten)
{
    pcm70Sim::PCM70DumpBuilder dump (14, 0);
    EXPECT_FALSE (dump.setParameter (3, 500, 2));
    EXPECT_TRUE (dump.setParameter (3, 500, 3));
    pcm70Sim::PCM70DumpBuilder other (7, 0);
    EXPECT_FALSE (other.setParameter (45, 500, 3));
    // Comparing with a fresh builder shows that the refused write changed no byte, checksum
    // included.
    EXPECT_EQ (other.data(), pcm70Sim::PCM70DumpBuilder (7, 0).data());
}

TEST (PCM70DumpBuilder, FixChecksumAfterEditingNibbles)
{
    auto d = pcm70Sim::PCM70DumpBuilder (4, 1).data();
    // Index 100 is inside the nibble area, so the old checksum no longer has to match; 0x0F is
    // still a legal nibble.
    d[100] = 0x0F;
    pcm70Sim::PCM70DumpBuilder::fixChecksum (d);
    int sum = 0;
    for (size_t i = 6; i < 340; ++i)
        sum += d[i];
    EXPECT_EQ (d[340], sum & 0x7F);
}

// Slot lookup handed to the parser; -1 tells it that the parameter has no description.
int offsetFromTables (int programType, int parameter, int firmware)
{
    const auto* spec = pcm70Display::spec (programType, parameter, firmware);
    return spec != nullptr ? spec->dumpOffset : -1;
}

// The parser takes the builder's dumps and reads every described parameter back from its slot.
TEST (PCM70DumpBuilder, ParserReadsBuiltDumpsBack)
{
    for (int firmware : { 2, 3 })
        for (int type = 4; type <= 14; ++type)
        {
            SCOPED_TRACE ("type " + std::to_string (type) + " firmware " + std::to_string (firmware));
            pcm70Sim::PCM70DumpBuilder dump (type, 12);
            dump.setName ("TEST PROGRAM");
            // Each value depends on its parameter number, so mixed-up slots are likely to show.
            // The remainder keeps it within the limits: with 10 to 12, number 7 gives 10 + 7 % 3 =
            // 11.
            if (const auto* table = pcm70Display::specTable (type, firmware))
                for (const auto& r : *table)
                    dump.setParameter (r.number, r.min + (r.number % (r.max - r.min + 1)), firmware);
            for (int p = 60; p <= 89; ++p)
                dump.setPatch (p, p - 50);

            const auto parsed =
                pcm91::parsePCM70EffectDump (dump.message(), (pcm70::Firmware) firmware, &offsetFromTables);
            // This pair has no parameter table, so the parser must refuse the dump and there is
            // nothing to compare.
            if (type == 14 && firmware == 2)
            {
                EXPECT_FALSE (parsed.has_value());
                continue;
            }
            ASSERT_TRUE (parsed.has_value());
            EXPECT_EQ (parsed->programType, type);
            EXPECT_EQ (parsed->preset, 12);
            for (int n = 0; n < 60; ++n)
            {
                const auto* r = pcm70Display::spec (type, n, firmware);
                // Parameters without a description must read as 0.
                EXPECT_EQ (parsed->type1[(size_t) n], r != nullptr ? r->min + (n % (r->max - r->min + 1)) : 0) << n;
            }
            for (int p = 60; p <= 89; ++p)
                EXPECT_EQ (parsed->type1[(size_t) p], p - 50);
        }
}

TEST (PCM70DumpBuilder, ParserRejectsBrokenDumps)
{
    const auto good = pcm70Sim::PCM70DumpBuilder (7, 3).data();
    // The intact dump has to pass first, so that the refusals below can be put down to the damage.
    ASSERT_TRUE (
        pcm91::parsePCM70EffectDump (pcm70Sim::PCM70DumpBuilder::toMessage (good), pcm70::firmware3, &offsetFromTables)
            .has_value());

    auto badChecksum = good;
    badChecksum[340] = (uint8_t) ((badChecksum[340] + 1) & 0x7F);
    auto badNibble = good;
    badNibble[50] = 0x10;
    // The checksum is made right again, so the value above 15 is the one thing left to refuse.
    pcm70Sim::PCM70DumpBuilder::fixChecksum (badNibble);
    auto shortDump = good;
    shortDump.pop_back();
    for (const auto* d : { &badChecksum, &badNibble, &shortDump })
        EXPECT_FALSE (pcm91::parsePCM70EffectDump (pcm70Sim::PCM70DumpBuilder::toMessage (*d), pcm70::firmware3,
                                                   &offsetFromTables)
                          .has_value());
}

} // namespace
