// The plug-in's state restore over any block a host may hand back: the check and parse of the
// binary state, then the editor's settings restore it leads to (the engine's restoreMidiSettings,
// the user library's restore, and the parameter snapshot the next tick applies). Each input meets
// a new engine and an emptied library.
#include "editor/HostState.h"
#include "presets/Identifiers.h"
#include "fuzz/FuzzEngine.h"
#include "presets/UserPresetManager.h"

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
    if (! tree.isValid())
        return 0;
    check (tree.hasType (zelvano::hostState::automationStateType));

    const auto settings = tree.getChildWithName (zelvano::ids::midiSettings);
    if (settings.isValid())
    {
        auto& userLibrary = library();
        userLibrary.restore (juce::ValueTree (zelvano::ids::userPresets));

        fuzzing::FreshEngine fresh (zelvano::modelPCM91);
        auto& engine = fresh.engine;
        engine.userLibraryRestore = [&userLibrary] (const juce::ValueTree& presets) { userLibrary.restore (presets); };
        engine.userLibraryState = [&userLibrary] { return userLibrary.state(); };

        engine.restoreMidiSettings (settings);
        check (engine.model >= zelvano::modelPCM70 && engine.model <= zelvano::modelPCM96);
        fresh.clock.advance (10000.0);
        engine.tick();
        engine.clearOutgoing();
    }
    return 0;
}
