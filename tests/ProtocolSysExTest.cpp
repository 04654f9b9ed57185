/*
 * Checks the SysEx layer in both directions: builders that turn arguments into messages, the
 * shared header parser, and typed parsers that pick fields out of replies. Expected bytes are
 * listed without F0 and F7, and two helpers convert between such lists and JUCE messages. Builders
 * force arguments into range, while parsers return an empty optional for a message of the wrong
 * size, type or product. The last tests apply the 7-bit rule to both sides.
 */
#include <gtest/gtest.h>

#include "protocol/PCM91SysEx.h"
#include "ProtocolTestDumps.h"

#include <type_traits>

using namespace zelvano;

// Tells at compile time whether parseHeader can be called with an M. This general form says no;
// the specialisation is chosen only if the call is well formed, because a failed substitution
// inside void_t drops it without an error.
template <typename M, typename = void> struct HeaderParsable : std::false_type
{
};
template <typename M>
struct HeaderParsable<M, std::void_t<decltype (pcm91::parseHeader (std::declval<M>()))>> : std::true_type
{
};

using protocolTest::dataOf;
using protocolTest::sysEx;

namespace
{
struct BuilderCase
{
    const char* what;
    juce::MidiMessage message;
    std::vector<int> data;
};

// PCM 80 to 91 messages start with 0x06, product, device and type; a request has type 0x7F and
// names the wanted type in the next byte. PCM 70 messages pack a command and the channel into the
// third byte, so command 0x30 on channel 2 gives 0x32.
std::vector<BuilderCase> builderCases()
{
    using namespace pcm91;
    // Arguments are clamped, not masked: device 200 becomes 0x7F, where masking would give 0x48.
    // The PCM 70 channel is the exception, as 0x1F keeps its low nibble 0x0F. Sixteen-bit values
    // go out as four nibbles, lowest first, so 0x1234 is sent as 4, 3, 2, 1. The PCM 70 uses two
    // 7-bit bytes, high part first: 1000 = 7 * 128 + 104 gives 0x07, 0x68, and 2000 is limited to
    // 1023.
    return {
        { "program dump request, edit buffer",
          makeDataRequest (0x11, 3, 0x02, { 0x7F, 0x7F, 0, 0, 0 }),
          { 0x06, 0x11, 0x03, 0x7F, 0x02, 0x7F, 0x7F, 0x00, 0x00, 0x00 } },
        { "display request",
          makeDataRequest (0x07, 0, 0x17, { 1, 42, 0, 0, 0 }),
          { 0x06, 0x07, 0x00, 0x7F, 0x17, 0x01, 0x2A, 0x00, 0x00, 0x00 } },
        { "request bytes kept 7-bit",
          makeDataRequest (0x11, 200, 0x90, { 0x80, 0xFF, 1, 2, 3 }),
          { 0x06, 0x11, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x01, 0x02, 0x03 } },
        { "parameter value nibbles",
          makeParameterValue (0x11, 5, 1, 12, 0x1234, false),
          { 0x06, 0x11, 0x05, 0x0B, 0x01, 0x0C, 0x00, 0x04, 0x03, 0x02, 0x01 } },
        { "parameter value tempo",
          makeParameterValue (0x08, 0, 0, 3, 7, true),
          { 0x06, 0x08, 0x00, 0x0B, 0x00, 0x03, 0x01, 0x07, 0x00, 0x00, 0x00 } },
        { "parameter value above range",
          makeParameterValue (0x11, 0, 3, 200, 70000, false),
          { 0x06, 0x11, 0x00, 0x0B, 0x02, 0x7F, 0x00, 0x0F, 0x0F, 0x0F, 0x0F } },
        { "parameter value below range",
          makeParameterValue (0x11, 0, -1, -4, -5, false),
          { 0x06, 0x11, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 } },
        { "custom control PCM 80 ignores control",
          makeCustomControlValue (0x07, 2, 3, 99),
          { 0x06, 0x07, 0x02, 0x23, 0x63 } },
        { "custom control PCM 81 ignores control",
          makeCustomControlValue (0x10, 2, 3, 200),
          { 0x06, 0x10, 0x02, 0x23, 0x7F } },
        { "custom control PCM 90", makeCustomControlValue (0x08, 1, 3, 10), { 0x06, 0x08, 0x01, 0x23, 0x03, 0x0A } },
        { "custom control PCM 91 clamped",
          makeCustomControlValue (0x11, 1, 9, -2),
          { 0x06, 0x11, 0x01, 0x23, 0x04, 0x00 } },
        { "preset recall", makePresetRecallMessage (0x11, 3, 2, 49), { 0x06, 0x11, 0x03, 0x15, 0x02, 0x31 } },
        { "preset recall clamped", makePresetRecallMessage (0x08, 0, 300, -1), { 0x06, 0x08, 0x00, 0x15, 0x7F, 0x00 } },
        { "keyword dump clamped",
          makeKeywordDump (0x11, 0, { 0, 49, 50, -1 }),
          { 0x06, 0x11, 0x00, 0x1D, 0x00, 0x31, 0x31, 0x00 } },
        { "PCM 70 parameter clamped", makePCM70ParameterValue (3, 95, 1000), { 0x06, 0x00, 0x23, 0x59, 0x07, 0x68 } },
        { "PCM 70 parameter channel low nibble",
          makePCM70ParameterValue (0x1F, 0, 2000),
          { 0x06, 0x00, 0x2F, 0x00, 0x07, 0x7F } },
        { "PCM 70 current program ignores program",
          makePCM70EffectRequest (2, true, 17),
          { 0x06, 0x00, 0x32, 0x60, 0x32 } },
        { "PCM 70 stored program clamped", makePCM70EffectRequest (2, false, 60), { 0x06, 0x00, 0x32, 0x61, 0x31 } },
    };
}
} // namespace

TEST (ProtocolBuilders, BytesAsSent)
{
    for (const auto& c : builderCases())
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.message.isSysEx());
        EXPECT_EQ (dataOf (c.message), c.data);
        const auto* raw = c.message.getRawData();
        EXPECT_EQ (raw[0], 0xF0);
        EXPECT_EQ (raw[c.message.getRawDataSize() - 1], 0xF7);
    }
}

TEST (ProtocolBuilders, ParameterValueRoundTrips)
{
    // The values sit on nibble borders: 15 fills the lowest nibble, 16 moves to the second, 4096
    // uses only the top one and 65535 fills all four. The lowest bit doubles as the tempo flag, so
    // both states occur.
    for (int value : { 0, 1, 15, 16, 255, 4096, 65535 })
    {
        auto parsed = pcm91::parseParameterValue (pcm91::makeParameterValue (0x11, 0, 2, 127, value, value & 1));
        ASSERT_TRUE (parsed.has_value()) << value;
        EXPECT_EQ (parsed->value, value);
        EXPECT_EQ (parsed->type, 2);
        EXPECT_EQ (parsed->offset, 127);
        EXPECT_EQ (parsed->tempo, (value & 1) != 0);
    }
}

TEST (ProtocolText, ReadAsciiBlanksAndTrims)
{
    // Codes outside printable ASCII are read as blanks. Outer blanks are trimmed and inner ones
    // stay, so the 0x7F between R and o leaves a space.
    const juce::uint8 bytes[] = { 0x00, ' ', 'R', 0x7F, 'o', 0x80, 'm', ' ', 0x1F };
    EXPECT_EQ (pcm91::readAscii (bytes, 9), "R o m");
    const juce::uint8 blanks[] = { 0x00, 0x01, ' ', 0xFF };
    EXPECT_EQ (pcm91::readAscii (blanks, 4), "");
    EXPECT_EQ (pcm91::readAscii (nullptr, 4), "");
}

TEST (ProtocolText, Nibble16UsesLowNibblesOnly)
{
    // The low nibbles are F, 0, 3 and A, lowest first, which gives 0xA30F. The PCM 70 dump parser
    // is stricter and refuses a nibble byte of 0x10.
    const juce::uint8 bytes[] = { 0x7F, 0x10, 0x23, 0x4A };
    EXPECT_EQ (pcm91::decodeNibble16 (bytes), 0xA30F);
}

//==============================================================================
struct HeaderCase
{
    const char* what;
    std::vector<int> data;
    bool accepted;
    int device, type;
};

TEST (ProtocolHeader, Rules)
{
    // For product 0x00 the device is the low nibble of data[2], and the high nibble decides the
    // type. Command 3 takes it from data[3], so 0x33, 0x60 is device 3 with type 0x60; command 2
    // gives 0x20; commands 0 and 1 both give 0x02; command 4 is refused.
    const HeaderCase cases[] = {
        { "PCM 91", { 0x06, 0x11, 0x05, 0x0B }, true, 5, 0x0B },
        { "PCM 80 broadcast device", { 0x06, 0x07, 0x7F, 0x7C }, true, 0x7F, 0x7C },
        { "PCM 81", { 0x06, 0x10, 0x00, 0x02 }, true, 0, 0x02 },
        { "PCM 90", { 0x06, 0x08, 0x01, 0x17 }, true, 1, 0x17 },
        { "PCM 70 request form", { 0x06, 0x00, 0x33, 0x60 }, true, 3, 0x60 },
        { "PCM 70 parameter", { 0x06, 0x00, 0x2A, 0x10, 0, 0 }, true, 10, 0x20 },
        { "PCM 70 dump 0x0n", { 0x06, 0x00, 0x04, 0x01 }, true, 4, 0x02 },
        { "PCM 70 dump 0x1n", { 0x06, 0x00, 0x1F, 0x01 }, true, 15, 0x02 },
        { "PCM 70 command 0x40", { 0x06, 0x00, 0x40, 0x01 }, false, 0, 0 },
        { "product 0x09", { 0x06, 0x09, 0x00, 0x0B }, false, 0, 0 },
        { "product 0x12", { 0x06, 0x12, 0x00, 0x0B }, false, 0, 0 },
        { "product 0x01", { 0x06, 0x01, 0x00, 0x0B }, false, 0, 0 },
        { "other maker", { 0x07, 0x11, 0x00, 0x0B }, false, 0, 0 },
        { "too short", { 0x06, 0x11, 0x00 }, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = sysEx (c.data);
        auto h = pcm91::parseHeader (m);
        ASSERT_EQ (h.has_value(), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ (h->product, c.data[1]);
        EXPECT_EQ (h->device, c.device);
        EXPECT_EQ (h->type, c.type);
        EXPECT_EQ (h->size, (int) c.data.size());
        // This compares pointers: the header refers to the message's own buffer and holds no copy,
        // so its data must not be used after the message is gone.
        EXPECT_EQ (h->data, m.getSysExData());
    }

    const auto noteOn = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    EXPECT_FALSE (pcm91::parseHeader (noteOn).has_value());
    // A header cannot be taken from a temporary message: its data pointer would dangle.
    static_assert (!HeaderParsable<juce::MidiMessage&&>::value && HeaderParsable<const juce::MidiMessage&>::value);
}

//==============================================================================
namespace
{
// Appends a text field of fixed width, padded with blanks on the right and cut if the text is
// longer. Calls can be nested to lay fields one after another.
std::vector<int> spaced (std::vector<int> head, const char* text, int width)
{
    for (int i = 0; i < width; ++i)
        head.push_back (' ');
    // head has already grown by width here. With 6 leading bytes and width 20, the text starts at
    // 26 - 20 = 6.
    for (int i = 0; text[i] != 0 && i < width; ++i)
        head[head.size() - (size_t) width + (size_t) i] = (unsigned char) text[i];
    return head;
}

// Builds a 37-byte parameter spec reply: 7 leading bytes with the flags fixed at 5, two 12-byte
// texts, four nibbles for the maximum, lowest first, and two list bytes.
std::vector<int> specBytes (int product, int type, int offset, const char* row, const char* name, int max, int listId,
                            int listIndex)
{
    auto d = spaced (spaced ({ 0x06, product, 0, 0x16, type, offset, 0x05 }, row, 12), name, 12);
    for (int shift : { 0, 4, 8, 12 })
        d.push_back ((max >> shift) & 0x0F);
    d.push_back (listId);
    d.push_back (listIndex);
    return d;
}
} // namespace

TEST (ProtocolParsers, ParameterValue)
{
    // Byte 6 is the tempo flag, and 2 counts as set. The low nibbles of the last four bytes are F,
    // E, 0 and 3, giving 0x30EF.
    auto p = pcm91::parseParameterValue (sysEx ({ 0x06, 0x08, 0x00, 0x0B, 1, 9, 0x02, 0x1F, 0x0E, 0x00, 0x03 }));
    ASSERT_TRUE (p.has_value());
    EXPECT_EQ (p->type, 1);
    EXPECT_EQ (p->offset, 9);
    EXPECT_TRUE (p->tempo);
    EXPECT_EQ (p->value, 0x30EF);

    EXPECT_FALSE (pcm91::parseParameterValue (sysEx ({ 0x06, 0x08, 0x00, 0x0B, 1, 9, 0, 1, 2, 3 })).has_value());
    EXPECT_FALSE (pcm91::parseParameterValue (sysEx ({ 0x06, 0x08, 0x00, 0x17, 1, 9, 0, 1, 2, 3, 4 })).has_value());
}

TEST (ProtocolParsers, PCM70ParameterValue)
{
    struct Case
    {
        std::vector<int> data;
        bool accepted;
        int offset, value;
    };
    // A value needs exactly six bytes, a parameter of at most 89 and a high part of at most 7,
    // which keeps the result within 7 * 128 + 127 = 1023.
    const Case cases[] = {
        { { 0x06, 0x00, 0x23, 0x59, 0x07, 0x68 }, true, 89, 1000 },
        { { 0x06, 0x00, 0x2F, 0x00, 0x00, 0x05 }, true, 0, 5 },
        { { 0x06, 0x00, 0x23, 0x5A, 0x00, 0x00 }, false, 0, 0 },       // parameter 90
        { { 0x06, 0x00, 0x23, 0x10, 0x08, 0x00 }, false, 0, 0 },       // high part 8
        { { 0x06, 0x00, 0x33, 0x10, 0x01, 0x00 }, false, 0, 0 },       // request, not a value
        { { 0x06, 0x00, 0x23, 0x10, 0x01 }, false, 0, 0 },             // 5 bytes
        { { 0x06, 0x00, 0x23, 0x10, 0x01, 0x00, 0x00 }, false, 0, 0 }, // 7 bytes
        { { 0x06, 0x07, 0x23, 0x10, 0x01, 0x00 }, false, 0, 0 },       // other product
    };
    for (const auto& c : cases)
    {
        auto p = pcm91::parsePCM70ParameterValue (sysEx (c.data));
        ASSERT_EQ (p.has_value(), c.accepted) << c.data[3];
        if (!c.accepted)
            continue;
        EXPECT_EQ (p->type, 1);
        EXPECT_EQ (p->offset, c.offset);
        EXPECT_EQ (p->value, c.value);
        EXPECT_FALSE (p->tempo);
    }
}

TEST (ProtocolParsers, ParameterDisplay)
{
    auto bytes = spaced ({ 0x06, 0x11, 0x00, 0x17, 1, 4 }, "  1.20 s", 20);
    // Bytes 6 and 25 are the two ends of the 20-byte field. Unprintable codes there must be read
    // as blanks and trimmed away.
    bytes[6] = 0x00;
    bytes[25] = 0x7F;
    auto p = pcm91::parseParameterDisplay (sysEx (bytes));
    ASSERT_TRUE (p.has_value());
    EXPECT_EQ (p->type, 1);
    EXPECT_EQ (p->offset, 4);
    EXPECT_EQ (p->text, "1.20 s");

    auto blank = spaced ({ 0x06, 0x11, 0x00, 0x17, 1, 4 }, "", 20);
    EXPECT_EQ (pcm91::parseParameterDisplay (sysEx (blank))->text, "");

    blank.pop_back();
    EXPECT_FALSE (pcm91::parseParameterDisplay (sysEx (blank)).has_value());
}

TEST (ProtocolParsers, ParameterSpec)
{
    auto s = pcm91::parseParameterSpec (sysEx (specBytes (0x11, 1, 5, "Reverb", "Decay \"A\"", 0xBEEF, 3, 9)));
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->type, 1);
    EXPECT_EQ (s->offset, 5);
    EXPECT_EQ (s->flags, 5);
    EXPECT_EQ (s->row, "Reverb");
    EXPECT_EQ (s->name, "Decay \"A\"");
    EXPECT_EQ (s->max_value, 0xBEEF);
    EXPECT_EQ (s->dest_list_id, 3);
    EXPECT_EQ (s->dest_list_index, 9);

    // 0x7F in a list byte means none and is reported as -1. Its neighbour 0x7E, tested next, is
    // still an ordinary id, and index 0 is a real index.
    auto none = pcm91::parseParameterSpec (sysEx (specBytes (0x11, 0, 0, "", "", 0, 0x7F, 0x7F)));
    ASSERT_TRUE (none.has_value());
    EXPECT_EQ (none->dest_list_id, -1);
    EXPECT_EQ (none->dest_list_index, -1);
    EXPECT_EQ (none->row, "");

    auto edge = pcm91::parseParameterSpec (sysEx (specBytes (0x11, 0, 0, "", "", 0, 0x7E, 0x00)));
    EXPECT_EQ (edge->dest_list_id, 0x7E);
    EXPECT_EQ (edge->dest_list_index, 0);

    auto shortSpec = specBytes (0x11, 1, 5, "Reverb", "Decay", 1, 0, 0);
    shortSpec.pop_back();
    EXPECT_FALSE (pcm91::parseParameterSpec (sysEx (shortSpec)).has_value());
}

TEST (ProtocolParsers, CustomControlNameAndKeywords)
{
    // Name in data[5..24]; the reply carries one byte more, which is required but not read.
    auto nameBytes = spaced ({ 0x06, 0x08, 0x00, 0x1C, 2 }, "Room Size", 20);
    // Brings the reply to the required 5 + 20 + 1 = 26 bytes. The X must not turn up in the name.
    nameBytes.push_back ('X');
    auto c = pcm91::parseCustomControlName (sysEx (nameBytes));
    ASSERT_TRUE (c.has_value());
    EXPECT_EQ (c->index, 2);
    EXPECT_EQ (c->name, "Room Size");
    nameBytes.pop_back();
    EXPECT_FALSE (pcm91::parseCustomControlName (sysEx (nameBytes)).has_value());

    // Keywords above 49 are limited to 49 here, whereas those inside an effect dump are kept as
    // sent.
    auto k = pcm91::parseKeywordDump (sysEx ({ 0x06, 0x11, 0x00, 0x1D, 0, 49, 0x7F, 50 }));
    ASSERT_TRUE (k.has_value());
    EXPECT_EQ (k->keywords, (std::array<int, 4>{ 0, 49, 49, 49 }));
    EXPECT_FALSE (pcm91::parseKeywordDump (sysEx ({ 0x06, 0x11, 0x00, 0x1D, 0, 1, 2 })).has_value());
}

TEST (ProtocolParsers, TypedParsersRejectOtherKinds)
{
    // The right sizes but the wrong type, product or maker: nothing parses.
    const std::vector<std::vector<int>> others = {
        spaced ({ 0x06, 0x11, 0x00, 0x17, 1, 4 }, "text", 40), // display, long
        spaced ({ 0x06, 0x12, 0x00, 0x16, 1, 4 }, "text", 40), // product 0x12
        spaced ({ 0x06, 0x00, 0x23, 0x16, 1, 4 }, "text", 40), // PCM 70 parameter form
        spaced ({ 0x05, 0x11, 0x00, 0x16, 1, 4 }, "text", 40), // other maker
    };
    // At 46 bytes this message is long enough for all three parsers, so its type 0x17 is what
    // makes them refuse it.
    EXPECT_FALSE (pcm91::parseParameterSpec (sysEx (others[0])).has_value());
    EXPECT_FALSE (pcm91::parseParameterValue (sysEx (others[0])).has_value());
    EXPECT_FALSE (pcm91::parseKeywordDump (sysEx (others[0])).has_value());
    // Product 0x12 and maker 0x05 already fail in the header. The PCM 70 row passes that, but
    // command 2 makes its type 0x20 in spite of the 0x16 in data[3].
    for (size_t i = 1; i < others.size(); ++i)
        EXPECT_FALSE (pcm91::parseParameterSpec (sysEx (others[i])).has_value()) << i;

    // A PCM 70 request form whose data[3] is the wanted type does reach the typed parsers.
    EXPECT_TRUE (pcm91::parseParameterSpec (sysEx (spaced ({ 0x06, 0x00, 0x30, 0x16, 1, 4 }, "x", 40))).has_value());
}

TEST (ProtocolSysExBuilders, EveryDataByteIsSevenBitWhateverTheArguments)
{
    // A status byte inside a message would cut it short on the cable.
    juce::Random random (1234);
    // The seed is fixed, so the generator gives the same numbers in each run. Half of the byte
    // range has the top bit set.
    auto anyByte = [&] { return (juce::uint8) random.nextInt (256); };
    // The remainder lies between -199999 and 199999, so results run from -299999 to 99999, far
    // past both ends of the legal ranges.
    auto anyInt = [&] { return random.nextInt() % 200000 - 100000; };
    auto checkSevenBit = [] (const juce::MidiMessage& m, const char* what)
    {
        ASSERT_TRUE (m.isSysEx()) << what;
        const auto* d = m.getSysExData();
        for (int i = 0; i < m.getSysExDataSize(); ++i)
            ASSERT_LT (d[i], 0x80) << what << " byte " << i;
    };

    for (int round = 0; round < 2000; ++round)
    {
        const std::array<juce::uint8, 5> address{ anyByte(), anyByte(), anyByte(), anyByte(), anyByte() };
        checkSevenBit (pcm91::makeDataRequest (anyByte(), anyByte(), anyByte(), address), "request");
        checkSevenBit (
            pcm91::makeParameterValue (anyByte(), anyByte(), anyInt(), anyInt(), anyInt(), random.nextBool()), "value");
        checkSevenBit (pcm91::makeCustomControlValue (anyByte(), anyByte(), anyInt(), anyInt()), "custom control");
        checkSevenBit (pcm91::makeKeywordDump (anyByte(), anyByte(), { anyInt(), anyInt(), anyInt(), anyInt() }),
                       "keywords");
        checkSevenBit (pcm91::makePCM70ParameterValue (anyByte(), anyInt(), anyInt()), "pcm70 value");
        checkSevenBit (pcm91::makePCM70EffectRequest (anyByte(), random.nextBool(), anyInt()), "pcm70 request");
    }
}

// The unit sends only 7-bit data. A message carrying a byte above 0x7F anywhere between F0 and F7 (or
// one that is F0 alone) is not one of its replies: every parser refuses it rather than hand on a bank,
// program or value outside the ranges it promises.
TEST (ProtocolParsers, DataBytesAbove7FAreRefusedByEveryParser)
{
    protocolTest::DecodedDump pcm80 (false);
    // This local has the name of a namespace, but pcm91:: still finds the namespace, since a name
    // before :: is looked up only among namespaces, types and templates.
    protocolTest::DecodedDump pcm91 (true);
    const auto pcm80Dump = dataOf (protocolTest::encodeEffectDump (0x10, 0, 0x7f, 1, pcm80));
    const auto pcm91Dump = dataOf (protocolTest::encodeEffectDump (0x11, 0, 2, 7, pcm91));
    const auto pcm70Dump = protocolTest::encodePCM70DumpBytes (0, 3, std::vector<int> (167, 0x07));
    const auto value = dataOf (pcm91::makeParameterValue (0x11, 0, 1, 4, 300, false));
    const auto pcm70Value = dataOf (pcm91::makePCM70ParameterValue (0, 5, 300));

    struct Case
    {
        const char* what;
        std::vector<int> bytes;
        std::function<bool (const juce::MidiMessage&)> parses;
    };
    const Case cases[] = {
        { "PCM 80 dump", pcm80Dump, [] (auto& m) { return pcm91::parseEffectDump (m).has_value(); } },
        { "PCM 91 dump", pcm91Dump, [] (auto& m) { return pcm91::parseEffectDump (m).has_value(); } },
        { "PCM 70 dump", pcm70Dump,
          [] (auto& m) { return pcm91::parsePCM70EffectDump (m, pcm70::firmware3).has_value(); } },
        { "value", value, [] (auto& m) { return pcm91::parseParameterValue (m).has_value(); } },
        { "PCM 70 value", pcm70Value, [] (auto& m) { return pcm91::parsePCM70ParameterValue (m).has_value(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The untouched message must parse first, or the refusals below would prove nothing.
        ASSERT_TRUE (c.parses (sysEx (c.bytes)));
        // The shortest message, the PCM 70 value, has 6 bytes, so positions 4 and 5 exist in every
        // row; for it the list is 4, 5, 3, 5.
        for (size_t at : { (size_t) 4, (size_t) 5, c.bytes.size() / 2, c.bytes.size() - 1 })
        {
            auto bad = c.bytes;
            // The lower seven bits stay as they were, so a parser that merely masked the byte
            // would still accept the message.
            bad[at] = 0x80 | bad[at];
            const auto message = sysEx (bad);
            EXPECT_FALSE (c.parses (message)) << at;
            EXPECT_FALSE (pcm91::parseHeader (message).has_value()) << at;
        }
    }

    // A lone F0 has neither data bytes nor a closing F7, so the parsers must check the size before
    // they read a header.
    const juce::uint8 lone[] = { 0xf0 };
    const juce::MidiMessage cut (lone, 1);
    EXPECT_FALSE (pcm91::parseHeader (cut).has_value());
    EXPECT_FALSE (pcm91::parsePCM70ParameterValue (cut).has_value());
    EXPECT_FALSE (pcm91::parsePCM70EffectDump (cut, pcm70::firmware3).has_value());
}
