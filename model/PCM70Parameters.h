#pragma once

#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvano
{

// The PCM 70 rows of one program type (4..14) and firmware (2 or 3): the program parameters the type
// offers that have a description for that firmware, then the thirty patch rows. Type 1, kind 0,
// offset = parameter number 0..89, caption "R.C  NAME". Any other program type or firmware gives only the
// patch rows (callers read a stored firmware through pcm70::firmwareFrom). No state; any thread.
std::vector<ParamDef> makePCM70Parameters (int programType, int firmware);

// Whether a PCM 70 row starts in tempo mode: program types 11, 12 and 13, page "Delay", max 524.
bool pcm70StartsInTempo (int programType, const juce::String& page, int max);

// "3.6  V6 FDBK": row digit, point, column digit, two blanks, name.
juce::String pcm70Caption (int number, const juce::String& name);

namespace pcm70Rows
{

// One block of rows as the program types list them.
enum class BlockKind
{
    single,           // one row: first, name, page
    levels,           // 10 "LVL MST", 11..16 V1..V6 LVL on "Levels"
    panning,          // first "PAN MST", then V1..V6 PAN on "Panning"
    reverbTime,       // 10..15 on "Reverb Time"
    reverbDesign,     // DIFFUSION, ATTACK, DEFINITION from first on "Reverb Design"
    reflectionLevels, // REFL LVL MST and the first `voices` reflection levels on "Reflection Level"
    reflectionDelays, // REFL DLY MST and six reflection delays on "Reflection Delay"
    voices            // first: name (the master), then "V1" + suffix .. "V6" + suffix, all on page
};

struct Block
{
    BlockKind kind;
    int first;
    const char* name;   // single: the row's name; voices: the master's name
    const char* page;   // single and voices
    const char* suffix; // voices
    int voices;         // reflectionLevels
};

struct BlockList
{
    const Block* blocks;
    int count;
};

// The rows a program type offers after MIX, FX ADJ and SOFT KNOB; empty outside 4..14.
BlockList blocksFor (int programType) noexcept;

} // namespace pcm70Rows

} // namespace zelvano
