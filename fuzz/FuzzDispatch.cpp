// The editor's incoming dispatch: whole MIDI messages of any length and any byte values (System
// Exclusive, channel messages, or neither) handed to the engine's handlers as the message thread
// does, for every model. Each input meets a new engine of its model.
//
// Input: one byte choosing the model (1 + byte % 7), then messages, each a two-byte big-endian
// length followed by that many bytes (the last one takes what is left).
#include "fuzz/FuzzEngine.h"

using namespace zelvano;

namespace
{
// Every message queued is handled: a drain stops at its work budget, the next one goes on. The
// tick's drain alone, through the door: the rest of a tick has nothing to do without ports.
void drainAll (zelvano::EditorEngine& engine)
{
    while (engine.getReceiveQueue().size() > 0)
        zelvano::EngineTestAccess::drainIncomingMidi (engine);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    fuzzing::FreshEngine fresh (zelvano::modelPCM70 + data[0] % 7);
    auto& engine = fresh.engine;
    // Past every echo window, so the gate lets the message through; the queue open as a connected
    // input leaves it (no ports here, so the door opens it).
    fresh.clock.advance (10000.0);
    zelvano::EngineTestAccess::receiveQueue (engine).open();

    for (size_t at = 1; at < size;)
    {
        size_t length = size - at;
        if (length > 2)
        {
            length = juce::jmin (length - 2, (size_t) ((data[at] << 8) | data[at + 1]));
            at += 2;
        }
        if (length == 0)
            continue;
        // In by the input callback and out through the tick's drain, as the unit's messages go: the
        // drain folds the settings publish of a burst into one.
        engine.handleIncomingMidiMessage (nullptr, fuzzing::wholeMessage (data + at, length));
        at += length;
        if (engine.getReceiveQueue().size() >= 1024)
            drainAll (engine);
    }
    drainAll (engine);
    return 0;
}
