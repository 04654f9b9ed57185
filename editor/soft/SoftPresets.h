#pragma once

#include <juce_core/juce_core.h>

#include <map>

// The PCM 92/96 local recall memory's keys and rules: pure functions, no state, any thread.
namespace zelvano::softPresets
{

constexpr int firstController = 48;
constexpr int lastController = 55;
constexpr int firstAlgorithm = 1;
constexpr int lastAlgorithm = 11;
constexpr int machineCount = 4;

// Key of one soft preset: model x 10000000 + channel index x 100000 + bank x 128 + preset.
// deviceIdChoice is the Base MIDI Ch combo's selected id (0 = nothing selected, index 0);
// bank is the bank combo's item index. Terms are clamped so distinct presets never share a key.
int presetKey (int model, int deviceIdChoice, int bank, int preset) noexcept;

// Model term of a preset key.
inline int modelOfKey (int key) noexcept
{
    return key / 10000000;
}

// Key of the algorithm of machine 1..4 under a preset key.
inline int machineAlgorithmKey (int presetKey, int machine) noexcept
{
    return presetKey * 10 + machine;
}

// A parameter key of machine 1..4 and a Soft Row controller 48..55 (304..311, 560..567, 816..823, 1072..1079).
bool isSoftRowValueKey (int key) noexcept;

// The Soft Row entries of a value map.
std::map<int, int> softRowValues (const std::map<int, int>& values);

// A machine algorithm from anywhere (combo, memory, saved state) as an algorithm id 1..11.
inline int clampAlgorithm (int algorithm) noexcept
{
    return juce::jlimit (firstAlgorithm, lastAlgorithm, algorithm);
}

// The heading over the graph: model text, a blank, the algorithm combo's item text in upper case
// (empty item text for an id outside 1..11, as the combo then shows nothing).
juce::String profileHeading (int model, int algorithmId);

} // namespace zelvano::softPresets
