/*
 * Copies out the pending snapshot and gates publishing around drains and restores.
 */
#include "editor/settings/SavedSettings.h"

namespace zelvano
{

void SavedSettings::keepPendingSnapshot (const juce::ValueTree& saved)
{
    const auto state = saved.getChildWithName (ids::parameterState);
    pendingState = state.isValid() ? state.createCopy() : juce::ValueTree();
}

bool SavedSettings::mayPublish() noexcept
{
    // Tested before restoringNow, so a publish refused during both is still remembered.
    if (heldForDrain)
    {
        wanted = true;
        return false;
    }
    return !restoringNow;
}

bool SavedSettings::releaseAfterDrain() noexcept
{
    heldForDrain = false;
    // Reading the wish clears it, so it is reported once.
    return std::exchange (wanted, false);
}

} // namespace zelvano
