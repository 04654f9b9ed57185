// Algorithm, keyword and PCM 92/96 bank names; index = value unless said.

#include "model/ModelCatalogue.h"
#include "model/AlgorithmNamesData.h"

namespace zelvano::algorithmNames
{

// PCM 80/81 algorithms 0..9.
const char* const pcm80[10] = {
    "PLATE", // 0
    "CHAMBER", // 1
    "INFINITE", // 2
    "INVERSE", // 3
    "CONCERT HALL", // 4
    "M-BAND + RVB", // 5
    "GLIDE > HALL", // 6
    "CHORUS + RVB", // 7
    "RES1 > PLATE", // 8
    "RES2 > PLATE", // 9
};

// PCM 90/91 algorithms 0..14 (the PCM 90 runs 0..4).
const char* const pcm90[15] = {
    "RANDOM HALL", // 0
    "AMBIENCE", // 1
    "PLATE", // 2
    "CONCERT HALL", // 3
    "CHAMBER / ROOM", // 4
    "CHAMBER / CHAMBER", // 5
    "CHAMBER > ROOM2", // 6
    "CHAMBER / INVERSE", // 7
    "INVERSE / INVERSE", // 8
    "INVERSE / ROOM2", // 9
    "ROOM2 / ROOM2", // 10
    "INVERSE > CHAMBER", // 11
    "ROOM2 > CHAMBER", // 12
    "INVERSE > ROOM2", // 13
    "MATRIX CHAMBER", // 14
};

// PCM 92/96 machine algorithms 1..11 (entry 0 is algorithm 1).
const char* const softRow[11] = {
    "Hall", // 1
    "Random Hall", // 2
    "Plate", // 3
    "Chamber", // 4
    "Concert Hall", // 5
    "Room", // 6
    "Random Delay", // 7
    "Dual Delay", // 8
    "Chorus / Flange", // 9
    "Resonant Chords", // 10
    "Signal Generator", // 11
};

// Keyword values 0..49.
const char* const keywords[50] = {
    "None", // 0
    "Acoustic", // 1
    "Ambience", // 2
    "Ballad", // 3
    "Bright", // 4
    "Broadcast", // 5
    "Cascade", // 6
    "Chamber", // 7
    "Classical", // 8
    "Cncrt Hall", // 9
    "Custom", // 10
    "Dark", // 11
    "Dialog", // 12
    "Drums/Perc", // 13
    "Dynamic", // 14
    "Echo", // 15
    "Film-ADR", // 16
    "Gated", // 17
    "Guitar", // 18
    "Indoor", // 19
    "Instrument", // 20
    "Keyboard", // 21
    "Large", // 22
    "Live PA", // 23
    "Long", // 24
    "Mastering", // 25
    "Medium", // 26
    "MIDI", // 27
    "Mono", // 28
    "Natural", // 29
    "Orchestral", // 30
    "Outdoor", // 31
    "Plate", // 32
    "RandomHall", // 33
    "Room", // 34
    "Short", // 35
    "Slap FX", // 36
    "Small", // 37
    "Spatial", // 38
    "Special FX", // 39
    "Split RVB", // 40
    "Stereo", // 41
    "Surround", // 42
    "Tempo", // 43
    "Unnatural", // 44
    "Vocal", // 45
    "User 1", // 46
    "User 2", // 47
    "User 3", // 48
    "User 4", // 49
};

// PCM 92/96 bank combo rows: name, MIDI bank number, system bank. Rows 6.. exist on the PCM 96 only.
const SoftRowBank softRowBanks[18] = {
    { "INT MONO 1 [72]",      72, false }, // 0
    { "INT MONO 2 [73]",      73, false }, // 1
    { "INT STEREO 1 [74]",    74, false }, // 2
    { "INT STEREO 2 [75]",    75, false }, // 3
    { "INT SYSTEM 1 [76]",    76, true  }, // 4
    { "INT SYSTEM 2 [77]",    77, true  }, // 5
    { "CARD MONO 1 [100]",   100, false }, // 6
    { "CARD MONO 2 [101]",   101, false }, // 7
    { "CARD MONO 3 [102]",   102, false }, // 8
    { "CARD MONO 4 [103]",   103, false }, // 9
    { "CARD STEREO 1 [104]", 104, false }, // 10
    { "CARD STEREO 2 [105]", 105, false }, // 11
    { "CARD STEREO 3 [106]", 106, false }, // 12
    { "CARD STEREO 4 [107]", 107, false }, // 13
    { "CARD SYSTEM 1 [108]", 108, true  }, // 14
    { "CARD SYSTEM 2 [109]", 109, true  }, // 15
    { "CARD SYSTEM 3 [110]", 110, true  }, // 16
    { "CARD SYSTEM 4 [111]", 111, true  }, // 17
};

} // namespace zelvano::algorithmNames
