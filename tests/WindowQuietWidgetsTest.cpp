#include "WindowTestSupport.h"

#include "editor/ui/QuietWidgets.h"

#include <gtest/gtest.h>

using namespace zelvano;

namespace
{
juce::MouseEvent eventAt (juce::Component& c, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             { x, y },
             {},
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &c,
             &c,
             now,
             { x, y },
             now,
             1,
             false };
}
} // namespace

// The tooltip window, whose timer asks for the pointer, lives only while the pointer is over the
// editor: moving between its widgets keeps it, leaving the editor or resting without a tip ends it,
// and entering or moving again makes a new one.
TEST (WindowQuietWidgets, TheTooltipWindowLivesOnlyWhileThePointerIsOverTheEditor)
{
    windowTest::prepareDesktop();
    juce::Component editor, row;
    editor.setBounds (0, 0, 200, 100);
    row.setBounds (10, 10, 50, 20);
    editor.addAndMakeVisible (row);
    HoverTooltips tooltips (editor, 700);
    EXPECT_EQ (tooltips.window(), nullptr);

    tooltips.mouseEnter (eventAt (row, 5.0f, 5.0f));
    auto* first = tooltips.window();
    ASSERT_NE (first, nullptr);
    tooltips.mouseEnter (eventAt (editor, 100.0f, 50.0f));
    EXPECT_EQ (tooltips.window(), first);

    tooltips.mouseExit (eventAt (row, 55.0f, 5.0f)); // onto the editor beside the row
    EXPECT_EQ (tooltips.window(), first);
    tooltips.mouseDown (eventAt (row, 5.0f, 5.0f));       // handed on while it lives
    tooltips.mouseExit (eventAt (editor, 200.0f, 50.0f)); // off its right edge
    EXPECT_EQ (tooltips.window(), nullptr);
    tooltips.mouseDown (eventAt (editor, 250.0f, 50.0f)); // nothing to hand on to

    tooltips.mouseEnter (eventAt (editor, 150.0f, 50.0f));
    EXPECT_NE (tooltips.window(), nullptr);
    tooltips.mouseExit (eventAt (row, -20.0f, 5.0f)); // off the left edge, seen from the row
    EXPECT_EQ (tooltips.window(), nullptr);

    // At rest: the still timer's call ends it unless a tip shows; a move brings it back.
    tooltips.mouseMove (eventAt (row, 5.0f, 5.0f));
    ASSERT_NE (tooltips.window(), nullptr);
    tooltips.window()->displayTip ({ 20, 20 }, "Tip");
    tooltips.timerCallback();
    ASSERT_NE (tooltips.window(), nullptr);
    tooltips.window()->hideTip();
    tooltips.timerCallback();
    EXPECT_EQ (tooltips.window(), nullptr);
    tooltips.mouseMove (eventAt (editor, 100.0f, 50.0f));
    EXPECT_NE (tooltips.window(), nullptr);
}
