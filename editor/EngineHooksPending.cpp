#include "editor/EditorEngine.h"

// Stand-ins for operations that land in their own files (read-back, factory sync,
// preset database, parameter reads and specification load, settings trees,
// soft-row presets). Each is removed from here when its real body arrives.

namespace zelvano
{

//==============================================================================
// Settings trees and project restore
void EditorEngine::oneTimeStartup()
{
    firstTickDone = true;
}

void EditorEngine::stepProjectRestore (double) {}

juce::ValueTree EditorEngine::captureParameterSnapshot() const
{
    return juce::ValueTree ("PARAMETER_STATE");
}

void EditorEngine::restoreParameterSnapshot (const juce::ValueTree&) {}

void EditorEngine::publishMidiSettings() {}

void EditorEngine::restoreMidiSettings (const juce::ValueTree& tree)
{
    // Only the reconnect part: list the ports, connect when the saved ones are there.
    if (! tree.hasType ("MIDI_SETTINGS"))
        return;
    const auto saved = tree.createCopy();
    closeMidiConnection();
    midiSettings = saved;
    refreshMidiDevices();

    const bool wantsConnection = saved.hasProperty ("inputId") || saved.hasProperty ("inputName")
                                 || (bool) saved.getProperty ("connected", false);
    if (wantsConnection)
    {
        if (! hasSelectedInput() || ! hasSelectedOutput())
            updateStatus ("Saved MIDI port is unavailable - automatic reconnect pending");
        else
            connectMidi();
    }
    scheduleProjectReconnect (saved);
}

void EditorEngine::restoreUserPresetLibrary (const juce::ValueTree&) {}

void EditorEngine::publishAutomationValue (const ParamDef&, int, bool) {}

void EditorEngine::applyAutomationValue (const juce::String&, int) {}

juce::String EditorEngine::automationIdFor (const ParamDef& definition) const
{
    return "m" + juce::String (model) + "_k" + juce::String (definition.kind) + "_t" + juce::String (definition.type)
           + "_o" + juce::String (definition.offset);
}

//==============================================================================
// Soft-row presets
void EditorEngine::saveCurrentSoftPresetSnapshot() {}

bool EditorEngine::loadCurrentSoftPresetSnapshot()
{
    return false;
}

} // namespace zelvano
