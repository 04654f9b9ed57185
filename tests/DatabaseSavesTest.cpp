/*
 * Runs the preset saves against a scratch folder, a hand-set clock and a recording root, with no
 * editor around them. A test puts a dump in the store, posts a save and calls finishPosted(); only
 * then does it look at the file, the status lines and the retry state. A storage::FileLock held in
 * an inner scope plays the other editor, so leaving that scope is what lets a later save through.
 */
#include "editor/programs/DatabaseSaves.h"
#include "storage/FileLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// The preset database's saves alone: when a save another editor's lock kept out is tried again,
// and which status line a finished sync's last save gives.

using namespace zelvano;

namespace
{

struct RecordingRoot : DatabaseSaves::Root
{
    void updateStatus (const juce::String& text) override { statuses.add (text); }
    void logMidiConnection (const juce::String& text) const override { logged.add (text); }
    void programNamesChanged() override { ++namesChanged; }

    juce::StringArray statuses;
    // Mutable because logMidiConnection() is const in the interface and still has to record.
    mutable juce::StringArray logged;
    int namesChanged = 0;
};

pcm91::EffectDump makeDump (const char* name)
{
    pcm91::EffectDump d;
    d.algorithm = 3;
    d.name = name;
    return d;
}

class DatabaseSavesTest : public ::testing::Test
{
protected:
    void TearDown() override { scratch.deleteRecursively(); }

    // What the file holds now, as another editor would read it.
    PresetDatabase::Presets presetsOnDisk() const
    {
        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms learnt;
        // A fresh PresetDatabase reads the file, so the result cannot come from what saves still
        // holds in memory.
        PresetDatabase (folder).load (saves.currentTarget(), presets, learnt);
        return presets;
    }

    // The random Uuid keeps parallel or repeated runs out of each other's files.
    const juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("zelvano_saves_" + juce::Uuid().toString());
    const juce::File folder = scratch.getChildFile ("Zelvano");
    SessionState session;
    pcmIo::ManualClock clock{ 5000.0 };
    RecordingRoot root;
    // Built from the four members above, so it has to stay declared after them; it is also
    // destroyed before them.
    DatabaseSaves saves{ session, clock, folder, root };
};

} // namespace

TEST_F (DatabaseSavesTest, ASaveTheLockKeptOutIsPostedAgainASecondLaterAndOnlyOnce)
{
    saves.store().put (57, makeDump ("Gold Plate"));
    {
        storage::FileLock elsewhere (saves.currentFile(), 0);
        ASSERT_TRUE (elsewhere.isHeld());
        saves.post (saves.currentTarget());
        saves.finishPosted();
    }
    ASSERT_FALSE (root.statuses.isEmpty());
    EXPECT_TRUE (root.statuses.strings.getLast().contains ("held by another editor"))
        << root.statuses.joinIntoString ("|");
    EXPECT_TRUE (saves.hasTickWork()) << "the retry waits for the tick";

    // Nothing moves the clock here, so it still reads 5000: this passes 5999, one millisecond too
    // early, and the next step passes 6000, when the retry is due.
    saves.stepRetry (clock.nowMs() + 999.0);
    saves.finishPosted();
    EXPECT_EQ (presetsOnDisk().count (57), 0u) << "not before its second";

    saves.stepRetry (clock.nowMs() + 1000.0);
    saves.finishPosted();
    EXPECT_EQ (presetsOnDisk().at (57).name, "Gold Plate");
    EXPECT_FALSE (saves.hasTickWork());
    EXPECT_FALSE (saves.store().hasUnsavedChanges());

    // Written: nothing more is due, however late the tick.
    saves.stepRetry (clock.nowMs() + 60000.0);
    EXPECT_FALSE (saves.hasTickWork());
}

TEST_F (DatabaseSavesTest, AFinishedSyncsStatusFollowsWhetherItsLastSaveWasStored)
{
    struct Case
    {
        bool locked;
        const char* expected;
    };
    for (const auto& c : { Case{ false, "saved" }, Case{ true, "not saved" } })
    {
        SCOPED_TRACE (c.expected);
        // Both cases share one fixture; without this the counts below would include lines from the
        // case before.
        root.statuses.clear();
        saves.store().put (12, makeDump (c.locked ? "Chamber" : "Small Room"));
        {
            // An optional lets the lock be taken in one case only and still outlive finishPosted()
            // below.
            std::optional<storage::FileLock> elsewhere;
            if (c.locked)
                elsewhere.emplace (saves.currentFile(), 0);
            saves.post (saves.currentTarget());
            // The first text is for a stored save, the second for one that was not. It is handed
            // over between post() and finishPosted(), while the save is still pending.
            saves.awaitSyncSave ({ "saved", "not saved" });
            EXPECT_TRUE (saves.isSyncSaveBeingWritten());
            saves.finishPosted();
        }
        EXPECT_FALSE (saves.isSyncSaveBeingWritten());
        ASSERT_FALSE (root.statuses.isEmpty());
        EXPECT_EQ (root.statuses.strings.getLast(), c.expected);
        EXPECT_EQ (std::count (root.statuses.begin(), root.statuses.end(), juce::String (c.expected)), 1)
            << "told once";

        saves.finishPosted();
        EXPECT_EQ (std::count (root.statuses.begin(), root.statuses.end(), juce::String (c.expected)), 1)
            << "not told again";
    }
}
