#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/UserLibraryHooks.h"
#include "editor/settings/AutomationIndex.h"
#include "editor/settings/HostAutomation.h"
#include "editor/settings/SavedSettings.h"
#include "model/AutomationIds.h"
#include "model/ParamDef.h"

namespace zelvano
{
class DisplayTexts;
class UnitPorts;

// The saved settings (MIDI_SETTINGS with its PARAMETER_STATE snapshot), published once per tick,
// and the host's side of automation: the values told to it, those it sends, and those held while
// a project restore is pending. Message thread only.
class SettingsPublisher
{
public:
    // What the publisher asks of the session.
    struct Root
    {
        // A host value found its parameter: the rows show it and it goes on as the user's own edit.
        virtual void applyHostValue (const ParamDef& definition, int value) = 0;

    protected:
        ~Root() = default;
    };

    // Everything referenced must outlive the publisher; callbacks go to the host.
    SettingsPublisher (const SessionState& session, const DisplayTexts& displayTexts, const UnitPorts& unitPorts,
                       const ActivityState& activities, const UserLibraryHooks& userLibrary,
                       AutomationCallbacks callbacks, Root& root);

    //==============================================================================
    // Publishing
    const juce::ValueTree& tree() const noexcept { return saved.tree(); }
    // Rebuilds the saved settings and tells the host now (when publishing is not held back).
    void publish();
    // A change the saved settings must show: published once, at the end of the tick, with every
    // change made until then. Nothing is marked while publishing is held back.
    void changed();
    // Makes a publish that is due now (the host saves the state between ticks, a restore replaces it).
    void flush();
    bool isPublishDue() const noexcept { return saved.isPublishDue(); }
    // A drain of received messages publishes once, at its end: release says whether one was asked for.
    void holdForDrain() noexcept { saved.holdForDrain(); }
    bool releaseAfterDrain() noexcept { return saved.releaseAfterDrain(); }

    // The PARAMETER_STATE of the session as it is now.
    juce::ValueTree captureSnapshot() const;
    // MIDI_SETTINGS as a publish would write it now, and its port properties alone.
    juce::ValueTree buildTree() const;
    juce::ValueTree portProperties() const;

    //==============================================================================
    // What a restore replaces: the settings (never changed in place afterwards) and the snapshot
    // the project restore still has to apply, kept from them.
    void replace (juce::ValueTree settings) noexcept { saved.replace (std::move (settings)); }
    void keepPendingSnapshot (const juce::ValueTree& settings) { saved.keepPendingSnapshot (settings); }
    const juce::ValueTree& pendingSnapshot() const noexcept { return saved.pendingSnapshot(); }
    // While one lives, the settings are being restored and nothing is published.
    [[nodiscard]] juce::ScopedValueSetter<bool> restoring() noexcept { return saved.restoring(); }
    // While one lives, values come from the host (or from a restore, which the host already has).
    [[nodiscard]] juce::ScopedValueSetter<bool> applyingFromHost() noexcept { return host.applyingFromHost(); }

    //==============================================================================
    // Host automation
    juce::String automationIdFor (const ParamDef& definition) const;
    void publishAutomationValue (const ParamDef& definition, int value, bool gesture);
    // A value the host sent: held while a project restore is pending, else applied to its
    // parameter (clamped into its range); an id of another model, algorithm or machine is ignored.
    void applyAutomationValue (const juce::String& id, int value);
    // While a project restore is pending the session's edits are held under their ids, not sent.
    void holdHostValue (const ParamDef& definition, int value) { host.hold (automationIdFor (definition), value); }
    // Forgets the held values (the restore they were held for was given up).
    void dropHeldHostValues() noexcept { host.dropHeld(); }
    // Takes the held values out and applies them, ascending id order.
    void replayHeldHostValues();
    bool isReplayingHeldHostValues() const noexcept { return host.isReplayingHeld(); }
    // What the host sent while a project restore is pending.
    const HostAutomation::Held& heldHostValues() const noexcept { return host.heldValues(); }

private:
    bool mayPublish(); // false while publishing is held back (asked for in a drain: remembered)

    const SessionState& state;
    const DisplayTexts& displayTexts;
    const UnitPorts& unitPorts;
    const ActivityState& activityState;
    const UserLibraryHooks& userLibrary;
    Root& root;

    SavedSettings saved;
    HostAutomation host;
    AutomationIndex automationIndex; // the definitions by id, for host values

    JUCE_DECLARE_NON_COPYABLE (SettingsPublisher)
};

} // namespace zelvano
