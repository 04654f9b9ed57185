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

// The block for root, byte for byte what AudioProcessor::copyXmlToBinary (*root.createXml(), dest)
// writes, without building the XML. When settings is valid, root's children of settings' type are
// left out and settings is written as root's last child instead. Replaces dest's content.
void write (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest);

// The reference both functions must agree with: read through JUCE's parser alone after the
// checks, and write by building the XML. Kept for tests and the fuzzer.
juce::ValueTree readThroughXmlElement (const void* data, int sizeInBytes);
void writeThroughXmlElement (const juce::ValueTree& root, const juce::ValueTree& settings, juce::MemoryBlock& dest);
} // namespace zelvano::hostState
