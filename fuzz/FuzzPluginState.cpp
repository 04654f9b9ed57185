// The plug-in's state restore over any block a host may hand back: the check and parse of the
// binary state, then the editor's settings restore it leads to (the engine's restoreMidiSettings,
// the user library's restore, and the parameter snapshot the next tick applies); the direct reader
// and writer against the XML route on the way.
#include "editor/EditorEngine.h"
#include "editor/settings/HostState.h"
#include "presets/Identifiers.h"
#include "fuzz/FuzzSupport.h"
#include "presets/UserPresetManager.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
struct Editor
{
    Editor()
        : library (fuzzing::scratchFolder().getChildFile ("library"), fuzzing::noPorts()),
          engine (fuzzing::noPorts(), clock, fuzzing::scratchFolder().getChildFile ("db"),
                  fuzzing::scratchFolder().getChildFile ("log"))
    {
        zelvano::EngineTestAccess::firstTickDone (engine) = true;
        engine.setUserLibraryHooks ({ nullptr, nullptr, [this] { return library.state(); },
                                      [this] (const juce::ValueTree& tree) { library.restore (tree); } });
        engine.resetForModel (zelvano::modelPCM91);
    }

    pcmIo::ManualClock clock;
    zelvano::UserPresetManager library;
    zelvano::EditorEngine engine;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Editor editor;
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
    if (! tree.isValid())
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
        editor.engine.restoreMidiSettings (settings);
        check (editor.engine.getModel() >= zelvano::modelPCM70 && editor.engine.getModel() <= zelvano::modelPCM96);
        editor.clock.advance (10000.0);
        editor.engine.tick();
        zelvano::EngineTestAccess::outgoing (editor.engine).clear();
    }
    return 0;
}
