/*
 * Hands HostAutomation a set of callbacks that write into a recorder, then checks which edits and
 * settings come through and in what form. An edit is clamped to its parameter's range before it is
 * told, and it is kept from the host while a guard marks the host's own value as being applied.
 * Values put on hold take a separate path and stay inside until they are taken or dropped. Without
 * callbacks, publishing does nothing.
 */
#include "editor/settings/HostAutomation.h"
#include "presets/Identifiers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zelvano;

namespace
{
struct Edit
{
    juce::String id;
    int value;
    bool gesture;
};

struct Recorder
{
    std::vector<Edit> edits;
    std::vector<juce::ValueTree> settings;

    // The lambdas capture this recorder's address, so it must stay in place and outlive the
    // HostAutomation that holds them. The tests declare it first, which destroys it last.
    AutomationCallbacks callbacks()
    {
        AutomationCallbacks c;
        c.parameterEdited = [this] (const juce::String& id, int value, bool gesture) {
            edits.push_back ({ id, value, gesture });
        };
        c.midiSettingsChanged = [this] (const juce::ValueTree& tree) { settings.push_back (tree); };
        return c;
    }
};

// The order of min and max is not checked, since one case needs a minimum above the maximum.
ParamDef range (int min, int max)
{
    ParamDef d;
    d.min = min;
    d.max = max;
    return d;
}
} // namespace

TEST (HostAutomation, EditsReachTheHostClampedAndNeverWhileItsOwnValueIsApplied)
{
    struct Case
    {
        const char* what;
        int min, max, value;
        bool applying;
        std::optional<int> told; // none = the host hears nothing
    };
    const Case cases[] = {
        { "inside the range", 0, 100, 40, false, 40 },
        { "above the range", 0, 100, 140, false, 100 },
        { "below the range", 10, 100, -3, false, 10 },
        { "range upside down: its minimum", 20, 5, 12, false, 20 },
        { "the host's own value", 0, 100, 40, true, std::nullopt },
    };
    for (const auto& c : cases)
    {
        Recorder host;
        HostAutomation automation (host.callbacks());
        const auto publish = [&]
        {
            EXPECT_EQ (automation.publishesEdits(), !c.applying) << c.what;
            automation.publishEdit ("p1", range (c.min, c.max), c.value, true);
        };
        if (c.applying)
        {
            // The guard needs a name: a temporary would end at the semicolon, before publish runs,
            // and the edit would get through.
            const auto applying = automation.applyingFromHost();
            publish();
        }
        else
        {
            publish();
        }
        // Stops before edits[0] is read when nothing came in. told is tested for presence, so a
        // told value of 0 would still count as one edit.
        ASSERT_EQ (host.edits.size(), c.told ? 1u : 0u) << c.what;
        if (c.told)
        {
            EXPECT_EQ (host.edits[0].id, "p1") << c.what;
            EXPECT_EQ (host.edits[0].value, *c.told) << c.what;
            EXPECT_TRUE (host.edits[0].gesture) << c.what;
        }
    }
}

TEST (HostAutomation, GuardsEndWithTheirScopeAndNest)
{
    Recorder host;
    HostAutomation automation (host.callbacks());
    {
        const auto outer = automation.applyingFromHost();
        {
            // At the closing brace replaying ends first, then inner. A plain flag cleared by inner
            // would report false while outer is still alive.
            const auto inner = automation.applyingFromHost();
            const auto replaying = automation.replayingHeld();
            EXPECT_TRUE (automation.isReplayingHeld());
        }
        // The inner guard's end leaves the outer one's value in force.
        EXPECT_TRUE (automation.isApplyingFromHost());
        EXPECT_FALSE (automation.isReplayingHeld());
    }
    EXPECT_FALSE (automation.isApplyingFromHost());
    automation.publishEdit ("p", range (0, 10), 3, false);
    ASSERT_EQ (host.edits.size(), 1u);
    EXPECT_FALSE (host.edits[0].gesture);
}

TEST (HostAutomation, WithoutAHostNothingIsPublishedOrCalled)
{
    HostAutomation automation;
    EXPECT_FALSE (automation.publishesEdits());
    automation.publishEdit ("p", range (0, 10), 3, true);
    automation.publishSettings (juce::ValueTree (ids::midiSettings));
}

TEST (HostAutomation, HeldValuesComeOutOnceNewestPerIdInAscendingIdOrder)
{
    HostAutomation automation;
    automation.hold ("m1.b", 5);
    automation.hold ("m1.a", 1);
    automation.hold ("m1.b", 7); // replaces the 5
    automation.hold ("m0.z", 9);

    const auto held = automation.takeHeld();
    // Copied in iteration order, so the comparison covers the order as well as the values: m1.b
    // was held first and comes out last.
    std::vector<std::pair<juce::String, int>> order (held.begin(), held.end());
    const std::vector<std::pair<juce::String, int>> expected{ { "m0.z", 9 }, { "m1.a", 1 }, { "m1.b", 7 } };
    EXPECT_EQ (order, expected);
    EXPECT_TRUE (automation.takeHeld().empty());

    automation.hold ("x", 1);
    automation.dropHeld();
    EXPECT_TRUE (automation.takeHeld().empty());
}

TEST (HostAutomation, SettingsReachTheHostAsACopy)
{
    Recorder host;
    HostAutomation automation (host.callbacks());
    juce::ValueTree tree (ids::midiSettings);
    tree.setProperty (ids::model, 3, nullptr);

    automation.publishSettings (tree);
    ASSERT_EQ (host.settings.size(), 1u);
    EXPECT_TRUE (host.settings[0].isEquivalentTo (tree));
    // A ValueTree copied by assignment shares its data with the source. Had the recorder been
    // given such a handle, the 4 written here would turn up in tree as well.
    host.settings[0].setProperty (ids::model, 4, nullptr);
    EXPECT_EQ ((int) tree.getProperty (ids::model), 3); // the host's copy is its own
}
