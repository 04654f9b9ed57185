/*
 * Builds the tree for a recall by editing a copy, so the trees passed in stay unchanged.
 */
#include "presets/UserSoundRecall.h"

#include "presets/Identifiers.h"

namespace zelvano::pcmPresets
{
namespace ids = zelvano::ids;

juce::ValueTree settingsForRecall (const juce::ValueTree& currentSettings, const juce::ValueTree& sound,
                                   const juce::ValueTree& libraryState)
{
    auto settings = currentSettings.isValid() ? currentSettings.createCopy() : juce::ValueTree (ids::midiSettings);

    for (const auto* name :
         { &ids::model, &ids::deviceId, &ids::bankNumber, &ids::preset, &ids::algorithm, &ids::pcm70Firmware })
    {
        if (sound.hasProperty (*name))
            settings.setProperty (*name, sound[*name], nullptr);
        else
            settings.removeProperty (*name, nullptr);
    }

    // The old parameters go even when the sound has none, so they cannot mix with the recalled
    // sound.
    const auto oldState = settings.getChildWithName (ids::parameterState);
    if (oldState.isValid())
        settings.removeChild (oldState, nullptr);
    const auto newState = sound.getChildWithName (ids::parameterState);
    // Copied because a ValueTree node can have only one parent.
    if (newState.isValid())
        settings.appendChild (newState.createCopy(), nullptr);

    if (libraryState.hasType (ids::userPresets))
    {
        const auto stale = settings.getChildWithName (ids::userPresets);
        // The index is read before removal, so the library returns to its place: from 2 back to 2.
        // With no old child, -1 appends it.
        const auto position = stale.isValid() ? settings.indexOf (stale) : -1;
        if (stale.isValid())
            settings.removeChild (stale, nullptr);
        settings.addChild (libraryState.createCopy(), position, nullptr);
    }
    return settings;
}
} // namespace zelvano::pcmPresets
