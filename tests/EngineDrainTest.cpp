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

// Size and Link on both sides, a Size without a side, and plain parameters between them, as
// the unit describes them (row, name, maximum) for T1 #1..7.
void describeSizeAndLink (sim::SimulatedUnit& unit)
{
    unit.specs.clear();
    unit.specs[0x101] = { "Time A", "Size", 144 };
    unit.specs[0x102] = { "Time A", "Link", 1 };
    unit.specs[0x103] = { "Time B", "Size", 144 };
    unit.specs[0x104] = { "Time B", "LINK", 1 };
    unit.specs[0x105] = { "Design A", "Decay", 100 };
    unit.specs[0x106] = { "Controls", "Size", 100 };
    unit.specs[0x107] = { "Design B", "Diffusion", 100 };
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

// A session that learnt the Size and Link list from the unit at its first read (no value of
// these arrives: the unit's program holds 150 for each, outside every range sent below).
class EngineDrain : public SessionTest
{
protected:
    void SetUp() override
    {
        prepare (unit);
        SessionTest::SetUp();
        ASSERT_NE (findDefinition (1, 7), nullptr) << "the list was not learnt";
        engine->selectPage ("Design A");
        settle();
        ui.shownValues.clear();
    }

    static void prepare (sim::SimulatedUnit& u)
    {
        describeSizeAndLink (u);
        u.current.algorithm = 20;
        for (int offset = 1; offset <= 7; ++offset)
            u.current.values[0x100 + offset] = 150;
        u.current.values[0x103] = 72; // side B's Size shows the middle of its range
    }

    void push (EditorEngine& target, const juce::MidiMessage& m) { target.handleIncomingMidiMessage (nullptr, m); }
    size_t waiting() const { return engine->getReceiveQueue().size(); }
};
} // namespace

TEST_F (EngineDrain, ContextsWorkedOutOncePerTickEqualThosePerValue)
{
    // The same stream of unasked values, all drained in one tick and one value per tick, by a
    // second session on a second unit that learnt the same list.
    pcmIo::ManualClock otherClock{ 10000.0 };
    sim::SimulatedUnit otherUnit (otherClock);
    prepare (otherUnit);
    EditorEngine perValue (otherUnit, otherClock, folder.getChildFile ("db2"), folder.getChildFile ("log2"));
    RecordingUi perValueUi;
    perValue.setUi (&perValueUi);
    otherUnit.setTicker ([&] { perValue.tick(); });
    perValue.refreshMidiDevices();
    otherUnit.step (30000);
    ASSERT_TRUE (perValue.isInputOpen() && perValue.isOutputOpen());
    perValue.selectPage ("Design A");
    otherUnit.step (3000);
    ASSERT_EQ (perValue.getDefinitions().size(), engine->getDefinitions().size());
    ASSERT_EQ (perValue.getValues(), engine->getValues());

    std::mt19937 random (20);
    std::vector<juce::MidiMessage> stream;
    // Side B's Size (offset 3) never arrives: it shows the middle of its range.
    const int offsets[] = { 1, 2, 4, 5, 6, 7 };
    for (int i = 0; i < 128; ++i)
        stream.push_back (unaskedValue (offsets[random() % 6], (int) (random() % 145)));

    for (const auto& m : stream)
        push (*engine, m);
    const int refreshesBefore = ui.contextRefreshes;
    engine->tick();
    EXPECT_EQ (waiting(), 0u);
    EXPECT_EQ (ui.contextRefreshes, refreshesBefore + 1);

    for (const auto& m : stream)
    {
        push (perValue, m);
        perValue.tick();
    }

    for (const auto* page : { "Design A", "Time B", "Controls" })
        EXPECT_EQ (engine->displayContextForPage (page), perValue.displayContextForPage (page)) << page;
    EXPECT_EQ (engine->displayContextForPage ("Time B").size, std::optional<int> (72));
    EXPECT_EQ (engine->getValues(), perValue.getValues());
    perValue.setUi (nullptr);
}

TEST_F (EngineDrain, ContextsFollowADefinitionRenamedOrMovedInPlace)
{
    unit.current.values[0x101] = 30;
    unit.current.values[0x105] = 90;
    engine->readHardwareSound();
    settle();
    EXPECT_EQ (engine->displayContextForPage ("Time A").size, std::optional<int> (30));

    // The same list with one name and one page replaced, as a new specification load leaves it.
    unit.specs[0x101].name = "Pre Delay";
    unit.specs[0x105].name = "size";
    learnAlgorithm (21);
    EXPECT_EQ (engine->displayContextForPage ("Time A").size, std::optional<int> (90));
    EXPECT_EQ (engine->displayContextForPage ("Time A").sizeMax, std::optional<int> (100));

    unit.specs[0x105].row = "Design B";
    learnAlgorithm (22);
    EXPECT_FALSE (engine->displayContextForPage ("Time A").size.has_value());
    EXPECT_EQ (engine->displayContextForPage ("Time B").size, std::optional<int> (90));
}

TEST_F (EngineDrain, AFloodIsSpreadOverTicksInArrivalOrderAndNothingIsDropped)
{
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
    while (waiting() > 0 && takenPerTick.size() < 100)
    {
        const auto before = waiting();
        engine->tick();
        takenPerTick.push_back (before - waiting());
    }

    ASSERT_EQ (waiting(), 0u);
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
    engine->tick();
    const auto left = waiting();
    EXPECT_GT (left, 0u);
    EXPECT_LT (left, 40u);
    while (waiting() > 0)
        engine->tick();
    EXPECT_EQ (engine->getPreset(), 39) << "every dump applied, the last one last";
}

TEST_F (EngineDrain, ATickStopsAtItsShareOfTimeWhateverTheEstimateSays)
{
    RunningClock slow (3.0); // every read 3 ms later: each packet overruns the tick's share
    pcmIo::ManualClock otherClock{ 10000.0 };
    sim::SimulatedUnit otherUnit (otherClock);
    EditorEngine slowEngine (otherUnit, slow, folder.getChildFile ("db2"), folder.getChildFile ("log2"));
    otherUnit.setTicker ([&] { slowEngine.tick(); });
    slowEngine.refreshMidiDevices();
    otherUnit.step (8); // the first tick restores the settings, which connects
    ASSERT_TRUE (slowEngine.isInputOpen() && slowEngine.isOutputOpen());
    // The start's reads run to their end, what it queued leaves, and every echo window closes.
    otherUnit.stepUntil (
        [&]
        {
            return !slowEngine.isReadingHardware() && !slowEngine.isRequestAwaited()
                   && zelvano::EngineTestAccess::outgoingMessages (slowEngine).empty();
        },
        60000.0);
    otherUnit.step (3000);
    ASSERT_FALSE (slowEngine.isReadingHardware());
    ASSERT_TRUE (zelvano::EngineTestAccess::outgoingMessages (slowEngine).empty());
    slow.now += 10000.0;
    slowEngine.tick();
    ASSERT_LT (slowEngine.getDuplexGuard().ignoreUntilMs.load(), slow.now);
    ASSERT_EQ (slowEngine.getReceiveQueue().size(), 0u);
    for (int i = 0; i < 5; ++i)
        push (slowEngine, unaskedValue (5, i + 1));

    for (int left = 4; left >= 0; --left)
    {
        slowEngine.tick();
        EXPECT_EQ (slowEngine.getReceiveQueue().size(), (size_t) left);
    }
    EXPECT_EQ (slowEngine.getValues().at (0x105), 5);
}
