#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zelvano::pcmPresets
{
// The MIDI_SETTINGS tree that recalling a user sound hands to the editor's restore: a deep copy of
// the current settings with the sound's "model", "deviceId", "bank", "preset", "algorithm" and
// "pcm70Firmware" and a copy of its PARAMETER_STATE; ports and connection stay as they are.
// - A property the sound lacks is removed from the copy, so the restore reads its own default for
//   it instead of a void value (which would read as model 0 or program 0).
// - The copy's USER_PRESETS is replaced by libraryState (the library as it is now): the settings
//   tree may predate the last library edit while publishing is held back (a project restore
//   pending, a reconnect scheduled), and restoring it would undo that edit.
juce::ValueTree settingsForRecall (const juce::ValueTree& currentSettings, const juce::ValueTree& sound,
                                   const juce::ValueTree& libraryState);
} // namespace zelvano::pcmPresets
