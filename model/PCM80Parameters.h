#pragma once

#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvano
{

// One row of a fixed built-in parameter list (min 0, no display range, tempo off).
struct FixedRow
{
    const char* page;
    int offset;
    const char* name;
    int max;
    int type;
    int kind;
};

namespace pcm80Table
{
extern const FixedRow rows[69]; // the PCM 80/81 set, in display order
}

// Definitions of fixed rows, in their order.
std::vector<ParamDef> makeDefinitions (const FixedRow* rows, int count);

// The PCM 80/81 set: 69 rows on 10 pages, the same for every algorithm and for both models.
// No state; any thread.
std::vector<ParamDef> makePCM80Parameters();

// The PCM 80/81 page list: "Controls" first, "Adjust" last.
juce::StringArray pcm80Pages();

} // namespace zelvano
