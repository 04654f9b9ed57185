#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The plug-in's saved state as a host hands it back: JUCE's binary XML layout (magic, text length,
// UTF-8 text, a zero byte) around a ZELVANO_AUTOMATION tree. No state; any thread.
namespace zelvano::hostState
{
extern const juce::Identifier automationStateType;

// The ZELVANO_AUTOMATION tree in the block, or an invalid tree when the block is damaged, is not
// UTF-8 text, does not parse or holds another tree. Never reads outside the block.
juce::ValueTree read (const void* data, int sizeInBytes);
} // namespace zelvano::hostState
