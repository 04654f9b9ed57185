/*
 * Puts programs and learnt parameter lists into stores, saves them and compares memory with the
 * file. A posted save runs in three steps: post hands it over, waitUntilPostedWritten waits for
 * the write, and takePostedResults brings the outcome, and what the file held from others, back
 * into the store. The first tests use one editor at a time; the later ones let stores, a held lock
 * and finally two processes compete for one file, where no one's edit may get lost.
 */
#include "editor/programs/ProgramStore.h"

#include <gtest/gtest.h>

// The program store alone: what it holds, and what its saves leave on disk and say.

using namespace zelvano;

namespace
{

// Bank and preset stay at their defaults: in these tests the key given to put alone decides where
// a dump is filed.
pcm91::EffectDump makeDump (int algorithm, const char* name)
{
    pcm91::EffectDump d;
    d.algorithm = algorithm;
    d.name = name;
    return d;
}

ParamDef makeDef (const char* name)
{
    ParamDef d;
    d.page = "Reverb";
    d.name = name;
    d.type = 1;
    d.max = 255;
    return d;
}

class ProgramStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("zelvano_store_" + juce::Uuid().toString());
        // Only named, not made: the store makes the folder when it first writes. One test checks
        // that it is still absent, another puts a plain file in its place.
        folder = root.getChildFile ("Zelvano");
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File root, folder;
    // The two targets differ only in the middle number, and that is enough to give them separate
    // files. This one leads to the file name with Device_ID_0 that the lock test spells out.
    const ProgramStore::Target pcm91{ modelPCM91, 1, 3 };
    const ProgramStore::Target pcm91Id2{ modelPCM91, 3, 3 };
};

} // namespace

TEST_F (ProgramStoreTest, WhatIsPostedLoadsIntoAnotherStoreAndClearLeavesTheFile)
{
    {
        ProgramStore store (folder);
        store.put (57, makeDump (3, "Stored"));
        // A second put under the same key replaces the first, so the file ends up with one program
        // at 57, "Newer" with algorithm 4.
        store.put (57, makeDump (4, "Newer"));
        store.learn (20, { makeDef ("Learnt") });
        store.post (pcm91);
        store.waitUntilPostedWritten();

        const auto posted = store.takePostedResults();
        ASSERT_EQ (posted.results.size(), 1u);
        EXPECT_TRUE (posted.results[0].written) << posted.results[0].message;
        EXPECT_TRUE (posted.idle);
        EXPECT_TRUE (store.lastPostedSaveStored());

        // Empties memory only. The load after it finds the program again, which shows that
        // clearing neither touches the file nor counts as an edit that deletes.
        store.clear();
        EXPECT_TRUE (store.programs().empty());
        EXPECT_TRUE (store.learntDefinitions().empty());
        ASSERT_EQ (store.load (pcm91).outcome, PresetDatabase::LoadOutcome::loaded);
        EXPECT_EQ (store.programs().size(), 1u);
    }

    // A store that never saw the puts, so what it finds can only have come from the file.
    ProgramStore other (folder);
    const auto result = other.load (pcm91);
    EXPECT_TRUE (result.message.isEmpty()) << result.message;
    ASSERT_NE (other.find (57), nullptr);
    EXPECT_EQ (other.find (57)->name, "Newer");
    EXPECT_EQ (other.find (57)->algorithm, 4);
    EXPECT_EQ (other.find (56), nullptr);
    ASSERT_TRUE (other.hasLearnt (20));
    ASSERT_EQ (other.learnt (20)->size(), 1u);
    EXPECT_EQ ((*other.learnt (20))[0].name, "Learnt");
    EXPECT_EQ (other.learnt (21), nullptr);

    // Another Device ID is another file.
    ProgramStore third (folder);
    EXPECT_EQ (third.load (pcm91Id2).outcome, PresetDatabase::LoadOutcome::noFile);
    EXPECT_TRUE (third.programs().empty());
    EXPECT_NE (third.fileFor (pcm91), third.fileFor (pcm91Id2));
}

// idle tells that posted saves have finished, so with none posted it stays false, while
// lastPostedSaveStored starts out true because nothing has failed. Building a store, waiting and
// taking results must not create the folder either.
TEST_F (ProgramStoreTest, NothingPostedIsNotIdleAndCountsAsStored)
{
    ProgramStore store (folder);
    store.waitUntilPostedWritten();
    const auto posted = store.takePostedResults();
    EXPECT_TRUE (posted.results.empty());
    EXPECT_FALSE (posted.idle);
    EXPECT_TRUE (store.lastPostedSaveStored());
    EXPECT_FALSE (folder.exists());
}

// The flag follows the last posted save whose result was taken: false after the blocked write,
// true again once the same content gets through. No put comes between the two posts.
TEST_F (ProgramStoreTest, TheLatestPostedResultSaysWhetherItWasStored)
{
    ProgramStore store (folder);
    store.put (1, makeDump (1, "One"));

    // The folder cannot be made: a plain file stands where it should be.
    ASSERT_TRUE (root.createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    store.post (pcm91);
    store.waitUntilPostedWritten();
    auto posted = store.takePostedResults();
    ASSERT_EQ (posted.results.size(), 1u);
    EXPECT_FALSE (posted.results[0].written);
    EXPECT_FALSE (store.lastPostedSaveStored());
    EXPECT_FALSE (store.saveNow (pcm91).written);
    EXPECT_FALSE (store.lastPostedSaveStored()); // a save made now is no posted one

    ASSERT_TRUE (folder.deleteFile());
    store.post (pcm91);
    store.waitUntilPostedWritten();
    posted = store.takePostedResults();
    ASSERT_EQ (posted.results.size(), 1u);
    EXPECT_TRUE (posted.results[0].written) << posted.results[0].message;
    EXPECT_TRUE (store.lastPostedSaveStored());
    EXPECT_TRUE (store.takePostedResults().results.empty()); // each result is taken once
}

// Algorithm 2 lies inside the built-in range of the PCM 90 and PCM 91 and is replaced there; 20
// lies outside it and must survive on every model tried. Models without built-in lists leave both
// learnt lists alone.
TEST_F (ProgramStoreTest, BuiltInListsReplaceOnlyThePcm90FamilysOwnAlgorithms)
{
    struct Case
    {
        int model;
        int builtInLast; // -1 = none
    };
    const Case cases[] = { { modelPCM90, 4 }, { modelPCM91, 14 }, { modelPCM80, -1 }, { modelPCM92, -1 } };

    for (const auto& c : cases)
    {
        ProgramStore store (folder);
        store.learn (2, { makeDef ("Learnt") });
        store.learn (20, { makeDef ("Learnt") });
        store.learnBuiltIn (c.model);

        // Built-in lists count from 0, so a last one of 4 makes five, and the learnt 20 makes six:
        // 4 + 2. For 14 it is 16. Without built-in lists only the two learnt ones, 2 and 20,
        // remain.
        EXPECT_EQ (store.learntDefinitions().size(), (size_t) (c.builtInLast >= 2 ? c.builtInLast + 2 : 2)) << c.model;
        EXPECT_EQ (store.hasLearnt (c.builtInLast), c.builtInLast >= 0) << c.model;
        EXPECT_EQ ((*store.learnt (2))[0].name == "Learnt", c.builtInLast < 2) << c.model;
        EXPECT_EQ ((*store.learnt (20))[0].name, "Learnt") << c.model;
    }
}

//==============================================================================
// Editors sharing one file: each store stands for an editor (a plug-in instance, the application).

namespace
{
// Reads the file through a database of its own, so no store's memory can colour the answer. The
// load outcome is not passed on; a file that could not be read shows up in the caller's size and
// at checks.
PresetDatabase::Presets onDisk (const juce::File& folder, const ProgramStore::Target& target,
                                PresetDatabase::Algorithms* algorithms = nullptr)
{
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms lists;
    PresetDatabase (folder).load (target, presets, lists);
    if (algorithms != nullptr)
        *algorithms = lists;
    return presets;
}

// Posts a save of what the store holds and takes its result.
ProgramStore::Posted saveAndTake (ProgramStore& store, const ProgramStore::Target& target)
{
    // The order matters: results taken before the write has finished would not yet include this
    // save.
    store.post (target);
    store.waitUntilPostedWritten();
    return store.takePostedResults();
}

// A missing key becomes the text "(none)", so a failed comparison prints something readable
// instead of following a null pointer.
juce::String nameAt (const ProgramStore& store, int key)
{
    const auto* dump = store.find (key);
    return dump != nullptr ? dump->name : juce::String ("(none)");
}
} // namespace

TEST_F (ProgramStoreTest, TwoEditorsOfOneFileKeepEachOthersProgramsAndLists)
{
    // Both load before there is a file, so neither knows of the other's work when it saves. B's
    // save, coming second, has to merge with what A wrote or program 1 and list 20 would be lost.
    ProgramStore a (folder), b (folder);
    a.load (pcm91);
    b.load (pcm91);

    a.put (1, makeDump (1, "A one"));
    a.learn (20, { makeDef ("A's list") });
    b.put (2, makeDump (2, "B two"));
    b.learn (21, { makeDef ("B's list") });
    ASSERT_TRUE (saveAndTake (a, pcm91).results.at (0).written);
    const auto bSaved = saveAndTake (b, pcm91);
    ASSERT_TRUE (bSaved.results.at (0).written) << bSaved.results.at (0).message;

    PresetDatabase::Algorithms lists;
    auto disk = onDisk (folder, pcm91, &lists);
    EXPECT_EQ (disk.size(), 2u);
    EXPECT_EQ (disk.at (1).name, "A one");
    EXPECT_EQ (disk.at (2).name, "B two");
    EXPECT_EQ (lists.at (20).at (0).name, "A's list");
    EXPECT_EQ (lists.at (21).at (0).name, "B's list");

    // The later saver read A's work, and now holds it; A holds B's once it saves again.
    EXPECT_TRUE (bSaved.tookFromFile);
    EXPECT_EQ (nameAt (b, 1), "A one");
    ASSERT_TRUE (b.hasLearnt (20));
    // A store learns of another's work only through its own load or save; until then A does not
    // see program 2.
    EXPECT_EQ (nameAt (a, 2), "(none)");
    EXPECT_TRUE (saveAndTake (a, pcm91).tookFromFile);
    EXPECT_EQ (nameAt (a, 2), "B two");
    EXPECT_EQ ((*a.learnt (21))[0].name, "B's list");

    // Both change one program: the later save wins, and the other editor then holds it too
    // instead of writing its own older copy back.
    a.put (5, makeDump (5, "A five"));
    b.put (5, makeDump (5, "B five"));
    saveAndTake (a, pcm91);
    saveAndTake (b, pcm91);
    EXPECT_EQ (onDisk (folder, pcm91).at (5).name, "B five");
    // Program 6 gives A something to save. Its own program 5 was saved before and not changed
    // since, so for 5 the file's "B five" counts as the newer copy and replaces A's.
    a.put (6, makeDump (6, "A six"));
    saveAndTake (a, pcm91);
    disk = onDisk (folder, pcm91);
    EXPECT_EQ (disk.at (5).name, "B five");
    EXPECT_EQ (disk.at (6).name, "A six");
    EXPECT_EQ (nameAt (a, 5), "B five");
    EXPECT_FALSE (a.hasUnsavedChanges());
    EXPECT_FALSE (b.hasUnsavedChanges());
}

TEST_F (ProgramStoreTest, AnEditMadeWhileItsSaveIsOnTheWayIsNotUndoneByTheFile)
{
    ProgramStore a (folder), b (folder);
    a.put (7, makeDump (1, "Shared"));
    saveAndTake (a, pcm91);
    b.load (pcm91);
    // From here the file holds "B's seven" while A still holds "Shared" as already saved, which is
    // the case where a save takes the file's copy.
    b.put (7, makeDump (1, "B's seven"));
    saveAndTake (b, pcm91);

    // A's save reads B's program 7; A changes 7 before the result is taken.
    a.put (8, makeDump (1, "A eight"));
    a.post (pcm91);
    a.waitUntilPostedWritten();
    // This edit falls between the write and the taking of its result. The result carries "B's
    // seven" from the file, and taking it must skip key 7 because A has changed it since the post.
    a.put (7, makeDump (1, "A's newer seven"));
    a.takePostedResults();
    EXPECT_EQ (nameAt (a, 7), "A's newer seven");
    // The finished write did not contain the new seven, so it must not mark that edit as saved.
    EXPECT_TRUE (a.hasUnsavedChanges());

    saveAndTake (a, pcm91);
    EXPECT_EQ (onDisk (folder, pcm91).at (7).name, "A's newer seven");
    EXPECT_FALSE (a.hasUnsavedChanges());
}

TEST_F (ProgramStoreTest, ALockHeldElsewhereSaysSoAndTheNextSaveWritesTheEdit)
{
    ProgramStore store (folder, 0);
    store.put (3, makeDump (2, "Waiting"));
    {
        // Holds the lock of the very file the store wants to write. It is released at the end of
        // this block, before the save that is expected to succeed.
        storage::FileLock other (store.fileFor (pcm91), 0);
        ASSERT_TRUE (other.isHeld()) << other.reason();
        const auto posted = saveAndTake (store, pcm91);
        ASSERT_EQ (posted.results.size(), 1u);
        EXPECT_FALSE (posted.results[0].written);
        EXPECT_EQ (posted.results[0].message,
                   "Preset database PCM91_Device_ID_0_Presets.json not saved - held by another editor; kept for "
                   "the next save");
        EXPECT_FALSE (store.lastPostedSaveStored());
        EXPECT_FALSE (store.fileFor (pcm91).exists());
        // The failed save gives its edit back: program 3 is put only once in this test, so it can
        // reach the file later only if the store still counts it as unsaved.
        EXPECT_TRUE (store.hasUnsavedChanges());
    }

    // Nothing new since: the next save still writes what waited.
    store.put (4, makeDump (2, "Later"));
    ASSERT_TRUE (saveAndTake (store, pcm91).results.at (0).written);
    const auto disk = onDisk (folder, pcm91);
    EXPECT_EQ (disk.at (3).name, "Waiting");
    EXPECT_EQ (disk.at (4).name, "Later");
    EXPECT_FALSE (store.hasUnsavedChanges());
}

// The lock and the merge have to work between processes and not just between objects. The key
// ranges, 0 to 39 and 100 to 139, do not overlap, so a save that overwrote the other's work would
// leave fewer than 80 programs.
TEST_F (ProgramStoreTest, TwoProcessesSavingAtOnceKeepEveryProgramOfBoth)
{
    // Each process stores 40 programs of its own, saving after every one, and learns a list.
    const auto start = [this] (int firstKey, int algorithm)
    {
        auto process = std::make_unique<juce::ChildProcess>();
        const juce::StringArray command{ ZELVANO_DATABASE_EDITOR, folder.getFullPathName(), juce::String (firstKey),
                                         "40", juce::String (algorithm) };
        // An EXPECT and not an ASSERT, since gtest's ASSERT macros return without a value and this
        // lambda returns the process.
        EXPECT_TRUE (process->start (command, juce::ChildProcess::wantStdErr));
        return process;
    };
    // Made before either process starts, so that creating the folder is no part of the race.
    folder.createDirectory();
    // Both are started before either is waited for; waiting in between would run them one after
    // the other and test nothing shared.
    auto first = start (0, 30);
    auto second = start (100, 31);
    for (auto* process : { first.get(), second.get() })
    {
        ASSERT_TRUE (process->waitForProcessToFinish (120000));
        EXPECT_EQ (process->getExitCode(), 0u) << process->readAllProcessOutput();
    }

    PresetDatabase::Algorithms lists;
    const auto disk = onDisk (folder, pcm91, &lists);
    EXPECT_EQ (disk.size(), 80u);
    // The first and last key of each process, to name the end that is missing should the total be
    // wrong.
    for (int key : { 0, 39, 100, 139 })
        EXPECT_EQ (disk.count (key), 1u) << key;
    EXPECT_EQ (lists.count (30), 1u);
    EXPECT_EQ (lists.count (31), 1u);
}
