#pragma once

#include "WindowTestSupport.h"
#include "editor/ui/MainComponent.h"
#include "editor/session/Session.h"

using namespace zelvano;

namespace windowTest
{
// A session on the given ports and clock with its timer stopped: tests tick by hand.
inline std::unique_ptr<zelvano::Session> makeSession (pcmIo::PortSystem& ports, pcmIo::Clock& clock,
                                                      const juce::File& databaseFolder, const juce::File& logFolder,
                                                      const juce::File& libraryFolder,
                                                      zelvano::AutomationCallbacks callbacks = {})
{
    auto session = std::make_unique<zelvano::Session> (
        zelvano::Session::Environment{ ports, clock, databaseFolder, logFolder, libraryFolder, std::move (callbacks) });
    session->stopTicking();
    return session;
}

struct SessionHolder
{
    explicit SessionHolder (std::unique_ptr<zelvano::Session> s) : ownedSession (std::move (s)) {}
    std::unique_ptr<zelvano::Session> ownedSession;
};

// A window that owns the session it shows (the shells own theirs): the session is built first and
// goes after the window.
class EditorWithSession : private SessionHolder, public MainComponent
{
public:
    explicit EditorWithSession (std::unique_ptr<zelvano::Session> s)
        : SessionHolder (std::move (s)), MainComponent (*ownedSession)
    {
    }

    // The window reads its session; a test drives it through its owner, as a shell would.
    zelvano::Session& editableSession() noexcept { return *ownedSession; }
};

// An editor over its own session (timer stopped) with the given folders.
inline std::unique_ptr<EditorWithSession> makeEditor (zelvano::AutomationCallbacks callbacks, pcmIo::PortSystem& ports,
                                                      pcmIo::Clock& clock, const juce::File& databaseFolder,
                                                      const juce::File& logFolder, const juce::File& libraryFolder)
{
    prepareDesktop(); // before JUCE first talks to the display
    return std::make_unique<EditorWithSession> (
        makeSession (ports, clock, databaseFolder, logFolder, libraryFolder, std::move (callbacks)));
}

// An editor on the given ports and clock with its files (preset database, connection log, user
// library) in a temporary folder that is deleted with it. Its session's timer is stopped: tests tick by hand.
struct TestEditor
{
    TestEditor (pcmIo::PortSystem& ports, pcmIo::Clock& clock, zelvano::AutomationCallbacks callbacks = {})
    {
        prepareDesktop(); // before JUCE first talks to the display
        folder.getFile().createDirectory();
        editor = makeEditor (std::move (callbacks), ports, clock, folder.getFile().getChildFile ("db"),
                             folder.getFile().getChildFile ("log"), folder.getFile().getChildFile ("library"));
    }

    ~TestEditor()
    {
        editor = nullptr;
        folder.getFile().deleteRecursively();
    }

    EditorWithSession& operator*() { return *editor; }
    EditorWithSession* operator->() { return editor.get(); }

    juce::TemporaryFile folder;
    std::unique_ptr<EditorWithSession> editor;
};
} // namespace windowTest
