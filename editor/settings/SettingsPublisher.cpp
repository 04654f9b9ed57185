#include "editor/settings/SettingsPublisher.h"

#include "editor/dispatch/DisplayTexts.h"
#include "editor/link/UnitPorts.h"
#include "editor/settings/SettingsTrees.h"
#include "presets/Identifiers.h"

#include <utility>

// The MIDI_SETTINGS and PARAMETER_STATE trees as the host is told them, and the editor's side of
// host automation. Message thread only.

namespace zelvano
{

namespace
{
void replaceChild (juce::ValueTree& tree, const juce::Identifier& type, const juce::ValueTree& replacement)
{
    for (auto old = tree.getChildWithName (type); old.isValid(); old = tree.getChildWithName (type))
        tree.removeChild (old, nullptr);
    tree.appendChild (replacement, nullptr);
}
} // namespace

SettingsPublisher::SettingsPublisher (const SessionState& session, const DisplayTexts& texts, const UnitPorts& ports,
                                      const ActivityState& activities, const UserLibraryHooks& library,
                                      AutomationCallbacks callbacks, Root& sessionRoot)
    : state (session), displayTexts (texts), unitPorts (ports), activityState (activities), userLibrary (library),
      root (sessionRoot), host (std::move (callbacks))
{
}

//==============================================================================
// The properties of the last MIDI_SETTINGS with the ports now selected: the saved ports as a
// publish writes them.
juce::ValueTree SettingsPublisher::portProperties() const
{
    juce::ValueTree tree (ids::midiSettings);
    if (saved.tree().hasType (ids::midiSettings))
        tree.copyPropertiesFrom (saved.tree(), nullptr);

    if (unitPorts.hasSelectedInput())
    {
        const auto& input = unitPorts.inputs().getReference (unitPorts.selectedInput());
        tree.setProperty (ids::inputId, input.identifier, nullptr);
        tree.setProperty (ids::inputName, input.name, nullptr);
    }
    if (unitPorts.hasSelectedOutput())
    {
        const auto& output = unitPorts.outputs().getReference (unitPorts.selectedOutput());
        tree.setProperty (ids::outputId, output.identifier, nullptr);
        tree.setProperty (ids::outputName, output.name, nullptr);
    }
    return tree;
}

// MIDI_SETTINGS as a publish writes it, from the last one: its properties and the children that
// are not made afresh (the snapshot always is, the library when the session has one) are copied.
juce::ValueTree SettingsPublisher::buildTree() const
{
    const auto& last = saved.tree();
    auto library = userLibrary.state ? userLibrary.state() : juce::ValueTree();
    auto tree = portProperties();
    if (last.hasType (ids::midiSettings))
        for (const auto& child : last)
            if (!child.hasType (ids::parameterState) && !(library.isValid() && child.hasType (ids::userPresets)))
                tree.appendChild (child.createCopy(), nullptr);

    replaceChild (tree, ids::parameterState, captureSnapshot());

    if (library.isValid()) // a tree of its own already
        replaceChild (tree, ids::userPresets, library);

    tree.setProperty (ids::bankNumber, state.bank, nullptr);
    tree.setProperty (ids::preset, state.preset, nullptr);
    tree.setProperty (ids::algorithm, state.algorithm, nullptr);
    tree.setProperty (ids::model, state.model, nullptr);
    tree.setProperty (ids::pcm70Firmware, state.pcm70Firmware, nullptr);
    tree.setProperty (ids::deviceId, state.deviceIdChoice < 2 ? 0 : state.deviceIdChoice - 1, nullptr);
    tree.setProperty (ids::connected, unitPorts.isInputOpen() && unitPorts.isOutputOpen(), nullptr);
    return tree;
}

juce::ValueTree SettingsPublisher::captureSnapshot() const
{
    juce::ValueTree snapshot (ids::parameterState);
    snapshot.setProperty (ids::algorithm, state.algorithm, nullptr);
    snapshot.setProperty (ids::page, state.page, nullptr);
    snapshot.setProperty (ids::machine, state.machineChoice, nullptr);
    for (int n = 0; n < 4; ++n)
    {
        snapshot.setProperty (ids::keywordSlot (n), state.keywords[(size_t) n], nullptr);
        snapshot.setProperty (ids::machineAlgorithmSlot (n), state.machineAlgorithm[(size_t) n], nullptr);
    }

    for (const auto& definition : state.definitions)
        snapshot.appendChild (
            settingsTrees::makeParam (definition, state.values, state.tempoFlags, displayTexts.entries()), nullptr);
    return snapshot;
}

//==============================================================================
bool SettingsPublisher::mayPublish()
{
    if (!saved.mayPublish() || activityState.isRunning (Activity::projectRestore))
        return false;
    // A scheduled reconnect attempt holds the tree back, unless the ports opened meanwhile
    // (Connect pressed), when the attempt has nothing left to do.
    return !unitPorts.isReconnectScheduled() || (unitPorts.isInputOpen() && unitPorts.isOutputOpen());
}

void SettingsPublisher::publish()
{
    if (!mayPublish())
        return;

    saved.clearPublishDue();
    saved.replace (buildTree());
    host.publishSettings (saved.tree());
}

void SettingsPublisher::changed()
{
    if (mayPublish())
        saved.markPublishDue();
}

void SettingsPublisher::flush()
{
    // Publishing is held back only by a restore or a reconnect attempt, and both flush first: a
    // publish due here goes out with what the host would have seen at the last change.
    if (saved.isPublishDue())
        publish();
    saved.clearPublishDue();
}

//==============================================================================
juce::String SettingsPublisher::automationIdFor (const ParamDef& definition) const
{
    return pcmAutomation::automationIdFor (state.model, state.algorithm, state.machineAlgorithm, definition);
}

void SettingsPublisher::publishAutomationValue (const ParamDef& definition, int value, bool gesture)
{
    if (host.publishesEdits()) // the id is worked out only for a host that takes it
        host.publishEdit (automationIdFor (definition), definition, value, gesture);
}

void SettingsPublisher::applyAutomationValue (const juce::String& id, int value)
{
    if (activityState.isRunning (Activity::projectRestore))
    {
        host.hold (id, value); // the newest value per id wins
        return;
    }

    const int index = automationIndex.find (
        id, state.definitions, { state.definitions.revision(), state.model, state.algorithm, state.machineAlgorithm });
    if (index < 0)
        return; // a parameter of another model, algorithm or machine

    const auto definition = state.definitions.all()[(size_t) index]; // sending may rebuild the list
    const int v = juce::jlimit (definition.min, juce::jmax (definition.min, definition.max), value);

    const auto applying = host.applyingFromHost();
    root.applyHostValue (definition, v);
}

void SettingsPublisher::replayHeldHostValues()
{
    const auto held = host.takeHeld();
    const auto replaying = host.replayingHeld();
    for (const auto& [id, value] : held) // ascending id order
        applyAutomationValue (id, value);
}

} // namespace zelvano
