#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "presets/Identifiers.h"

#include <utility>

namespace zelvano
{

// The MIDI_SETTINGS tree last published (or restored), the parameter snapshot a project restore
// still has to apply, and when a publish may happen: none while settings are being restored, and
// while a drain of received messages runs, one at its end however many were asked for (a burst
// of values from the unit would otherwise rebuild the whole tree per value). Message thread only.
class SavedSettings
{
public:
    const juce::ValueTree& tree() const noexcept { return settings; }
    void replace (juce::ValueTree newSettings) noexcept { settings = std::move (newSettings); }

    // The PARAMETER_STATE of these saved settings (a copy), or an invalid tree when they have none.
    void keepPendingSnapshot (const juce::ValueTree& saved);
    const juce::ValueTree& pendingSnapshot() const noexcept { return pendingState; }

    // While one lives, the settings are being restored and nothing is published.
    [[nodiscard]] juce::ScopedValueSetter<bool> restoring() noexcept
    {
        return juce::ScopedValueSetter<bool> (restoringNow, true);
    }
    bool isRestoring() const noexcept { return restoringNow; }

    // False when no publish may happen now: while held for a drain (the wish is remembered) or
    // while restoring.
    bool mayPublish() noexcept;
    void holdForDrain() noexcept { heldForDrain = true; }
    // Ends the hold; true when a publish was asked for meanwhile.
    bool releaseAfterDrain() noexcept;

    // A publish asked for and not made yet: the changes of one tick go out in one tree, at its end
    // (or earlier, when something reads or replaces the settings first).
    void markPublishDue() noexcept { publishDue = true; }
    bool isPublishDue() const noexcept { return publishDue; }
    void clearPublishDue() noexcept { publishDue = false; }

private:
    juce::ValueTree settings{ ids::midiSettings };
    juce::ValueTree pendingState;
    bool restoringNow = false;
    bool heldForDrain = false;
    bool wanted = false;
    bool publishDue = false;
};

} // namespace zelvano
