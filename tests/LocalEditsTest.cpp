// Edits the unit has not confirmed yet, on their own: what an older reply may and may not undo.
#include "editor/link/LocalEdits.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelvano;

TEST (LocalEdits, AnOlderReplyIsDroppedUntilTheEditExpires)
{
    struct Case
    {
        const char* what;
        int received;
        bool answered;
        double at;
        bool dropped;
        bool confirmedAfter;
        bool keptAfter;
    };
    // An edit of value 40, alive until 1000.
    const Case cases[] = {
        { "another value: an older reply", 12, true, 500.0, true, false, true },
        { "another value, unasked", 12, false, 500.0, true, false, true },
        { "its own value, answered: confirmed", 40, true, 500.0, false, true, true },
        { "its own value, unasked: not a confirmation", 40, false, 500.0, false, false, true },
        { "on its last millisecond", 12, true, 1000.0, true, false, true },
        { "expired: the unit's value stands", 12, true, 1000.5, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LocalEdits edits;
        edits.sent (7, 40, 1000.0);
        // The fourth argument is the present time and the fifth the lifetime a confirmation
        // grants. Only an answered 40 confirms the edit; an unasked 40 is let through but leaves
        // it waiting.
        EXPECT_EQ (edits.overtakes (7, c.received, c.answered, c.at, 6000.0), c.dropped);
        EXPECT_FALSE (edits.overtakes (8, c.received, c.answered, c.at, 6000.0)) << "another parameter";
        // Looking up at 1000.5 is itself enough to remove the edit, since nothing here calls
        // clear().
        EXPECT_EQ (edits.empty(), !c.keptAfter);
        if (c.keptAfter)
        {
            EXPECT_EQ (!edits.holdsTextOf (7, c.at), c.confirmedAfter);
        }
    }
}

TEST (LocalEdits, AConfirmationLivesItsOwnTimeAndReleasesTheText)
{
    LocalEdits edits;
    edits.sent (7, 40, 1000.0);
    EXPECT_TRUE (edits.holdsTextOf (7, 100.0));
    EXPECT_FALSE (edits.holdsTextOf (9, 100.0));

    // A confirmation replaces the first deadline of 1000. Without that, the reply at 6900 below
    // would find the edit expired and be let through.
    EXPECT_FALSE (edits.overtakes (7, 40, true, 900.0, 6000.0));
    EXPECT_FALSE (edits.holdsTextOf (7, 901.0));
    EXPECT_TRUE (edits.overtakes (7, 12, true, 6900.0, 6000.0)) << "confirmed at 900: alive until 6900";
    EXPECT_FALSE (edits.overtakes (7, 12, true, 6901.0, 6000.0));
    EXPECT_TRUE (edits.empty());
}

TEST (LocalEdits, ADumpIsOverlaidWithTheLiveEditsOnly)
{
    LocalEdits edits;
    edits.sent (0x105, 40, 1000.0);
    // Its deadline of 300 has passed when forEachLive() runs at 500, so 0x106 is missing from the
    // expected list, which also fixes the order of the other two.
    edits.sent (0x106, 41, 300.0);
    edits.sent (0x201, 42, 2000.0);
    std::vector<std::pair<int, int>> applied;
    edits.forEachLive (500.0, [&] (int key, int value) { applied.emplace_back (key, value); });
    EXPECT_EQ (applied, (std::vector<std::pair<int, int>>{ { 0x105, 40 }, { 0x201, 42 } }));

    edits.sent (0x105, 50, 1000.0); // a second edit replaces the first, unconfirmed again
    // 40 was the first edit's value. With 50 now pending it counts as an older reply, so only the
    // latest value can be confirmed.
    EXPECT_TRUE (edits.overtakes (0x105, 40, true, 600.0, 6000.0));
    edits.clear();
    EXPECT_TRUE (edits.empty());
}
