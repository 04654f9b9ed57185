#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zelvano
{

// An integer host parameter that says it is one. JUCE 7's AudioParameterInt leaves isDiscrete()
// false, so its VST3 parameter info carries stepCount 0 and hosts offer continuous values; with it
// true the wrapper reports getNumSteps() - 1 = max - min steps. Range, default and the normalised
// mapping are AudioParameterInt's own: host projects store values in that mapping.
class SteppedParameter final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override { return true; }
};

} // namespace zelvano
