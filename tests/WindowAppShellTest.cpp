#include <gtest/gtest.h>

#include "WindowTestShell.h"

using namespace zelvano;

TEST (WindowAppShell, WindowHoldsTheEditorAndKeepsItsProportions)
{
    windowTest::ShellWindow shell;
    auto& window = shell.window;
    auto& session = shell.session;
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
}

TEST (WindowAppShell, TheEditorsScaleStaysWithinHalfAndDoubleWhateverTheWindowSize)
{
    // Window area -> where the editor goes. Sizes a window manager hands out while ignoring the hints
    // (a maximised window, a program resize) as well as the ones the hints allow.
    struct Case
    {
        int w, h;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { 688, 720, { 0, 0, 688, 720 } },         // design size
        { 1376, 1440, { 0, 0, 1376, 1440 } },     // twice
        { 344, 360, { 0, 0, 344, 360 } },         // half
        { 689, 720, { 0, 0, 689, 720 } },         // within a pixel of the proportion: the whole area
        { 900, 700, { 116, 0, 669, 700 } },       // wider: centred across
        { 1920, 1558, { 272, 59, 1376, 1440 } },  // maximised on a large screen: 2x, centred
        { 2400, 2400, { 512, 480, 1376, 1440 } }, // far too large
        { 1377, 1441, { 0, 0, 1376, 1440 } },     // a pixel over twice
        { 300, 1000, { 0, 320, 344, 360 } },      // narrower than half: at the left edge, centred down
        { 200, 200, { 0, 0, 344, 360 } },         // smaller than half both ways: at the top left
        { 1000, 340, { 328, 0, 344, 360 } },      // too low: centred across, at the top
    };
    for (const auto& c : cases)
    {
        const auto bounds = windowProportion::contentBounds ({ c.w, c.h }, 688, 720);
        EXPECT_EQ (bounds, c.expected) << c.w << " x " << c.h << " gave " << bounds.toString();
        const double scale = bounds.getHeight() / 720.0;
        EXPECT_GE (scale, 0.5) << c.w << " x " << c.h;
        EXPECT_LE (scale, 2.0) << c.w << " x " << c.h;
    }
}

TEST (WindowAppShell, AWindowBeyondTheLimitsShowsTheEditorAtTwiceCentredOnBackground)
{
    windowTest::ShellWindow shell;
    auto& window = *shell.window;
    // Plain setBounds ignores the constrainer, as a window manager that ignores the hints does.
    window.setBounds (0, 0, 1920, 1558);
    ASSERT_NE (shell.editor, nullptr);
    EXPECT_EQ (shell.editor->getBounds(), juce::Rectangle<int> (272, 59, 1376, 1440));
    auto* host = shell.editor->getChildComponent (0);
    ASSERT_NE (host, nullptr);
    EXPECT_FLOAT_EQ (host->getTransform().mat00, 2.0f);
    EXPECT_FLOAT_EQ (host->getTransform().mat11, 2.0f);

    // The area around it is the window's background.
    const auto picture = window.createComponentSnapshot ({ 0, 0, 1920, 1558 }, true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (100, 700), window.getBackgroundColour());
    EXPECT_EQ (picture.getPixelAt (960, 20), window.getBackgroundColour());
    EXPECT_NE (picture.getPixelAt (960, 700), window.getBackgroundColour());
}
