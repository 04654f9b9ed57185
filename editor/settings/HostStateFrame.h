#pragma once

#include <optional>
#include <vector>

// The frame JUCE's VST3 wrapper puts around the plug-in's state when the VST3 may stand in for a
// VST2 build: a "VstW" header (16 bytes), an FXB bank record (160 bytes: "CcnK", ..., the chunk
// size at 156) and the chunk, which ends in the wrapper's own private block, a binary value tree
// followed by its size and "JUCEPrivateData". A host hands back the whole frame, or the chunk
// alone (older projects), or a preset file holding frames. The wrapper takes every size in it as
// given and reads wherever they point, so a state is checked here before the wrapper reads it.
// No state; any thread.
namespace zelvano::hostState
{
struct Span
{
    const void* data = nullptr;
    int size = 0;
};

// What the wrapper would read from a block, in its order.
struct WrapperReads
{
    std::vector<Span> states;        // each handed to the processor's setStateInformation
    std::vector<Span> privateBlocks; // each read as a binary value tree
};

// The spans the wrapper would take from the block, each inside it; nothing when any read of the
// wrapper would leave the block or take a size the block cannot hold (a header or bank record cut
// short, a bank record without its magic, a chunk size past the end or below zero, a private
// block larger than what precedes it, a value tree whose counts exceed its bytes or that nests
// deeper than storage::maxNestingDepth).
std::optional<WrapperReads> readWrapperFrame (const void* data, int size);
} // namespace zelvano::hostState
