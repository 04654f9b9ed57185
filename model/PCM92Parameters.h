#pragma once

#include "model/ParamDef.h"

#include <vector>

namespace zelvano
{

// The PCM 92/96 soft rows of one machine running one algorithm; both models get the same set.
// machine is clamped into 1..4 (it becomes each row's type); algorithm is the "ALGORITHM" combo id
// 1..11, any other value gives the fallback set ("Controls", "Reverb 1", "Reverb 2").
// Each page is one group; its rows are controllers 48 upwards, raw 0..127, kind 3, with a display range.
// The pages and names are part of the host automation ids: never change them. No state; any thread.
std::vector<ParamDef> makePCM92_96Parameters (int machine, int algorithm);

} // namespace zelvano
