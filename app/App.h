#pragma once

#include "app/FirstPaintMark.h"
#include "app/FontListing.h"
#include "app/WindowProportion.h"
#include "app/X11SizeHints.h"
#include "editor/ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvano
{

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
        // beforeContent runs once the bare window exists, before the editor is built.
        explicit Window (zelvano::Session& session, const std::function<void()>& beforeContent = {})
            : juce::DocumentWindow ("Zelvano " ZELVANO_VERSION_STRING, juce::Colour::fromRGB (7, 11, 15),
                                    juce::DocumentWindow::allButtons, false)
        {
            if (beforeContent)
                beforeContent();
            // Built and laid out before it has a native window: under one, every visible component's
            // move asks the X server whether the window is minimised (a round trip per component).
            setUsingNativeTitleBar (true);
            setContentOwned (new MainComponent (session), true);
            setResizable (true, true);
            // The editor holds the keyboard when no control does (a window holding it passes no Tab on).
            setWantsKeyboardFocus (false);
            setResizeLimits (344, 360, 1376, 1440);
            if (auto* sizeLimits = getConstrainer())
                sizeLimits->setFixedAspectRatio ((double) MainComponent::designWidth
                                                 / (double) MainComponent::designHeight);
            centreWithSize (getWidth(), getHeight());
            addToDesktop();
            if (sizeHints.connectionFd() >= 0)
                juce::LinuxEventLoop::registerFdCallback (sizeHints.connectionFd(),
                                                          [this] (int) { sizeHints.processEvents(); });
            // Before the window is mapped, so the window manager has them at once. The focus query is a
            // round trip on JUCE's own connection: its pending writes of the hints reach the server first.
            if (auto* peer = getPeer())
                juce::ignoreUnused (peer->isFocused());
            updateSizeHints();
            setVisible (true);
        }

        ~Window() override
        {
            if (sizeHints.connectionFd() >= 0)
                juce::LinuxEventLoop::unregisterFdCallback (sizeHints.connectionFd());
        }

        void paintOverChildren (juce::Graphics&) override { firstPaintMark::noteFrame(); }

        // Once mapped, the editor takes the keyboard unless something inside has it: without a window
        // manager nobody hands the window the focus, and keys (Tab among them) would reach no control.
        void broughtToFront() override
        {
            juce::DocumentWindow::broughtToFront();
            if (keyboardTaken || !isShowing())
                return;
            if (auto* content = getContentComponent(); content != nullptr && !hasKeyboardFocus (true))
                content->grabKeyboardFocus();
            keyboardTaken = hasKeyboardFocus (true); // the grab fails until the window is mapped
        }

        void closeButtonPressed() override
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        }

        // Whatever size the window manager hands out, the editor keeps its proportion inside it.
        void resized() override
        {
            fittingContent = true;
            juce::DocumentWindow::resized();
            if (auto* content = getContentComponent())
                content->setBounds (windowProportion::contentBounds (getLocalBounds(), MainComponent::designWidth,
                                                                     MainComponent::designHeight));
            fittingContent = false;
            updateSizeHints();
        }

        void moved() override
        {
            juce::DocumentWindow::moved();
            updateSizeHints();
        }

        void visibilityChanged() override
        {
            juce::DocumentWindow::visibilityChanged();
            updateSizeHints();
        }

        // JUCE replaces the native window on some changes (title bar, look and feel): the new one gets
        // the hints too.
        void parentHierarchyChanged() override
        {
            juce::DocumentWindow::parentHierarchyChanged();
            updateSizeHints();
        }

        void lookAndFeelChanged() override
        {
            juce::DocumentWindow::lookAndFeelChanged();
            updateSizeHints();
        }

        // The window fits the content only when the content itself asks; not when resized () placed it.
        void childBoundsChanged (juce::Component* child) override
        {
            if (!fittingContent)
                juce::DocumentWindow::childBoundsChanged (child);
        }

    private:
        // JUCE 7.0.5's X11 peer turns a constrainer into size hints less the frame and without the aspect,
        // and drops them on every setBounds; the peer gets none and the hints are written here instead.
        void updateSizeHints()
        {
            auto* peer = getPeer();
            auto* sizeLimits = getConstrainer();
            if (peer == nullptr || sizeLimits == nullptr)
                return;
            peer->setConstrainer (nullptr);
            const double scale = peer->getPlatformScaleFactor();
            auto physical = [scale] (int v) { return juce::roundToInt (v * scale); };
            X11SizeHints::Limits limits;
            limits.minWidth = physical (sizeLimits->getMinimumWidth());
            limits.minHeight = physical (sizeLimits->getMinimumHeight());
            limits.maxWidth = physical (sizeLimits->getMaximumWidth());
            limits.maxHeight = physical (sizeLimits->getMaximumHeight());
            limits.aspectWidth = MainComponent::designWidth;
            limits.aspectHeight = MainComponent::designHeight;
            sizeHints.watch ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), limits);
        }

        X11SizeHints sizeHints;
        bool fittingContent = false;
        bool keyboardTaken = false;
    };

    // Builds the session; tests hand in one on simulated ports, a manual clock and temporary folders.
    using SessionFactory = std::function<std::unique_ptr<zelvano::Session>()>;

    App()
        : App (
            []
            {
                return std::make_unique<zelvano::Session> (
                    zelvano::Session::Environment{ pcmIo::juceMidiPorts(),
                                                   pcmIo::systemClock(),
                                                   zelvano::EditorEngine::defaultPresetDatabaseFolder(),
                                                   zelvano::EditorEngine::defaultConnectionLogFolder(),
                                                   zelvano::UserPresetManager::defaultLibraryFolder(),
                                                   {} });
            })
    {
    }
    explicit App (SessionFactory factory) : sessionFactory (std::move (factory)) {}
    ~App() override { shutdown(); }

    const juce::String getApplicationName() override { return "Zelvano " ZELVANO_VERSION_STRING; }
    const juce::String getApplicationVersion() override { return ZELVANO_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        mainWindow = nullptr;
        // JUCE lists every installed font the first time a typeface is looked up, most of the time
        // to the first frame. The list is made on its own thread while the session and the bare
        // window are made (neither looks up a typeface), and is ready before the editor is built.
        FontListing fonts;
        if (session == nullptr)
            session = sessionFactory();
        // The first tick restores the settings; run before the window is built, the window starts
        // from what it restored instead of rebuilding its rows under it.
        session->tick();
        mainWindow = std::make_unique<Window> (*session, [&fonts] { fonts.wait(); });
    }
    // The window first, then the session, which closes the MIDI connection.
    void shutdown() override
    {
        mainWindow = nullptr;
        session = nullptr;
    }
    void systemRequestedQuit() override { juce::JUCEApplicationBase::quit(); }

    zelvano::Session* getSession() noexcept { return session.get(); }
    Window* getMainWindow() noexcept { return mainWindow.get(); }

private:
    SessionFactory sessionFactory;
    std::unique_ptr<zelvano::Session> session; // outlives the window
    std::unique_ptr<Window> mainWindow;
};

} // namespace zelvano
