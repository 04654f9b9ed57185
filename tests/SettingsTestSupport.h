/*
 * Supplies the settings tests with sample data, comparison helpers and a fixture. fillSampleState
 * loads an engine, through EngineTestAccess, with the rows of sampleDefinitions and with values,
 * flags and cached texts that fit them. A test can then save that state, pass the tree through
 * throughXml as a host would, and restore it into another engine from makeEngine. What the engine
 * reports on the way collects in the fixture's sui, edited and published.
 */
#pragma once

#include "EngineFixture.h"

#include "presets/Identifiers.h"
#include "editor/settings/SettingsTrees.h"
#include "model/PCM90Parameters.h"

#include <tuple>
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace settingstest
{

using namespace enginetest;
namespace ids = zelvano::ids;

// Records the settings side of the window as well.
struct SettingsUi : RecordingUi
{
    juce::StringArray titles;
    int machineSelections = 0;
    int parameterSets = 0;

    void setAlgorithmTitle (const juce::String& text) override { titles.add (text); }
    void machineSelectionChanged() override { ++machineSelections; }
    void parameterSetChanged() override { ++parameterSets; }
};

// Packs the compared members into one tuple, so two definitions are checked with a single ==. A
// member that is not listed here can differ without a test noticing.
inline auto fieldsOf (const ParamDef& d)
{
    return std::make_tuple (d.page, d.name, d.type, d.offset, d.max, d.kind, d.min, d.hasDisplayRange, d.displayMin,
                            d.displayMax, d.tempo);
}

// A stored flag wins even when it is false; the definition's own tempo counts only when no flag is
// stored. Looking up with find leaves the map without a new entry.
inline bool effectiveTempo (const EditorEngine& e, const ParamDef& d)
{
    auto it = e.getTempoFlags().find (zelvano::paramKey (d));
    return it != e.getTempoFlags().end() ? it->second : d.tempo;
}

// Definitions of every kind: algorithm rows, a custom control and a keyword slot sharing key 0,
// a row with a display range, names that XML must escape.
inline std::vector<ParamDef> sampleDefinitions()
{
    auto rows = zelvano::makePCM90AlgorithmParameters (2);
    rows.resize (6);
    // The literal is split because a hex escape takes in as many hex digits as follow: joined, the
    // c of "cay" would become part of \xa9.
    rows[1].name = juce::String::fromUTF8 ("D\xc3\xa9"
                                           "cay <&\"'> 1");

    auto control = makeDef ("Custom", "Control 1", 0, 0, 127, zelvano::kindCustomControl);
    auto keyword = makeDef ("Custom", "KeyWord 1", 0, 0, 49, zelvano::kindKeyword);
    auto ranged = makeDef ("Custom", "Ranged", 2, 5, 40);
    ranged.min = 2;
    ranged.hasDisplayRange = true;
    ranged.displayMin = -20;
    ranged.displayMax = 20;
    ranged.tempo = true;

    rows.push_back (control);
    rows.push_back (keyword);
    rows.push_back (ranged);
    return rows;
}

// An engine state that uses every part of a snapshot.
inline void fillSampleState (EditorEngine& e)
{
    // The definitions go in first, because the page and most keys below are read from rows 0, 1
    // and 3 of them.
    zelvano::EngineTestAccess::definitions (e) = sampleDefinitions();
    const auto& d = e.getDefinitions();
    zelvano::EngineTestAccess::algorithm (e) = 2;
    zelvano::EngineTestAccess::page (e) = d[3].page;
    zelvano::EngineTestAccess::machineChoice (e) = 3;
    zelvano::EngineTestAccess::machineAlgorithm (e) = { { 2, 5, 11, 1 } };
    zelvano::EngineTestAccess::keywords (e) = { { 7, 12, 0, 49 } };
    zelvano::EngineTestAccess::values (e).clear();
    zelvano::EngineTestAccess::tempoFlags (e).clear();
    zelvano::EngineTestAccess::values (e)[zelvano::paramKey (d[0])] = d[0].max;
    zelvano::EngineTestAccess::values (e)[zelvano::paramKey (d[1])] = 3;
    zelvano::EngineTestAccess::values (e)[zelvano::paramKey (d[3])] = 1;
    zelvano::EngineTestAccess::values (e)[0] = 100; // Control 1 (and the key KeyWord 1 shares)
    // The pair 2, 5 is the one the Ranged row was made with, and 33 lies between its limits 2 and
    // 40.
    zelvano::EngineTestAccess::values (e)[zelvano::paramKey (2, 5)] = 33;
    zelvano::EngineTestAccess::tempoFlags (e)[zelvano::paramKey (d[1])] = true;
    zelvano::EngineTestAccess::displayCache (e).clear();
    // Cached for raw 3, which is also the value stored for this row above, so this text still
    // fits. The next entry is cached for raw 2 while its row holds 1.
    zelvano::EngineTestAccess::displayCache (e).store (zelvano::paramKey (d[1]), 3, true,
                                                       juce::String::fromUTF8 ("3 \xe2\x99\xa9").toStdString());
    zelvano::EngineTestAccess::displayCache (e).store (zelvano::paramKey (d[3]), 2, false,
                                                       "stale"); // another raw value: not kept
}

// The ValueTree a host gets back from the XML text it stored.
inline juce::ValueTree throughXml (const juce::ValueTree& tree)
{
    // Going through text turns property values into strings, so a restore from the result also
    // shows that numbers are read back from text. Text that does not parse gives an invalid tree.
    auto xml = juce::parseXML (tree.toXmlString());
    return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
}

inline juce::StringArray propertyNames (const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    return names;
}

// An engine on the fixture's unit with the settings Ui and an automation recorder.
class SettingsTest : public EngineTest
{
protected:
    explicit SettingsTest (int model = zelvano::modelPCM91) : EngineTest (model) {}

    // The callbacks are in place before the base set-up runs; the engine pointer is used only
    // after it.
    void SetUp() override
    {
        hostCallbacks.parameterEdited = [this] (const juce::String& id, int value, bool gesture) {
            edited.push_back ({ id, value, gesture });
        };
        // Copying a ValueTree shares its data, so an entry here is the published tree itself and
        // not a frozen copy.
        hostCallbacks.midiSettingsChanged = [this] (const juce::ValueTree& tree) { published.push_back (tree); };
        EngineTest::SetUp();
        engine->setUi (&sui);
    }

    // Engines made here share the fixture's unit and clock but keep their database and log under
    // the given name, so two engines need two names to stay apart on disk.
    std::unique_ptr<EditorEngine> makeEngine (const juce::String& name)
    {
        auto e = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile (name + "_db"),
                                                 folder.getChildFile (name + "_log"));
        zelvano::EngineTestAccess::firstTickDone (*e) = true;
        return e;
    }

    // A MIDI_SETTINGS naming the simulated unit's ports.
    static juce::ValueTree namedPorts()
    {
        juce::ValueTree tree (ids::midiSettings);
        tree.setProperty (ids::inputId, sim::SimulatedUnit::inputId, nullptr);
        tree.setProperty (ids::inputName, sim::SimulatedUnit::inputName, nullptr);
        tree.setProperty (ids::outputId, sim::SimulatedUnit::outputId, nullptr);
        tree.setProperty (ids::outputName, sim::SimulatedUnit::outputName, nullptr);
        return tree;
    }

    struct Edited
    {
        juce::String id;
        int value;
        bool gesture;
    };

    SettingsUi sui;
    std::vector<Edited> edited;
    std::vector<juce::ValueTree> published;
};

} // namespace settingstest
