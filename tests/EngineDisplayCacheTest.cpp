/*
 * Checks which hardware display texts the engine lets a row show, and how it works out the display
 * context (size, its maximum, link) of a page. Values mostly enter as messages from the simulated
 * unit, while texts are put straight into the cache through EngineTestAccess, so a test can pair a
 * text with a value that does not match it. Entries are keyed by type times 0x100 plus offset, so
 * T1 #5 is 0x105. Order matters: the value is sent first and its text cached afterwards.
 */
#include "EngineFixture.h"
#include "tests/sim/PCM70DumpBuilder.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
// A type 1 parameter value as the unit sends it on its own; offset 5 ends up in the session's
// values under 0x105.
juce::MidiMessage unaskedValue (int offset, int value, bool tempo = false)
{
    return pcm91::makeParameterValue (0x11, 0, 1, offset, value, tempo);
}

class EngineDisplayCache : public LearntListTest
{
protected:
    // The texts a row of the current page at this address takes from the session when the page's
    // rows are built.
    juce::StringArray shownFor (int type, int offset) const
    {
        // A list rather than one text, so two rows at the same address would give two entries and
        // fail a comparison with a single text. It is empty both when no row has the address and
        // when the row has no text.
        juce::StringArray texts;
        for (const auto& definition : engine->currentPageDefinitions())
            if (addresses (definition, kindSysEx, type, offset))
                if (auto text = engine->cachedDisplayText (definition))
                    texts.add (*text);
        return texts;
    }

    // Every text the rows of the current page take.
    juce::StringArray shownOnPage() const
    {
        juce::StringArray texts;
        for (const auto& definition : engine->currentPageDefinitions())
            if (auto text = engine->cachedDisplayText (definition))
                texts.add (*text);
        return texts;
    }
};

} // namespace

TEST (EngineHardwareDisplayCache, EmptyTextLeavesTheEntry)
{
    HardwareDisplayCache cache;
    cache.store (0x105, 40, false, "1.2 s");
    // Value and tempo flag differ from the stored entry as well, so a partial overwrite by the
    // empty text would show up in the checks below.
    cache.store (0x105, 41, true, "");
    ASSERT_NE (cache.find (0x105), nullptr);
    EXPECT_EQ (cache.find (0x105)->raw, 40);
    EXPECT_EQ (cache.find (0x105)->hardwareDisplay, "1.2 s");
    cache.store (0x105, 41, true, "1.3 s");
    EXPECT_EQ (cache.find (0x105)->raw, 41);
    EXPECT_TRUE (cache.find (0x105)->tempo);
}

TEST_F (EngineDisplayCache, CachedTextShowsOnlyForItsOwnValueAndTempo)
{
    unit.setSilent (true); // no text of the unit replaces the ones cached below
    const auto& control = definitionAt (0, 1, zelvano::kindCustomControl);
    fromUnit (pcm91::makeCustomControlValue (0x11, 0, 1, 3));
    ASSERT_EQ (engine->getValues().at (zelvano::paramKey (control)), 3);
    // Value 3 and the tempo flag match what the session holds, which leaves the kind of the
    // definition as the reason to refuse this text.
    zelvano::EngineTestAccess::cacheText (*engine, zelvano::paramKey (control), 3, false, "never for custom controls");

    fromUnit (unaskedValue (5, 41));
    // The session holds 41 and the text belongs to 40, so the row must stay without a text.
    zelvano::EngineTestAccess::cacheText (*engine, 0x105, 40, false, "1.2 s");
    EXPECT_TRUE (shownFor (1, 5).isEmpty());

    fromUnit (unaskedValue (5, 40));
    zelvano::EngineTestAccess::cacheText (*engine, 0x105, 40, false, "1.2 s");
    // This also proves that the page has a row at T1 #5, without which the empty result above
    // would mean nothing.
    EXPECT_EQ (shownFor (1, 5), juce::StringArray ("1.2 s"));

    engine->selectPage (control.page);
    for (const auto& t : shownOnPage())
        EXPECT_NE (t, "never for custom controls");

    // Same raw value 40, but now with the tempo flag set: a text cached without the flag no longer
    // fits.
    fromUnit (unaskedValue (5, 40, true));
    zelvano::EngineTestAccess::cacheText (*engine, 0x105, 40, false, "1.2 s");
    EXPECT_FALSE (engine->cachedDisplayText (decay()).has_value());

    // No value held (the dump's type 2 values end before offset 40).
    const auto unheld = makeDef ("Time A", "Unheld", 2, 40);
    ASSERT_EQ (engine->getValues().count (zelvano::paramKey (unheld)), 0u);
    // The text is cached for raw 0, so a missing value treated as 0 would wrongly match it.
    zelvano::EngineTestAccess::cacheText (*engine, zelvano::paramKey (unheld), 0, false, "0");
    EXPECT_FALSE (engine->cachedDisplayText (unheld).has_value());
}

TEST_F (EngineDisplayCache, ContextsFollowTheSideOfThePage)
{
    unit.specs.clear();
    unit.specs[0x101] = { "Time A", "Size", 144 };
    unit.specs[0x102] = { "Time A", "Link", 1 };
    unit.specs[0x103] = { "Time B", "Size", 144 };
    unit.specs[0x104] = { "Design a", "Decay", 100 };
    unit.specs[0x105] = { "Controls", "Size", 100 };
    unit.specs[0x106] = { "Time B", "Link", 1 };
    unit.current.values[0x101] = 20;
    unit.current.values[0x102] = 1;
    unit.current.values[0x103] = 60;
    unit.current.values[0x105] = 50;
    unit.current.values[0x106] = 0;
    // A different algorithm number makes the session load the specifications set above;
    // learnAlgorithm fails if no load starts.
    learnAlgorithm (learntAlgorithm + 1);

    // One value of the unit: the contexts are worked out again and the window told once.
    const int refreshes = ui.contextRefreshes;
    // Side A's Size goes from 20 to 30, while its maximum stays 144 from the specification.
    fromUnit (unaskedValue (1, 30));
    EXPECT_EQ (ui.contextRefreshes, refreshes + 1);

    const auto a = engine->displayContextForPage ("Design A");
    EXPECT_EQ (a.size, std::optional<int> (30));
    EXPECT_EQ (a.sizeMax, std::optional<int> (144));
    EXPECT_EQ (a.link, std::optional<bool> (true));
    // Page names are matched without regard to case.
    EXPECT_EQ (engine->displayContextForPage ("design a"), a);

    const auto b = engine->displayContextForPage ("Time B");
    EXPECT_EQ (b.size, std::optional<int> (60));
    EXPECT_EQ (b.link, std::optional<bool> (false));

    // A page without a side takes the Size of its own row, 50 of 100, and has no link because no
    // Link row exists there.
    const auto none = engine->displayContextForPage ("Controls");
    EXPECT_EQ (none.size, std::optional<int> (50));
    EXPECT_EQ (none.sizeMax, std::optional<int> (100));
    EXPECT_FALSE (none.link.has_value());
    EXPECT_EQ (none.programType, 7);
    EXPECT_EQ (none.firmware, 3);
}

TEST_F (EngineDisplayCache, PCM70RowsShareOneContext)
{
    // Switched to a PCM 70 (the unit here answers none of its requests) with firmware 2.
    engine->selectModel (zelvano::modelPCM70);
    engine->selectFirmware (2);
    unit.step (3000);
    auto context = engine->displayContextForPage ("Controls");
    EXPECT_FALSE (context.size.has_value()) << "no value held before a program was read";
    EXPECT_EQ (context.firmware, 2);

    // The unit's program of type 9 arrives.
    fromUnit (pcm70Sim::PCM70DumpBuilder::toMessage (pcm70Sim::PCM70DumpBuilder (9, 50).setChannel (0).data()));
    context = engine->displayContextForPage ("Controls");
    EXPECT_EQ (context.programType, 9);
    EXPECT_EQ (context.firmware, 2);

    fromUnit (pcm91::makePCM70ParameterValue (0, 3, 17));
    ASSERT_EQ (engine->getValues().at (0x103), 17);
    // The page name plays no part here: even a name that belongs to no page gets the Size held at
    // 0x103.
    EXPECT_EQ (engine->displayContextForPage ("Anything").size, std::optional<int> (17));
}

TEST_F (EngineDisplayCache, SoftRowModelsComputeNoContexts)
{
    // Switched to, reloaded, and fed a Soft Row value by the unit: the window is never told.
    engine->selectModel (zelvano::modelPCM92);
    // Counted from after the first switch, so the check covers the reload, the controller message
    // and the second that follows.
    const int refreshes = ui.contextRefreshes;
    engine->selectModel (zelvano::modelPCM92);
    fromUnit (juce::MidiMessage::controllerEvent (2, 50, 64));
    unit.step (1000);
    EXPECT_EQ (ui.contextRefreshes, refreshes);
}

TEST_F (EngineDisplayCache, DisplayTextAskedForBeforeARecallIsNotStored)
{
    unit.setReplyDelayMs (40.0);
    unit.received.clear();
    fromUnit (unaskedValue (5, 0)); // its text is asked for
    // The recall has to fall between the request reaching the unit and its answer 40 ms later,
    // hence the wait for the request first.
    ASSERT_TRUE (unit.stepUntil ([&] { return !unit.received.empty(); }, 500));
    ASSERT_TRUE (isRequestFor (unit.received[0].message, 0x17, 1, 5));
    // Picks a preset other than the current one, so the program really changes.
    engine->selectProgram (engine->getPreset() == 3 ? 4 : 3);
    // 80 ms is twice the reply delay, enough for the late answer to arrive and be ignored.
    unit.step (80);
    EXPECT_EQ (engine->getDisplayTexts().find (0x105), nullptr);
    EXPECT_FALSE (engine->isRequestAwaited());
}

TEST_F (EngineDisplayCache, RowsOfThePageAreAtMostTwelve)
{
    unit.specs.clear();
    // Fifteen rows, P0 to P14, compete for one page; the first twelve by offset stay, so P11 is
    // last and P12 to P14 are left out.
    for (int i = 0; i < 15; ++i)
        unit.specs[0x100 + i] = { "Time A", "P" + juce::String (i), 100 };
    unit.specs[0x114] = { "Time B", "Other", 100 };
    learnAlgorithm (learntAlgorithm + 1);
    engine->selectPage ("Time A");
    const auto shown = engine->currentPageDefinitions();
    ASSERT_EQ (shown.size(), 12u);
    EXPECT_EQ (shown.back().name, "P11");
}
