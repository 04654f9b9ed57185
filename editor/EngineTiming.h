#pragma once

// Times and fixed numbers of the exchange with the unit that more than one part of the engine uses.
namespace zelvano::engineTiming
{
// Echo window after any other message the unit is sent, and after a program change or recall
// message (milliseconds).
inline constexpr double echoWindowMs = 250.0;
inline constexpr double recallEchoWindowMs = 1200.0;
inline constexpr double pcm70RecallEchoWindowMs = 300.0;
// A restored project is re-sent no earlier than this after its recall left.
inline constexpr double projectRestoreDelayMs = 1500.0;
// The 8 ms timer that runs the exchange (tick()).
inline constexpr double tickMs = 8.0;
// A message leaves at least this long after the one before, and is handed to the output port
// this far ahead of its delivery.
inline constexpr double minimumSendGapMs = 50.0;
inline constexpr double outputLeadMs = 1.0;
// After an answer (a release of the request tracker) the next message waits this long.
inline constexpr double afterAnswerMs = 75.0;
// A factory sync asks for the recalled program's dump this long after queueing the recall.
inline constexpr double syncRequestDelayMs = 450.0;
// The PCM 70's register programs are kept as bank 7 of the preset database.
inline constexpr int pcm70RegisterBank = 7;
} // namespace zelvano::engineTiming
