// The plug-in's state restore over any block a host may hand back: the check in front of JUCE's
// VST3 wrapper, the check and parse of the binary state, then the editor's settings restore it
// leads to (the engine's restoreMidiSettings, the user library's restore, and the parameter
// snapshot the next tick applies). Each input meets a new engine and an emptied library.
#include "editor/settings/HostState.h"
#include "editor/settings/HostStateFrame.h"
#include "presets/Identifiers.h"
#include "fuzz/FuzzEngine.h"
#include "presets/UserPresetManager.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
// ValueTree::isEquivalentTo, but two empty binary values compare without JUCE's memcmp of a null
// block (undefined behaviour, reached by a state holding an empty "base64:" attribute).
bool sameValue (const juce::var& a, const juce::var& b)
{
    const auto* blockA = a.getBinaryData();
    const auto* blockB = b.getBinaryData();
    if (blockA != nullptr || blockB != nullptr)
        return blockA != nullptr && blockB != nullptr && blockA->getSize() == blockB->getSize()
               && (blockA->getSize() == 0
                   || std::memcmp (blockA->getData(), blockB->getData(), blockA->getSize()) == 0);
    return a == b;
}

bool equivalent (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
        || a.getNumChildren() != b.getNumChildren())
        return false;
    // In any order, as JUCE compares them.
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);
        const auto* other = b.getPropertyPointer (name);
        if (other == nullptr || !sameValue (a.getProperty (name), *other))
            return false;
    }
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (!equivalent (a.getChild (i), b.getChild (i)))
            return false;
    return true;
}

// Made once (it starts a timer and reads its folder); emptied before each input.
zelvano::UserPresetManager& library()
{
    static zelvano::UserPresetManager manager (fuzzing::scratchFolder().getChildFile ("library"), fuzzing::noPorts());
    return manager;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    // The block as a host hands it to the VST3 component: what the check in front of JUCE's wrapper
    // lets through lies inside it, and JUCE's reader of the private block and the processor's
    // reader stay inside what they are given.
    if (const auto frame = zelvano::hostState::readWrapperFrame (data, (int) size))
    {
        const auto inside = [data, size] (const zelvano::hostState::Span& span)
        {
            const auto* start = static_cast<const uint8_t*> (span.data);
            return start >= data && span.size >= 0 && (size_t) (start - data) + (size_t) span.size <= size;
        };
        for (const auto& block : frame->privateBlocks)
        {
            check (inside (block));
            juce::ValueTree::readFromData (block.data, (size_t) block.size);
        }
        for (const auto& state : frame->states)
        {
            check (inside (state));
            if (state.data != data || state.size != (int) size) // the whole block is read below
                zelvano::hostState::readForRestore (state.data, state.size);
        }
    }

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
        check (!whole.isValid() || equivalent (restored.automation, whole));
        const auto settings = restored.settingsText.isValid() ? restored.settingsText.toTree() : restored.settings;
        check (settings.isValid() == first.isValid() && (!first.isValid() || equivalent (settings, first)));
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
    check (equivalent (tree, reference));
    {
        juce::MemoryBlock direct, viaXml;
        zelvano::hostState::write (tree, {}, direct);
        zelvano::hostState::writeThroughXmlElement (tree, {}, viaXml);
        check (direct == viaXml);
        check (equivalent (zelvano::hostState::read (direct.getData(), (int) direct.getSize()),
                           zelvano::hostState::readThroughXmlElement (direct.getData(), (int) direct.getSize())));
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
    }
    return 0;
}
