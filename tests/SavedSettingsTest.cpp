/*
 * Checks when saved settings may be published and what is kept of a saved parameter state. A drain
 * holds publishing back; a request made during the hold is refused but remembered, and the release
 * reports it once. A running restore refuses publishing as well, but leaves no wish behind unless
 * a drain holds too.
 */
#include "editor/settings/SavedSettings.h"

#include <gtest/gtest.h>

using namespace zelvano;

TEST (SavedSettings, APublishMayHappenOnlyWhenNeitherHeldNorRestoring)
{
    struct Case
    {
        const char* what;
        bool held, restoring;
        bool may;
        bool wishedAtRelease; // what the end of the hold reports
    };
    const Case cases[] = {
        { "free", false, false, true, false },
        { "restoring", false, true, false, false },
        { "held for a drain", true, false, false, true },
        // The wish is remembered even while restoring: the drain's end asks again.
        { "held while restoring", true, true, false, true },
    };
    for (const auto& c : cases)
    {
        SavedSettings settings;
        // The order matters: mayPublish is the call that leaves the wish, so it has to come
        // between the hold and the release. Without a hold the release reports false, even when a
        // restore refused the request.
        const auto drain = [&]
        {
            if (c.held)
                settings.holdForDrain();
            EXPECT_EQ (settings.mayPublish(), c.may) << c.what;
            EXPECT_EQ (settings.releaseAfterDrain(), c.wishedAtRelease) << c.what;
            EXPECT_FALSE (settings.releaseAfterDrain()) << c.what << ": the wish is taken once";
            EXPECT_EQ (settings.mayPublish(), !c.restoring) << c.what << ": after the drain";
        };
        if (c.restoring)
        {
            // The returned object has to stay in a named variable: the restore lasts until the end
            // of this block, and the check after it expects publishing to be allowed again.
            const auto restoring = settings.restoring();
            drain();
        }
        else
        {
            drain();
        }
        EXPECT_TRUE (settings.mayPublish()) << c.what << ": once the restore is over";
    }
}

TEST (SavedSettings, ManyWishesDuringOneDrainAreOnePublish)
{
    SavedSettings settings;
    settings.holdForDrain();
    // Five refused requests leave one wish, so the first release gives true and the second false.
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE (settings.mayPublish());
    EXPECT_TRUE (settings.releaseAfterDrain());
    EXPECT_FALSE (settings.releaseAfterDrain());

    settings.holdForDrain(); // a drain that asked for none
    EXPECT_FALSE (settings.releaseAfterDrain());
}

TEST (SavedSettings, ThePendingSnapshotIsACopyOfTheSavedParameterState)
{
    SavedSettings settings;
    EXPECT_TRUE (settings.tree().hasType (ids::midiSettings));
    EXPECT_FALSE (settings.pendingSnapshot().isValid());

    juce::ValueTree saved (ids::midiSettings);
    juce::ValueTree state (ids::parameterState);
    state.setProperty (ids::algorithm, 7, nullptr);
    saved.appendChild (state, nullptr);

    settings.keepPendingSnapshot (saved);
    ASSERT_TRUE (settings.pendingSnapshot().hasType (ids::parameterState));
    // A juce::ValueTree is a handle to shared data, so without a real copy the snapshot would now
    // read 8 instead of 7.
    state.setProperty (ids::algorithm, 8, nullptr);
    EXPECT_EQ ((int) settings.pendingSnapshot().getProperty (ids::algorithm), 7);

    settings.keepPendingSnapshot (juce::ValueTree (ids::midiSettings)); // none saved: none pending
    EXPECT_FALSE (settings.pendingSnapshot().isValid());
}
