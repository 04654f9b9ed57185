/*
 * Reads one MIDI message as an event, with the selected model deciding which kinds are looked at.
 * Soft-row models take controllers and program changes; the PCM 70 to PCM 91 take SysEx, and only
 * after the header's product and device have been matched. The PCM 70 then has its own short list
 * of parsers, while the others first go by header type and then try the parsers in turn until one
 * accepts the message.
 */
#include "editor/dispatch/UnitDecoder.h"

namespace zelvano::unitEvents
{
namespace
{
// Replies a PCM 80 to PCM 91 may send to device 0x7F.
bool mayComeFromAnyDevice (int type)
{
    // Failure is not in this list, so a failure reply sent to 0x7F is dropped and cannot release
    // the awaited request.
    switch (type)
    {
    case pcm91::typeEffectDump:
    case pcm91::typeParameterValue:
    case pcm91::typePresetRecall:
    case pcm91::typeParameterDisplay:
    case pcm91::typeCustomControlName:
    case pcm91::typeKeywordDump:
    case pcm91::typeCustomControlValue:
        return true;
    default:
        return false;
    }
}

Event channelMessage (const juce::MidiMessage& message)
{
    if (message.isController())
        return Controller{ message.getChannel(), message.getControllerNumber(), message.getControllerValue() };
    return ProgramChange{ message.getChannel(), message.getProgramChangeNumber() };
}

// Only the parameter message and the program dump come from a PCM 70; a 0x3n message is one the
// editor sends (or an echo of it) and is never taken as a failure reply, keyword dump or name.
Event pcm70Message (const juce::MidiMessage& message, const pcm91::Header& header, const ModelCatalogue& unit)
{
    if (auto value = pcm91::parsePCM70ParameterValue (message))
        return *value;
    if (auto dump = pcm91::parsePCM70EffectDump (message, (pcm70::Firmware) unit.pcm70Firmware))
        return ProgramDump{ *dump, header.data[2] };
    return {};
}

Event sysExMessage (const juce::MidiMessage& message, const pcm91::Header& header, const ModelCatalogue& unit)
{
    if (header.type == pcm91::typeFailure)
        return Failure{};

    if (header.type == pcm91::typePresetRecall)
    {
        // Bank and preset are read from data[4] and data[5], so at least six bytes must be there.
        if (header.size < 6)
            return {};
        return ProgramChanged{ header.data[4], header.data[5] };
    }

    if (auto value = pcm91::parseParameterValue (message))
        return *value;

    if (header.type == pcm91::typeCustomControlValue)
    {
        // The PCM 80 and 81 send no control index: data[4] is the value and the control is 0, so
        // five bytes are enough. The others send the index in data[4] and the value in data[5].
        const bool singleControl = unit.model == modelPCM80 || unit.model == modelPCM81;
        if (header.size < (singleControl ? 5 : 6))
            return {};
        return singleControl ? CustomControl{ 0, header.data[4] } : CustomControl{ header.data[4], header.data[5] };
    }

    if (auto display = pcm91::parseParameterDisplay (message))
        return *display;
    if (auto dump = pcm91::parseEffectDump (message))
        return ProgramDump{ *dump, header.data[2] };
    if (auto spec = pcm91::parseParameterSpec (message))
        return *spec;
    if (auto keywords = pcm91::parseKeywordDump (message))
        return *keywords;
    if (auto name = pcm91::parseCustomControlName (message))
        return *name;
    return {};
}
} // namespace

Decoded decode (const juce::MidiMessage& message, const ModelCatalogue& unit)
{
    if (unit.isSoftRowModel())
    {
        if (message.isController() || message.isProgramChange())
            return { channelMessage (message), false };
        return {};
    }

    // The range test relies on the order of the model constants from modelPCM70 to modelPCM91.
    if (unit.model < modelPCM70 || unit.model > modelPCM91 || !message.isSysEx())
        return {};

    const auto header = pcm91::parseHeader (message);
    if (!header || !unit.acceptsProduct (header->product))
        return {};

    // The choice counts from 1 and the device byte from 0, so choice 1 matches device 0.
    const int device = unit.deviceIdChoice - 1;
    if (unit.model == modelPCM70)
    {
        if (header->device != device)
            return {};
        return { pcm70Message (message, *header, unit), false };
    }

    const bool anyDevice = header->device == 0x7F;
    if (header->device != device && !(anyDevice && mayComeFromAnyDevice (header->type)))
        return {};
    return { sysExMessage (message, *header, unit), anyDevice };
}
} // namespace zelvano::unitEvents
