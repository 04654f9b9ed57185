#pragma once

#include "tests/sim/SimulatedUnit.h"

#include <array>
#include <map>

using namespace zelvano;

namespace sim
{

// The PCM 70 behind a SimulatedUnit. It listens on one MIDI channel and speaks only its own
// messages: program changes recall a program (0..49 registers, 50 + bank x 10 + slot the factory
// programs), 06 00 2n P H L sets a parameter of the sound being played, 06 00 3n 60 32 asks for the
// current program's dump (sent back as program number 50, command 0x0n) and 06 00 3n 61 P for a
// stored program's (command 0x1n, program number P). Everything on another channel is not for it.
//
// With ignoresProgramChanges set it behaves like a unit whose PGM CHANGE mode is not FIX: it keeps
// playing (and dumping) the same sound whatever program is asked for.
class PCM70Responder : public UnitResponder
{
public:
    struct Sound
    {
        int programType = 7;
        juce::String name;
        std::array<int, 90> values{}; // raw value of each parameter 0..89
    };

    // channel is 0..15 (the unit's MIDI channel minus 1).
    explicit PCM70Responder (int firmware = 3, int channel = 0);

    // Replaces the unit's responder with a new PCM 70 (factory programs loaded, playing the first)
    // and returns it; the unit owns it.
    static PCM70Responder& install (SimulatedUnit& unit, int firmware, int channel = 0);

    void respond (const juce::MidiMessage& message, SimulatedUnit& unit) override;

    //==============================================================================
    // The factory program of one bank and slot: its factory name, a program type the bank holds
    // and a distinct value for every parameter the type describes, within its range.
    static Sound factorySound (int firmware, int bank, int slot);
    // The factory program of every slot of the firmware under its program number.
    void loadFactoryPrograms();
    static int factoryProgramNumber (int bank, int slot) { return bank * 10 + 50 + slot; }

    // The dump of a sound as the unit sends it: command 0x0n (current) or 0x1n (stored).
    juce::MidiMessage makeDump (const Sound& sound, int programNumber, bool stored, int onChannel) const;
    juce::MidiMessage makeCurrentDump() const { return makeDump (current, 50, false, channel); }

    //==============================================================================
    // Front panel: a parameter turned on the unit, reported on the channel given (-1 = its own).
    void frontPanelValue (SimulatedUnit& unit, int parameter, int value, int onChannel = -1);

    //==============================================================================
    int firmware;
    int channel;
    std::map<int, Sound> programs; // by program number
    int currentProgram = 50;
    Sound current; // the sound being played, edits included
    bool ignoresProgramChanges = false;
    bool answersRequests = true;

    // What the unit took, for tests.
    int programChangesTaken = 0;
    int currentRequests = 0;
    std::vector<int> programChangesSeen;
};

} // namespace sim
