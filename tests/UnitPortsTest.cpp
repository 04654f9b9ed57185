/*
 * Checks how UnitPorts chooses an input and an output from the listed ports, opens and closes them
 * as a pair, times its reconnect attempts and writes its log. The ports belong to a simulated unit
 * on a hand-set clock, so a test can add ports, take the unit's away or mark one busy, and then
 * ask the unit what is open. refresh has to come before open, since open works on the selection
 * refresh leaves. A reconnect is scheduled first and taken once it is due.
 */
#include "editor/link/UnitPorts.h"
#include "sim/SimulatedUnit.h"

#include <gtest/gtest.h>

using namespace zelvano;

namespace
{
struct Received : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        messages.push_back (message);
    }
    std::vector<juce::MidiMessage> messages;
};

class UnitPortsTest : public ::testing::Test
{
protected:
    ~UnitPortsTest() override { logFolder.deleteRecursively(); }

    UnitPorts::SavedPort unitInput() const { return { sim::SimulatedUnit::inputId, sim::SimulatedUnit::inputName }; }
    UnitPorts::SavedPort unitOutput() const { return { sim::SimulatedUnit::outputId, sim::SimulatedUnit::outputName }; }

    // Reads the log afresh on each call and splits at CR and at LF alike, so a break of either
    // kind inside a port name would show up as a line of its own. The empty pieces between CR and
    // LF are dropped.
    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addTokens (parts.logFile().loadFileAsString(), "\r\n", "");
        lines.removeEmptyStrings();
        return lines;
    }

    pcmIo::ManualClock clock{ 5000.0 };
    sim::SimulatedUnit unit{ clock };
    juce::File logFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("zelvano-ports-" + juce::Uuid().toString());
    // Declared after the unit and the folder it is constructed from, and destroyed before them.
    UnitPorts parts{ unit, logFolder };
    Received received;
};
} // namespace

TEST_F (UnitPortsTest, RefreshChoosesTheInputByShownNameThenSavedPort)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiDeviceInfo> extras; // listed before the unit's own port
        UnitPorts::SavedPort saved;
        int expected;
    };
    // The extra ports are listed first, so the unit's own input stands at 1 when there is one. An
    // exact identifier wins over a twin with the same name at 0. A name alone decides only if one
    // port has it; with two the result is -1, no selection, and not a guess.
    const Case cases[] = {
        { "nothing saved: the first port", { { "Other", "o1" } }, {}, 0 },
        { "exact identifier", { { sim::SimulatedUnit::inputName, "twin" } }, unitInput(), 1 },
        { "unknown identifier, one port of that name",
          { { "Other", "o1" } },
          { "gone", sim::SimulatedUnit::inputName },
          1 },
        { "unknown identifier, two ports of that name",
          { { sim::SimulatedUnit::inputName, "twin" } },
          { "gone", sim::SimulatedUnit::inputName },
          -1 },
        { "saved port missing", {}, { "gone", "Gone Port" }, -1 },
    };
    for (const auto& c : cases)
    {
        sim::SimulatedUnit fresh{ clock };
        fresh.extraInputs = c.extras;
        UnitPorts ports{ fresh, logFolder };
        ports.refresh (c.saved, {});
        EXPECT_EQ (ports.selectedInput(), c.expected) << c.what;
        EXPECT_EQ (ports.hasSelectedInput(), c.expected >= 0) << c.what;
    }
}

TEST_F (UnitPortsTest, ASelectionFollowsItsPortWhenTheListChanges)
{
    parts.refresh (unitInput(), unitOutput());
    ASSERT_EQ (parts.selectedInput(), 0);

    unit.extraInputs = { { "Other", "o1" }, { "Another", "o2" } };
    // Nothing saved is passed, so only the selection made before can lead to the unit's port,
    // which the two new ports have pushed from 0 to 2.
    parts.refresh ({}, {});
    EXPECT_EQ (parts.selectedInput(), 2);
    EXPECT_EQ (parts.selectedInputIdentifier(), sim::SimulatedUnit::inputId);

    // Its port gone, the saved one is not taken to mean another; with nothing saved the first is.
    unit.setPortsPresent (false);
    parts.refresh (unitInput(), unitOutput());
    EXPECT_EQ (parts.selectedInput(), -1);
    EXPECT_EQ (parts.selectedInputIdentifier(), "");
    EXPECT_EQ (parts.selectedOutput(), -1);
    parts.refresh ({}, {});
    // Place 0 is now the extra port "Other", no longer the unit's.
    EXPECT_EQ (parts.selectedInput(), 0);
}

TEST_F (UnitPortsTest, OpeningHoldsBothPortsOrNeither)
{
    struct Case
    {
        const char* what;
        bool select, inputBusy, outputBusy;
        UnitPorts::Opened expected;
    };
    const Case cases[] = {
        { "both free", true, false, false, UnitPorts::Opened::both },
        { "nothing selected", false, false, false, UnitPorts::Opened::notSelected },
        { "output held elsewhere", true, false, true, UnitPorts::Opened::outputFailed },
        { "input held elsewhere", true, true, false, UnitPorts::Opened::inputFailed },
    };
    for (const auto& c : cases)
    {
        sim::SimulatedUnit fresh{ clock };
        fresh.setInputBusy (c.inputBusy);
        fresh.setOutputBusy (c.outputBusy);
        UnitPorts ports{ fresh, logFolder };
        if (c.select)
            ports.refresh (unitInput(), unitOutput());

        // Both ports or none: with the input held elsewhere the output is free, yet neither it nor
        // its sender thread may remain after the failed attempt.
        const bool opened = c.expected == UnitPorts::Opened::both;
        EXPECT_EQ (ports.open (received), c.expected) << c.what;
        EXPECT_EQ (ports.isInputOpen(), opened) << c.what;
        EXPECT_EQ (ports.isOutputOpen(), opened) << c.what;
        EXPECT_EQ (fresh.openOutputCount(), opened ? 1 : 0) << c.what;
        EXPECT_EQ (fresh.runningSenderThreads(), opened ? 1 : 0) << c.what;
    }
}

TEST_F (UnitPortsTest, TheInputStaysQuietUntilStartedAndCloseReleasesAll)
{
    parts.refresh (unitInput(), unitOutput());
    ASSERT_EQ (parts.open (received), UnitPorts::Opened::both);

    // Opening alone does not start the input. Value 1 is lost and not kept for later, which is why
    // value 2 is the only message found after startInput.
    unit.sendToEditor (juce::MidiMessage::controllerEvent (1, 7, 1));
    unit.deliver();
    EXPECT_TRUE (received.messages.empty());

    parts.startInput();
    unit.sendToEditor (juce::MidiMessage::controllerEvent (1, 7, 2));
    parts.send (juce::MidiMessage::programChange (1, 3), 0.0);
    unit.deliver();
    ASSERT_EQ (received.messages.size(), 1u);
    EXPECT_EQ (received.messages[0].getControllerValue(), 2);
    ASSERT_EQ (unit.received.size(), 1u);
    EXPECT_TRUE (unit.received[0].message.isProgramChange());

    parts.close();
    EXPECT_FALSE (parts.isInputOpen());
    EXPECT_FALSE (parts.isOutputOpen());
    EXPECT_EQ (unit.openInputCount(), 0);
    EXPECT_EQ (unit.openOutputCount(), 0);
    EXPECT_EQ (unit.runningSenderThreads(), 0);
    parts.send (juce::MidiMessage::programChange (1, 4), 0.0); // closed: goes nowhere
    unit.deliver();
    EXPECT_EQ (unit.received.size(), 1u);
}

TEST_F (UnitPortsTest, ReconnectAttemptsComeEverySecondTwelveTimes)
{
    EXPECT_EQ (parts.scheduleReconnect (clock.nowMs(), false), UnitPorts::Reconnect::notNeeded);
    EXPECT_FALSE (parts.isReconnectScheduled());

    // Each attempt is due exactly 1000 ms after it was scheduled: not at 999, but at 1000. Taking
    // it uses it up, so the next round has to schedule again, and a thirteenth request is refused.
    for (int attempt = 1; attempt <= 12; ++attempt)
    {
        ASSERT_EQ (parts.scheduleReconnect (clock.nowMs(), true), UnitPorts::Reconnect::scheduled);
        clock.advance (999.0);
        EXPECT_FALSE (parts.takeDueReconnect (clock.nowMs())) << attempt;
        clock.advance (1.0);
        EXPECT_TRUE (parts.takeDueReconnect (clock.nowMs())) << attempt;
        EXPECT_FALSE (parts.takeDueReconnect (clock.nowMs())) << attempt; // taken once
    }
    EXPECT_EQ (parts.scheduleReconnect (clock.nowMs(), true), UnitPorts::Reconnect::givenUp);
    EXPECT_FALSE (parts.isReconnectScheduled());
    EXPECT_TRUE (logLines()[logLines().size() - 1].endsWith ("PROJECT auto-connect retry 12"));

    // Cancelling also clears the count of attempts; otherwise the next request would still be
    // refused.
    parts.cancelReconnect();
    EXPECT_EQ (parts.scheduleReconnect (clock.nowMs(), true), UnitPorts::Reconnect::scheduled);

    // The pair opened meanwhile: the due attempt has nothing left to do, and the count starts over.
    parts.refresh (unitInput(), unitOutput());
    ASSERT_EQ (parts.open (received), UnitPorts::Opened::both);
    clock.advance (1000.0);
    EXPECT_FALSE (parts.takeDueReconnect (clock.nowMs()));
    EXPECT_EQ (parts.scheduleReconnect (clock.nowMs(), true), UnitPorts::Reconnect::notNeeded);
}

TEST_F (UnitPortsTest, APortNameCannotForgeALogLine)
{
    // Written out as it stands, this name would break the log line and begin the next one with
    // what looks like a timestamp.
    unit.extraOutputs = { { "Evil\r\n2027-01-01T00:00:00 FORGED\x01", "evil" } };
    // The saved name is empty, so the port is found by its identifier alone.
    parts.refresh (unitInput(), { "evil", "" });
    parts.open (received);

    for (const auto& line : logLines())
        EXPECT_FALSE (line.startsWith ("2027-01-01T00:00:00")) << line;
    // The control characters are removed and the rest closes up, giving "Evil2027". The bar after
    // FORGED shows that the line ends there, with the 0x01 gone too.
    EXPECT_TRUE (logLines().joinIntoString ("|").contains ("Opening OUT: Evil2027-01-01T00:00:00 FORGED|"));
}
