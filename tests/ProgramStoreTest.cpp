#include "editor/programs/ProgramStore.h"

#include <gtest/gtest.h>

// The program store alone: what it holds, and what its saves leave on disk and say.

using namespace zelvano;

namespace
{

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
        folder = root.getChildFile ("Zelvano");
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File root, folder;
    const ProgramStore::Target pcm91{ modelPCM91, 1, 3 };
    const ProgramStore::Target pcm91Id2{ modelPCM91, 3, 3 };
};

} // namespace

TEST_F (ProgramStoreTest, WhatIsPostedLoadsIntoAnotherStoreAndClearLeavesTheFile)
{
    {
        ProgramStore store (folder);
        store.put (57, makeDump (3, "Stored"));
        store.put (57, makeDump (4, "Newer"));
        store.learn (20, { makeDef ("Learnt") });
        store.post (pcm91);
        store.waitUntilPostedWritten();

        const auto posted = store.takePostedResults();
        ASSERT_EQ (posted.results.size(), 1u);
        EXPECT_TRUE (posted.results[0].written) << posted.results[0].message;
        EXPECT_TRUE (posted.idle);
        EXPECT_TRUE (store.lastPostedSaveStored());

        store.clear();
        EXPECT_TRUE (store.programs().empty());
        EXPECT_TRUE (store.learntDefinitions().empty());
        ASSERT_EQ (store.load (pcm91).outcome, PresetDatabase::LoadOutcome::loaded);
        EXPECT_EQ (store.programs().size(), 1u);
    }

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

        EXPECT_EQ (store.learntDefinitions().size(), (size_t) (c.builtInLast >= 2 ? c.builtInLast + 2 : 2)) << c.model;
        EXPECT_EQ (store.hasLearnt (c.builtInLast), c.builtInLast >= 0) << c.model;
        EXPECT_EQ ((*store.learnt (2))[0].name == "Learnt", c.builtInLast < 2) << c.model;
        EXPECT_EQ ((*store.learnt (20))[0].name, "Learnt") << c.model;
    }
}
