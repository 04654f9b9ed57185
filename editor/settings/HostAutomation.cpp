/*
 * Hands edits and settings trees to the host's callbacks; only edits are dropped while host values
 * are being applied.
 */
#include "editor/settings/HostAutomation.h"

namespace zelvano
{

void HostAutomation::publishEdit (const juce::String& id, const ParamDef& definition, int value, bool gesture) const
{
    if (!publishesEdits())
        return;
    // With max below min, jmax keeps the limits in order: min 5, max 0 gives 5.
    const int clamped = juce::jlimit (definition.min, juce::jmax (definition.min, definition.max), value);
    hostCallbacks.parameterEdited (id, clamped, gesture);
}

void HostAutomation::publishSettings (const juce::ValueTree& settings) const
{
    if (hostCallbacks.midiSettingsChanged)
        hostCallbacks.midiSettingsChanged (settings.createCopy());
}

} // namespace zelvano
