/*
 * Checks that the hand-driven clock reads just what it was last advanced or set to, even when
 * moved back, and that opening an unknown MIDI device yields null.
 */
#include <gtest/gtest.h>
#include "protocol/Clock.h"
#include "protocol/MidiPorts.h"

using namespace zelvano;

TEST (ManualClock, StepsOnlyWhenTold)
{
    pcmIo::ManualClock clock (500.0);
    EXPECT_DOUBLE_EQ (clock.nowMs(), 500.0);
    clock.advance (8.0);
    EXPECT_DOUBLE_EQ (clock.nowMs(), 508.0);
    clock.set (0.0);
    EXPECT_DOUBLE_EQ (clock.nowMs(), 0.0);
}

TEST (JucePorts, UnknownDeviceOpensNothing)
{
    auto& ports = pcmIo::juceMidiPorts();
    EXPECT_EQ (ports.openInput ("no-such-device", nullptr), nullptr);
    EXPECT_EQ (ports.openOutput ("no-such-device"), nullptr);
}
