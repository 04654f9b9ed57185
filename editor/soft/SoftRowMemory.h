#pragma once

#include <array>
#include <map>

namespace zelvano
{

// The PCM 92/96 local recall memory: the unit cannot be asked for a program, so the editor keeps
// the Soft Row values and machine algorithms it last set or received for each one, under its soft
// preset key (softPresets::presetKey). Nothing is forgotten while it lives. Message thread only.
class SoftRowMemory
{
public:
    // Files the Soft Row entries of values and the four machine algorithms (clamped) under the
    // program the values belong to: the owner when it is one of model's, else currentKey, which
    // then becomes the owner. Without Soft Row entries the values filed before are kept.
    void file (int model, int currentKey, const std::map<int, int>& values,
               const std::array<int, 4>& machineAlgorithms);

    // Puts what is filed under key in place of the Soft Row entries of values and of the machine
    // algorithms filed there (others are left); key becomes the owner. True when values were filed.
    bool recall (int key, std::map<int, int>& values, std::array<int, 4>& machineAlgorithms);

    // The program the held values belong to, -1 = the current one. The bank combo changes the
    // current key while the unit stays on the program being left.
    int ownerKey() const noexcept { return owner; }
    // The held values belong to key unless an owner of model is already set.
    void claimUnlessOwned (int model, int key) noexcept;
    // The held values are the current program's (a model switch or restore replaced them).
    void adoptCurrent() noexcept { owner = -1; }

    // The last Bank Select (controller 32) value per MIDI channel 1..16, -1 = none seen.
    void noteBankSelect (int channel, int value) noexcept;
    int lastBankSelect (int channel) const noexcept;

private:
    friend struct EngineTestAccess;

    bool ownerIsOf (int model) const noexcept;

    // soft preset key -> (Soft Row value key -> raw value); soft preset key x 10 + machine -> algorithm id
    std::map<int, std::map<int, int>> snapshots;
    std::map<int, int> algorithms;
    int owner = -1;
    std::array<int, 16> bankSelects{ { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 } };
};

} // namespace zelvano
