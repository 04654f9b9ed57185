#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace zelvano
{

// What the engine tells the user library and asks of it; any of them may be empty.
struct UserLibraryHooks
{
    // Every received message but Active Sensing and Clock, on the input thread (the user
    // library's pushGlobal).
    std::function<void (const juce::MidiMessage&)> input;
    // Told the Direct MIDI In's identifier when connecting (the user library's setGlobalInput).
    std::function<void (const juce::String& identifier)> globalInput;
    // The user library's USER_PRESETS tree (its state) and the restore of one (a copy is handed over).
    std::function<juce::ValueTree()> state;
    std::function<void (const juce::ValueTree& userPresets)> restore;
};

} // namespace zelvano
