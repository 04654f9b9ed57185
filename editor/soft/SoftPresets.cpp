/*
 * Packs model, channel, bank and program into one int key, picks the Soft Row entries out of a
 * value map by their keys, and composes the profile heading.
 */
#include "editor/soft/SoftPresets.h"

#include "model/ModelCatalogue.h"

namespace zelvano::softPresets
{

int presetKey (int model, int deviceIdChoice, int bank, int preset) noexcept
{
    const int channelIndex = juce::jlimit (0, 15, deviceIdChoice - 1);
    // 780 x 128 + 127 stays below the 100000 of the channel term.
    return juce::jlimit (0, 9, model) * 10000000 + channelIndex * 100000 + juce::jlimit (0, 780, bank) * 128
           + juce::jlimit (0, 127, preset);
}

bool isSoftRowValueKey (int key) noexcept
{
    // Splits machine x 256 + controller: 304 is machine 1, controller 48, and 1079 is machine 4,
    // controller 55. The lower bound on key shuts out machine 0 and negative keys.
    const int machine = key / 256;
    const int controller = key % 256;
    return key >= 256 && machine <= machineCount && controller >= firstController && controller <= lastController;
}

std::map<int, int> softRowValues (const std::map<int, int>& values)
{
    std::map<int, int> out;
    for (const auto& [key, value] : values)
        if (isSoftRowValueKey (key))
            out.emplace (key, value);
    return out;
}

juce::String profileHeading (int model, int algorithmId)
{
    return ModelCatalogue::modelName (model) + " " + softRowAlgorithmNames()[algorithmId - 1].toUpperCase();
}

} // namespace zelvano::softPresets
