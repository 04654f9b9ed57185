// The check in front of JUCE's VST3 wrapper: which states it lets the wrapper read, and what the
// wrapper then hands on. Every block is checked in a heap block of its exact size, so a read past
// it shows under the sanitizers.
#include <gtest/gtest.h>

#include "editor/settings/HostStateFrame.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

using namespace zelvano;

namespace
{
// Bytes as a string (g++ 12 warns wrongly about vectors of bytes grown by insert).
using Bytes = std::string;

void append (Bytes& out, const Bytes& more)
{
    out += more;
}

// Overwrites four bytes in place, highest first; the string must already reach at + 4. For a bank
// around the bare 43-byte processor text the size is 152 + 43 = 195, written 00 00 00 c3.
void putBig (Bytes& out, size_t at, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        out[at + (size_t) i] = (char) (value >> (24 - 8 * i));
}

// Lowest byte first, also in place. With 8 bytes the largest shift is 56, which is why the value
// is taken as 64 bits wide even where only 4 bytes are written.
void putLittle (Bytes& out, size_t at, juce::uint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + (size_t) i] = (char) (value >> (8 * i));
}

Bytes treeBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    // Built from pointer and length, because the stream holds zero bytes that would end a string
    // built from the pointer alone.
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

Bytes bytes (std::initializer_list<int> values)
{
    Bytes b;
    for (const int v : values)
        b += (char) v;
    return b;
}

// What the wrapper writes for a plug-in without a bypass parameter of its own.
Bytes juceTree()
{
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", false, nullptr);
    return treeBytes (privateData);
}

// 43 bytes that begin with none of the magics used below and do not end in the private block's, so
// on their own they are read as a processor state without a private block.
const Bytes processorBytes = "the processor's own state, any bytes at all";

// The processor's bytes, then 64 zero bits, the private block, its size and the magic.
Bytes chunkWith (const Bytes& privateBlock)
{
    Bytes chunk = processorBytes;
    chunk.resize (chunk.size() + 8, '\0');
    append (chunk, privateBlock);
    // The size field starts here, straight after the private block. With the 15 letters of the
    // magic it makes a tail of 23 bytes, which is how a later test finds the field from the end of
    // a frame.
    const auto at = chunk.size();
    chunk.resize (at + 8, '\0');
    putLittle (chunk, at, privateBlock.size(), 8);
    chunk += "JUCEPrivateData";
    return chunk;
}

// The record takes 160 bytes and the chunk follows it. The size at 4 leaves out the first eight
// bytes, hence 152 plus the chunk, while the size at 156 is that of the chunk alone.
Bytes bankWith (const Bytes& chunk)
{
    Bytes bank (160, '\0');
    std::memcpy (bank.data(), "CcnK", 4);
    putBig (bank, 4, (juce::uint32) (152 + chunk.size()));
    std::memcpy (bank.data() + 8, "FBCh", 4);
    putBig (bank, 12, 2);
    putBig (bank, 156, (juce::uint32) chunk.size());
    append (bank, chunk);
    return bank;
}

// Sixteen bytes in front of the bank record. The header size at 4 leaves out the first eight bytes
// too, so the record starts at 8 + 8 = 16 and the chunk at 16 + 160 = 176.
Bytes frameWith (const Bytes& chunk)
{
    Bytes frame (16, '\0');
    std::memcpy (frame.data(), "VstW", 4);
    putBig (frame, 4, 8);
    putBig (frame, 8, 1);
    append (frame, bankWith (chunk));
    return frame;
}

// A preset file as some hosts hand it over: 48 bytes of header, the data, a chunk list at the end.
Bytes presetFileWith (const Bytes& data, int entries)
{
    Bytes file (48, '\0');
    std::memcpy (file.data(), "VST3", 4);
    append (file, data);
    // Taken after the data is in and before the list is added, so this is the list's own offset:
    // 48 plus the size of the data.
    putLittle (file, 40, file.size(), 4);
    file += "List";
    file.resize (file.size() + 4, '\0');
    // The announced count need not match what follows. One entry of 20 bytes is written whatever
    // entries says, so a 2 makes a list that runs past the end of the file.
    putLittle (file, file.size() - 4, (juce::uint64) entries, 4);
    // An entry is a four-letter name, then the data's offset (48, just past the header) and its
    // size, each in eight bytes.
    Bytes entry (20, '\0');
    std::memcpy (entry.data(), "Comp", 4);
    putLittle (entry, 4, 48, 8);
    putLittle (entry, 12, data.size(), 8);
    append (file, entry);
    return file;
}

// The check over an exact-size copy; each span it hands on given as offsets into the block.
struct Outcome
{
    // An outcome with both lists empty still means that the block was accepted; a refusal is the
    // nullopt that check returns.
    std::vector<std::pair<size_t, size_t>> states, privateBlocks;
};

std::optional<Outcome> check (const Bytes& block)
{
    // At least one byte, so that an empty block has an address to pass as well; the size handed on
    // would still be 0.
    juce::HeapBlock<juce::uint8> exact (juce::jmax ((size_t) 1, block.size()));
    std::memcpy (exact.get(), block.data(), block.size());
    const auto reads = hostState::readWrapperFrame (exact.get(), (int) block.size());
    if (!reads)
        return std::nullopt;
    Outcome outcome;
    // The spans point into the heap block, which is freed on return, so they are turned into
    // offsets while it is still alive.
    const auto offsets = [&exact] (const hostState::Span& span)
    {
        return std::pair<size_t, size_t> ((size_t) (static_cast<const juce::uint8*> (span.data) - exact.get()),
                                          (size_t) span.size);
    };
    for (const auto& span : reads->states)
        outcome.states.push_back (offsets (span));
    for (const auto& span : reads->privateBlocks)
        outcome.privateBlocks.push_back (offsets (span));
    return outcome;
}

using Spans = std::vector<std::pair<size_t, size_t>>;
} // namespace

TEST (HostStateFrame, HandsOnWhatTheWrapperWouldReadOfEveryLayoutItTakes)
{
    const auto tree = juceTree();
    const auto chunk = chunkWith (tree);
    const size_t frameChunk = 16 + 160, bankChunk = 160;
    // The private block follows the processor's 43 bytes and 8 zero bytes, so it starts at 51 in
    // its chunk and at 176 + 51 = 227 in a whole frame.
    const size_t privateAt = processorBytes.size() + 8;

    struct Case
    {
        const char* what;
        Bytes bytes;
        Spans states, privateBlocks;
    };
    // Bytes without a known magic at either end come back as one state covering the whole block.
    // The preset file with the overlong list gives two states, the frame's first and then the
    // entire file, and that order is part of what is compared.
    const Case cases[] = {
        { "the whole frame",
          frameWith (chunk),
          { { frameChunk, processorBytes.size() } },
          { { frameChunk + privateAt, tree.size() } } },
        { "the bank record and chunk",
          bankWith (chunk),
          { { bankChunk, processorBytes.size() } },
          { { bankChunk + privateAt, tree.size() } } },
        { "the chunk alone (older projects)", chunk, { { 0, processorBytes.size() } }, { { privateAt, tree.size() } } },
        { "the processor's bytes alone", processorBytes, { { 0, processorBytes.size() } }, {} },
        { "a frame without a private block",
          frameWith (processorBytes),
          { { frameChunk, processorBytes.size() } },
          {} },
        { "an empty private block", chunkWith ({}), { { 0, processorBytes.size() } }, {} },
        { "a preset file holding a frame",
          presetFileWith (frameWith (chunk), 1),
          { { 48 + frameChunk, processorBytes.size() } },
          { { 48 + frameChunk + privateAt, tree.size() } } },
        { "a preset file whose list runs past its end, taken whole",
          presetFileWith (frameWith (chunk), 2),
          { { 48 + frameChunk, processorBytes.size() }, { 0, presetFileWith (frameWith (chunk), 2).size() } },
          { { 48 + frameChunk + privateAt, tree.size() } } },
        { "three bytes", "Vst", { { 0, 3 } }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto outcome = check (c.bytes);
        ASSERT_TRUE (outcome.has_value());
        EXPECT_EQ (outcome->states, c.states);
        EXPECT_EQ (outcome->privateBlocks, c.privateBlocks);
    }
}

TEST (HostStateFrame, RefusesEveryFrameCutShortAndEverySizeThatLies)
{
    const auto frame = frameWith (chunkWith (juceTree()));
    // Cut anywhere past the magic: inside the header, inside the bank record, or inside the chunk
    // the record declares whole.
    for (size_t size = 4; size < frame.size(); ++size)
        EXPECT_FALSE (check (frame.substr (0, size))) << size;

    const auto withBig = [&frame] (size_t at, juce::uint32 value)
    {
        auto b = frame;
        putBig (b, at, value);
        return b;
    };
    // 16 + 160 = 176 bytes come before the chunk. The private block's size is the start of the
    // 23-byte tail, so it is found by counting back from the end.
    const auto chunkSize = (juce::uint32) (frame.size() - 176);
    const auto privateSizeAt = frame.size() - 23;
    const auto withPrivateSize = [&] (juce::uint64 value)
    {
        auto b = frame;
        putLittle (b, privateSizeAt, value, 8);
        return b;
    };
    // Each copy spoils the second letter of one magic: CcnK at the start of the bank record, FBCh
    // eight bytes into it.
    auto bankMagic = frame;
    bankMagic[16 + 1] = 'x';
    auto contentMagic = frame;
    contentMagic[16 + 9] = 'x';

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // Several of these sit right at a boundary. 0xfffffff8 plus the eight bytes it leaves out is 0
    // in 32 bits, so a check that adds before it compares would let it pass. chunkSize - 30 leaves
    // 30 bytes, one fewer than the 8 zero bytes and the 23-byte tail need.
    const Case cases[] = {
        { "header size below the header", withBig (4, 4) },
        { "header size past the end", withBig (4, 0x7ffffff0) },
        { "header size wrapping around", withBig (4, 0xfffffff8) },
        { "bank record without its magic", bankMagic },
        { "bank record of other content", contentMagic },
        { "chunk size past the end", withBig (16 + 156, chunkSize + 1) },
        { "chunk size below zero", withBig (16 + 156, 0xffffffff) },
        { "private block larger than the chunk", withPrivateSize (chunkSize) },
        { "private block reaching into the zero bits before it", withPrivateSize (chunkSize - 30) },
        { "private block size wrapping around", withPrivateSize (~(juce::uint64) 0) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (check (c.bytes)) << c.what;

    // The largest private block the chunk can hold leaves the processor nothing.
    const auto largest = withPrivateSize (chunkSize - 31);
    // With 31 bytes left for the zero bytes and the tail, the private block starts 8 bytes into
    // the processor's text. It still reads as a tree: the rest of the text is its type name, and
    // the zero bytes that follow end the name and give two counts of 0.
    const auto outcome = check (largest);
    ASSERT_TRUE (outcome.has_value());
    EXPECT_TRUE (outcome->states.empty());
}

// JUCE reserves room for every child a count announces and loops over every property and array
// element it announces, past the end of the block if need be; a tree nested without end recurses
// without end.
TEST (HostStateFrame, RefusesAPrivateTreeWhoseCountsOrNestingExceedItsBytes)
{
    // JUCE's compressed integer in a five-byte form: the number of bytes that follow, here 4, then
    // the value with its lowest byte first. The short forms used below work alike: 1, 1 is one,
    // and a single 0 is zero.
    const auto compressed = [] (juce::uint32 value)
    {
        return bytes ({ 4, (int) (value & 0xff), (int) ((value >> 8) & 0xff), (int) ((value >> 16) & 0xff),
                        (int) (value >> 24) });
    };
    const auto treeOf = [&] (const Bytes& properties, const Bytes& children)
    {
        // The literal's own end is not copied into the string, so the zero that ends the type name
        // is added by hand.
        Bytes tree ("JUCEPrivateData");
        tree += '\0';
        append (tree, properties);
        append (tree, children);
        return tree;
    };
    const auto property = [] (const Bytes& value)
    {
        Bytes p = bytes ({ 1, 1, 'B', 0 }); // one property named "B"
        append (p, value);
        return p;
    };
    // Five bytes make a level, so 40 levels fit in about 200 bytes. Each count is a modest 1,
    // which a limit on counts alone would not stop.
    Bytes deepTree;
    for (int i = 0; i < 40; ++i)
        append (deepTree, bytes ({ 'T', 0, 0, 1, 1 })); // type "T", no properties, one child
    deepTree += '\0';
    Bytes deepArray = bytes ({ 'T', 0, 1, 1, 'A', 0 });
    for (int i = 0; i < 40; ++i)
        append (deepArray, bytes ({ 1, 4, 7, 1, 1 })); // a value of 4 bytes: an array of one element
    deepArray += '\0';

    // JUCE's own writer, nested within the limit: read.
    juce::ValueTree nested ("JUCEPrivateData");
    nested.setProperty ("Bypass", true, nullptr);
    nested.setProperty ("List", juce::Array<juce::var>{ 1, "two", juce::Array<juce::var>{ 3.0 } }, nullptr);
    nested.setProperty ("Blob", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    nested.appendChild (juce::ValueTree ("Child").setProperty ("x", 1, nullptr), nullptr);
    // Keeps the check from refusing too much: an array inside an array, binary data and a child
    // tree are all things that JUCE writes itself.
    EXPECT_TRUE (check (chunkWith (treeBytes (nested))));

    struct Case
    {
        const char* what;
        Bytes tree;
    };
    const Case cases[] = {
        { "2^31 properties", treeOf (compressed (0x7fffffff), bytes ({ 0 })) },
        { "2^31 children", treeOf (bytes ({ 0 }), compressed (0x7fffffff)) },
        { "a binary value larger than the block", treeOf (property (
                                                              [&]
                                                              {
                                                                  auto v = compressed (0x7ffffff0);
                                                                  v += '\x08'; // binary
                                                                  return v;
                                                              }()),
                                                          bytes ({ 0 })) },
        { "an array of 2^31 elements", treeOf (property (
                                                   [&]
                                                   {
                                                       Bytes v = bytes ({ 1, 9, 7 }); // a value of 9 bytes: an array
                                                       append (v, compressed (0x7fffffff));
                                                       return v;
                                                   }()),
                                               bytes ({ 0 })) },
        { "children nested 40 deep", deepTree },
        { "arrays nested 40 deep", deepArray },
    };
    // chunkWith records the true size of each tree, so it is the content of the tree that gets the
    // block refused, not the frame around it.
    for (const auto& c : cases)
        EXPECT_FALSE (check (chunkWith (c.tree))) << c.what;
}

TEST (HostStateFrame, RefusesAPresetFileWhoseChunkListLies)
{
    const auto frame = frameWith (chunkWith (juceTree()));
    const auto good = presetFileWith (frame, 1);
    const size_t listAt = 48 + frame.size();
    // The list opens with its magic and a count, 8 bytes together. Within the entry the offset is
    // at 4 and the size at 12.
    const size_t entryAt = listAt + 8;
    const auto with = [&good] (size_t at, juce::uint64 value, int bytes)
    {
        auto b = good;
        putLittle (b, at, value, bytes);
        return b;
    };

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // good.size() - 7 leaves 7 bytes where the list needs 8 to open. ~15 is -16 when taken as
    // signed, and 48 + (2^64 - 1) wraps around to 47, which looks as if it were inside the file.
    // The last file has a correct list but holds a bare chunk, which is accepted on its own and
    // not in here.
    const Case cases[] = {
        { "list past the end", with (40, good.size() - 7, 4) },
        { "list before the start", with (40, 0xfffffff0, 4) },
        { "chunk before the start", with (entryAt + 4, ~(juce::uint64) 15, 8) },
        { "chunk past the end", with (entryAt + 12, good.size() - 48 + 1, 8) },
        { "chunk size wrapping the sum around", with (entryAt + 12, ~(juce::uint64) 0, 8) },
        { "chunk that is no VstW block", presetFileWith (chunkWith (juceTree()), 1) },
    };
    for (const auto& c : cases)
        EXPECT_FALSE (check (c.bytes)) << c.what;
}
