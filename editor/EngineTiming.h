#pragma once

// Times and fixed numbers of the exchange with the unit that more than one part of the engine uses.
namespace zelvano::engineTiming
{
// Echo window after a program change or recall message (milliseconds).
inline constexpr double recallEchoWindowMs = 1200.0;
inline constexpr double pcm70RecallEchoWindowMs = 300.0;
// A restored project is re-sent no earlier than this after its recall left.
inline constexpr double projectRestoreDelayMs = 1500.0;
// The PCM 70's register programs are kept as bank 7 of the preset database.
inline constexpr int pcm70RegisterBank = 7;
} // namespace zelvano::engineTiming
