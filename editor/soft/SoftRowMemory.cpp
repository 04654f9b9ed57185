/*
 * Keeps Soft Row values and machine algorithms per soft preset key and tracks which program the
 * held values belong to. file writes under the owner, recall reads a key and makes it the owner,
 * so file has to come before recall when programs change.
 */
#include "editor/soft/SoftRowMemory.h"

#include "editor/soft/SoftPresets.h"

#include <iterator>
#include <utility>

namespace zelvano
{

bool SoftRowMemory::ownerIsOf (int model) const noexcept
{
    // The sign test is needed because -1 / 10000000 is 0, which would pass for model 0.
    return owner >= 0 && softPresets::modelOfKey (owner) == model;
}

void SoftRowMemory::file (int model, int currentKey, const std::map<int, int>& values,
                          const std::array<int, 4>& machineAlgorithms)
{
    const int key = ownerIsOf (model) ? owner : currentKey;
    owner = key;

    auto snapshot = softPresets::softRowValues (values);
    // The filed map is replaced as a whole, not merged, so entries missing from values are gone
    // from it too.
    if (!snapshot.empty())
        snapshots[key] = std::move (snapshot);

    for (int m = 1; m <= softPresets::machineCount; ++m)
        algorithms[softPresets::machineAlgorithmKey (key, m)] =
            softPresets::clampAlgorithm (machineAlgorithms[(size_t) (m - 1)]);
}

bool SoftRowMemory::recall (int key, std::map<int, int>& values, std::array<int, 4>& machineAlgorithms)
{
    for (int m = 1; m <= softPresets::machineCount; ++m)
        if (auto stored = algorithms.find (softPresets::machineAlgorithmKey (key, m)); stored != algorithms.end())
            machineAlgorithms[(size_t) (m - 1)] = softPresets::clampAlgorithm (stored->second);

    // Done even when nothing is filed under key; otherwise the previous program's values would
    // remain and later be filed under the new owner.
    for (auto it = values.begin(); it != values.end();)
        it = softPresets::isSoftRowValueKey (it->first) ? values.erase (it) : std::next (it);

    const auto snapshot = snapshots.find (key);
    const bool found = snapshot != snapshots.end();
    if (found)
        for (const auto& [valueKey, value] : snapshot->second)
            values[valueKey] = value;

    owner = key;
    return found;
}

void SoftRowMemory::claimUnlessOwned (int model, int key) noexcept
{
    // An owner left from another model counts as none and is replaced.
    if (!ownerIsOf (model))
        owner = key;
}

void SoftRowMemory::noteBankSelect (int channel, int value) noexcept
{
    // Channels are 1-based; 0 or 17 would index outside the array, so they are ignored.
    if (channel >= 1 && channel <= 16)
        bankSelects[(size_t) (channel - 1)] = value;
}

int SoftRowMemory::lastBankSelect (int channel) const noexcept
{
    return channel >= 1 && channel <= 16 ? bankSelects[(size_t) (channel - 1)] : -1;
}

} // namespace zelvano
