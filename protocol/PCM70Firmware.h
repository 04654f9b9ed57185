#pragma once

namespace zelvano::pcm70
{

// The PCM 70's older and newer firmware; the number is what settings and file names store.
enum Firmware
{
    firmware2 = 2,
    firmware3 = 3
};

// The one reading of a firmware number from outside (settings, files, combos, callers): 2 is the older
// firmware, every other value the newer one. The catalogue, the parameter tables and the value text all
// read a firmware through this, so they never disagree about a value such as 1 or 4.
constexpr Firmware firmwareFrom (int value) noexcept
{
    return value == firmware2 ? firmware2 : firmware3;
}

} // namespace zelvano::pcm70
