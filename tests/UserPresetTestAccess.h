#pragma once

#include "presets/UserPresetManager.h"

namespace zelvano
{

// The tests' door into the library's contents, for setting up what no edit can: a sound in a slot,
// or raw values as a file could hold them. Reading goes through the library's own accessors.
struct UserPresetTestAccess
{
    using Library = UserPresetManager;

    static Library::Slot& slot (Library& l, int slotIndex) { return l.slots[(size_t) slotIndex]; }
    static Library::Route& route (Library& l, int bankIndex) { return l.routes[(size_t) bankIndex]; }
    static juce::String& bankName (Library& l, int bankIndex) { return l.bankNames[(size_t) bankIndex]; }
    // What the library's 16 ms timer does when it fires (the tick, then a rest when nothing is left).
    static void fireTimer (Library& l) { l.ticker.fire(); }
};

} // namespace zelvano
