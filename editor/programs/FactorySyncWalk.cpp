#include "editor/programs/FactorySyncWalk.h"

namespace zelvano
{

// Out of line: inlined beside an optional that was never set, g++ 12 warns of a read it cannot make.
bool FactorySyncWalk::repeatsLastPcm70Dump (const pcm91::EffectDump& dump) const
{
    if (!lastPcm70Dump.has_value())
        return false;
    const auto& last = *lastPcm70Dump;
    return last.algorithm == dump.algorithm && last.name == dump.name && last.type1 == dump.type1;
}

} // namespace zelvano
