#pragma once

#include "EngineFixture.h"
#include "editor/programs/PresetDatabase.h"

using namespace zelvano;

namespace programstest
{

using namespace enginetest;
using zelvano::PresetDatabase;

inline sim::SimulatedUnit::Program makeProgram (int algorithm, const juce::String& name, int seed)
{
    sim::SimulatedUnit::Program p;
    p.algorithm = algorithm;
    p.name = name;
    for (int i = 0; i < 20; ++i)
        p.values[0x100 + i] = (seed * 7 + i) % 200;
    p.values[0x203] = seed % 100;
    p.tempo[0x102] = true;
    return p;
}

inline pcm91::EffectDump makeStoredDump (int algorithm, const juce::String& name, int firstValue)
{
    pcm91::EffectDump d;
    d.algorithm = algorithm;
    d.name = name;
    d.type1[0] = firstValue;
    return d;
}

// The arrival times of the data requests for one wanted type that reached the unit.
inline std::vector<sim::SimulatedUnit::Arrival> requestsFor (const sim::SimulatedUnit& unit, int wanted)
{
    std::vector<sim::SimulatedUnit::Arrival> found;
    for (const auto& a : unit.received)
        if (isRequestFor (a.message, wanted))
            found.push_back (a);
    return found;
}

inline bool isRecall (const juce::MidiMessage& m, int bank, int preset)
{
    if (!m.isSysEx() || m.getSysExDataSize() < 6)
        return false;
    const auto* d = m.getSysExData();
    return d[3] == 0x15 && d[4] == bank && d[5] == preset;
}

inline bool isPcm70CurrentRequest (const juce::MidiMessage& m)
{
    if (!m.isSysEx() || m.getSysExDataSize() != 5)
        return false;
    const auto* d = m.getSysExData();
    return d[0] == 0x06 && d[1] == 0x00 && (d[2] & 0xF0) == 0x30 && d[3] == 0x60 && d[4] == 0x32;
}

// Reads the engine's database file back as a fresh load would see it, once the saves the engine
// posted to its writer thread are written.
inline PresetDatabase::Presets presetsOnDisk (EditorEngine& engine, PresetDatabase::Algorithms* algorithms = nullptr)
{
    zelvano::EngineTestAccess::finishPostedDatabaseSaves (engine);
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms learnt;
    PresetDatabase (engine.factoryDatabaseFile().getParentDirectory())
        .load ({ engine.getModel(), engine.getDeviceIdChoice(), engine.getPcm70Firmware() }, presets, learnt);
    if (algorithms != nullptr)
        *algorithms = learnt;
    return presets;
}

template <int Model> class ModelTest : public EngineTest
{
protected:
    ModelTest() : EngineTest (Model) {}
};

} // namespace programstest
