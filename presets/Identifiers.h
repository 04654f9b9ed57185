#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Tree types and property names of the editor's value trees. They are stored in host
// projects and library files: never rename one.
namespace zelvano::ids
{
// Tree types
inline const juce::Identifier automationState{ "ZELVANO_AUTOMATION" }; // the plug-in's saved state
inline const juce::Identifier midiSettings{ "MIDI_SETTINGS" };
inline const juce::Identifier parameterState{ "PARAMETER_STATE" };
inline const juce::Identifier param{ "PARAM" };
inline const juce::Identifier userPresets{ "USER_PRESETS" };
inline const juce::Identifier bank{ "BANK" };
inline const juce::Identifier slot{ "SLOT" };
inline const juce::Identifier userSound{ "USER_SOUND" };

// USER_PRESETS, BANK and SLOT (besides "name", "inputId" and "inputName")
inline const juce::Identifier index{ "index" };
inline const juce::Identifier channel{ "channel" };
inline const juce::Identifier routeOverride{ "override" };
inline const juce::Identifier note{ "note" };
inline const juce::Identifier velocity{ "velocity" };

// MIDI_SETTINGS
inline const juce::Identifier inputId{ "inputId" };
inline const juce::Identifier inputName{ "inputName" };
inline const juce::Identifier outputId{ "outputId" };
inline const juce::Identifier outputName{ "outputName" };
inline const juce::Identifier bankNumber{ "bank" };
inline const juce::Identifier preset{ "preset" };
inline const juce::Identifier algorithm{ "algorithm" }; // also PARAMETER_STATE
inline const juce::Identifier model{ "model" };
inline const juce::Identifier pcm70Firmware{ "pcm70Firmware" };
inline const juce::Identifier deviceId{ "deviceId" };
inline const juce::Identifier connected{ "connected" };

// PARAMETER_STATE (besides "algorithm"; "page" is shared with PARAM)
inline const juce::Identifier page{ "page" };
inline const juce::Identifier machine{ "machine" };

// "keyword0".."keyword3" and "machineAlgorithm0".."machineAlgorithm3"; slot is 0..3.
inline juce::Identifier keywordSlot (int slotIndex)
{
    return juce::Identifier ("keyword" + juce::String (slotIndex));
}
inline juce::Identifier machineAlgorithmSlot (int slotIndex)
{
    return juce::Identifier ("machineAlgorithm" + juce::String (slotIndex));
}

// PARAM
inline const juce::Identifier name{ "name" };
inline const juce::Identifier kind{ "kind" };
inline const juce::Identifier type{ "type" };
inline const juce::Identifier offset{ "offset" };
inline const juce::Identifier min{ "min" };
inline const juce::Identifier max{ "max" };
inline const juce::Identifier hasDisplayRange{ "hasDisplayRange" };
inline const juce::Identifier displayMin{ "displayMin" };
inline const juce::Identifier displayMax{ "displayMax" };
inline const juce::Identifier tempo{ "tempo" };
inline const juce::Identifier hardwareDisplay{ "hardwareDisplay" };
inline const juce::Identifier raw{ "raw" };

// The preset database file (JSON), besides "algorithm", "name", "tempo", "page", "type", "offset"
// and "deviceId" above. The root:
inline const juce::Identifier format{ "format" };
inline const juce::Identifier pcm70ParameterMap{ "pcm70ParameterMap" };
inline const juce::Identifier presets{ "presets" };
inline const juce::Identifier algorithms{ "algorithms" };
// each of "presets"
inline const juce::Identifier key{ "key" };
inline const juce::Identifier keywords{ "keywords" };
inline const juce::Identifier type1{ "type1" };
inline const juce::Identifier type2{ "type2" };
// each of "algorithms", and each of its "parameters"
inline const juce::Identifier id{ "id" };
inline const juce::Identifier parameters{ "parameters" };
inline const juce::Identifier maximum{ "maximum" };
} // namespace zelvano::ids
