#pragma once

#include <juce_core/juce_core.h>

// Tree types and property names of the user sound library, its file and its exchange files.
namespace pcmPresets::ids
{
// Tree types
inline const juce::Identifier userPresets ("USER_PRESETS");
inline const juce::Identifier bank ("BANK");
inline const juce::Identifier slot ("SLOT");
inline const juce::Identifier userSound ("USER_SOUND");
inline const juce::Identifier parameterState ("PARAMETER_STATE");
inline const juce::Identifier midiSettings ("MIDI_SETTINGS");

// BANK and SLOT
inline const juce::Identifier name ("name");
inline const juce::Identifier index ("index");
inline const juce::Identifier inputId ("inputId");
inline const juce::Identifier inputName ("inputName");
inline const juce::Identifier channel ("channel");
inline const juce::Identifier override_ ("override");
inline const juce::Identifier note ("note");
inline const juce::Identifier velocity ("velocity");

// USER_SOUND (and the same names in MIDI_SETTINGS)
inline const juce::Identifier model ("model");
inline const juce::Identifier pcm70Firmware ("pcm70Firmware");
inline const juce::Identifier deviceId ("deviceId");
inline const juce::Identifier bankNumber ("bank");
inline const juce::Identifier preset ("preset");
inline const juce::Identifier algorithm ("algorithm");
} // namespace pcmPresets::ids
