#include "editor/settings/HostStateFrame.h"

#include "storage/SafeFile.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string_view>

namespace zelvano::hostState
{
namespace
{
using juce::int64;
using juce::uint32;
using juce::uint8;

constexpr int vstwHeaderSize = 16; // "VstW", header size (8), version, bypass
constexpr int bankRecordSize = 160;
constexpr int chunkSizeOffset = 156;
constexpr std::string_view privateMagic = "JUCEPrivateData";

uint32 bigEndian (const uint8* p)
{
    return juce::ByteOrder::bigEndianInt (p);
}

bool hasMagic (const uint8* p, const char (&magic)[5])
{
    return std::memcmp (p, magic, 4) == 0;
}

// JUCE's binary value tree as ValueTree::readFromStream reads it over a MemoryInputStream, read for
// read: a read past the end gives zero bytes, as the stream does. Counts are only trusted as far
// as the bytes left could hold them; JUCE reserves room for every child before it reads one.
class BinaryTreeWalk
{
public:
    BinaryTreeWalk (const uint8* start, size_t size) : p (start), end (start + size) {}

    enum class Tree
    {
        invalid, // JUCE stops here and keeps what it read
        read,
        refused
    };

    Tree tree (int depth)
    {
        if (!string())
            return Tree::invalid;
        if (depth > storage::maxNestingDepth)
            return Tree::refused;
        const int properties = compressedInt();
        if (properties < 0)
            return Tree::read;
        if ((size_t) properties > left())
            return Tree::refused;
        for (int i = 0; i < properties; ++i)
            if (string() && !value (depth)) // a property without a name has no value read
                return Tree::refused;
        const int children = compressedInt();
        if (children > 0 && (size_t) children > left())
            return Tree::refused;
        for (int i = 0; i < children; ++i)
        {
            const auto child = tree (depth + 1);
            if (child != Tree::read)
                return child == Tree::refused ? Tree::refused : Tree::read;
        }
        return Tree::read;
    }

private:
    size_t left() const noexcept { return (size_t) (end - p); }

    uint8 byte() noexcept { return p < end ? *p++ : 0; }

    void skip (int64 count) noexcept
    {
        if (count > 0)
            p += (size_t) juce::jmin (count, (int64) left());
    }

    int compressedInt() noexcept
    {
        const auto sizeByte = byte();
        const int count = sizeByte & 0x7f;
        if (sizeByte == 0 || count > 4)
            return 0;
        if (left() < (size_t) count)
        {
            p = end;
            return 0;
        }
        uint8 bytes[4] = {};
        std::memcpy (bytes, p, (size_t) count);
        p += count;
        const auto magnitude = juce::ByteOrder::littleEndianInt (bytes);
        return (int) ((sizeByte >> 7) != 0 ? 0u - magnitude : magnitude);
    }

    // True when the string read is not empty.
    bool string() noexcept
    {
        const auto first = byte();
        if (first == 0)
            return false;
        while (byte() != 0) {}
        return true;
    }

    bool value (int depth)
    {
        const int size = compressedInt();
        if (size <= 0)
            return true;
        switch (byte())
        {
        case 1: // int
            skip (4);
            return true;
        case 4: // double
        case 6: // int64
            skip (8);
            return true;
        case 7: // array: each element a value of its own
        {
            if (depth > storage::maxNestingDepth)
                return false;
            const int count = compressedInt();
            if (count > 0 && (size_t) count > left())
                return false;
            for (int i = 0; i < count; ++i)
                if (!value (depth + 1))
                    return false;
            return true;
        }
        case 8: // binary: JUCE allocates the whole size before reading it
            if ((size_t) size - 1 > left())
                return false;
            skip (size - 1);
            return true;
        default: // booleans carry nothing; a string and anything else is skipped within the bytes
            skip (size - 1);
            return true;
        }
    }

    const uint8* p;
    const uint8* const end;
};

// The wrapper's reads, one function per reader of its own.
class FrameReader
{
public:
    WrapperReads reads;

    // What the wrapper does with a whole state.
    bool stateData (const uint8* data, int size)
    {
        if (size >= 4)
        {
            if (hasMagic (data, "VstW"))
                return vstwBlock (data, size);
            if (hasMagic (data, "CcnK"))
                return bankBlock (data, size);
            if (hasMagic (data, "VST3"))
            {
                const auto preset = presetFile (data, size);
                if (preset != Preset::notLoaded)
                    return preset == Preset::loaded;
            }
        }
        return chunk (data, size);
    }

private:
    enum class Preset
    {
        loaded,
        notLoaded, // the wrapper gives up and takes the block as a chunk
        refused
    };

    bool vstwBlock (const uint8* data, int size)
    {
        // The header gives its own size after the first eight bytes; the bank record follows it.
        if (size < vstwHeaderSize || !hasMagic (data, "VstW"))
            return false;
        const auto headerSize = (int64) bigEndian (data + 4) + 8;
        if (headerSize < vstwHeaderSize || headerSize > (int64) size - bankRecordSize)
            return false;
        return bankBlock (data + headerSize, size - (int) headerSize);
    }

    bool bankBlock (const uint8* data, int size)
    {
        if (size < bankRecordSize || !hasMagic (data, "CcnK") || !hasMagic (data + 8, "FBCh"))
            return false;
        // The wrapper takes the smaller of the declared size and what follows; a size that is
        // negative or runs past the block is a damaged record either way.
        const auto declared = (juce::int32) bigEndian (data + chunkSizeOffset);
        if (declared < 0 || declared > size - bankRecordSize)
            return false;
        return chunk (data + bankRecordSize, declared);
    }

    // A preset file as some hosts hand it over: a chunk list whose "Comp" entries each hold a
    // VstW block, which the wrapper reads without looking at its magic.
    Preset presetFile (const uint8* data, int size)
    {
        if (size < 48)
            return Preset::notLoaded;
        const auto listOffset = (juce::int32) juce::ByteOrder::littleEndianInt (data + 40);
        if (listOffset < 0 || listOffset > size - 8)
            return Preset::refused;
        const auto entries = (juce::int32) juce::ByteOrder::littleEndianInt (data + listOffset + 4);
        for (int64 i = 0; i < entries; ++i)
        {
            const auto entry = (int64) listOffset + 8 + 20 * i;
            if (entry + 20 > size)
                return Preset::notLoaded;
            if (!hasMagic (data + entry, "Comp"))
                continue;
            const auto offset = (int64) juce::ByteOrder::littleEndianInt64 (data + entry + 4);
            const auto length = (int64) juce::ByteOrder::littleEndianInt64 (data + entry + 12);
            if (offset < 0 || length < 0 || offset > size || length > size - offset
                || !vstwBlock (data + offset, (int) length))
                return Preset::refused;
        }
        return Preset::loaded;
    }

    // The wrapper's setStateInformation: its private block comes off the end first.
    bool chunk (const uint8* data, int size)
    {
        if (size < 0)
            return false;
        int processorSize = size;
        const auto magicSize = (int) privateMagic.size();
        if (size >= magicSize + 8
            && std::memcmp (data + size - magicSize, privateMagic.data(), privateMagic.size()) == 0)
        {
            // Its size (64 bits) stands before the magic, and 64 more bits before the block.
            // The wrapper subtracts both from the size it hands on, unsigned: neither may reach below zero.
            const auto privateSize = (int64) juce::ByteOrder::littleEndianInt64 (data + size - magicSize - 8);
            if (privateSize < 0 || privateSize > (int64) size - magicSize - 16)
                return false;
            const auto blockStart = size - magicSize - 8 - (int) privateSize;
            if (privateSize > 0)
            {
                BinaryTreeWalk walk (data + blockStart, (size_t) privateSize);
                if (walk.tree (0) == BinaryTreeWalk::Tree::refused)
                    return false;
                reads.privateBlocks.push_back ({ data + blockStart, (int) privateSize });
            }
            processorSize = blockStart - 8;
        }
        if (processorSize > 0)
            reads.states.push_back ({ data, processorSize });
        return true;
    }
};
} // namespace

std::optional<WrapperReads> readWrapperFrame (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return std::nullopt;
    FrameReader reader;
    if (!reader.stateData (static_cast<const uint8*> (data), size))
        return std::nullopt;
    return std::move (reader.reads);
}
} // namespace zelvano::hostState
