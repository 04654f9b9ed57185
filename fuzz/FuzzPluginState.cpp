// The plug-in's state restore over any block a host may hand back: the check and parse of the
// binary state, then the editor's settings restore it leads to (the engine's restoreMidiSettings,
// the user library's restore, and the parameter snapshot the next tick applies). Each input meets
// a new engine and an emptied library.
#include "editor/settings/HostState.h"
#include "presets/Identifiers.h"
#include "fuzz/FuzzEngine.h"
#include "presets/UserPresetManager.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
// Made once (it starts a timer and reads its folder); emptied before each input.
zelvano::UserPresetManager& library()
{
    static zelvano::UserPresetManager manager (fuzzing::scratchFolder().getChildFile ("library"), fuzzing::noPorts());
    return manager;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto tree = zelvano::hostState::read (data, (int) size);
    // The direct reader and writer agree with the XML route on every block.
    const auto reference = zelvano::hostState::readThroughXmlElement (data, (int) size);
    check (tree.isValid() == reference.isValid());
    {
        // The restore's split: the host tree and the first settings child, as taken from the whole tree.
        auto whole = reference.createCopy();
        juce::ValueTree first;
        for (auto child = whole.getChildWithName (zelvano::ids::midiSettings); child.isValid();
             child = whole.getChildWithName (zelvano::ids::midiSettings))
        {
            whole.removeChild (child, nullptr);
            if (!first.isValid())
                first = child;
        }
        const auto restored = zelvano::hostState::readForRestore (data, (int) size);
        check (restored.automation.isValid() == whole.isValid());
        check (!whole.isValid() || restored.automation.isEquivalentTo (whole));
        const auto settings = restored.settingsText.isValid() ? restored.settingsText.toTree() : restored.settings;
        check (settings.isValid() == first.isValid() && (!first.isValid() || settings.isEquivalentTo (first)));
        const auto snapshot = first.getChildWithName (zelvano::ids::parameterState);
        check (restored.snapshotHasChildren == (snapshot.isValid() && snapshot.getNumChildren() > 0));
        if (whole.isValid())
        {
            juce::MemoryBlock kept, viaXml;
            zelvano::hostState::write (restored.automation, restored.settings, restored.settingsText, kept);
            zelvano::hostState::writeThroughXmlElement (whole, first, viaXml);
            check (kept == viaXml);
        }
    }
    if (!tree.isValid())
        return 0;
    check (tree.hasType (zelvano::hostState::automationStateType));
    check (tree.isEquivalentTo (reference));
    {
        juce::MemoryBlock direct, viaXml;
        zelvano::hostState::write (tree, {}, direct);
        zelvano::hostState::writeThroughXmlElement (tree, {}, viaXml);
        check (direct == viaXml);
        check (
            zelvano::hostState::read (direct.getData(), (int) direct.getSize())
                .isEquivalentTo (zelvano::hostState::readThroughXmlElement (direct.getData(), (int) direct.getSize())));
    }

    const auto settings = tree.getChildWithName (zelvano::ids::midiSettings);
    if (settings.isValid())
    {
        auto& userLibrary = library();
        userLibrary.restore (juce::ValueTree (zelvano::ids::userPresets));

        fuzzing::FreshEngine fresh (zelvano::modelPCM91);
        auto& engine = fresh.engine;
        engine.setUserLibraryHooks ({ nullptr, nullptr, [&userLibrary] { return userLibrary.state(); },
                                      [&userLibrary] (const juce::ValueTree& presets)
                                      { userLibrary.restore (presets); } });

        engine.restoreMidiSettings (settings);
        check (engine.getModel() >= zelvano::modelPCM70 && engine.getModel() <= zelvano::modelPCM96);
        fresh.clock.advance (10000.0);
        engine.tick();
        zelvano::EngineTestAccess::outgoing (engine).clear();
    }
    return 0;
}
