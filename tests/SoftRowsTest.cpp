/*
 * Runs SoftRows on a bare SessionState and a root that writes down every call as a line of text. A
 * test changes the session or gives a command, takes the lines told so far and compares them, so
 * that both the order and the number of notifications count. Commands work on the session's
 * machine and algorithm choices, rebuild the rows from them, and keep held values apart by
 * program.
 */
#include <gtest/gtest.h>

#include "editor/SessionState.h"
#include "editor/soft/SoftRows.h"
#include "model/ModelCatalogue.h"
#include "model/ParamDef.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// The soft rows on a session of their own: what each step tells the session, in order, and that a
// session on another model hears nothing.

using namespace zelvano;

namespace
{

struct RecordingRoot : SoftRows::Root
{
    std::vector<juce::String> told;

    void softProfileChanged (const juce::String& heading) override { told.push_back ("profile " + heading); }
    void softRowSiblingFollows (const ParamDef& sibling, int value) override
    {
        told.push_back ("sibling " + sibling.page + " / " + sibling.name + " = " + juce::String (value));
    }
    void settingsChanged() override { told.push_back ("settings"); }

    // Hands over the lines and leaves the list empty, so each expectation sees only what was told
    // since the previous take.
    std::vector<juce::String> take() { return std::exchange (told, {}); }
};

class SoftRowsTest : public ::testing::Test
{
protected:
    SoftRowsTest()
    {
        // The order matters: the model decides whether rows are built, and the page list exists
        // only after buildRows.
        state.model = modelPCM92;
        rows.buildRows();
        state.page = state.pages[0];
    }

    // Returns a reference into the session's definitions, which a rebuild replaces, so tests copy
    // a row they want to keep. An unknown name fails the test and gives the first row, so the list
    // must not be empty.
    const ParamDef& row (const juce::String& page, const juce::String& name) const
    {
        for (const auto& d : state.definitions)
            if (d.page == page && d.name == name)
                return d;
        ADD_FAILURE() << "no row " << page << " / " << name;
        return state.definitions[0];
    }

    SessionState state;
    RecordingRoot root;
    // Works on the two members above by reference, so it is declared after them and destroyed
    // before them.
    SoftRows rows{ state, root };
};

using Told = std::vector<juce::String>;

} // namespace

TEST_F (SoftRowsTest, AMachineOrAlgorithmCommandRebuildsTheProfileOnceThenPublishes)
{
    // Starts on the last page, so that the return to the first page after the command can be seen.
    state.page = state.pages[state.pages.size() - 1];
    rows.selectAlgorithm (9);
    EXPECT_EQ (root.take(), (Told{ "profile PCM92 CHORUS / FLANGE", "settings" }));
    EXPECT_EQ (state.page, state.pages[0]);
    EXPECT_EQ (state.machineAlgorithm, (std::array<int, 4>{ { 9, 1, 1, 1 } }));

    // Each machine brings its own algorithm; an id beyond the four machines is the last.
    rows.selectMachine (9);
    EXPECT_EQ (root.take(), (Told{ "profile PCM92 HALL", "settings" }));
    // The 9 was limited to 4. Machine 4 still has algorithm 1, hence the HALL heading.
    EXPECT_EQ (state.machineChoice, 4);
    for (const auto& d : state.definitions)
    {
        if (d.kind == kindSoftRow)
        {
            // A Soft Row carries its machine in type, so the rebuilt rows must all name machine 4.
            EXPECT_EQ (d.type, 4) << d.name;
        }
    }

    rows.selectMachine (1);
    EXPECT_EQ (root.take(), (Told{ "profile PCM92 CHORUS / FLANGE", "settings" }));
    // Algorithm 9 was kept in the slot of machine 1 while machine 4 was selected, and comes back
    // with the machine.
    EXPECT_EQ (state.softAlgorithmChoice, 9);
}

TEST_F (SoftRowsTest, AnEditedRowsSiblingsAreTheOtherRowsOnItsController)
{
    const auto preDelay = row ("Reverb 1", "Reverb PreDelay (ms)");
    const auto mix = row ("Controls", "Wet Dry Mix (%)");
    // The premise of the test: both rows sit on one controller. If the profile changes, this stops
    // the test before the sibling checks lose their meaning.
    ASSERT_EQ (paramKey (preDelay), paramKey (mix));

    rows.publishSiblings (preDelay, 80);
    const auto told = root.take();
    EXPECT_NE (std::find (told.begin(), told.end(), "sibling Controls / Wet Dry Mix (%) = 80"), told.end());
    EXPECT_EQ (std::find (told.begin(), told.end(), "sibling Reverb 1 / Reverb PreDelay (ms) = 80"), told.end());

    // Every sibling told is a Soft Row of the same machine and controller.
    std::vector<juce::String> expected;
    for (const auto& d : state.definitions)
        if (d.kind == kindSoftRow && paramKey (d) == paramKey (preDelay)
            && (d.page != preDelay.page || d.name != preDelay.name))
            expected.push_back ("sibling " + d.page + " / " + d.name + " = 80");
    // Compares the full list, so a missing, repeated or reordered sibling fails as well.
    EXPECT_EQ (told, expected);
}

TEST_F (SoftRowsTest, ABaseChannelChangeLeavesTheHeldValuesWithTheOldChannelsProgram)
{
    const int key = paramKey (1, 48);
    // Held but never filed: they belong to the program the unit was on before the change.
    state.values[key] = 10;

    // The session already holds the new channel when the call is made; the argument is the old
    // one. The value 10 is therefore filed for channel 1 and, with nothing filed for channel 3,
    // removed from the session.
    state.deviceIdChoice = 3;
    rows.baseChannelChanged (1);
    EXPECT_EQ (state.values.count (key), 0u);
    // The command that changed the channel publishes; the soft rows only rebuilt the profile.
    EXPECT_EQ (root.take(), (Told{ "profile PCM92 HALL" }));

    // Now 20 is held on channel 3. Going back to channel 1 files it there and recalls the 10;
    // switching the session to channel 3 and loading brings the 20 back.
    state.values[key] = 20;
    state.deviceIdChoice = 1;
    rows.baseChannelChanged (3);
    EXPECT_EQ (state.values.at (key), 10);
    state.deviceIdChoice = 3;
    EXPECT_TRUE (rows.loadCurrentSnapshot());
    EXPECT_EQ (state.values.at (key), 20);
}

TEST (SoftRowsOnOtherModels, EveryStepTellsNothingAndChangesNothing)
{
    for (const int model : { modelPCM70, modelPCM80, modelPCM81, modelPCM90, modelPCM91 })
    {
        SessionState state;
        RecordingRoot root;
        SoftRows rows{ state, root };
        state.model = model;
        state.page = "Time";
        // Key (1, 48) would be a Soft Row on a PCM 92, so its survival shows that no step cleared
        // or recalled anything.
        state.values = { { paramKey (1, 48), 10 }, { 5, 3 } };
        const auto values = state.values;

        rows.selectMachine (2);
        rows.selectAlgorithm (5);
        rows.rebuildProfile (true);
        rows.saveCurrentSnapshot();
        EXPECT_FALSE (rows.loadCurrentSnapshot()) << model;
        state.deviceIdChoice = 2;
        rows.baseChannelChanged (1);

        EXPECT_TRUE (root.told.empty()) << model;
        EXPECT_EQ (state.values, values) << model;
        EXPECT_EQ (state.machineChoice, 1) << model;
        EXPECT_EQ (state.softAlgorithmChoice, 1) << model;
        EXPECT_EQ (state.machineAlgorithm, (std::array<int, 4>{ { 1, 1, 1, 1 } })) << model;
        EXPECT_TRUE (state.definitions.empty()) << model;
        EXPECT_EQ (state.page, "Time") << model;
    }
}
