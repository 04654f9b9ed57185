#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// JUCE widgets that keep a timer running whether or not anyone looks, tamed so an idle window does
// not wake the machine for nothing.
namespace zelvano
{

// JUCE's bar asks for its value every 30 ms while it is visible, even inside a hidden panel: this
// one asks only while the panel it sits in is shown.
class PanelProgressBar final : public juce::ProgressBar
{
public:
    using juce::ProgressBar::ProgressBar;

    // The panel holding the bar was shown or hidden.
    void panelShown (bool shown)
    {
        panelShowing = shown;
        if (!isVisible())
            return;
        if (shown)
        {
            juce::ProgressBar::visibilityChanged(); // starts the polling
        }
        else
        {
            // JUCE's bar stops polling only when it is hidden itself; it stays visible.
            setVisible (false);
            setVisible (true);
        }
    }

protected:
    void visibilityChanged() override
    {
        if (!isVisible() || panelShowing)
            juce::ProgressBar::visibilityChanged();
    }

private:
    bool panelShowing = false;
};

// JUCE's tooltip window asks the X server where the pointer is eight times a second for as long as
// it lives, and by listening to every mouse event on the desktop it makes JUCE ask fifty times a
// second more. The editor keeps one, not listening to the desktop, only while the pointer moves
// over it or its tip shows: a pointer that rests without a tip for stillMs gets none until it moves
// again. The editor's own clicks and wheel moves, handed on, hide the tip.
class HoverTooltips final : public juce::MouseListener, private juce::Timer
{
public:
    static constexpr int stillMs = 2000;

    HoverTooltips (juce::Component& owner, int millisecondsBeforeTipAppears)
        : editor (owner), delayMs (millisecondsBeforeTipAppears)
    {
        editor.addMouseListener (this, true);
    }
    ~HoverTooltips() override
    {
        stopTimer();
        editor.removeMouseListener (this);
    }

    // The window while the pointer is over the editor and not at rest, else null.
    juce::TooltipWindow* window() const noexcept { return tips.get(); }

    void mouseEnter (const juce::MouseEvent&) override { pointerMoved(); }
    void mouseMove (const juce::MouseEvent&) override { pointerMoved(); }
    void mouseExit (const juce::MouseEvent& e) override
    {
        // Moving between the editor's own widgets exits one and enters the next.
        if (!editor.getLocalBounds().contains (e.getEventRelativeTo (&editor).getPosition()))
            close();
    }
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (tips != nullptr)
            asListener().mouseDown (e);
    }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (tips != nullptr)
            asListener().mouseWheelMove (e, wheel);
    }

    // The pointer has rested for stillMs: without a tip showing, the window goes.
    void timerCallback() override
    {
        if (tips == nullptr || !tips->isVisible())
            close();
    }

private:
    void pointerMoved()
    {
        if (tips == nullptr)
        {
            tips = std::make_unique<juce::TooltipWindow> (nullptr, delayMs);
            juce::Desktop::getInstance().removeGlobalMouseListener (tips.get());
        }
        startTimer (stillMs);
    }
    void close()
    {
        stopTimer();
        tips = nullptr;
    }
    juce::MouseListener& asListener() { return *tips; }

    juce::Component& editor;
    const int delayMs;
    std::unique_ptr<juce::TooltipWindow> tips;
};

} // namespace zelvano
