#pragma once

#include "EngineFixture.h"
#include "editor/programs/PresetDatabase.h"
#include "editor/settings/SettingsTrees.h"
#include "presets/Identifiers.h"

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
    // Seed 3 gives 21 at 0x100, 22 at 0x101 and 40 at 0x113, so a test can work out each expected
    // value from the seed alone.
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
    engine.finishPendingSaves();
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms learnt;
    PresetDatabase (engine.factoryDatabaseFile().getParentDirectory())
        .load ({ engine.getModel(), engine.getDeviceIdChoice(), engine.getPcm70Firmware() }, presets, learnt);
    if (algorithms != nullptr)
        *algorithms = learnt;
    return presets;
}

// Files these programs and learnt lists in the engine's database as another editor would save
// them, then reloads the current model, which reads the file again (selection and values start
// afresh).
inline void storeInDatabase (EditorEngine& engine, const PresetDatabase::Presets& presets,
                             const PresetDatabase::Algorithms& algorithms = {})
{
    engine.finishPendingSaves();
    const auto saved =
        PresetDatabase (engine.factoryDatabaseFile().getParentDirectory())
            .save ({ engine.getModel(), engine.getDeviceIdChoice(), engine.getPcm70Firmware() }, presets, algorithms);
    ASSERT_TRUE (saved.written) << saved.message;
    engine.resetForModel (engine.getModel());
}

// The parameter snapshot a project hands back: this algorithm, page, rows and their values.
struct HeldSet
{
    int algorithm = 0;
    juce::String page;
    std::vector<ParamDef> definitions;
    std::map<int, int> values;
    std::map<int, bool> tempo;
    std::array<int, 4> keywords{ { 0, 0, 0, 0 } };
};

inline juce::ValueTree snapshotOf (const HeldSet& set)
{
    juce::ValueTree snapshot (zelvano::ids::parameterState);
    snapshot.setProperty (zelvano::ids::algorithm, set.algorithm, nullptr);
    if (set.page.isNotEmpty())
        snapshot.setProperty (zelvano::ids::page, set.page, nullptr);
    for (int n = 0; n < 4; ++n)
        snapshot.setProperty (zelvano::ids::keywordSlot (n), set.keywords[(size_t) n], nullptr);
    for (const auto& definition : set.definitions)
        snapshot.appendChild (zelvano::settingsTrees::makeParam (definition, set.values, set.tempo, {}), nullptr);
    return snapshot;
}

// The name the simulated unit holds for factory program key.
inline juce::String programName (int key)
{
    return "F" + juce::String (key);
}

// Factory programs the sync has read so far (those holding the unit's names): where its walk is.
inline int programsRead (const EditorEngine& engine)
{
    int read = 0;
    for (const auto& [key, dump] : engine.getPresetDatabase())
        read += key < engine.factoryPresetCount() && dump.name == programName (key) ? 1 : 0;
    return read;
}

template <int Model> class ModelTest : public EngineTest
{
protected:
    ModelTest() : EngineTest (Model) {}
};

} // namespace programstest
