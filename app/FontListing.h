#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>

namespace zelvano
{

// JUCE lists every installed font the first time a typeface is looked up, most of the time to the
// first frame. This makes the list on a thread of its own while the caller makes what needs no
// typeface; wait() before the first lookup, at the latest when it goes. With glyphs, the default
// typeface's plain and bold faces then load those characters, each face on a thread of its own:
// JUCE reads a glyph the first time it is drawn or measured, together with its kerning against
// every other glyph of the font, which makes the first frame of a window full of text slow.
// FreeType takes one face per thread once the faces are made.
struct FontListing
{
    explicit FontListing (juce::String glyphs = {})
        : thread (
            [glyphs]
            {
                juce::ignoreUnused (juce::Font::findAllTypefaceNames());
                if (glyphs.isEmpty())
                    return;
                auto plain = juce::Font (14.0f).getTypefacePtr();
                auto bold = juce::Font (14.0f, juce::Font::bold).getTypefacePtr();
                std::thread boldGlyphs (
                    [&]
                    {
                        if (bold != nullptr)
                            juce::ignoreUnused (bold->getStringWidth (glyphs));
                    });
                if (plain != nullptr)
                    juce::ignoreUnused (plain->getStringWidth (glyphs));
                boldGlyphs.join();
            })
    {
    }
    ~FontListing() { wait(); }
    void wait()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
};

} // namespace zelvano
