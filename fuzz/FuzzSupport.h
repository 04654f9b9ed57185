#pragma once

// Shared pieces of the fuzz targets: a port system with no devices, a scratch folder of the
// process's own for the files an editor writes, and the check that aborts on a broken promise.
#include "protocol/Clock.h"
#include "protocol/MidiPorts.h"
#include "tests/NoMidiPorts.h"

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using namespace zelvano;

namespace fuzzing
{
inline void check (bool ok)
{
    if (!ok)
        std::abort();
}

// No device is ever present, so connecting opens nothing and nothing is sent anywhere.
inline testSupport::NoPorts& noPorts()
{
    static testSupport::NoPorts ports;
    return ports;
}

// Reads a fuzz input as a stream of operands; past its end every read gives zeros.
class Bytes
{
public:
    Bytes (const uint8_t* d, size_t s) : data (d), size (s) {}
    bool atEnd() const noexcept { return at >= size; }
    int next() noexcept { return at < size ? data[at++] : 0; }
    int nextSigned() noexcept { return (int) (int8_t) next(); }
    int next16() noexcept { return (next() << 8) | next(); }
    int next32() noexcept { return (int) (((juce::uint32) next16() << 16) | (juce::uint32) next16()); }
    // Up to max bytes, as many as the input holds.
    juce::MemoryBlock block (int max)
    {
        const auto length = juce::jmin ((size_t) juce::jmax (0, max), size - juce::jmin (size, at));
        juce::MemoryBlock bytes (data + at, length);
        at += length;
        return bytes;
    }
    // Up to length bytes as UTF-8 text (invalid sequences as JUCE reads them).
    juce::String text (int length)
    {
        const auto bytes = block (length);
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// A System Exclusive message is taken as it is, whatever its length and bytes (even F0 alone or
// one missing its F7). Anything else is cut or padded to the length its first byte gives it, as
// the input's message assembler hands it over.
inline juce::MidiMessage wholeMessage (const uint8_t* bytes, size_t length)
{
    if (bytes[0] == 0xf0)
        return juce::MidiMessage (bytes, (int) length, 0.0);
    // A data byte first stands for the status byte it would follow.
    uint8_t padded[3] = { (uint8_t) (bytes[0] | 0x80), 0, 0 };
    const int wanted = juce::MidiMessage::getMessageLengthFromFirstByte (padded[0]);
    for (int i = 1; i < wanted && (size_t) i < length; ++i)
        padded[i] = bytes[i];
    return juce::MidiMessage (padded, wanted, 0.0);
}

// Every tag and attribute name read becomes an Identifier in JUCE's global string pool, which keeps
// it until a collection it runs at most every 30 s. Collected after each input instead: the pool
// stays small (each lookup is a binary search over it), and an input ends with no more blocks than
// it started with, so libFuzzer does not run its full-heap leak check after every input that met a
// new name. Declared first in a target's function, it collects once every other local is gone.
struct PooledNamesReleased
{
    ~PooledNamesReleased() { juce::StringPool::getGlobalPool().garbageCollect(); }
};

// A folder of this process under the temporary folder; removed at exit. Never the home folder.
inline const juce::File& scratchFolder()
{
    struct Folder
    {
        Folder()
        {
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("zelvano_fuzz_" + juce::String ((int) getpid()));
            folder.deleteRecursively();
            folder.createDirectory();
        }
        ~Folder() { folder.deleteRecursively(); }
        juce::File folder;
    };
    static Folder f;
    return f.folder;
}
} // namespace fuzzing
