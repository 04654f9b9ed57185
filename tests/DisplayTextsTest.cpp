/*
 * Checks the cache of display texts and the page contexts kept beside it. A text is offered only
 * while the value and tempo flag it was read for still hold, and a generation number tells when
 * the whole cache was cleared. Contexts are worked out in advance from the Size and Link
 * parameters and then looked up by page, with a single shared one for the PCM 70. The last test
 * covers the hold that turns several wishes during a drain into one.
 */
#include "editor/dispatch/DisplayTexts.h"

#include <gtest/gtest.h>

using namespace zelvano;

namespace
{
// The type is fixed at 1, so the key of a definition is 0x100 plus its offset: offset 5 is the
// 0x105 used below.
ParamDef def (const juce::String& page, const juce::String& name, int offset, int max = 100, int kind = kindSysEx)
{
    ParamDef d;
    d.page = page;
    d.name = name;
    d.type = 1;
    d.offset = offset;
    d.max = max;
    d.kind = kind;
    return d;
}
} // namespace

TEST (DisplayTexts, TextShowsOnlyForTheValueAndTempoItWasReadFor)
{
    struct Case
    {
        const char* what;
        int kind;
        std::optional<int> value; // none = no value held
        bool tempo;
        bool shown;
    };
    // The text is stored for value 40 with tempo off; each row after the first changes one thing,
    // and that alone must hide it.
    const Case cases[] = {
        { "same value and tempo", kindSysEx, 40, false, true },
        { "other value", kindSysEx, 41, false, false },
        { "tempo flag turned on", kindSysEx, 40, true, false },
        { "no value held", kindSysEx, std::nullopt, false, false },
        { "custom control", kindCustomControl, 40, false, false },
    };
    for (const auto& c : cases)
    {
        DisplayTexts texts;
        texts.store (0x105, 40, false, "1.2 s");
        std::map<int, int> values;
        std::map<int, bool> tempo;
        if (c.value)
            values[0x105] = *c.value;
        // With tempo off the key is left out altogether, so a missing entry has to count as off.
        if (c.tempo)
            tempo[0x105] = true;
        const auto text = texts.textFor (def ("Time", "Decay", 5, 100, c.kind), values, tempo);
        EXPECT_EQ (text.has_value(), c.shown) << c.what;
        EXPECT_EQ (text.value_or ("none"), c.shown ? "1.2 s" : "none") << c.what;
    }
}

TEST (DisplayTexts, OnlyClearingBumpsTheGeneration)
{
    DisplayTexts texts;
    texts.store (0x105, 1, false, "a");
    texts.store (0x106, 1, false, "b");
    // Read after two stores and compared as a difference, so the starting number does not matter.
    const int start = texts.generation();

    texts.erase (0x105);
    texts.store (0x107, 2, true, "c");
    EXPECT_EQ (texts.generation(), start);
    EXPECT_EQ (texts.find (0x105), nullptr);
    ASSERT_NE (texts.find (0x107), nullptr);
    EXPECT_TRUE (texts.find (0x107)->tempo);

    texts.clear();
    EXPECT_TRUE (texts.entries().empty());
    EXPECT_EQ (texts.generation(), start + 1);
}

TEST (DisplayTexts, ContextsComeFromSizeAndLinkOnTheSameSide)
{
    std::vector<ParamDef> definitions = {
        def ("Time A", "Size", 1, 144), def ("Time A", "Link", 2, 1),    def ("Time B", "Size", 3, 144),
        def ("Design B", "Link", 4, 1), def ("Custom", "Decay", 5, 100),
    };
    // Side A has its Size (0x101) and Link (0x102) set. Side B has Link off (0x104) but no value
    // for its Size, 0x103.
    const std::map<int, int> values = { { 0x101, 30 }, { 0x102, 1 }, { 0x104, 0 } };

    DisplayTexts texts;
    texts.workOutContexts (definitions, values);

    const auto a = texts.contextForPage ("Time A", false);
    EXPECT_EQ (a.size, std::optional<int> (30));
    EXPECT_EQ (a.sizeMax, std::optional<int> (144));
    EXPECT_EQ (a.link, std::optional<bool> (true));
    // The side letter decides, not the rest of the page title or its case: "Time A" and "design a"
    // share one context.
    EXPECT_EQ (texts.contextForPage ("design a", false), a);

    const auto b = texts.contextForPage ("Time B", false);
    // Half of the maximum 144.
    EXPECT_EQ (b.size, std::optional<int> (72)); // no value held: the middle of the range
    EXPECT_EQ (b.link, std::optional<bool> (false));

    EXPECT_EQ (texts.contextForPage ("Custom", false), pcmDisplay::Context{});

    // A name replaced in the list is seen on the next work-out.
    definitions[4].name = "Size";
    // The new values hold only 0x105, so side A loses its 30 and falls back to the middle, 72.
    texts.workOutContexts (definitions, { { 0x105, 9 } });
    EXPECT_EQ (texts.contextForPage ("Custom", false).size, std::optional<int> (9));
    EXPECT_EQ (texts.contextForPage ("Time A", false).size, std::optional<int> (72));
}

TEST (DisplayTexts, Pcm70HasOneContextForEveryPage)
{
    DisplayTexts texts;
    texts.workOutContexts ({ def ("Time A", "Size", 1, 144) }, { { 0x101, 5 } });
    // Size is taken from key 0x103; 9 and 2 come back as program type and firmware.
    texts.workOutPcm70Context ({ { 0x103, 17 } }, 9, 2);

    for (const auto* page : { "Time A", "Time B", "Anything" })
    {
        const auto context = texts.contextForPage (page, true);
        EXPECT_EQ (context.size, std::optional<int> (17)) << page;
        EXPECT_EQ (context.programType, 9) << page;
        EXPECT_EQ (context.firmware, 2) << page;
    }
    // The flag picks the kind of context, so the per-page ones survive beside the shared one.
    EXPECT_EQ (texts.contextForPage ("Time A", false).size, std::optional<int> (5));

    texts.workOutPcm70Context ({}, 4, 3);
    // Without a value the PCM 70 size stays empty: neither the old 17 nor a middle value takes its
    // place.
    EXPECT_FALSE (texts.contextForPage ("Time A", true).size.has_value());
}

TEST (DisplayTexts, AHeldDrainFoldsTheWishesIntoOne)
{
    DisplayTexts texts;
    EXPECT_FALSE (texts.deferWhileHeld());
    EXPECT_FALSE (texts.releaseAfterDrain()); // nothing wished outside a drain

    texts.holdForDrain();
    EXPECT_FALSE (texts.releaseAfterDrain()); // held, but nothing wished

    texts.holdForDrain();
    EXPECT_TRUE (texts.deferWhileHeld());
    EXPECT_TRUE (texts.deferWhileHeld());
    // Two wishes give a single true. Releasing also ends the hold and forgets the wish, so the
    // same calls below return false.
    EXPECT_TRUE (texts.releaseAfterDrain());
    EXPECT_FALSE (texts.deferWhileHeld());
    EXPECT_FALSE (texts.releaseAfterDrain());
}
