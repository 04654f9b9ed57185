#include <gtest/gtest.h>

#include "WindowTestAccess.h"
#include "WindowTestEditor.h"
#include "tests/EngineTestAccess.h"
#include "tests/sim/SimulatedPCM92.h"

// The PCM 92/96 report their soft rows themselves and nothing is read from them: once connected, the
// window says so and its state indicator goes idle instead of reading for good.

using namespace zelvano;

TEST (WindowSoftRowStatus, ConnectingKeepsTheSoftRowTextAndTheIndicatorGoesIdle)
{
    struct Case
    {
        int model;
        const char* status;
    };
    const Case cases[] = {
        { modelPCM92, "PCM92 Soft Row ready - hardware sends changes automatically" },
        { modelPCM96, "PCM96 Soft Row ready - hardware sends changes automatically" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        pcmIo::ManualClock clock;
        sim::SimulatedUnit unit{ clock, c.model };
        sim::SimulatedPCM92::installOn (unit, 1);
        windowTest::TestEditor editor (unit, clock);
        unit.setTicker ([&editor] { editor->editableSession().tick(); });
        WindowTestAccess a{ *editor };
        unit.step (100); // the first tick restores the saved settings (none), as the application's start does
        a.modelCombo().setSelectedId (c.model, juce::sendNotificationSync);

        auto& engine = editor->editableSession().engine();
        engine.refreshMidiDevices();
        engine.selectInputPort (0);
        engine.selectOutputPort (0);
        engine.connect();
        ASSERT_TRUE (engine.isInputOpen() && engine.isOutputOpen());
        EXPECT_EQ (a.stateLabel().getText(), "READING") << "the first read is still due";

        // Well past the first read and any settling after it.
        unit.step (5000);
        EXPECT_EQ (a.statusLabel().getText(), c.status);
        EXPECT_EQ (a.stateLabel().getText(), "READY");
        EXPECT_FALSE (engine.isReadingHardware());
    }
}
