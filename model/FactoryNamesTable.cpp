// Factory program names, bank by bank in program order. UTF-8.

#include "model/ModelCatalogue.h"
#include "model/FactoryNamesData.h"

namespace zelvano::factoryNames
{

// PCM 70 firmware 2: 7 banks x 10 slots; slots past a bank's size are empty.
const char* const pcm70Firmware2[70] = {
    // P0 (10)
    "Chorus", "Chorus Echoes", "Echo Flange", "Stereo Flange", "Double Slap",
    "Spim Echoes", "Swarble", "Psycho Echoes", "Echoes BPM", "Corseneco BPM",
    // P1 (9)
    "Single Delay", "Double Delay", "Pan Delay", "Circular Dlys", "4 Voice Delay",
    "Quatro Delays", "Filtered Dlys", "Shuffle BPM", "Bouncing BPM", "",
    // P2 (6)
    "Major Chord", "Minor Chord", "7th Sharp 11", "Dom 13th", "Rym In C BPM",
    "Rym C Min BPM", "", "", "", "",
    // P3 (3)
    "Concert Hall", "Long Hall", "Gymnasium", "", "",
    "", "", "", "", "",
    // P4 (5)
    "Rich Chamber", "Small Room", "Tiled Room", "Gated Chamber", "Inf Reverb",
    "", "", "", "", "",
    // P5 (3)
    "Rich Plate", "Small Plate", "Gated Plate", "", "",
    "", "", "", "", "",
    // P6 (7)
    "MIDI Echo BPM", "Cascade BPM", "Fyltr Pan BPM", "MIDI Chrd BPM", "MIDI Slap BPM",
    "MIDI Ct Hall", "MIDI Inf Rvb", "", "", "",
};

// PCM 70 firmware 3: 7 banks x 10 slots; slots past a bank's size are empty.
const char* const pcm70Firmware3[70] = {
    // P0 (10)
    "Mod Wobble", "Echorus", "Tunnel", "Power Phlange", "6 Voice Combo",
    "For Strings", "UNLIN", "Flange Echo", "Auto Chorus", "Bonanza BPM",
    // P1 (7)
    "Ping Pong Mod", "Six Across", "Filter 4 EFX", "MIDI Mod Pan", "Auto Single",
    "Auto Tumble", "Auto Bounce", "", "", "",
    // P2 (3)
    "Major Mod", "Major Modal", "Auto Suspense", "", "",
    "", "", "", "", "",
    // P3 (5)
    "Sustain Hall", "Concert Wave", "Soft Space", "5 O'Clock Hall", "Soft Echoes",
    "", "", "", "", "",
    // P4 (8)
    "Soft Ambience", "Locker Room", "Snare Chamber", "Kick Chamber", "Medium Room",
    "Vox Chamber", "Open Gate", "Infinite AT", "", "",
    // P5 (3)
    "Vox Plate", "PD Plate", "Brass Plate", "", "",
    "", "", "", "", "",
    // P6 (6)
    "Inverse Room", "Inverse 2", "Head Banger", "Ski Jump", "Atom Smasher",
    "Gated Room", "", "", "", "",
};

// PCM 90/91, banks P0..P8 (the PCM 90 has P0..P4).
const char* const pcm91[450] = {
    // P0
    "Deep Blue", "Large Hall", "Medium Hall", "Small Hall", "L Hall+Stage",
    "M Hall+Stage", "S Hall+Stage", "Gothic Hall", "Concert Hall", "Small Church",
    "Choir Hall", "Vocal Hall", "Vocal Hall2", "VocalConcert", "Rise'n Hall",
    "Good Ol'Verb", "Deep Verb", "Vocal Magic", "Wide Vox", "Slap Hall",
    "Live Arena", "Real Hall", "Great Hall", "Brick Wallz", "Cannon Gate",
    "Spatial Hall", "Nonlin Wrhse", "Sizzle Hall", "Bright Hall", "Utility Hall",
    "Horns Hall", "Snare Gate", "Guitar Cave", "Drum Cave", "Saxy Hangar",
    "Gated Hall", "For The Toms", "Synth Hall", "ShortReverse", "GtrBalladBPM",
    "Tidal Hall", "Dream Hall", "PumpVerb", "PanHallBPM", "Utility Verb",
    "Museum Hall", "Nonlinear#1", "Tap BrickBPM", "Gen. Concert", "Gen. RHall",
    // P1
    "Large Room", "Medium Room", "Small Room", "Guitar Room", "Organ Room",
    "LargeChamber", "SmallChamber", "SpinningRoom", "Wide Chamber", "Tiled Room",
    "Brite Vocal", "Vocal Space", "Vocal Amb", "VerySmallAmb", "S VocalSpace",
    "L VocalSpace", "S Vocal Amb", "L Vocal Amb", "AmbientSus", "Vocal Booth",
    "LargeSpace", "Med. Space", "Delay Space", "BigBoom Room", "Tight Space",
    "Reflect Room", "RockRoom", "Real Room", "Spatial Bass", "Great Room",
    "Drum Room", "Snare Trash", "MetallicRoom", "Slap Place", "PercussPlace",
    "PercussRoom", "Room 4 Drums", "Sloppy Place", "WideSlapDrum", "InverseDrums",
    "PCM 60 Room", "InverseRoom2", "BeeBeeSlapz", "Storeroom", "Split Rooms",
    "Spatial Room", "Hole Room", "Storage Tank", "StrangePlace", "Gen. Ambi",
    // P2
    "Just Plate", "Rich Plate", "Gold Plate", "Plate4Brass", "Rock Plate",
    "Eko Plate", "A.Gtr Plate", "SynthLdBPM", "Brumo Wash", "GtrPlateBPM",
    "Vocal Plate", "Vocal Plate2", "SmVoxPlate", "VoclEkoPlate", "Choir Plate",
    "Multi Vox", "Bright Vox", "VoclEcho BPM", "VocalTapBPM", "VocalTapBPM2",
    "Live Plate", "Clean Plate", "Live Gate", "Bright Plate", "Hot Plate",
    "Ever Plate", "Warm Plate", "Live Drums", "Great Plate", "PlateDlyBPM",
    "Big Drums", "Drum Plate", "Fat Drums", "Cool Plate", "Tight Plate",
    "Short Plate", "Dark Plate", "Plate Gate", "Plate Gate 2", "Bongo Plate",
    "Plate 90", "WhatTheHeck?", "GtrDlyPlate", "Patterns BPM", "MultPlateDly",
    "MonoOrStereo", "TapDelayBPM", "Spatial Plate", "PanEkoBPM", "Gen. Plate",
    // P3
    "Cabin Fever", "Echo/Kitchen", "HardwoodRoom", "MeetingRoom", "Locker Room",
    "Living Room", "Bedroom", "Dual Closets", "Phone Booth", "Coffin",
    "MetalChamber", "Stairwell", "Make-A-Space", "Dly/Hallway", "LectureHalls",
    "Dance Hall", "Ballrooms", "Empty Club", "NYC Clubs", "Sports Verbs",
    "Inside-Out", "Outdoor PA", "Outdoor PA 2", "Two Autos", "NYC Tunnels",
    "Indoors/Out", "Echo Beach", "Block Party", "Stadium", "Dull/Bright",
    "Wobble Room", "Spatializer", "Mic Location", "Voices?", "Voices? 2",
    "Voices? BPM", "MovingDelays", "Window", "Wall Slap", "BombayClub",
    "X Variable", "Y Variable", "Sound Check", "Sound Stage", "BPM Looper",
    "Reverse Taps", "Air Pressure", "The Tomb", "Mythology", "Mr. Vader",
    // P4
    "Chamber/Room", "Two Chambers", "Hall/Room", "Mono Halls", "LgKick/Snare",
    "Keys Room", "Two Guitars", "Fusion BD/SN", "Dual Drums", "SmKick/Snare",
    "Vocal Verbs", "Studio Rooms", "Hard Rooms", "Random Rooms", "Hall/Basemnt",
    "Breath", "Cathedrals", "Castle Chmbr", "Warm Dual", "Rvb+DryDelay",
    "Dlys/HallsBPM", "Split Dorun", "Room In Room", "Bloom Verbs", "DualEcho BPM",
    "Chords/Leads", "Two Delays", "Gloss & BPM", "BPMVox/Drums", "DualDelayBPM",
    "Symphonic", "Bass Mics", "Dyna Room", "TwoDrumRooms", "Full Kit",
    "Perc/Synth", "Rhodes/Brass", "Organ/Piano", "Brass/String", "Guitar Verbs",
    "Thunder&Ice", "Ring Verb", "Dark & Brite", "Dark & Gated", "Pipe Reverb",
    "Weird Places", "Two Rooms", "TapDly&Hall", "E-NoseDelays", "Gen. Split",
    // P5
    "Lunar Blue", "Air 1/Air 2", "Ambi 1/Air 3", "Big/Bigger", "Big Rooms",
    "HallA /HallB", "Living Dead", "Wave/NuHall", "Dual Chambrs", "Crusher",
    "Studio A + B", "Two Rooms", "Reversals", "This/Flubb", "Sax Gates",
    "Fat Guitars", "Vintage FX", "TremoloVerb", "Guitar Weeps", "Amp>Add Room",
    "Far/CloseMic", "Vox Doublers", "Real Vocals", "ErsatzPlates", "Endless Vox",
    "Tapps/Mic", "Mic>Add Room", "Studio>Walls", "Airclip>Room", "Plate>DifEko",
    "Drum Gates", "Nonlin A+B", "Kick+Snare", "Kick+Snare2", "Buckslam Oil",
    "Atom Jumper", "70Kick+Snare", "Ballad Drums", "HiphopDrumz", "NuGate+Room",
    "Rise n'Verbs", "Brick n 'Wood", "Grit Verbs", "Zippers A/B", "Stereoizers",
    "EchoVerb", "Flipped Tape", "Direct GTR", "Clipp/Bsmnt", "TrembleRobot",
    // P6
    "Sprites A/B", "Brass+Room", "Horns+String", "Elecoustic", "Hall/Chamber",
    "Wind+Brass", "Place>Roomed", "Dream Hornz", "Dream Hornz2", "Small Halls",
    "Griln/Flitt", "Pico Gates", "HiPass/Club", "Rock Guitars", "Spritz>Verb",
    "Brite>Hallit", "Echo>Room", "Gate>Hall", "Gater>Silkey", "Slap>Bleed",
    "Vocals", "Sax+Vox Hall", "LiveVoxPlate", "Air>Club", "Gated>Hiss",
    "ArchAngels", "Lead+BackVox", "Small>Hall", "Nonlin>Open", "SmlGate>Chmb",
    "Nonlin Plus", "PercussHalls", "Drums+Vox", "Gate Weight", "Kick+Sn Invrs",
    "Drums/2Kill", "Live DRUMrms", "JumpinDrumZ", "Nonlin>Garaj", "Room>Woosh",
    "Angels Sing", "StompVox FX", "Flitz>Echo", "Horn Section", "Soliloquy",
    "Room>Chamber", "Hang>BigCan", "Chmbr+Plate", "2 Big Halls", "2 FakePlates",
    // P7
    "Booth 1/2", "Bathroom M/W", "Bedroom/Gate", "Bath/Gate", "Car/Reverse",
    "Oil Drums", "Two Coffins", "Small Rooms", "Close/Closet", "Coffin>Heavn",
    "Garage A+B", "Locker/Booth", "Garage/Booth", "Class/LoGate", "Studio/Gate",
    "Farm Rooms", "Barns", "Medium Rooms", "Room>Smooth", "Store>Wrhrse",
    "Club/Rehurse", "Hangar/Wave", "TajMahal/Gat", "Gym/DublGate", "5:15 Hall",
    "Wembley", "Bloom>Gym", "Box>Hall", "Small & Huge", "Skydome",
    "Igloo", "Scrap Yard", "Rolly+Arena", "Stair>Canyon", "Close>Far",
    "Bricks>Wash", "Tin Castle", "Cemetery", "Log Cabin", "Brick+Glass",
    "Up & Down", "Silos", "Rivets>Tank", "Phazer>Hall", "Wind+Thunder",
    "Pitfall!", "TemporalRift", "Ricochets", "NaturaSpace", "Reverse>Echo",
    // P8
    "Submersible", "Tap Chamber", "Tempo Verb", "SnareChamber", "Tiled Surrnd",
    "SurrndChambr", "Surrnd Room", "Surrnd Booth", "Dark Room", "Phone Booth",
    "Classical", "Surround Vox", "LincolnTunnl", "Empty Stage", "Vox Chamber",
    "Surrnd Club", "Surrnd Space", "Lecture Hall", "Bayside Expo", "Tin RearWall",
    "InvFront2Bak", "DlyUpVerbBak", "DynamicSwell", "Steam Bath", "Clockwise",
    "Quad Tremolo", "HipHopSurrnd", "Cyber Vortex", "Yodel!!", "CyberVox",
    "Bombs Away!", "Brick Kick", "BypasStompFX", "StompSwellFX", "RollinThundr",
    "Dark Cavern", "Invertigo", "Invertigo2", "Guitar Hero", "Stranglehold",
    "Room2/Room2", "Invrs/Invrs", "Chmbr/Invrs", "Invrs/Room2", "Chmbr/Chmbr",
    "Chmbr>Room2", "Invrs>Chmbr", "Room2>Chmbr", "Invrs>Room2", "Matrix Chmb",
};

// PCM 80 banks P0..P3, then the PCM 81's own banks P4 and P5.
const char* const pcm80[200] = {
    // P0
    "Prime Blue", "EkoChorus", "Wet Chorus", "Wet Chorus 2", "Wet Chorus 3",
    "Chorus Plate", "Chorus Room", "ChorusToRvb", "Funkus Room", "Detune&Room",
    "Detune&Dbl", "Tight Space", "Flange>Rvb", "Flange+Rvb", "X Eko Flange",
    "Glide > Verb", "Glide X-Ekos", "Detuned Ekos", "StereoEqEkos", "ADJUpMyEchos",
    "FSw2 Elevate", "Chorus&Pan", "Chorus&Amb", "6 Vox Chorus", "Split C&E",
    "Env:PanKorus", "6 Vox Flange", "Mod Max", "PreciseGlide", "Round 147",
    "FSw2 Rotary", "RotorCabinet", "MIDI Rotary", "Tiled Rotary", "RotoWood",
    "RandomImages", "Under Water", "Thunder FX", "Thunder FX 2", "ChaosImpuls",
    "DemonDescent", "RoughIdle FX", "RoxStutter", "Split Pitch?", "TryTalk’n",
    "AutoInfinite", "Remove Cntr", "V-Eliminate", "NoCenter Eko", "Rvb On L-R",
    // P1
    "[n]Ekos/Beat", "StereoTapDly", "OffBeat Eko", "OffBeatEko2", "Dotted 8ths",
    "Shuffle Ekos", "Shuffles", "Sliding Eko", "Six Trips", "6 StrokeRoll",
    "TapGated Rvb", "TapEkoGate 1", "TapEkoGate 2", "TapEkoClear", "Tap Chamber1",
    "Tap Chamber2", "LatchedEkos", "X-PanEQ BPM", "Pan>Eko BPM", "Tempo Verb",
    "Tempo Gate", "Tape Echo", "NonLinear 1", "NonLinear 2", "NonLinear 3",
    "Six Across", "BandEko Rvb", "BandEkoSweep", "LFO EQ Echo", "ChaseEcho",
    "Panned Dlys", "X-Pan Delays", "Dly>EQ>Pans", "Ekoz 4 Drums", "Haas PanKnob",
    "Dial a Delay", "PrecisionDly", "PhoneOrRoom?", "CheapTV Room", "Empty Stage",
    "Tomb Room", "Comb Room", "Zoom Over", "OneShotCarBy", "AmbientCarBy",
    "HeadOn CarBy", "2WayStreet", "IntoTunnel", "2WayTunnel", "FinishLine",
    // P2
    "StereoLoPass", "Low Pass HiQ", "Low Pass LFO", "StereoHiPass", "StereoB-Pass",
    "Stereo Notch", "SweptNotches", "Env Notches", "BandReject 4", "WaaPedalEko",
    "RotorWaa", "Movable Echo", "Movable Hall", "Go Away", "Circular Pan",
    "Spatial Hall", "Rear of Hall", "Backstage", "Steered Rear", "Too Deep!",
    "Dyna-Hall", "RotoRox", "RotoRoomVox", "RotoRoom", "RotoRoom#2",
    "Tremolo Tap1", "X-TremoloTap", "Panner BPM", "Nice Pan!", "Spin & Duck",
    "MultiFx Fade", "Ghost", "Ghost Flange", "GhostVibrato", "AutoFadeIn 1",
    "AutoFadeIn 2", "AutoFadeIn 3", "ChordSwells", "BowedChords", "BowedEchoes",
    "Pedal Swell", "RezClimber", "Chord Walk", "Mars Bars", "ModalImpulse",
    "MajorMinor", "MIDIchords", "LvlSweeper", "Sweeper", "MIDIsustain",
    // P3
    "Small+Stage", "Small Room", "Living Room", "Brick Kick", "Large Room",
    "SnareChamber", "Tiled Room", "Rich Chamber", "Vox Chamber", "Locker Room",
    "Wide Chamber", "Gate Chamber", "Vox Plate", "Good olPlate", "Slap Plate",
    "Brass Plate", "Drum Plate", "Rich Plate", "Concert Wave", "Concert Hall",
    "ConcertHall2", "Piano Hall", "Medium Hall", "Vocal Hall", "Deep Space",
    "Plate4 Horns", "Alley Slap", "Drum Gate", "Slope Down", "BigBoomRoom",
    "Whammy Hall", "JetChamber", "EnvChamber", "Wizz & Wazz", "Sci Fi",
    "Wobble Plate", "Dyna Vibrato", "VibroVerb", "SweepVerb", "EnveloVerb",
    "Super Ball!", "LevlStutter", "Freez 2 of 8", "Freez 2over3", "Freeze&Speed",
    "ADJToFreeze", "ADJToFreeze2", "FSw2 Freeze", "FSw2 Speedup", "LongestLoop",
};

// Entries 0..49 are P4 and 50..99 are P5, so P5 program 3 is entry 53, "MotherShip".
// pcm81FactoryPresetNames() copies the array behind the 200 PCM 80 names, where the same program
// has index 253. The position of a string is its program number: insert or drop one and later
// programs get the wrong name. A forgotten comma still compiles, because C++ joins neighbouring
// literals, and it leaves a null pointer at the end of the array. The extern declarations in
// FactoryNamesData.h give these const arrays external linkage; without that include they would be
// private to this source file.
const char* const pcm81Own[100] = {
    // P4
    "FixYerVox", "FixYerVoxChm", "Thick FixVox", "Cocomo", "QuadDTune",
    "ADTStereoIn", "TripleTrack", "Quad Track", "Quint Track", "Add Voices",
    "Major Thirds", "Minor Thirds", "Major Triads", "Minor Triads", "Major & Dbls",
    "Minor & Dbls", "4ths & Dbl", "MIDI Pitch", "MIDI Harmony", "MIDI Chord",
    "SingleDetune", "DualDetune", "Phat Detune", "EGtrPitchRm", "VibroShift1",
    "VibroShift2", "VibroTrem", "VibroTremRvb", "OctDown Verb", "PitchSlapRvb",
    "24 String", "HonkyTonkPno", "PowerNotes", "4-NoteChords", "ModalChords1",
    "ModalChords2", "Chromatic Up", "Chromatic Dn", "FootPdl Oct", "FootPdlChord",
    "SnareTools 1", "SnareTools 2", "SnareTools 3", "TomTomTools", "Slap Up BPM",
    "Slap Dn BPM", "Thick Slap", "RepeatSlaps", "AutoScratch", "Stop n Go",
    // P5
    "PullThePlug!", "Stargate", "WhiteHole", "MotherShip", "XplodeDown",
    "Xplode Up", "DialogCloner", "Toon Voices", "Evil Voice", "Evil Echoes",
    "Pitch Across", "PitchEkoRvb", "PitchPong", "AR DlyVerb", "In The Air",
    "Thick>Ducked", "FootPdlEkos", "DualDTuneDly", "QuaDTuneDly1", "QuaDTuneDly2",
    "Major Across", "Minor Across", "Dim hARP", "Dim hARP Vrb", "DimScaleDown",
    "GlassCascade", "Carnival", "Sequence 1", "Sequence 2", "Pentatonics!",
    "JurassicSolo", "SwrlWholNt", "Sweet Chorus", "MirrorChorus", "LFO Detune",
    "SpatialDuck", "Vibrato BPM", "Verbato", "Stereo VSO", "Mono VSO",
    "VoxFix E2>C6", "VoxFix Bass", "VoxFix Tenor", "VoxFix Alto", "VoxFix Sprno",
    "Knob CentsUp", "Knob CentsDn", "DoubleEffect", "Knob Freeze", "Demo Correct",
};

} // namespace zelvano::factoryNames
