#pragma once

#include "model/ModelCatalogue.h"
#include "protocol/PCM91SysEx.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <variant>

// What a received message says, read from its bytes and the selected unit alone: whether it comes
// from that unit, and what it carries. The session decides what each event changes.
namespace zelvano::unitEvents
{
// PCM 92/96 channel messages (channel 1..16).
struct Controller
{
    int channel = 0, number = 0, value = 0;
};
struct ProgramChange
{
    int channel = 0, program = 0;
};

// PCM 80 to PCM 91 replies read from their head alone.
struct Failure
{
};
struct ProgramChanged // 0x15: the unit now plays bank, preset
{
    int bank = 0, preset = 0;
};
struct CustomControl
{
    int control = 0, value = 0;
};

struct ProgramDump
{
    pcm91::EffectDump dump;
    juce::uint8 channelByte = 0; // data[2] of the message: the PCM 70's command nibble and channel
};

using Event = std::variant<std::monostate, Controller, ProgramChange, Failure, ProgramChanged, pcm91::ParameterValue,
                           CustomControl, pcm91::ParameterDisplay, ProgramDump, pcm91::ParameterSpec,
                           pcm91::KeywordDump, pcm91::CustomControlName>;

struct Decoded
{
    Event event;                // std::monostate: not for the selected unit, or nothing it sends
    bool fromAnyDevice = false; // sent to device 0x7F (accepted only for some types)
};

// Reads message as the unit selected in unit (model, Device ID choice, PCM 70 firmware) sends it.
// Pure: no clock, no state; safe on any thread.
Decoded decode (const juce::MidiMessage& message, const ModelCatalogue& unit);
} // namespace zelvano::unitEvents
