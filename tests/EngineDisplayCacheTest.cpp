#include "EngineFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
class EngineDisplayCache : public EngineTest
{
};
} // namespace

TEST (EngineHardwareDisplayCache, EmptyTextLeavesTheEntry)
{
    HardwareDisplayCache cache;
    cache.store (0x105, 40, false, "1.2 s");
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
    zelvano::EngineTestAccess::definitions (*engine) = { makeDef ("Time A", "Decay", 1, 5),
                                                         makeDef ("Time A", "Custom", 0, 1, 127, 1) };
    zelvano::EngineTestAccess::page (*engine) = "Time A";
    zelvano::EngineTestAccess::displayCache (*engine).store (0x105, 40, false, "1.2 s");
    zelvano::EngineTestAccess::displayCache (*engine).store (0x001, 3, false, "never for custom controls");
    zelvano::EngineTestAccess::values (*engine)[0x001] = 3;

    zelvano::EngineTestAccess::values (*engine)[0x105] = 41;
    engine->applyCachedHardwareDisplays();
    EXPECT_TRUE (ui.displayTexts.empty());

    zelvano::EngineTestAccess::values (*engine)[0x105] = 40;
    engine->applyCachedHardwareDisplays();
    ASSERT_EQ (ui.displayTexts.size(), 1u);
    EXPECT_EQ (ui.displayTexts[0].text, "1.2 s");

    zelvano::EngineTestAccess::tempoFlags (*engine)[0x105] = true;
    EXPECT_FALSE (engine->cachedDisplayText (engine->getDefinitions()[0]).has_value());
    zelvano::EngineTestAccess::values (*engine).erase (0x105);
    zelvano::EngineTestAccess::tempoFlags (*engine).clear();
    EXPECT_FALSE (engine->cachedDisplayText (engine->getDefinitions()[0]).has_value());
}

TEST_F (EngineDisplayCache, ContextsFollowTheSideOfThePage)
{
    zelvano::EngineTestAccess::definitions (*engine) = {
        makeDef ("Time A", "Size", 1, 1, 144), makeDef ("Time A", "Link", 1, 2, 1),
        makeDef ("Time B", "Size", 1, 3, 144), makeDef ("Design a", "Decay", 1, 4),
        makeDef ("Custom", "Size", 1, 5, 100), makeDef ("Time B", "Link", 1, 6, 1),
    };
    zelvano::EngineTestAccess::values (*engine)[0x101] = 30;
    zelvano::EngineTestAccess::values (*engine)[0x102] = 1;
    zelvano::EngineTestAccess::values (*engine)[0x106] = 0;
    // 0x103 unknown: the middle of 0..144; 0x105 unknown: the middle of 0..100

    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    EXPECT_EQ (ui.contextRefreshes, 1);

    const auto a = engine->displayContextForPage ("Design A");
    EXPECT_EQ (a.size, std::optional<int> (30));
    EXPECT_EQ (a.sizeMax, std::optional<int> (144));
    EXPECT_EQ (a.link, std::optional<bool> (true));
    EXPECT_EQ (engine->displayContextForPage ("design a"), a);

    const auto b = engine->displayContextForPage ("Time B");
    EXPECT_EQ (b.size, std::optional<int> (72));
    EXPECT_EQ (b.link, std::optional<bool> (false));

    const auto none = engine->displayContextForPage ("Custom");
    EXPECT_EQ (none.size, std::optional<int> (50));
    EXPECT_EQ (none.sizeMax, std::optional<int> (100));
    EXPECT_FALSE (none.link.has_value());
    EXPECT_EQ (none.programType, 7);
    EXPECT_EQ (none.firmware, 3);
}

TEST_F (EngineDisplayCache, PCM70RowsShareOneContext)
{
    zelvano::EngineTestAccess::model (*engine) = zelvano::modelPCM70;
    zelvano::EngineTestAccess::algorithm (*engine) = 9;
    zelvano::EngineTestAccess::pcm70Firmware (*engine) = 2;
    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    auto context = engine->displayContextForPage ("Controls");
    EXPECT_FALSE (context.size.has_value());
    EXPECT_EQ (context.programType, 9);
    EXPECT_EQ (context.firmware, 2);

    zelvano::EngineTestAccess::values (*engine)[0x103] = 17;
    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    EXPECT_EQ (engine->displayContextForPage ("Anything").size, std::optional<int> (17));
}

TEST_F (EngineDisplayCache, SoftRowModelsComputeNoContexts)
{
    zelvano::EngineTestAccess::model (*engine) = zelvano::modelPCM92;
    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    EXPECT_EQ (ui.contextRefreshes, 0);
}

TEST_F (EngineDisplayCache, DisplayTextAskedForBeforeARecallIsNotStored)
{
    connectQuietly();
    zelvano::EngineTestAccess::definitions (*engine) = { makeDef ("Time A", "Decay", 1, 5) };
    zelvano::EngineTestAccess::values (*engine)[0x105] = 0;
    unit.setReplyDelayMs (40.0);
    zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeDataRequest (0x11, 0, 0x17, { { 1, 5, 0, 0, 0 } }));
    unit.stepUntil ([&] { return unit.received.size() == 1; }, 500);
    zelvano::EngineTestAccess::clearDisplayCache (*engine); // what a recall does
    unit.step (80);
    EXPECT_EQ (zelvano::EngineTestAccess::displayCache (*engine).find (0x105), nullptr);
    EXPECT_FALSE (engine->isRequestAwaited());
}

TEST_F (EngineDisplayCache, RowsOfThePageAreAtMostTwelve)
{
    for (int i = 0; i < 15; ++i)
        zelvano::EngineTestAccess::definitions (*engine).push_back (makeDef ("Time A", "P" + juce::String (i), 1, i));
    zelvano::EngineTestAccess::definitions (*engine).push_back (makeDef ("Time B", "Other", 1, 20));
    zelvano::EngineTestAccess::page (*engine) = "Time A";
    const auto shown = engine->currentPageDefinitions();
    ASSERT_EQ (shown.size(), 12u);
    EXPECT_EQ (shown.back().name, "P11");
}
