#include "EngineFixture.h"

#include <random>
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
constexpr juce::uint8 pcm91Product = 0x11;

juce::MidiMessage unaskedValue (int offset, int value)
{
    return pcm91::makeParameterValue (pcm91Product, 0, 1, offset, value, false);
}

// Size and Link on both sides, a Size without a side, and plain parameters between them.
std::vector<ParamDef> sizeAndLinkDefinitions()
{
    return { makeDef ("Time A", "Size", 1, 1, 144),  makeDef ("Time A", "Link", 1, 2, 1),
             makeDef ("Time B", "Size", 1, 3, 144),  makeDef ("Time B", "LINK", 1, 4, 1),
             makeDef ("Design A", "Decay", 1, 5),    makeDef ("Custom", "Size", 1, 6, 100),
             makeDef ("Design B", "Diffusion", 1, 7) };
}

// A clock that moves on by a fixed step every time it is read: a drain whose messages cost more
// than estimated.
struct RunningClock final : pcmIo::Clock
{
    explicit RunningClock (double step) : stepMs (step) {}
    double nowMs() const override { return now += stepMs; }
    double stepMs;
    mutable double now = 10000.0;
};

class EngineDrain : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        zelvano::EngineTestAccess::receiveQueue (*engine).open();
    }

    void push (EditorEngine& target, const juce::MidiMessage& m) { target.handleIncomingMidiMessage (nullptr, m); }
};
} // namespace

TEST_F (EngineDrain, ContextsWorkedOutOncePerTickEqualThosePerValue)
{
    // The same stream of unasked values, all drained in one tick and one value per tick.
    EditorEngine perValue (unit, clock, folder.getChildFile ("db2"), folder.getChildFile ("log2"));
    RecordingUi perValueUi;
    perValue.setUi (&perValueUi);
    zelvano::EngineTestAccess::firstTickDone (perValue) = true;
    zelvano::EngineTestAccess::receiveQueue (perValue).open();

    for (auto* e : { engine.get(), &perValue })
    {
        zelvano::EngineTestAccess::definitions (*e) = sizeAndLinkDefinitions();
        zelvano::EngineTestAccess::page (*e) = "Design A";
    }

    std::mt19937 random (20);
    std::vector<juce::MidiMessage> stream;
    // Side B's Size (offset 3) never arrives: it shows the middle of its range.
    const int offsets[] = { 1, 2, 4, 5, 6, 7 };
    for (int i = 0; i < 128; ++i)
        stream.push_back (unaskedValue (offsets[random() % 6], (int) (random() % 145)));

    for (const auto& m : stream)
        push (*engine, m);
    const int refreshesBefore = ui.contextRefreshes;
    zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    EXPECT_EQ (zelvano::EngineTestAccess::receiveQueue (*engine).size(), 0u);
    EXPECT_EQ (ui.contextRefreshes, refreshesBefore + 1);

    for (const auto& m : stream)
    {
        push (perValue, m);
        zelvano::EngineTestAccess::drainIncomingMidi (perValue);
    }

    for (const auto* page : { "Design A", "Time B", "Custom" })
        EXPECT_EQ (engine->displayContextForPage (page), perValue.displayContextForPage (page)) << page;
    EXPECT_EQ (engine->displayContextForPage ("Time B").size, std::optional<int> (72));
    EXPECT_EQ (engine->getValues(), perValue.getValues());
    perValue.setUi (nullptr);
}

TEST_F (EngineDrain, ContextsFollowADefinitionRenamedOrMovedInPlace)
{
    zelvano::EngineTestAccess::definitions (*engine) = sizeAndLinkDefinitions();
    zelvano::EngineTestAccess::values (*engine)[0x101] = 30;
    zelvano::EngineTestAccess::values (*engine)[0x105] = 90;
    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    EXPECT_EQ (engine->displayContextForPage ("Time A").size, std::optional<int> (30));

    // The same list with one name and one page replaced, as a new specification load leaves it.
    zelvano::EngineTestAccess::definitions (*engine)[0].name = "Pre Delay";
    zelvano::EngineTestAccess::definitions (*engine)[4].name = "size";
    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    EXPECT_EQ (engine->displayContextForPage ("Time A").size, std::optional<int> (90));
    EXPECT_EQ (engine->displayContextForPage ("Time A").sizeMax, std::optional<int> (100));

    zelvano::EngineTestAccess::definitions (*engine)[4].page = "Design B";
    zelvano::EngineTestAccess::refreshDisplayContexts (*engine);
    EXPECT_FALSE (engine->displayContextForPage ("Time A").size.has_value());
    EXPECT_EQ (engine->displayContextForPage ("Time B").size, std::optional<int> (90));
}

TEST_F (EngineDrain, AFloodIsSpreadOverTicksInArrivalOrderAndNothingIsDropped)
{
    zelvano::EngineTestAccess::definitions (*engine) = sizeAndLinkDefinitions();
    zelvano::EngineTestAccess::page (*engine) = "Design A";

    // 3000 values, each different from the one before for its parameter, so every one is shown.
    std::vector<std::pair<int, int>> sent;
    for (int i = 0; i < 3000; ++i)
    {
        const int offset = 5 + i % 3;
        const int value = (i / 3) % 100;
        sent.emplace_back (offset, value);
        push (*engine, unaskedValue (offset, value));
    }

    std::vector<size_t> takenPerTick;
    while (zelvano::EngineTestAccess::receiveQueue (*engine).size() > 0 && takenPerTick.size() < 100)
    {
        const auto before = zelvano::EngineTestAccess::receiveQueue (*engine).size();
        zelvano::EngineTestAccess::drainIncomingMidi (*engine);
        takenPerTick.push_back (before - zelvano::EngineTestAccess::receiveQueue (*engine).size());
    }

    ASSERT_EQ (zelvano::EngineTestAccess::receiveQueue (*engine).size(), 0u);
    EXPECT_GT (takenPerTick.size(), 1u);
    EXPECT_LT (takenPerTick.front(), sent.size());
    EXPECT_GE (takenPerTick.front(), 128u) << "values are cheap: a tick takes at least what a count of 128 took";

    ASSERT_EQ (ui.shownValues.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (ui.shownValues[i].offset, sent[i].first) << i;
        EXPECT_EQ (ui.shownValues[i].value, sent[i].second) << i;
    }
}

TEST_F (EngineDrain, ProgramDumpsTakeLargerSharesOfTheBudgetThanValues)
{
    unit.current.algorithm = 1;
    for (int i = 0; i < 40; ++i)
        push (*engine, unit.makeDump (0, i % 50));
    zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    const auto left = zelvano::EngineTestAccess::receiveQueue (*engine).size();
    EXPECT_GT (left, 0u);
    EXPECT_LT (left, 40u);
    while (zelvano::EngineTestAccess::receiveQueue (*engine).size() > 0)
        zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    EXPECT_EQ (engine->getPreset(), 39) << "every dump applied, the last one last";
}

TEST_F (EngineDrain, ATickStopsAtItsShareOfTimeWhateverTheEstimateSays)
{
    RunningClock slow (3.0); // every read 3 ms later: each packet overruns the tick's share
    EditorEngine slowEngine (unit, slow, folder.getChildFile ("db2"), folder.getChildFile ("log2"));
    zelvano::EngineTestAccess::firstTickDone (slowEngine) = true;
    zelvano::EngineTestAccess::definitions (slowEngine) = sizeAndLinkDefinitions();
    zelvano::EngineTestAccess::receiveQueue (slowEngine).open();
    for (int i = 0; i < 5; ++i)
        push (slowEngine, unaskedValue (5, i + 1));

    for (int left = 4; left >= 0; --left)
    {
        zelvano::EngineTestAccess::drainIncomingMidi (slowEngine);
        EXPECT_EQ (zelvano::EngineTestAccess::receiveQueue (slowEngine).size(), (size_t) left);
    }
    EXPECT_EQ (slowEngine.getValues().at (0x105), 5);
}
