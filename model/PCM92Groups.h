#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The PCM 92/96 soft-row groups and which algorithm shows which, as data for makePCM92_96Parameters.
namespace zelvano::pcm92
{

struct SoftRow
{
    juce::String name;
    int displayMin = 0;
    int displayMax = 0;
};

// One group is one page; its rows sit on controllers 48, 49, ... in order (at most eight).
struct SoftGroup
{
    juce::String page;
    std::vector<SoftRow> rows;
};

enum class GroupId
{
    controls,
    reverb1,
    reverb2Modulation,    // seven-row form ending in "Reverb Modulation"
    reverb2Randomization, // seven-row form ending in "Randomization" (Random Hall)
    reverb2Short,         // four-row form (Concert Hall)
    echo,
    reflect1to3,
    reflect4to6,
    inputFilter,
    outputFilter,
    feedbackFilter,
    roomPattern,
    delayMaster,
    voices1to2,
    voices3to4,
    lfo,
    voiceMod,
    resonance,
    resonators1to2,
    resonators3to4,
    resonators5to6,
    signal
};

SoftGroup softGroup (GroupId id);

// The groups of an algorithm after "Controls", in page order; the fallback for ids outside 1..11.
std::vector<GroupId> softLayout (int algorithm);

} // namespace zelvano::pcm92
