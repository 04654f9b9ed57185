#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "model/AutomationIds.h"
#include "model/ParamDef.h"

#include <map>
#include <utility>

namespace zelvano
{

// The host's side of automation: its callbacks, the values the editor tells it, and those it sent
// while a project restore was pending, kept for the replay. The guards say whose value is being
// applied: one from the host is not told back to it. Message thread only.
class HostAutomation
{
public:
    using Held = std::map<juce::String, int>;

    HostAutomation() = default;
    explicit HostAutomation (AutomationCallbacks callbacks) : hostCallbacks (std::move (callbacks)) {}

    // True when an edit would reach the host now: it listens, and the value is not its own.
    bool publishesEdits() const noexcept { return !applying && hostCallbacks.parameterEdited != nullptr; }
    // Tells the host a value under its id, clamped into the definition's range (a gesture for the
    // user's own edit); nothing unless publishesEdits().
    void publishEdit (const juce::String& id, const ParamDef& definition, int value, bool gesture) const;
    // Tells the host of a new saved-settings tree (a copy is handed over).
    void publishSettings (const juce::ValueTree& settings) const;

    // While one lives, values come from the host (or from a restore, which the host already has).
    [[nodiscard]] juce::ScopedValueSetter<bool> applyingFromHost() noexcept
    {
        return juce::ScopedValueSetter<bool> (applying, true);
    }
    bool isApplyingFromHost() const noexcept { return applying; }
    // While one lives, the held values are being applied again.
    [[nodiscard]] juce::ScopedValueSetter<bool> replayingHeld() noexcept
    {
        return juce::ScopedValueSetter<bool> (replaying, true);
    }
    bool isReplayingHeld() const noexcept { return replaying; }

    // Values held while a project restore is pending; the newest per id wins.
    void hold (const juce::String& id, int value) { held[id] = value; }
    // Forgets them (the restore they were held for was given up).
    void dropHeld() noexcept { held.clear(); }
    // Takes them out for the replay, ascending id order; none are held after.
    Held takeHeld() noexcept { return std::exchange (held, {}); }
    const Held& heldValues() const noexcept { return held; }

private:
    AutomationCallbacks hostCallbacks;
    Held held;
    bool applying = false;
    bool replaying = false;
};

} // namespace zelvano
