#pragma once

#include "WindowTestSupport.h"
#include "editor/ui/MainComponent.h"

namespace windowTest
{
// An editor on the given ports and clock with its files (preset database, connection log, user
// library) in a temporary folder that is deleted with it. Its own timer is stopped: tests tick by hand.
struct TestEditor
{
    TestEditor (pcmIo::PortSystem &ports, pcmIo::Clock &clock, MainComponent::AutomationCallbacks callbacks = {})
    {
        prepareDesktop (); // before JUCE first talks to the display
        folder.getFile ().createDirectory ();
        editor = std::make_unique<MainComponent> (std::move (callbacks), ports, clock,
                                                  folder.getFile ().getChildFile ("db"),
                                                  folder.getFile ().getChildFile ("log"),
                                                  folder.getFile ().getChildFile ("library"));
        editor->stopTimer ();
    }

    ~TestEditor ()
    {
        editor = nullptr;
        folder.getFile ().deleteRecursively ();
    }

    MainComponent &operator* () { return *editor; }
    MainComponent *operator-> () { return editor.get (); }

    juce::TemporaryFile folder;
    std::unique_ptr<MainComponent> editor;
};
} // namespace windowTest
