// The factory sync's walk on its own: which program it reads, when it saves, how often it tries.
#include "editor/programs/FactorySyncWalk.h"

#include <gtest/gtest.h>

using namespace zelvano;

// The counts cover a walk too short to save (1 and 9), walks that end exactly on a tenth program
// (10, 20 and 250) and one that ends between two tenths (25).
TEST (FactorySyncWalk, SavesEveryTenthProgramButLeavesTheLastSaveToTheEnd)
{
    for (const int count : { 1, 9, 10, 20, 25, 250 })
    {
        SCOPED_TRACE (count);
        FactorySyncWalk walk;
        walk.start ({ 3, 1, 3 });
        std::vector<int> savesAfter;
        while (!walk.isDone (count))
        {
            if (walk.advance (count))
                savesAfter.push_back (walk.index());
        }
        // The bound is strict, so a tenth program that is also the last gets no save here: 25
        // expects 10 and 20, 20 expects just 10, and 10 expects none.
        std::vector<int> expected;
        for (int done = 10; done < count; done += 10)
            expected.push_back (done);
        EXPECT_EQ (savesAfter, expected);
        EXPECT_DOUBLE_EQ (walk.progress(), 1.0);
        EXPECT_EQ (walk.index(), count);
    }
}

TEST (FactorySyncWalk, TriesEachProgramThreeTimesAndCountsWhatItGaveUpOn)
{
    FactorySyncWalk walk;
    walk.start ({ 3, 1, 3 });
    walk.advance (100);
    walk.advance (100);
    // Two advances lead from 0, 0 to 0, 2. The swapped pair must fail, which pins the order of the
    // arguments.
    EXPECT_TRUE (walk.reads (0, 2));
    EXPECT_FALSE (walk.reads (2, 0));

    EXPECT_TRUE (walk.nextTry (3));
    EXPECT_TRUE (walk.nextTry (3));
    EXPECT_FALSE (walk.nextTry (3)) << "the third failure gives up";
    walk.skip();
    walk.advance (100);
    EXPECT_TRUE (walk.nextTry (3)) << "the next program starts with all its tries";
    EXPECT_EQ (walk.skippedCount(), 1);

    walk.start ({ 3, 2, 3 });
    EXPECT_EQ (walk.skippedCount(), 0);
    EXPECT_EQ (walk.index(), 0);
    EXPECT_EQ (walk.fileToFill().deviceIdChoice, 2);
}

TEST (FactorySyncWalk, ThePcm70SoundRepeatedIsRecognised)
{
    FactorySyncWalk walk;
    walk.start ({ 0, 1, 3 });
    pcm91::EffectDump dump;
    dump.algorithm = 4;
    dump.name = "Rich Plate";
    EXPECT_FALSE (walk.repeatsLastPcm70Dump (dump));
    walk.keepPcm70Dump (dump);
    EXPECT_TRUE (walk.repeatsLastPcm70Dump (dump));
    auto other = dump;
    // Algorithm and name still match, so one changed value in type1 has to be enough to make it
    // another sound.
    other.type1[3] = 9;
    EXPECT_FALSE (walk.repeatsLastPcm70Dump (other));
    walk.start ({ 0, 1, 3 });
    EXPECT_FALSE (walk.repeatsLastPcm70Dump (dump)) << "a new walk forgets the last sound";
}
