#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelvano
{

// 06 pp dd 15 B P: recalls bank B, program P on a PCM 80 to PCM 91 (bytes limited to 0..127).
juce::MidiMessage makePresetRecallMessage (juce::uint8 product, juce::uint8 device, int bank, int preset);

} // namespace zelvano
