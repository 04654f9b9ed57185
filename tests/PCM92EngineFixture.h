/*
 * Sets up an engine and a simulated PCM 92 or 96 on one manual clock, and records what the engine
 * tells its window and its host. SetUp() leaves the engine with model and base channel chosen but
 * no port open, so a test of the local memory can start at once and a test of MIDI traffic calls
 * connect() first. Helpers then edit or restore values and read back what the engine holds and the
 * unit received.
 */
#pragma once

#include "editor/soft/SoftPresets.h"
#include "presets/Identifiers.h"
#include "tests/EngineFixture.h"
#include "tests/sim/SimulatedPCM92.h"

#include <array>
#include <vector>

using namespace zelvano;

namespace pcm92test
{

using zelvano::EditorEngine;
using zelvano::ParamDef;

// The window's side of the machine profile as well as the engine's usual calls.
struct SoftRowUi : enginetest::RecordingUi
{
    juce::String title, channel;
    // Both counters only go up, so a test compares with a count it took earlier or just checks for
    // more than zero.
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
    // True for the row that was edited itself, false for another row that follows because it
    // shares the controller.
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
        // The unit drives the engine's tick, so a test moves both along with unit.step() and needs
        // no real timer.
        unit.setTicker ([this] { engine->tick(); });
        engine->tick(); // the first tick's start-up, with no saved state and no port chosen
        engine->selectModel (unit.model);
        // Engine and unit must agree on the base channel. A test that selects another one later
        // has to set pcm.baseChannel too.
        engine->selectDeviceId (pcm.baseChannel);
    }

    void TearDown() override
    {
        // The engine goes first, as its database and log paths lie in the folder deleted next.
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
        // Drops whatever arrived while connecting, so that a test counts only the messages it
        // causes itself.
        unit.received.clear();
    }

    // A Soft Row turned from its row or the host (not filed in the memory until the program is left).
    void edit (int machine, int controller, int value)
    {
        // Built by hand instead of looked up, so a test can also store values no Soft Row has,
        // such as machine 0 controller 3 or machine 5 controller 48.
        ParamDef d;
        d.page = "Controls";
        d.name = "Row " + juce::String (controller);
        d.kind = zelvano::kindSoftRow;
        d.type = machine;
        d.offset = controller;
        d.max = 127;
        engine->sendParameter (d, value);
    }

    // A restored project's parameter state: exactly these values and machine algorithms held.
    void restoreHeld (const std::map<int, int>& held, const std::array<int, 4>& algorithms = { { 1, 1, 1, 1 } })
    {
        namespace ids = zelvano::ids;
        juce::ValueTree state (ids::parameterState);
        // Machine and page are carried over from the engine, so the restore changes just the
        // values and the algorithms.
        state.setProperty (ids::machine, engine->getMachineChoice(), nullptr);
        state.setProperty (ids::page, engine->getPage(), nullptr);
        for (int n = 0; n < 4; ++n)
            state.setProperty (ids::machineAlgorithmSlot (n), algorithms[(size_t) n], nullptr);
        auto param = [&state] (int key, std::optional<int> raw)
        {
            juce::ValueTree p (ids::param);
            p.setProperty (ids::page, "Controls", nullptr);
            p.setProperty (ids::name, "Held " + juce::String (key), nullptr);
            p.setProperty (ids::kind, zelvano::kindSoftRow, nullptr);
            // Undoes the key, which is machine * 256 + controller: 1079 gives machine 4 and
            // controller 55.
            p.setProperty (ids::type, key / 256, nullptr);
            p.setProperty (ids::offset, key % 256, nullptr);
            p.setProperty (ids::min, 0, nullptr);
            p.setProperty (ids::max, 127, nullptr);
            if (raw)
                p.setProperty (ids::raw, *raw, nullptr);
            state.appendChild (p, nullptr);
        };
        for (const auto& [key, value] : held)
            param (key, value);
        // The row added for an empty map has no raw property, so it satisfies the restore without
        // holding a value.
        if (held.empty())
            param (zelvano::paramKey (1, 48), std::nullopt); // a state needs one row
        engine->restoreParameterSnapshot (state);
    }

    juce::String lastStatus() const
    {
        return ui.statuses.isEmpty() ? juce::String() : ui.statuses[ui.statuses.size() - 1];
    }

    // Page and name must match exactly. Copy the result, as the tests do with const auto, before
    // choosing another machine or algorithm, because that builds a new set of rows.
    const ParamDef& row (const juce::String& page, const juce::String& name) const
    {
        for (const auto& d : engine->getDefinitions())
            if (d.page == page && d.name == name)
                return d;
        ADD_FAILURE() << "no row " << page << " / " << name;
        // Gives the reference something to refer to after a failed search; the test is already
        // marked as failed.
        static ParamDef none;
        return none;
    }

    // Leaves out values under keys that belong to no Soft Row, so an empty map does not mean the
    // engine holds nothing.
    std::map<int, int> softValues() const { return zelvano::softPresets::softRowValues (engine->getValues()); }

    std::vector<juce::MidiMessage> received() const
    {
        std::vector<juce::MidiMessage> out;
        for (const auto& a : unit.received)
            out.push_back (a.message);
        return out;
    }

    // Members are built in this order, and the constructor needs it: the unit takes the clock, and
    // pcm is installed on the unit.
    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit;
    sim::SimulatedPCM92& pcm;
    SoftRowUi ui;
    juce::File folder;
    // Null until SetUp(). Its callbacks write to the two lists below, which are destroyed before
    // it, so TearDown() has to reset it by hand.
    std::unique_ptr<EditorEngine> engine;
    std::vector<Published> published;
    std::vector<juce::ValueTree> settings;
};

} // namespace pcm92test
