#pragma once

namespace pcm70
{

// The PCM 70's older and newer firmware; the number is what settings and file names store.
enum Firmware
{
    firmware2 = 2,
    firmware3 = 3
};

} // namespace pcm70
