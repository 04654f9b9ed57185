#pragma once

// Included by our copy of JUCE's VST3 wrapper (see CMakeLists.txt), inside no namespace, before
// the wrapper opens JUCE's: so it names the processor's base only.
namespace juce
{
class AudioProcessor;
}

namespace zelvano
{
// Every state a host hands to the VST3 component passes here before the wrapper reads a byte of
// it. False when a read of the wrapper would leave the block or trust a size it cannot hold; the
// wrapper then reads nothing, and the processor's status line says the state could not be read.
// The host's thread for setState (the message thread).
bool admitHostState (juce::AudioProcessor& processor, const void* data, int size);
} // namespace zelvano
