#include <gtest/gtest.h>

#include "editor/SessionState.h"
#include "model/PCM70Parameters.h"
#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"
#include "model/PCM92Parameters.h"
#include "model/ProgramLists.h"

#include <initializer_list>
#include <vector>

// Installing a parameter set: the pages each model shows for it and the page left selected.

using namespace zelvano;

namespace
{
ParamDef onPage (const char* page, int offset = 0)
{
    ParamDef d;
    d.page = page;
    d.name = "ROW";
    d.offset = offset;
    return d;
}

std::vector<ParamDef> rowsOn (std::initializer_list<const char*> pages)
{
    std::vector<ParamDef> rows;
    int offset = 0;
    for (auto* page : pages)
        rows.push_back (onPage (page, offset++));
    return rows;
}
} // namespace

TEST (SessionStateInstall, PagesAndPagePerModel)
{
    const auto mixed = rowsOn ({ "Delay", "Time B", "Custom", "Time A", "Delay" });
    struct Case
    {
        int model;
        std::vector<ParamDef> definitions;
        const char* before;
        juce::StringArray pages;
        const char* after;
    };
    const Case cases[] = {
        // The PCM 90/91 show their pages in a fixed order, unknown ones last; the others in
        // definition order.
        { modelPCM91, mixed, "Gone", juce::StringArray{ "Time A", "Time B", "Delay", "Custom" }, "Time A" },
        { modelPCM90, mixed, "Custom", juce::StringArray{ "Time A", "Time B", "Delay", "Custom" }, "Custom" },
        { modelPCM92, mixed, "Gone", juce::StringArray{ "Delay", "Time B", "Custom", "Time A" }, "Delay" },
        { modelPCM96, mixed, "Time A", juce::StringArray{ "Delay", "Time B", "Custom", "Time A" }, "Time A" },
        { modelPCM70, mixed, "time a", juce::StringArray{ "Delay", "Time B", "Custom", "Time A" }, "Delay" },
        // The PCM 80's fixed set gives its fixed page list.
        { modelPCM80, makePCM80Parameters(), "Adjust", pcm80Pages(), "Adjust" },
        { modelPCM81, makePCM80Parameters(), "Time A", pcm80Pages(), "Controls" },
        // Nothing with a page: "Controls" alone.
        { modelPCM91, {}, "Loading", juce::StringArray{ "Controls" }, "Controls" },
        { modelPCM92, rowsOn ({ "", "" }), "Time", juce::StringArray{ "Controls" }, "Controls" },
    };
    for (const auto& c : cases)
    {
        SessionState state;
        state.model = c.model;
        state.pages = juce::StringArray{ "Stale" };
        state.page = c.before;
        const auto revision = state.definitions.revision();

        state.installParameters (c.definitions);

        EXPECT_EQ (state.definitions.size(), c.definitions.size()) << c.model;
        EXPECT_NE (state.definitions.revision(), revision) << c.model;
        EXPECT_EQ (state.pages, c.pages) << c.model << " from " << c.before;
        EXPECT_EQ (state.page, c.after) << c.model << " from " << c.before;
    }
}

// Those sets used to take their pages as they came, without the "Controls" fallback and keeping a
// blank page: every row has a page and no set is empty, so the single rule shows the same.
TEST (SessionStateInstall, BuiltInSetsKeepTheirPagesInOrder)
{
    const auto expectPagesInOrder = [] (int model, const std::vector<ParamDef>& definitions, const juce::String& what)
    {
        ASSERT_FALSE (definitions.empty()) << what;
        SessionState state;
        state.model = model;
        state.page = "Gone";
        state.installParameters (definitions);
        const auto inOrder = programLists::pagesInOrder (definitions);
        EXPECT_FALSE (inOrder.contains ({})) << what;
        EXPECT_EQ (state.pages, inOrder) << what;
        EXPECT_EQ (state.page, inOrder[0]) << what;
    };

    for (int firmware : { 2, 3 })
        for (int programType = 0; programType <= 255; ++programType)
            expectPagesInOrder (modelPCM70, makePCM70Parameters (programType, firmware),
                                "PCM 70 type " + juce::String (programType) + " firmware " + juce::String (firmware));

    for (int model : { modelPCM92, modelPCM96 })
        for (int machine = 0; machine <= 5; ++machine)
            for (int algorithm = 0; algorithm <= 12; ++algorithm)
                expectPagesInOrder (model, makePCM92_96Parameters (machine, algorithm),
                                    "machine " + juce::String (machine) + " algorithm " + juce::String (algorithm));

    // The built-in PCM 90/91 lists are never empty, so a dump of one always works out its pages.
    for (int algorithm = 0; algorithm <= 14; ++algorithm)
        EXPECT_FALSE (makePCM90AlgorithmParameters (algorithm).empty()) << algorithm;
}
