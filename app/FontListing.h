#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

namespace zelvano
{

// JUCE lists every installed font the first time a typeface is looked up, most of the time to the
// first frame. This makes the list on a thread of its own while the caller makes what needs no
// typeface; wait() before the first lookup, at the latest when it goes.
struct FontListing
{
    FontListing() : thread ([] { juce::ignoreUnused (juce::Font::findAllTypefaceNames()); }) {}
    ~FontListing() { wait(); }
    void wait()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
};

} // namespace zelvano
