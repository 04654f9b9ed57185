/*
 * Plays the unit's side of the MIDI exchange: takes a message meant for its channel, updates its
 * state and answers through the SimulatedUnit passed in. Installing it fills a map of generated
 * factory programs and copies one into the playing sound. Program changes replace that copy and
 * parameter messages edit it, while the map keeps the stored values, so recalling a program
 * discards the edits. Current and stored dumps come from the same builder code.
 */
#include "tests/sim/SimulatedPCM70.h"

#include "model/ModelCatalogue.h"
#include "model/PCM70Parameters.h"
#include "tests/sim/PCM70DumpBuilder.h"

using namespace zelvano;

namespace sim
{

namespace
{
constexpr int nameLength = 14;

pcm70::Firmware firmwareOf (int number)
{
    return number == 2 ? pcm70::firmware2 : pcm70::firmware3;
}

// One of the program types that the factory bank holds, varied by slot so that a whole sync
// meets every type the firmware has.
int factoryProgramType (int firmware, int bank, int slot)
{
    switch (bank)
    {
    case 0:
        return slot % 2 == 0 ? 4 : 12;
    case 1:
        return slot % 2 == 0 ? 5 : 11;
    case 2:
        return slot % 2 == 0 ? 6 : 13;
    case 3:
        return 7;
    case 4:
        return slot % 2 == 0 ? 8 : 10;
    case 5:
        return 9;
    default:
        // On firmware 2 the remaining banks step through types 4 to 13 by slot, so slot 3 gives
        // type 7.
        return firmware == 2 ? 4 + slot % 10 : 14;
    }
}
} // namespace

PCM70Responder::PCM70Responder (int firmwareNumber, int channelNumber)
    : firmware (firmwareNumber == 2 ? 2 : 3), channel (channelNumber & 0x0F)
{
}

PCM70Responder& PCM70Responder::install (SimulatedUnit& unit, int firmware, int channel)
{
    auto responder = std::make_unique<PCM70Responder> (firmware, channel);
    // The reference is taken before the move, because the pointer is empty once the unit has taken
    // ownership.
    auto& result = *responder;
    result.loadFactoryPrograms();
    // Needs the map filled first: the starting number 50 is bank 0, slot 0, and indexing a missing
    // key would insert a default Sound.
    result.current = result.programs[result.currentProgram];
    unit.setResponder (std::move (responder));
    return result;
}

PCM70Responder::Sound PCM70Responder::factorySound (int firmware, int bank, int slot)
{
    Sound sound;
    sound.programType = factoryProgramType (firmware, bank, slot);
    sound.name = pcm70::factoryName (firmwareOf (firmware), bank, slot).substring (0, nameLength).trim();

    for (const auto& definition : zelvano::makePCM70Parameters (sound.programType, firmware))
    {
        // The seed depends on position alone, so a slot has the same values in every run. Bank 1,
        // slot 2, offset 3 gives 131 + 34 + 21 + 3 = 189; for a range of 10..20 the span is 11,
        // 189 % 11 is 2 and the value is 12. An empty span falls back to the minimum.
        const int span = definition.max - definition.min + 1;
        const int seed = bank * 131 + slot * 17 + definition.offset * 7 + 3;
        sound.values[(size_t) definition.offset] = definition.min + (span > 0 ? seed % span : 0);
    }
    return sound;
}

void PCM70Responder::loadFactoryPrograms()
{
    const auto& counts = pcm70::factoryCounts (firmwareOf (firmware));
    // Numbers start at 50, so registers 0..49 stay absent from the map until a caller adds them.
    for (int bank = 0; bank < (int) counts.size(); ++bank)
        for (int slot = 0; slot < counts[(size_t) bank]; ++slot)
            programs[factoryProgramNumber (bank, slot)] = factorySound (firmware, bank, slot);
}

juce::MidiMessage PCM70Responder::makeDump (const Sound& sound, int programNumber, bool stored, int onChannel) const
{
    pcm70Sim::PCM70DumpBuilder builder (sound.programType, programNumber);
    builder.setChannel (onChannel);
    builder.setName (sound.name.toRawUTF8());
    for (int parameter = 0; parameter < 90; ++parameter)
    {
        // Parameters below 60 are placed by the table for the sound's type and firmware, and those
        // the table lacks are skipped. The rest are plain bytes at fixed offsets.
        if (parameter < 60)
            builder.setParameter (parameter, sound.values[(size_t) parameter], firmware);
        else
            builder.setPatch (parameter, sound.values[(size_t) parameter]);
    }

    auto data = builder.data();
    if (stored)
    {
        // The builder writes command 0x0n; a stored dump carries 0x1n, so channel 3 gives 0x13.
        data[2] = (uint8_t) (0x10 | (onChannel & 0x0F));
        pcm70Sim::PCM70DumpBuilder::fixChecksum (data);
    }
    return pcm70Sim::PCM70DumpBuilder::toMessage (data);
}

void PCM70Responder::frontPanelValue (SimulatedUnit& unit, int parameter, int value, int onChannel)
{
    // A report on another channel is still sent below, but leaves this unit's sound unchanged.
    if (parameter >= 0 && parameter < 90 && (onChannel < 0 || onChannel == channel))
        current.values[(size_t) parameter] = value;
    // The value travels as two 7-bit halves, high first: 300 goes out as 2 and 44, which respond()
    // joins again as 2 * 128 + 44.
    const juce::uint8 data[] = { 0x06,
                                 0x00,
                                 (juce::uint8) (0x20 | ((onChannel < 0 ? channel : onChannel) & 0x0F)),
                                 (juce::uint8) parameter,
                                 (juce::uint8) ((value >> 7) & 0x7F),
                                 (juce::uint8) (value & 0x7F) };
    unit.sendToEditor (juce::MidiMessage::createSysExMessage (data, (int) sizeof (data)));
}

void PCM70Responder::respond (const juce::MidiMessage& message, SimulatedUnit& unit)
{
    if (message.isProgramChange())
    {
        // JUCE counts channels from 1, the field here from 0.
        if (message.getChannel() != channel + 1)
            return;
        const int number = message.getProgramChangeNumber();
        // Recorded before the checks below, so ignored and unknown programs are listed too, while
        // programChangesTaken counts recalls that happened.
        programChangesSeen.push_back (number);
        if (!ignoresProgramChanges)
        {
            if (auto program = programs.find (number); program != programs.end())
            {
                current = program->second;
                currentProgram = number;
                ++programChangesTaken;
            }
        }
        if (unit.isEchoing())
            unit.reply (message);
        return;
    }

    if (!message.isSysEx())
        return;

    const auto* data = message.getSysExData();
    const int size = message.getSysExDataSize();
    // The size test comes first so that the header bytes can be read; messages for another channel
    // get neither an echo nor a reply.
    if (size < 4 || data[0] != 0x06 || data[1] != 0x00 || (data[2] & 0x0F) != channel)
        return;

    const int command = data[2] & 0xF0;
    if (command == 0x20 && size == 6)
    {
        const int parameter = data[3];
        // Numbers 90..127 have no place in the array and are dropped, though still echoed.
        if (parameter < 90)
            current.values[(size_t) parameter] = data[4] * 128 + data[5];
        if (unit.isEchoing())
            unit.reply (message);
        return;
    }

    if (command == 0x30 && size == 5 && answersRequests)
    {
        if (data[3] == 0x60)
        {
            ++currentRequests;
            unit.reply (makeCurrentDump());
        }
        else if (data[3] == 0x61)
        {
            // A program missing from the map gets no reply, so the requester sees silence.
            if (auto program = programs.find (data[4]); program != programs.end())
                unit.reply (makeDump (program->second, data[4], true, channel));
        }
    }
}

} // namespace sim
