#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

// JUCE's tooltip window listens to every mouse event on the desktop, and while anything does, JUCE
// asks the X server for the pointer every 20 ms for as long as the window lives. The tip is hidden
// by the clicks and wheel moves in the editor instead, which this hands on.
class TooltipDismissal final : public juce::MouseListener
{
public:
    explicit TooltipDismissal (juce::TooltipWindow& tips) : window (tips)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&window);
    }

    void mouseDown (const juce::MouseEvent& e) override { asListener().mouseDown (e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        asListener().mouseWheelMove (e, wheel);
    }

private:
    juce::MouseListener& asListener() { return window; }
    juce::TooltipWindow& window;
};

} // namespace zelvano
