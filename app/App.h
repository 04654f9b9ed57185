#pragma once

#include "editor/ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The standalone shell: one window whose content is the editor. No menus, no settings of its own.
class App final : public juce::JUCEApplication
{
  public:
    // The editor is the window's owned content at its own 688 x 720; it scales its inner surface to
    // whatever size the window takes (a window's content component itself must carry no transform).
    class Window final : public juce::DocumentWindow
    {
      public:
        Window () : Window (std::make_unique<MainComponent> (MainComponent::AutomationCallbacks{})) {}

        // Shows the given editor (tests hand in one whose folders are temporary).
        explicit Window (std::unique_ptr<MainComponent> editor)
            : juce::DocumentWindow ("Zelvano 0.11.68", juce::Colour::fromRGB (7, 11, 15),
                                    juce::DocumentWindow::allButtons, true)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (editor.release (), true);
            setResizable (true, true);
            setResizeLimits (344, 360, 1376, 1440);
            if (auto *constrainer = getConstrainer ())
                constrainer->setFixedAspectRatio ((double)MainComponent::designWidth /
                                                  (double)MainComponent::designHeight);
            centreWithSize (getWidth (), getHeight ());
            setVisible (true);
        }

        void closeButtonPressed () override
        {
            if (auto *app = juce::JUCEApplicationBase::getInstance ())
                app->systemRequestedQuit ();
        }
    };

    ~App () override { mainWindow = nullptr; }

    const juce::String getApplicationName () override { return "Zelvano 0.11.68"; }
    const juce::String getApplicationVersion () override { return "0.11.68"; }
    bool moreThanOneInstanceAllowed () override { return true; }

    void initialise (const juce::String &) override { mainWindow = std::make_unique<Window> (); }
    void shutdown () override { mainWindow = nullptr; }
    void systemRequestedQuit () override { juce::JUCEApplicationBase::quit (); }

  private:
    std::unique_ptr<Window> mainWindow;
};
