#pragma once

#include "tests/sim/SimulatedUnit.h"

#include <array>
#include <map>
#include <vector>

using namespace zelvano;

namespace sim
{

// A PCM 92 or PCM 96 behind the simulated ports. It answers nothing by System Exclusive; each of
// its machines follows bank select (controller 32) and program change on its own channel (machine
// m on the base channel + m, wrapping after 16; machine 0, the system banks, on the base channel)
// and takes Soft Row controllers 48..55 there. Its front panel reports Soft Row changes and program
// changes as the unit does, unasked.
class SimulatedPCM92 : public UnitResponder
{
public:
    struct Machine
    {
        int bankSelect = -1; // last bank select received or sent, -1 = none
        int bank = 72;       // MIDI bank number of the running program
        int program = 0;
        std::map<int, int> softRows; // controller 48..55 -> raw value
    };

    explicit SimulatedPCM92 (int firstChannel = 1) : baseChannel (firstChannel) {}

    // Makes a new one the unit's responder; the unit owns it.
    static SimulatedPCM92& installOn (SimulatedUnit& unit, int baseChannel = 1);

    void respond (const juce::MidiMessage& message, SimulatedUnit& unit) override;

    // Machine 0..4 talking on a channel 1..16; -1 when none does.
    int machineOnChannel (int channel) const noexcept;
    int channelOfMachine (int machine) const noexcept;

    // Front panel: a Soft Row knob turned, or a program chosen (bank select, then program change).
    void frontPanelSoftRow (SimulatedUnit& unit, int machine, int controller, int value, double delayMs = 0.0);
    void frontPanelProgram (SimulatedUnit& unit, int machine, int midiBank, int program, double delayMs = 0.0);

    int baseChannel;
    std::array<Machine, 5> machines;
    int sysExReceived = 0;
    // Channel messages it did not take (other controllers, channels without a machine).
    int ignored = 0;
};

} // namespace sim
