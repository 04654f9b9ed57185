// Rows offered by each PCM 70 program type after 0 MIX, 1 FX ADJ and 2 SOFT KNOB, block by block.

#include "model/PCM70Parameters.h"

namespace zelvano::pcm70Rows
{
namespace
{

// The helpers fill the fields their kind does not use with empty text or 0, so no text pointer in
// a block is null.
constexpr Block one (int number, const char* name, const char* page)
{
    return { BlockKind::single, number, name, page, "", 0 };
}
// This block and reverbTime both take the numbers from 10 up, so a program type can list only one
// of them.
constexpr Block levels() { return { BlockKind::levels, 10, "", "", "", 0 }; }
constexpr Block panning (int b) { return { BlockKind::panning, b, "", "", "", 0 }; }
constexpr Block reverbTime() { return { BlockKind::reverbTime, 10, "", "", "", 0 }; }
// Takes three numbers from b: 20 to 22 in types 7, 8, 9 and 14, but 10 to 12 in type 10, which has
// no reverbTime block there.
constexpr Block reverbDesign (int b) { return { BlockKind::reverbDesign, b, "", "", "", 0 }; }
// v does not count the master: with b = 30 and v = 4 the last row is 34, with v = 6 it is 36.
constexpr Block reflectionLevels (int b, int v) { return { BlockKind::reflectionLevels, b, "", "", "", v }; }
constexpr Block reflectionDelays (int b) { return { BlockKind::reflectionDelays, b, "", "", "", 0 }; }
// The page comes before the master's name here, the reverse of the field order in Block. All three
// texts have the same type, so swapped arguments would still compile. The suffix starts with a
// blank because it is joined straight to the voice: "V1" and " DLY" give "V1 DLY".
constexpr Block voices (int b, const char* page, const char* master, const char* suffix)
{
    return { BlockKind::voices, b, master, page, suffix, 0 };
}

// 4 CHORUS AND ECHO, 12 CHORUS AND RHYTHM
constexpr Block chorus[] = {
    one (3, "CHORUSING", "Controls"), one (4, "CHORUS MODE", "Controls"), one (5, "HC", "Filters"),
    one (6, "DIFFUSION", "Controls"), levels(), voices (20, "Delay", "DLY MST", " DLY"),
    voices (30, "Feedback", "FDBK MST", " FDBK"), panning (40),
};

// 5 MULTIBAND DELAY, 11 MULTIBAND RHYTHM
constexpr Block multiband[] = {
    one (3, "DIFFUSION", "Controls"), one (4, "V1 FDBK", "Feedback"), one (5, "V2 FDBK", "Feedback"), levels(),
    voices (20, "Delay", "DLY MST", " DLY"), voices (30, "Low Cut", "LC MST", " LC"),
    voices (40, "High Cut", "HC MST", " HC"), panning (50),
};

// 6 RESONANT CHORDS, 13 RHYTHMIC CHORDS
constexpr Block chords[] = {
    one (3, "V3 FDBK", "Feedback"), one (4, "V6 FDBK", "Feedback"), one (5, "HFC LEFT", "Filters"),
    one (6, "HFC RIGHT", "Filters"), levels(), voices (20, "Pitch", "PITCH MST", " PITCH"),
    voices (30, "Resonance", "RESN MST", " RESN"), voices (40, "Delay", "PDL MST", " DELAY"), panning (50),
};

// 7 CONCERT HALL
constexpr Block concertHall[] = {
    one (3, "SIZE", "Controls"), one (4, "GATE TIME", "Controls"), one (5, "PDELAY", "Controls"),
    one (6, "HC", "Filters"), one (7, "DECAY OPT", "Controls"), one (8, "CHORUSING", "Controls"), reverbTime(),
    reverbDesign (20), reflectionLevels (30, 4), reflectionDelays (40),
};

// 8 RICH CHAMBER, 9 RICH PLATE
constexpr Block rich[] = {
    one (3, "SIZE", "Controls"), one (4, "GATE TIME", "Controls"), one (5, "PDELAY", "Controls"),
    one (6, "HC", "Filters"), one (7, "DECAY OPT", "Controls"), reverbTime(), reverbDesign (20),
    reflectionLevels (30, 6), reflectionDelays (40),
};

// 10 INFINITE REVERB
constexpr Block infinite[] = {
    one (3, "SIZE", "Controls"), one (4, "REV TIME", "Reverb Time"), one (5, "PDELAY", "Controls"),
    one (6, "HC", "Filters"), reverbDesign (10), reflectionLevels (20, 6), reflectionDelays (30),
};

// 14 INVERSE ROOM
constexpr Block inverse[] = {
    one (3, "DURATION", "Controls"), one (4, "PDELAY", "Controls"), one (5, "HC", "Filters"),
    one (10, "LO SLOPE", "Reverb Time"), one (11, "MID SLOPE", "Reverb Time"), one (12, "XOVER", "Reverb Time"),
    one (13, "RT HC", "Reverb Time"), reverbDesign (20), reflectionLevels (30, 6), reflectionDelays (40),
};

// The count follows from the array's size, so a block added to a list needs no second edit. The
// pointer stays valid because the lists have static storage.
template <int N>
constexpr BlockList listOf (const Block (&blocks)[N])
{
    return { blocks, N };
}

} // namespace

BlockList blocksFor (int programType) noexcept
{
    switch (programType)
    {
        // Types can share a list and still differ in range: V1 DLY is row 21 in types 4 and 12,
        // with raw values 386 to 638 in the first and 500 to 524 in the second.
        case 4: case 12: return listOf (chorus);
        case 5: case 11: return listOf (multiband);
        case 6: case 13: return listOf (chords);
        case 7: return listOf (concertHall);
        case 8: case 9: return listOf (rich);
        case 10: return listOf (infinite);
        case 14: return listOf (inverse);
        // With a count of 0 the caller's loop does not touch the null pointer.
        default: return { nullptr, 0 };
    }
}

} // namespace zelvano::pcm70Rows
