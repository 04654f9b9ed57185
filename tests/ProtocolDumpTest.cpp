/*
 * Checks how SysEx effect dumps are decoded, with one parser for the PCM 80/81 and PCM 90/91
 * layouts and another for the PCM 70. The tests fill an unpacked byte image at fixed offsets, let
 * shared helpers encode it, then parse the message and compare fields. Rejection tests show that a
 * good dump parses and then damage copies of it. The PCM 70 parser also takes a firmware and a
 * slot lookup, which a small fake supplies here.
 */
#include <gtest/gtest.h>

#include "protocol/PCM91SysEx.h"
#include "ProtocolTestDumps.h"

using namespace zelvano;

using namespace protocolTest;

TEST (ProtocolDump, PCM80Layout)
{
    DecodedDump d (false);
    d.bytes[2] = 7; // algorithm
    // The name field covers bytes 4 to 15. Its leading blanks must be trimmed, as the parsed name
    // is plain "Big Hall".
    d.setText (4, "  Big Hall", 12);
    for (int k = 0; k < 15; ++k)
        d.setWord (36 + 2 * k, 1000 + k);
    // Each type 1 record is a tempo flag followed by a word. Parameter 2 has its flag at 72 and
    // its value 600 at 73; the last record, 109, starts at 393.
    for (int i = 0; i < 110; ++i)
    {
        d.bytes[(size_t) (66 + 3 * i)] = (i % 3 == 0) ? 1 : 0;
        d.setWord (67 + 3 * i, 300 * i);
    }

    for (int product : { 0x07, 0x10 })
    {
        auto dump = pcm91::parseEffectDump (encodeEffectDump (product, 0, 2, 33, d));
        ASSERT_TRUE (dump.has_value()) << product;
        EXPECT_EQ (dump->bank, 2);
        EXPECT_EQ (dump->preset, 33);
        EXPECT_EQ (dump->algorithm, 7);
        EXPECT_EQ (dump->programType, 0);
        EXPECT_EQ (dump->name, "Big Hall");
        // Nothing is written for the keywords or for the last 17 of the 32 type 2 entries, so the
        // parser must leave them at zero.
        EXPECT_EQ (dump->keywords, (std::array<int, 4>{}));
        for (int k = 0; k < 32; ++k)
            EXPECT_EQ (dump->type2[(size_t) k], k < 15 ? 1000 + k : 0) << k;
        for (int i = 0; i < 110; ++i)
        {
            EXPECT_EQ (dump->type1[(size_t) i], 300 * i) << i;
            EXPECT_EQ (dump->tempo[(size_t) i], i % 3 == 0) << i;
        }
    }
}

TEST (ProtocolDump, PCM90Layout)
{
    DecodedDump d (true);
    d.bytes[2] = 12;
    d.setText (5, "Vocal Plate", 12);
    for (int i = 0; i < 4; ++i)
        d.bytes[(size_t) (17 + i)] = 60 + i; // kept as sent, not limited to 49
    for (int k = 0; k < 32; ++k)
        d.setWord (31 + 2 * k, 50 * k + 1);
    // Values run down from 65535, so a word read as signed would come out negative. The flag value
    // 2 rules out a tempo test that compares with 1.
    for (int i = 0; i < 86; ++i)
    {
        d.bytes[(size_t) (95 + 3 * i)] = (i == 4 || i == 85) ? 2 : 0;
        d.setWord (96 + 3 * i, 65535 - i);
    }

    auto dump = pcm91::parseEffectDump (encodeEffectDump (0x11, 0, 1, 49, d));
    ASSERT_TRUE (dump.has_value());
    EXPECT_EQ (dump->bank, 1);
    EXPECT_EQ (dump->preset, 49);
    EXPECT_EQ (dump->algorithm, 12);
    EXPECT_EQ (dump->name, "Vocal Plate");
    EXPECT_EQ (dump->keywords, (std::array<int, 4>{ 60, 61, 62, 63 }));
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ (dump->type2[(size_t) k], 50 * k + 1) << k;
    for (int i = 0; i < 110; ++i)
    {
        EXPECT_EQ (dump->type1[(size_t) i], i < 86 ? 65535 - i : 0) << i;
        EXPECT_EQ (dump->tempo[(size_t) i], i == 4 || i == 85) << i;
    }
}

TEST (ProtocolDump, MalformedDumpsRejected)
{
    DecodedDump pcm90 (true);
    auto good = dataOf (encodeEffectDump (0x08, 0, 0, 0, pcm90));
    ASSERT_TRUE (pcm91::parseEffectDump (sysEx (good)).has_value());

    auto shortDump = good;
    shortDump.pop_back();
    EXPECT_FALSE (pcm91::parseEffectDump (sysEx (shortDump)).has_value());

    // The first word of the body holds a length that the parser checks. Only that word is wrong
    // here.
    DecodedDump wrongLength (true);
    wrongLength.setWord (0, 1167);
    EXPECT_FALSE (pcm91::parseEffectDump (encodeEffectDump (0x11, 0, 0, 0, wrongLength)).has_value());

    // A PCM 80 sized dump under a PCM 90 product is far too short.
    DecodedDump pcm80 (false);
    EXPECT_TRUE (pcm91::parseEffectDump (encodeEffectDump (0x07, 0, 0, 0, pcm80)).has_value());
    EXPECT_FALSE (pcm91::parseEffectDump (encodeEffectDump (0x08, 0, 0, 0, pcm80)).has_value());

    auto pcm80Short = dataOf (encodeEffectDump (0x10, 0, 0, 0, pcm80));
    pcm80Short.pop_back();
    EXPECT_FALSE (pcm91::parseEffectDump (sysEx (pcm80Short)).has_value());

    // Not a dump type, and a PCM 70 dump measured against the PCM 90/91 layout.
    auto notDump = good;
    // The message type sits at data[3], and 0x0B is that of a parameter value.
    notDump[3] = 0x0B;
    EXPECT_FALSE (pcm91::parseEffectDump (sysEx (notDump)).has_value());
    std::vector<int> E (167, 0);
    E[0] = 4;
    EXPECT_FALSE (pcm91::parseEffectDump (sysEx (encodePCM70DumpBytes (0, 3, E))).has_value());
}

//==============================================================================
namespace
{
// Stand-in for the PCM 70 tables: program type 4 has parameters 0..44 in slots 0..44,
// parameter 50 points past the dump, every other type has none.
int fakeSlots (int programType, int parameter, int firmware)
{
    if (programType != 4 || firmware != 3)
        return -1;
    // The image has 167 bytes, so 166 is its last index and the second byte of a value there would
    // lie outside. Checking only the first byte would let it through.
    if (parameter == 50)
        return 166;
    return parameter < 45 ? 47 + 2 * parameter : -1;
}

std::vector<int> pcm70Bytes (int programType = 4)
{
    std::vector<int> E (167, 0);
    E[0] = programType;
    const char* name = " Small Room   ";
    for (int i = 0; i < 14; ++i)
        E[(size_t) (3 + i)] = (unsigned char) name[i];
    for (int i = 0; i < 30; ++i)
        E[(size_t) (17 + i)] = 100 + i;
    // Values are stored low byte first. For k = 13 the value is 263, or 0x107: low byte 0x07, high
    // byte 0x01 | 0xFC = 0xFD. Keeping the two lowest bits of the high byte gives 263 back.
    for (int k = 0; k < 45; ++k)
    {
        const int value = 20 * k + 3;
        E[(size_t) (47 + 2 * k)] = value & 0xFF;
        E[(size_t) (48 + 2 * k)] = (value >> 8) | 0xFC; // bits above the 10-bit value are ignored
    }
    // Parameter 50 points at this byte, so a partial read would show up as a nonzero result.
    E[166] = 0x55;
    return encodePCM70DumpBytes (5, 12, E);
}
} // namespace

TEST (ProtocolPCM70Dump, DecodesThroughSlotLookup)
{
    auto dump = pcm91::parsePCM70EffectDump (sysEx (pcm70Bytes()), pcm70::firmware3, &fakeSlots);
    ASSERT_TRUE (dump.has_value());
    EXPECT_EQ (dump->programType, 4);
    EXPECT_EQ (dump->algorithm, 4);
    EXPECT_EQ (dump->bank, 0);
    EXPECT_EQ (dump->preset, 12);
    EXPECT_EQ (dump->name, "Small Room");
    // Entries 0 to 59 of type1 come through the slot lookup, while 60 to 89 are the 30 patch
    // parameter bytes, which need no lookup.
    for (int j = 0; j < 45; ++j)
        EXPECT_EQ (dump->type1[(size_t) j], 20 * j + 3) << j;
    for (int j = 45; j < 60; ++j)
        EXPECT_EQ (dump->type1[(size_t) j], 0) << j; // no record, or a slot past the dump
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (dump->type1[(size_t) (60 + i)], 100 + i);
    EXPECT_EQ (std::count (dump->tempo.begin(), dump->tempo.end(), true), 0);
    EXPECT_EQ (dump->type2, (std::array<int, 32>{}));

    // Without a lookup (or before the tables are wired) only the patch parameters are filled.
    auto bare = pcm91::parsePCM70EffectDump (sysEx (pcm70Bytes()), pcm70::firmware3, nullptr);
    ASSERT_TRUE (bare.has_value());
    EXPECT_EQ (bare->type1[0], 0);
    EXPECT_EQ (bare->type1[60], 100);
}

TEST (ProtocolPCM70Dump, MalformedRejected)
{
    const auto good = pcm70Bytes();
    // Six leading bytes, 167 * 2 = 334 nibbles and the checksum at index 340 make 341.
    ASSERT_EQ (good.size(), 341u);
    ASSERT_TRUE (pcm91::parsePCM70EffectDump (sysEx (good), pcm70::firmware3, &fakeSlots).has_value());

    struct Case
    {
        const char* what;
        std::vector<int> data;
    };
    auto with = [&good] (size_t at, int value)
    {
        auto d = good;
        d[at] = value;
        return d;
    };
    auto sized = [&good] (size_t n)
    {
        auto d = good;
        d.resize (n, 0);
        return d;
    };
    auto nibble16 = good;
    nibble16[100] = 0x10;
    nibble16[340] = (nibble16[340] + 0x10) & 0x7F; // checksum still right: only the nibble is wrong

    // The length field counts nibbles, so 334 is right and lowering byte 5 by one declares 333.
    const Case cases[] = {
        { "nibble of 0x10", nibble16 },
        { "wrong checksum", with (340, (good[340] + 1) & 0x7F) },
        { "length 333", with (5, good[5] - 1) },
        { "program 51", with (3, 51) },
        { "command 0x20", with (2, 0x20) },
        { "other product", with (1, 0x11) },
        { "size 340", sized (340) },
        { "size 342", sized (342) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (pcm91::parsePCM70EffectDump (sysEx (c.data), pcm70::firmware3, &fakeSlots).has_value()) << c.what;

    // Program 50 is the highest one accepted. The checksum is unchanged although the program was
    // 12, so the sum does not cover the program byte.
    EXPECT_TRUE (pcm91::parsePCM70EffectDump (sysEx (with (3, 50)), pcm70::firmware3, &fakeSlots).has_value());
}

TEST (ProtocolPCM70Dump, ProgramTypeRange)
{
    struct Case
    {
        int programType;
        bool onFirmware2, onFirmware3;
    };
    // The rows sit on the edges of the range: 4 and 13 parse under both firmwares, 14 only under
    // firmware 3, and 3 and 15 under neither.
    const Case cases[] = {
        { 3, false, false }, { 4, true, true }, { 13, true, true }, { 14, false, true }, { 15, false, false }
    };
    for (const auto& c : cases)
    {
        const auto m = sysEx (pcm70Bytes (c.programType));
        EXPECT_EQ (pcm91::parsePCM70EffectDump (m, pcm70::firmware2).has_value(), c.onFirmware2) << c.programType;
        EXPECT_EQ (pcm91::parsePCM70EffectDump (m, pcm70::firmware3).has_value(), c.onFirmware3) << c.programType;
    }
}
