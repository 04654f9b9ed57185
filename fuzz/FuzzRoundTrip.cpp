// Save, load, save again: what the editor writes must read back to the same bytes, or the second
// save of a project or library differs from the first without anything having changed.
//
// Input: one byte choosing what is read and the model a new engine starts on (byte % 3: 0 the
// MIDI_SETTINGS tree of a project, with its PARAMETER_STATE, as XML text; 1 a plug-in state block;
// 2 a user library file; model 1 + (byte / 3) % 7), then the bytes.
#include "editor/settings/HostState.h"
#include "fuzz/FuzzEngine.h"
#include "fuzz/FuzzUnit.h"
#include "presets/Identifiers.h"
#include "presets/PresetFiles.h"
#include "presets/UserPresetManager.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
// The state block a host saves once a new instance on this model restored these settings: with
// the simulated unit's ports named in them it reconnects, recalls, reads back and re-sends, and the
// session then holds what it captured; without, the settings wait as they came.
juce::MemoryBlock savedAfterRestore (int model, const juce::ValueTree& settings)
{
    pcmIo::ManualClock clock{ 10000.0 };
    fuzzing::SimulatedModel simulated (clock, model);
    fuzzing::FreshEngine fresh (model, simulated.unit, clock);
    auto& engine = fresh.engine;
    simulated.unit.setTicker ([&engine] { engine.tick(); });
    engine.restoreMidiSettings (settings);
    simulated.unit.step (4000.0);
    engine.finishPendingSaves();
    juce::MemoryBlock block;
    hostState::write (juce::ValueTree (hostState::automationStateType), engine.getMidiSettings(), block);
    return block;
}

juce::ValueTree settingsOf (const juce::MemoryBlock& block)
{
    const auto restored = hostState::readForRestore (block.getData(), (int) block.getSize());
    return restored.settingsText.isValid() ? restored.settingsText.toTree() : restored.settings;
}

// Saved, loaded and saved again, the settings come back as the first save wrote them.
void checkSettingsSaveStable (int model, const juce::MemoryBlock& saved)
{
    const auto settings = settingsOf (saved);
    check (settings.hasType (ids::midiSettings));
    check (savedAfterRestore (model, settings) == saved);
}

void settingsRoundTrip (int model, const uint8_t* data, size_t size)
{
    if (!juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data), (int) size))
        return;
    const auto xml =
        pcmPresets::parseXmlText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size));
    if (xml == nullptr)
        return;
    const auto tree = juce::ValueTree::fromXml (*xml);
    if (!tree.hasType (ids::midiSettings))
        return;
    checkSettingsSaveStable (model, savedAfterRestore (model, tree));
}

// The block the plug-in writes back for a state it restored, before its session has seen it.
juce::MemoryBlock savedAsRestored (const void* data, size_t size)
{
    const auto restored = hostState::readForRestore (data, (int) size);
    juce::MemoryBlock block;
    if (restored.automation.isValid())
        hostState::write (restored.automation, restored.settings, restored.settingsText, block);
    return block;
}

// A host may save a restored state before the plug-in's session has applied it, or after: loading
// either save leaves the session as loading the original did, and each save is stable.
void stateRoundTrip (int model, const uint8_t* data, size_t size)
{
    const auto first = savedAsRestored (data, size);
    if (first.isEmpty())
        return;
    check (savedAsRestored (first.getData(), first.getSize()) == first);

    const auto settings = settingsOf (juce::MemoryBlock (data, size));
    if (!settings.isValid())
        return;
    const auto afterSession = savedAfterRestore (model, settings);
    check (savedAfterRestore (model, settingsOf (first)) == afterSession);
    checkSettingsSaveStable (model, afterSession);
}

// Made once (it starts a timer and reads its folder); each input replaces its whole content.
UserPresetManager& library()
{
    static UserPresetManager manager (fuzzing::scratchFolder().getChildFile ("library"), fuzzing::noPorts());
    return manager;
}

// The library's file as its save writes it (pcmPresets::writeXmlFile's text), or nothing when the
// bytes are not a library.
juce::MemoryBlock savedLibrary (const juce::MemoryBlock& fileBytes)
{
    const auto read = pcmPresets::readXmlBytes (fileBytes);
    if (read.element == nullptr || !read.element->hasTagName (ids::userPresets.toString()))
        return {};
    auto& manager = library();
    manager.restore (juce::ValueTree::fromXml (*read.element));
    juce::MemoryOutputStream out;
    if (auto xml = manager.state().createXml())
        xml->writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

void libraryRoundTrip (const uint8_t* data, size_t size)
{
    const auto first = savedLibrary (juce::MemoryBlock (data, size));
    if (first.isEmpty())
        return;
    check (savedLibrary (first) == first);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1)
        return 0;
    const int model = modelPCM70 + (data[0] / 3) % 7;
    switch (data[0] % 3)
    {
    case 0:
        settingsRoundTrip (model, data + 1, size - 1);
        break;
    case 1:
        stateRoundTrip (model, data + 1, size - 1);
        break;
    default:
        libraryRoundTrip (data + 1, size - 1);
        break;
    }
    return 0;
}
