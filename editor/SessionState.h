#pragma once

#include "editor/DefinitionList.h"
#include "model/ModelCatalogue.h"
#include "model/PCMDisplay.h"
#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <vector>

namespace zelvano
{

// What the session holds of the unit's program: the selection, the parameter set with its pages,
// and the values. Every part of the engine reads it; the parts that change it are handed it by the
// engine, and a window reads it through the engine's const accessors. The model facts of the
// current selection are worked out here, so no part asks another for them. Message thread only.
struct SessionState
{
    // Selection
    int model = modelPCM91;
    int bank = 0;
    int preset = 0;
    int algorithm = -1;
    int pcm70Firmware = 3;
    int deviceIdChoice = 1;      // selected id of the Device ID combo (0 = none)
    int machineChoice = 1;       // selected id of the machine combo (PCM 92/96)
    int softAlgorithmChoice = 1; // selected id of the algorithm combo (PCM 92/96)
    std::array<int, 4> machineAlgorithm{ { 1, 1, 1, 1 } };

    // The parameter set
    DefinitionList definitions;
    juce::StringArray pages;
    juce::String page{ "Time" };

    // Values
    std::map<int, int> values;
    std::map<int, bool> tempoFlags;
    std::array<int, 4> keywords{ { 0, 0, 0, 0 } };

    //==============================================================================
    // Model facts of the current selection.
    ModelCatalogue catalogue() const;
    juce::uint8 currentProductCode() const { return catalogue().currentProductCode(); }
    juce::String currentModelName() const { return catalogue().currentModelName(); }
    bool acceptsProduct (juce::uint8 product) const { return catalogue().acceptsProduct (product); }
    bool isSoftRowModel() const noexcept { return model == modelPCM92 || model == modelPCM96; }
    bool isPcm70() const noexcept { return model == modelPCM70; }
    int factoryBankCount() const { return catalogue().factoryBankCount(); }
    int factoryPresetCount() const { return catalogue().factoryPresetCount(); }
    int selectedSoftMachine() const { return catalogue().selectedSoftMachine(); }
    int midiChannelForMachine (int machine) const { return catalogue().midiChannelForMachine (machine); }
    int currentMidiBankNumber() const { return catalogue().currentMidiBankNumber(); }
    juce::uint8 deviceByte() const noexcept; // Device ID choice - 1, at least 0
    juce::String algorithmName (int algorithmNumber) const { return catalogue().algorithmName (algorithmNumber); }
    pcm70::Firmware firmware() const noexcept { return pcm70Firmware == 2 ? pcm70::firmware2 : pcm70::firmware3; }

    // Definitions shown as rows on the current page (the window's rows come from the same rule).
    std::vector<ParamDef> currentPageDefinitions() const;
    // The raw value a row of this definition shows: the keyword slot, the value held, or the
    // middle of its range.
    int rowValueFor (const ParamDef& definition) const;

    // Pages of the current definitions, keeping the current page when it still exists.
    void refreshPagesFromParameters();
    // Replaces the parameter set and works out its pages by the current model's rule (the
    // PCM 90/91's in their fixed order, "Controls" when none has a page); the current page stays
    // when the new set has it.
    void installParameters (std::vector<ParamDef> list);
    // Page of a parameter learnt from the unit's specification (row and name as the unit sent them).
    juce::String pageForParameter (const juce::String& row, const juce::String& name) const;
};

} // namespace zelvano
