#include <gtest/gtest.h>

#include "WindowTestEditor.h"
#include "WindowTestSupport.h"
#include "app/App.h"
#include "tests/sim/SimulatedUnit.h"

using namespace zelvano;

TEST (WindowAppShell, WindowHoldsTheEditorAndKeepsItsProportions)
{
    windowTest::prepareDesktop();
    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    juce::TemporaryFile folder;
    auto session =
        windowTest::makeSession (unit, clock, folder.getFile().getChildFile ("db"),
                                 folder.getFile().getChildFile ("log"), folder.getFile().getChildFile ("library"));
    auto window = std::make_unique<App::Window> (*session);
    EXPECT_EQ (window->getName(), "Zelvano " ZELVANO_VERSION_STRING);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    auto* editor = dynamic_cast<MainComponent*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 688);
    EXPECT_EQ (editor->getHeight(), 720);

    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 344);
    EXPECT_EQ (constrainer->getMinimumHeight(), 360);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1376);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1440);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 688.0 / 720.0, 1e-9);

    // Sizes asked for outside the limits end inside them, at the editor's proportion.
    struct Case
    {
        int w, h;
    };
    for (const auto& c : { Case{ 3000, 3000 }, Case{ 100, 100 }, Case{ 900, 700 } })
    {
        window->setBoundsConstrained ({ 0, 0, c.w, c.h });
        const auto content = window->getContentComponent()->getBounds();
        EXPECT_GE (window->getWidth(), 344);
        EXPECT_LE (window->getWidth(), 1376);
        EXPECT_LE (window->getHeight(), 1440);
        EXPECT_NEAR ((double) content.getWidth() / content.getHeight(), 688.0 / 720.0, 0.02) << c.w << "x" << c.h;
    }
    window = nullptr; // deleting the window deletes the editor, not the session
    EXPECT_FALSE (session->hasWindow());
    session = nullptr;
    folder.getFile().deleteRecursively();
}
