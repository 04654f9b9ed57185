#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <optional>

#include "protocol/PCM70Firmware.h"

// The maker's System Exclusive messages of the PCM 70 to PCM 91: builders for everything the
// editor sends and parsers for every reply. Stateless; safe on any thread.
namespace zelvano::pcm91
{

// Product bytes (data[1]).
enum Product : juce::uint8
{
    productPCM70 = 0x00,
    productPCM80 = 0x07,
    productPCM90 = 0x08,
    productPCM81 = 0x10,
    productPCM91 = 0x11
};

// Message types (data[3]) used by the editor and the scanner.
enum MessageType : juce::uint8
{
    typeSystemConfiguration = 0x00,
    typeEffectDump = 0x02,
    typeDisplay = 0x08,
    typeParameterValue = 0x0B,
    typePresetRecall = 0x15,
    typeParameterSpec = 0x16,
    typeParameterDisplay = 0x17,
    typeCustomControlName = 0x1C,
    typeKeywordDump = 0x1D,
    typeCustomControlValue = 0x23,
    typeSoftRow = 0x24,
    typeFailure = 0x7C,
    typeRequest = 0x7F
};

constexpr int type1Count = 110;
constexpr int type2Count = 32;
constexpr int pcm70DumpSize = 341;

// Head of a maker message. data points into the message it was parsed from and is valid
// only while that message lives.
struct Header
{
    juce::uint8 product = 0;
    juce::uint8 device = 0;
    juce::uint8 type = 0;
    const juce::uint8* data = nullptr;
    int size = 0;
};

struct ParameterValue
{
    int type = 0;
    int offset = 0;
    int value = 0; // 0..65535
    bool tempo = false;
};

struct ParameterDisplay
{
    int type = 0;
    int offset = 0;
    juce::String text; // at most 20 characters
};

struct ParameterSpec
{
    int type = 0;
    int offset = 0;
    int flags = 0;
    int max_value = 0;        // 0..65535
    int dest_list_id = -1;    // -1 for none
    int dest_list_index = -1; // -1 for none
    juce::String row;         // at most 12 characters
    juce::String name;        // at most 12 characters
};

struct CustomControlName
{
    int index = 0;
    juce::String name; // at most 20 characters
};

struct KeywordDump
{
    std::array<int, 4> keywords{}; // each 0..49
};

// One program of the unit. Fields a dump does not fill stay 0, false or empty.
struct EffectDump
{
    int bank = 0;
    int preset = 0;
    int algorithm = 0;
    int programType = 0; // PCM 70 only
    juce::String name;
    std::array<int, 4> keywords{};
    std::array<int, type1Count> type1{};  // indexed by offset
    std::array<bool, type1Count> tempo{}; // tempo flag of each type-1 parameter
    std::array<int, type2Count> type2{};  // indexed by offset
};

// Bytes 0x20..0x7E as they are, every other byte as a blank, then trimmed.
juce::String readAscii (const juce::uint8* bytes, int count);

// Four bytes, low nibble of each, least significant first.
int decodeNibble16 (const juce::uint8* bytes) noexcept;

//==============================================================================
// Builders. Out-of-range arguments are clamped, never rejected.

// 06 pp dd 7F tt a0..a4: asks for a message of the given type.
juce::MidiMessage makeDataRequest (juce::uint8 product, juce::uint8 device, juce::uint8 type,
                                   const std::array<juce::uint8, 5>& address);

// 06 pp dd 0B T O F x0 x1 x2 x3.
juce::MidiMessage makeParameterValue (juce::uint8 product, juce::uint8 device, int type, int offset, int value,
                                      bool tempo);

// 06 pp dd 15 B P: recalls bank B, program P.
juce::MidiMessage makePresetRecallMessage (juce::uint8 product, juce::uint8 device, int bank, int preset);

// PCM 80/81 (products 0x07, 0x10): 06 pp dd 23 V; others: 06 pp dd 23 C V.
juce::MidiMessage makeCustomControlValue (juce::uint8 product, juce::uint8 device, int control, int value);

// 06 pp dd 1D k0 k1 k2 k3.
juce::MidiMessage makeKeywordDump (juce::uint8 product, juce::uint8 device, const std::array<int, 4>& keywords);

// 06 00 2n P H L; channel 0..15 (low nibble used), parameter 0..89, value 0..1023.
juce::MidiMessage makePCM70ParameterValue (juce::uint8 channel, int parameter, int value);

// Current program: 06 00 3n 60 32; stored program: 06 00 3n 61 P.
juce::MidiMessage makePCM70EffectRequest (juce::uint8 channel, bool current, int program);

//==============================================================================
// Parsers. Empty when the message is not of that kind or is malformed.

std::optional<Header> parseHeader (const juce::MidiMessage& message);
// Header::data would point into a message that is gone by the end of the statement.
std::optional<Header> parseHeader (juce::MidiMessage&& message) = delete;
std::optional<ParameterValue> parseParameterValue (const juce::MidiMessage& message);
std::optional<ParameterValue> parsePCM70ParameterValue (const juce::MidiMessage& message);
std::optional<ParameterDisplay> parseParameterDisplay (const juce::MidiMessage& message);
std::optional<ParameterSpec> parseParameterSpec (const juce::MidiMessage& message);
std::optional<CustomControlName> parseCustomControlName (const juce::MidiMessage& message);
std::optional<KeywordDump> parseKeywordDump (const juce::MidiMessage& message);

// Program dump of the PCM 80/81 (products 0x07, 0x10) or PCM 90/91 (every other accepted product).
std::optional<EffectDump> parseEffectDump (const juce::MidiMessage& message);

// Where a PCM 70 program parameter's 10-bit value lies in the decoded dump: the index of its
// low byte, or -1 when the program type has no such parameter on that firmware.
using PCM70DumpOffsetLookup = int (*) (int programType, int parameter, int firmware);

// The built-in lookup over the PCM 70 parameter tables.
int pcm70DumpOffset (int programType, int parameter, int firmware);

// PCM 70 program dump (341 data bytes, checksummed). The first form reads parameter slots
// through pcm70DumpOffset; the second through the given lookup.
std::optional<EffectDump> parsePCM70EffectDump (const juce::MidiMessage& message, pcm70::Firmware firmware);
std::optional<EffectDump> parsePCM70EffectDump (const juce::MidiMessage& message, pcm70::Firmware firmware,
                                                PCM70DumpOffsetLookup lookup);

} // namespace zelvano::pcm91
