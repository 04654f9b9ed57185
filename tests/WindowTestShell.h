#pragma once

#include "WindowTestEditor.h"
#include "WindowTestSupport.h"
#include "app/App.h"
#include "tests/sim/SimulatedUnit.h"

namespace windowTest
{
// The application's window over a session on a simulated unit (timer stopped), its files in a
// temporary folder that goes with it.
struct ShellWindow
{
    ShellWindow()
    {
        prepareDesktop();
        session = makeSession (unit, clock, folder.getFile().getChildFile ("db"), folder.getFile().getChildFile ("log"),
                               folder.getFile().getChildFile ("library"));
        window = std::make_unique<zelvano::App::Window> (*session);
        editor = dynamic_cast<zelvano::MainComponent*> (window->getContentComponent());
    }
    ~ShellWindow()
    {
        window = nullptr;
        session = nullptr;
        folder.getFile().deleteRecursively();
    }

    pcmIo::ManualClock clock;
    sim::SimulatedUnit unit{ clock };
    juce::TemporaryFile folder;
    std::unique_ptr<zelvano::Session> session;
    std::unique_ptr<zelvano::App::Window> window;
    zelvano::MainComponent* editor = nullptr; // the window's content
};
} // namespace windowTest
