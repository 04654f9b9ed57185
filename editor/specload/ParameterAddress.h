#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zelvano
{

// The five address bytes of a parameter request: type and offset, each clamped into a data byte.
inline std::array<juce::uint8, 5> parameterAddress (int type, int offset)
{
    return { { (juce::uint8) juce::jlimit (0, 127, type), (juce::uint8) juce::jlimit (0, 127, offset), 0, 0, 0 } };
}

} // namespace zelvano
