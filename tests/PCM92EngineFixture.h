#pragma once

#include "editor/soft/SoftPresets.h"
#include "tests/EngineFixture.h"
#include "tests/sim/SimulatedPCM92.h"

#include <vector>
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace pcm92test
{

using zelvano::EditorEngine;
using zelvano::ParamDef;

// The window's side of the machine profile as well as the engine's usual calls.
struct SoftRowUi : enginetest::RecordingUi
{
    juce::String title, channel;
    int parameterSets = 0;
    int machineSelections = 0;

    void setAlgorithmTitle (const juce::String& text) override { title = text; }
    void setChannelText (const juce::String& text) override { channel = text; }
    void parameterSetChanged() override { ++parameterSets; }
    void machineSelectionChanged() override { ++machineSelections; }
};

struct Published
{
    juce::String id;
    int value;
    bool gesture;
};

// An engine switched to a PCM 92 (or 96) with its soft rows built, wired to a simulated unit
// playing that model, with the host callbacks recorded.
class SoftRowEngineTest : public ::testing::Test
{
protected:
    explicit SoftRowEngineTest (int model = zelvano::modelPCM92, int baseChannel = 1)
        : unit (clock, model, 0), pcm (sim::SimulatedPCM92::installOn (unit, baseChannel))
    {
    }

    void SetUp() override
    {
        folder = enginetest::uniqueTempFolder();
        EditorEngine::AutomationCallbacks callbacks;
        callbacks.parameterEdited = [this] (const juce::String& id, int value, bool gesture) {
            published.push_back ({ id, value, gesture });
        };
        callbacks.midiSettingsChanged = [this] (const juce::ValueTree& tree) { settings.push_back (tree); };
        engine = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"),
                                                 callbacks);
        engine->setUi (&ui);
        zelvano::EngineTestAccess::firstTickDone (*engine) = true;
        zelvano::EngineTestAccess::model (*engine) = unit.model;
        zelvano::EngineTestAccess::deviceIdChoice (*engine) = pcm.baseChannel;
        zelvano::EngineTestAccess::rebuildSoftModelProfile (*engine, true);
        unit.setTicker ([this] { engine->tick(); });
    }

    void TearDown() override
    {
        engine.reset();
        folder.deleteRecursively();
    }

    void connect()
    {
        engine->refreshMidiDevices();
        engine->selectInputPort (0);
        engine->selectOutputPort (0);
        engine->connect();
        ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
        unit.step (600);
        unit.received.clear();
    }

    // The program combo's command: the program being left is saved, then the new one recalled.
    void chooseProgram (int newPreset)
    {
        zelvano::EngineTestAccess::saveCurrentSoftPresetSnapshot (*engine);
        zelvano::EngineTestAccess::preset (*engine) = newPreset;
        engine->recallPreset();
    }

    // The bank combo's command: saved, then the bank taken; nothing is sent.
    void chooseBank (int newBank)
    {
        zelvano::EngineTestAccess::saveCurrentSoftPresetSnapshot (*engine);
        zelvano::EngineTestAccess::bank (*engine) = newBank;
    }

    const ParamDef& row (const juce::String& page, const juce::String& name) const
    {
        for (const auto& d : engine->getDefinitions())
            if (d.page == page && d.name == name)
                return d;
        ADD_FAILURE() << "no row " << page << " / " << name;
        static ParamDef none;
        return none;
    }

    std::map<int, int> softValues() const { return zelvano::softPresets::softRowValues (engine->getValues()); }

    std::vector<juce::MidiMessage> received() const
    {
        std::vector<juce::MidiMessage> out;
        for (const auto& a : unit.received)
            out.push_back (a.message);
        return out;
    }

    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit;
    sim::SimulatedPCM92& pcm;
    SoftRowUi ui;
    juce::File folder;
    std::unique_ptr<EditorEngine> engine;
    std::vector<Published> published;
    std::vector<juce::ValueTree> settings;
};

} // namespace pcm92test
