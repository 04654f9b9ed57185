#pragma once

#include "editor/ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The standalone shell: one session (engine, MIDI connection, user library) on JUCE's MIDI, the
// system clock and the user's folders, and one window over it. No menus, no settings of its own.
class App final : public juce::JUCEApplication
{
  public:
    // The editor is the window's owned content at its own 688 x 720; it scales its inner surface to
    // whatever size the window takes (a window's content component itself must carry no transform).
    class Window final : public juce::DocumentWindow
    {
      public:
        explicit Window (zelvano::Session &session)
            : juce::DocumentWindow ("Zelvano 0.11.68", juce::Colour::fromRGB (7, 11, 15),
                                    juce::DocumentWindow::allButtons, true)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new MainComponent (session), true);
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

    // Builds the session; tests hand in one on simulated ports, a manual clock and temporary folders.
    using SessionFactory = std::function<std::unique_ptr<zelvano::Session> ()>;

    App ()
        : App (
              []
              {
                  return std::make_unique<zelvano::Session> (zelvano::Session::Environment{
                      pcmIo::juceMidiPorts (), pcmIo::systemClock (),
                      zelvano::EditorEngine::defaultPresetDatabaseFolder (),
                      zelvano::EditorEngine::defaultConnectionLogFolder (),
                      zelvano::UserPresetManager::defaultLibraryFolder (), {}});
              })
    {
    }
    explicit App (SessionFactory factory) : sessionFactory (std::move (factory)) {}
    ~App () override { shutdown (); }

    const juce::String getApplicationName () override { return "Zelvano 0.11.68"; }
    const juce::String getApplicationVersion () override { return "0.11.68"; }
    bool moreThanOneInstanceAllowed () override { return true; }

    void initialise (const juce::String &) override
    {
        mainWindow = nullptr;
        if (session == nullptr)
            session = sessionFactory ();
        mainWindow = std::make_unique<Window> (*session);
    }
    // The window first, then the session, which closes the MIDI connection.
    void shutdown () override
    {
        mainWindow = nullptr;
        session = nullptr;
    }
    void systemRequestedQuit () override { juce::JUCEApplicationBase::quit (); }

    zelvano::Session *getSession () noexcept { return session.get (); }
    Window *getMainWindow () noexcept { return mainWindow.get (); }

  private:
    SessionFactory sessionFactory;
    std::unique_ptr<zelvano::Session> session; // outlives the window
    std::unique_ptr<Window> mainWindow;
};
