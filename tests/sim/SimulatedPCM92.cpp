/*
 * Models a unit that listens to channel messages alone: the MIDI channel picks one of five
 * machines, whose bank, program and soft row values then change without any reply. A bank select
 * is only held until a program change puts it into effect. The front panel calls work the other
 * way, writing the same machine state first and then queuing the matching MIDI messages for the
 * editor.
 */
#include "tests/sim/SimulatedPCM92.h"

using namespace zelvano;

namespace sim
{

SimulatedPCM92& SimulatedPCM92::installOn (SimulatedUnit& unit, int baseChannel)
{
    auto responder = std::make_unique<SimulatedPCM92> (baseChannel);
    // Taken before the move, which empties the unique_ptr. The reference is good until the unit
    // gets another responder or is destroyed.
    auto& installed = *responder;
    unit.setResponder (std::move (responder));
    return installed;
}

int SimulatedPCM92::machineOnChannel (int channel) const noexcept
{
    if (channel < 1 || channel > 16)
        return -1;
    // Adding 16 keeps the remainder from going negative below the base channel: base 15 and
    // channel 2 give (2 - 15 + 16) % 16 = 3, so machine 3.
    const int m = (channel - baseChannel + 16) % 16;
    return m <= 4 ? m : -1;
}

int SimulatedPCM92::channelOfMachine (int machine) const noexcept
{
    return (baseChannel - 1 + juce::jlimit (0, 4, machine)) % 16 + 1;
}

void SimulatedPCM92::respond (const juce::MidiMessage& message, SimulatedUnit&)
{
    if (message.isSysEx())
    {
        ++sysExReceived; // no System Exclusive on these units: never answered
        return;
    }

    const int m = machineOnChannel (message.getChannel());
    if (m < 0 || !(message.isController() || message.isProgramChange()))
    {
        ++ignored;
        return;
    }

    auto& machine = machines[(size_t) m];
    if (message.isProgramChange())
    {
        // The held bank select is not cleared, so later program changes use it again. With -1 the
        // running bank stays.
        if (machine.bankSelect >= 0)
            machine.bank = machine.bankSelect;
        machine.program = message.getProgramChangeNumber();
        return;
    }

    const int controller = message.getControllerNumber();
    // Machine 0 has no soft rows here, so controllers 48..55 on the base channel count as ignored.
    if (controller == 32)
        machine.bankSelect = message.getControllerValue();
    else if (controller >= 48 && controller <= 55 && m >= 1)
        machine.softRows[controller] = message.getControllerValue();
    else
        ++ignored;
}

void SimulatedPCM92::frontPanelSoftRow (SimulatedUnit& unit, int machine, int controller, int value, double delayMs)
{
    const int m = juce::jlimit (0, 4, machine);
    machines[(size_t) m].softRows[controller] = value;
    unit.sendToEditor (juce::MidiMessage::controllerEvent (channelOfMachine (m), controller, value), delayMs);
}

void SimulatedPCM92::frontPanelProgram (SimulatedUnit& unit, int machine, int midiBank, int program, double delayMs)
{
    const int m = juce::jlimit (0, 4, machine);
    auto& state = machines[(size_t) m];
    state.bankSelect = midiBank;
    state.bank = midiBank;
    state.program = program;
    const int channel = channelOfMachine (m);
    unit.sendToEditor (juce::MidiMessage::controllerEvent (channel, 32, midiBank), delayMs);
    unit.sendToEditor (juce::MidiMessage::programChange (channel, program), delayMs);
}

} // namespace sim
