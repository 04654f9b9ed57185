/*
 * Checks what the catalogue answers for model, bank and firmware numbers, and that the tables
 * behind it agree with one another. Many tests loop over rows of input and expected answers, using
 * a catalogue built by one of two small helpers; others walk whole tables or compare two routes to
 * the same fact. Model 1 has banks of unequal length that depend on the firmware, models 2 to 5
 * have banks of 50, and models 6 and 7 share a table of MIDI banks. The last test stands apart and
 * checks how a parameter definition is matched to an address.
 */
#include <gtest/gtest.h>

#include "model/ModelCatalogue.h"
#include "model/PCM70Display.h"
#include "model/PCM70Parameters.h"
#include "protocol/PCM70Spec.h"

#include <climits>
#include <set>

using namespace zelvano;

using zelvano::ModelCatalogue;

namespace
{
// Sets the fields by plain assignment and checks nothing, so tests can hand in models, banks and
// firmware numbers that do not exist. Fields not named here keep their defaults.
ModelCatalogue onModel (int model, int bank = 0, int firmware = pcm70::firmware3)
{
    ModelCatalogue c;
    c.model = model;
    c.bank = bank;
    c.pcm70Firmware = firmware;
    return c;
}

// The channel tests rely on deviceIdChoice being read as the base MIDI channel from which the
// machines' channels are counted.
ModelCatalogue softRow (int model, int baseChannel, int bank = 0)
{
    auto c = onModel (model, bank);
    c.deviceIdChoice = baseChannel;
    return c;
}
} // namespace

TEST (ModelCatalogue, PerModelFacts)
{
    struct Case
    {
        int model;
        const char* name;
        const char* caption;
        int product;
        // Product codes the model must accept. Models 3 and 5 accept two, their own and that of
        // the model before them. An empty set means every code is refused, even where
        // currentProductCode() answers 0x11.
        std::set<int> accepted;
        int banks, presets;
        bool custom, soft, auto_;
    };
    const Case cases[] = {
        { 0, "PCM", "", 0x11, {}, 0, 0, false, false, false },
        { 1, "PCM70", "PCM 70", 0x00, { 0x00 }, 7, 42, false, false, false },
        { 2, "PCM80", "PCM 80", 0x07, { 0x07 }, 4, 200, false, false, true },
        { 3, "PCM81", "PCM 81", 0x10, { 0x07, 0x10 }, 6, 300, false, false, true },
        { 4, "PCM90", "PCM 90", 0x08, { 0x08 }, 5, 250, true, false, true },
        { 5, "PCM91", "PCM 91", 0x11, { 0x08, 0x11 }, 9, 450, true, false, true },
        { 6, "PCM92", "PCM 92", 0x00, {}, 0, 0, false, true, false },
        { 7, "PCM96", "PCM 96", 0x00, {}, 0, 0, false, true, false },
        { 8, "PCM", "", 0x11, {}, 0, 0, false, false, false },
        { -3, "PCM", "", 0x11, {}, 0, 0, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        const auto cat = onModel (c.model);
        EXPECT_EQ (cat.currentModelName(), c.name);
        EXPECT_EQ (ModelCatalogue::modelComboCaption (c.model), c.caption);
        EXPECT_EQ ((int) cat.currentProductCode(), c.product);
        // Walks all 128 values of a seven-bit MIDI data byte, so a code accepted by mistake fails
        // as surely as one refused by mistake.
        for (int p = 0; p < 128; ++p)
            EXPECT_EQ (cat.acceptsProduct ((juce::uint8) p), c.accepted.count (p) == 1) << "product " << p;
        EXPECT_EQ (cat.factoryBankCount(), c.banks);
        EXPECT_EQ (cat.factoryPresetCount(), c.presets);
        EXPECT_EQ (cat.supportsCustomControls(), c.custom);
        EXPECT_EQ (cat.isSoftRowModel(), c.soft);
        EXPECT_EQ (cat.supportsAutoConfiguration(), c.auto_);
    }
    // The total is the sum of the bank sizes: 10 + 9 + 6 + 3 + 5 + 3 + 7 = 43 for firmware 2,
    // against 10 + 7 + 3 + 5 + 8 + 3 + 6 = 42 for firmware 3.
    EXPECT_EQ (onModel (1, 0, pcm70::firmware2).factoryPresetCount(), 43);
    EXPECT_EQ (onModel (1, 0, 7).factoryPresetCount(), 42); // unknown firmware reads as 3
}

TEST (ModelCatalogue, PresetsPerBank)
{
    struct Case
    {
        int model, bank, firmware, expected;
    };
    // Model 1 takes its size from bank and firmware and falls back to 50 outside banks 0 to 6.
    // Models 6 and 7 answer 128 whatever the bank, and the other models here answer 50.
    const Case cases[] = {
        { 1, 1, 3, 7 },  { 1, 1, 2, 9 },  { 1, 6, 2, 7 },   { 1, 6, 3, 6 },    { 1, 7, 3, 50 }, { 1, -1, 3, 50 },
        { 2, 0, 3, 50 }, { 5, 9, 3, 50 }, { 6, 0, 3, 128 }, { 7, 17, 3, 128 }, { 0, 0, 3, 50 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (onModel (c.model, c.bank, c.firmware).presetCountForCurrentBank(), c.expected)
            << "model " << c.model << " bank " << c.bank << " firmware " << c.firmware;
}

// factorySlot() maps a running preset number to bank and slot as if the banks were laid end to
// end. Index 17 on firmware 2 leaves 17 - 10 = 7, which fits bank 1 with its 9 presets, so slot 7.
// On firmware 3 bank 1 has only 7, so the same index is bank 2, slot 0.
TEST (ModelCatalogue, Pcm70FactorySlots)
{
    struct Case
    {
        int index, firmware;
        bool exists;
        int bank, slot;
    };
    const Case cases[] = {
        { -1, 3, false, 0, 0 }, { -1, 2, false, 0, 0 }, { 0, 3, true, 0, 0 },   { 10, 2, true, 1, 0 },
        { 10, 3, true, 1, 0 },  { 17, 2, true, 1, 7 },  { 17, 3, true, 2, 0 },  { 42, 2, true, 6, 6 },
        { 42, 3, false, 0, 0 }, { 41, 3, true, 6, 5 },  { 43, 2, false, 0, 0 }, { 17, 9, true, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " fw " + juce::String (c.firmware));
        const auto slot = pcm70::factorySlot (c.index, c.firmware);
        // This must stop the test on a mismatch, and rows that rightly have no slot skip the
        // dereference below; their bank and slot zeros are filler.
        ASSERT_EQ (slot.has_value(), c.exists);
        if (slot)
        {
            EXPECT_EQ (slot->bank, c.bank);
            EXPECT_EQ (slot->slot, c.slot);
        }
    }
}

// Counts index up by hand alongside bank and slot, so the slot lookup, the bank sizes, the names
// and the catalogue's total must all describe the same layout.
TEST (ModelCatalogue, Pcm70FactoryWalkMatchesNamesAndCounts)
{
    for (auto fw : { pcm70::firmware2, pcm70::firmware3 })
    {
        SCOPED_TRACE ((int) fw);
        const auto& counts = pcm70::factoryCounts (fw);
        const int total = onModel (1, 0, fw).factoryPresetCount();
        int index = 0;
        for (int bank = 0; bank < 7; ++bank)
        {
            for (int s = 0; s < counts[(size_t) bank]; ++s, ++index)
            {
                auto slot = pcm70::factorySlot (index, fw);
                ASSERT_TRUE (slot.has_value());
                EXPECT_EQ (slot->bank, bank);
                EXPECT_EQ (slot->slot, s);
                EXPECT_TRUE (pcm70::factoryName (fw, bank, s).isNotEmpty()) << bank << "." << s;
            }
            // One past a bank's last name must be empty, not the next bank's first name. Firmware
            // 3 names lie ten to a bank, so slot 10 of bank 0 would land on entry 10, "Ping Pong
            // Mod", if only the flat index were checked.
            EXPECT_TRUE (pcm70::factoryName (fw, bank, counts[(size_t) bank]).isEmpty());
        }
        EXPECT_EQ (index, total);
        EXPECT_FALSE (pcm70::factorySlot (total, fw).has_value());
        EXPECT_TRUE (pcm70::factoryName (fw, 7, 0).isEmpty());
        EXPECT_TRUE (pcm70::factoryName (fw, 0, -1).isEmpty());
    }
    EXPECT_EQ (pcm70::factoryCounts (pcm70::firmware2), (std::array<int, 7>{ 10, 9, 6, 3, 5, 3, 7 }));
    EXPECT_EQ (factoryNames::pcm70FactoryPresetCounts(), (std::array<int, 7>{ 10, 7, 3, 5, 8, 3, 6 }));
    // Compares addresses: an unknown firmware number must hand back the firmware 3 array itself,
    // so both functions have to return references to one long-lived object.
    EXPECT_EQ (&pcm70::factoryCounts (4), &factoryNames::pcm70FactoryPresetCounts());
}

TEST (ModelCatalogue, Pcm70FactoryNamesSpotChecks)
{
    struct Case
    {
        int firmware, bank, slot;
        const char* name;
    };
    const Case cases[] = {
        { 2, 0, 0, "Chorus" },         { 2, 0, 9, "Corseneco BPM" }, { 2, 3, 2, "Gymnasium" },
        { 2, 6, 6, "MIDI Inf Rvb" },   { 2, 1, 8, "Bouncing BPM" },  { 3, 0, 0, "Mod Wobble" },
        { 3, 3, 3, "5 O'Clock Hall" }, { 3, 4, 7, "Infinite AT" },   { 3, 6, 5, "Gated Room" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcm70::factoryName (c.firmware, c.bank, c.slot), c.name);

    // The flat table keeps ten entries per bank, 7 x 10 = 70, with blanks after a short bank. Bank
    // 1 has 7 names in entries 10 to 16, so 17 is blank; bank 6 fills 60 to 65, so 69 is blank.
    const auto table = factoryNames::pcm70FactoryPresetNames();
    ASSERT_EQ (table.size(), 70);
    EXPECT_EQ (table[10], "Ping Pong Mod");
    EXPECT_EQ (table[17], "");
    EXPECT_EQ (table[69], "");
}

TEST (ModelCatalogue, Pcm70ProgramTypesByBank)
{
    // The banks accepting each type 4..14 on firmware 3.
    const int bankOfType[] = { 0, 1, 2, 3, 4, 5, 4, 1, 0, 2, 6 };
    for (int bank = -1; bank <= 7; ++bank)
    {
        for (int type = 2; type <= 16; ++type)
        {
            const pcm70::FactorySlot fw3{ bank, 0, pcm70::firmware3 };
            const pcm70::FactorySlot fw2{ bank, 0, pcm70::firmware2 };
            // The range test has to come before the array access, because type 2 would otherwise
            // read bankOfType[-2]. Type 10 reads bankOfType[6], which is 4, so only bank 4 takes
            // it on firmware 3.
            const bool expected3 = type >= 4 && type <= 14 && bankOfType[type - 4] == bank;
            // Firmware 2 differs in bank 6 alone, which takes types 4 to 13 in addition to their
            // usual banks. Type 14 is left with no bank there, since bank 6 is the one that takes
            // it on firmware 3.
            const bool expected2 = bank == 6 ? (type >= 4 && type <= 13) : expected3;
            EXPECT_EQ (fw3.acceptsType (type), expected3) << "bank " << bank << " type " << type;
            EXPECT_EQ (fw2.acceptsType (type), expected2) << "bank " << bank << " type " << type;
        }
    }
}

TEST (ModelCatalogue, SoftRowChannels)
{
    struct Case
    {
        int base, machine, channel;
    };
    // The channel is base + machine wrapped to 1..16: base 14 with machine 3 gives 17, which is
    // channel 1. The machine is limited to 0..4 first, so base 5 with machine 7 gives 9, and a
    // base of 0 counts as 1.
    const Case cases[] = {
        { 1, 0, 1 },  { 1, 1, 2 },  { 1, 4, 5 }, { 14, 1, 15 }, { 14, 2, 16 }, { 14, 3, 1 },
        { 14, 4, 2 }, { 16, 1, 1 }, { 5, 7, 9 }, { 5, -3, 5 },  { 0, 0, 1 },   { 0, 2, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (softRow (6, c.base).midiChannelForMachine (c.machine), c.channel)
            << "base " << c.base << " machine " << c.machine;

    ModelCatalogue c = softRow (7, 1);
    // The selected machine is limited to 1..4, unlike the 0..4 above, where machine 0 gives the
    // base channel itself. The first pair spells out its type so that the braced ones after it can
    // take it over.
    for (auto [id, machine] : { std::pair{ 0, 1 }, { 1, 1 }, { 3, 3 }, { 4, 4 }, { 9, 4 }, { -2, 1 } })
    {
        c.machineId = id;
        EXPECT_EQ (c.selectedSoftMachine(), machine) << id;
    }
}

TEST (ModelCatalogue, SoftRowBanks)
{
    // The loop below dereferences entries 0 to 17 without a null check, so a table of another size
    // must stop the test here.
    ASSERT_EQ (zelvano::softRowBankTableSize(), 18);
    EXPECT_EQ (zelvano::softRowBank (18), nullptr);
    EXPECT_EQ (zelvano::softRowBank (-1), nullptr);
    for (int i = 0; i < 18; ++i)
    {
        // Every caption carries its MIDI bank number in brackets.
        const auto* b = zelvano::softRowBank (i);
        const juce::String name (b->name);
        EXPECT_TRUE (name.endsWith ("[" + juce::String (b->midiBank) + "]")) << name;
        EXPECT_EQ (b->system, name.contains ("SYSTEM")) << name;
    }
    EXPECT_STREQ (zelvano::softRowBank (0)->name, "INT MONO 1 [72]");
    EXPECT_STREQ (zelvano::softRowBank (17)->name, "CARD SYSTEM 4 [111]");
    EXPECT_EQ (ModelCatalogue::softRowBankCount (6), 6);
    EXPECT_EQ (ModelCatalogue::softRowBankCount (7), 18);

    struct Case
    {
        int model, bank, midiNumber;
        bool system;
    };
    // The table starts at MIDI bank 72, jumps from 77 at index 5 to 100 at index 6, and ends at
    // 111. A bank outside the model's own share reads as bank 0, so index 6 is 72 on model 6 but
    // 100 on model 7. Models 1 and 2 return the index unchanged.
    const Case numbers[] = {
        { 6, 0, 72, false },  { 6, 4, 76, true },   { 6, 5, 77, true },    { 6, 6, 72, false },
        { 6, -1, 72, false }, { 7, 6, 100, false }, { 7, 13, 107, false }, { 7, 14, 108, true },
        { 7, 17, 111, true }, { 7, 18, 72, false }, { 2, 5, 5, false },    { 1, 7, 7, false },
    };
    for (const auto& c : numbers)
    {
        const auto cat = softRow (c.model, 1, c.bank);
        EXPECT_EQ (cat.currentMidiBankNumber(), c.midiNumber) << c.model << "/" << c.bank;
        EXPECT_EQ (cat.currentBankIsSystem(), c.system) << c.model << "/" << c.bank;
    }

    struct Back
    {
        int model, number, index;
    };
    // The reverse lookup gives -1 instead of falling back. MIDI bank 100 is in the shared table
    // but outside model 6's six entries, so it gives 6 on model 7 and -1 on model 6. 78 and 99 are
    // the edges of the gap in the numbering.
    const Back back[] = {
        { 6, 72, 0 },  { 6, 77, 5 },  { 6, 100, -1 }, { 7, 100, 6 },  { 7, 111, 17 }, { 6, 78, -1 },
        { 7, 78, -1 }, { 6, 99, -1 }, { 7, 99, -1 },  { 7, 112, -1 }, { 5, 72, -1 },  { 0, 72, -1 },
    };
    for (const auto& c : back)
        EXPECT_EQ (softRow (c.model, 1).bankIndexFromMidiNumber (c.number), c.index) << c.model << "/" << c.number;
}

TEST (ModelCatalogue, AlgorithmAndKeywordNames)
{
    struct Case
    {
        int model, algorithm;
        const char* name;
    };
    // Rows sit on both sides of each end. Model 2 has 10 names, so 10 falls back to the number;
    // model 5 has 15, so 14 is named and 15 is not. Model 1 counts from 4 to 14, so 3 and 15 are
    // its nearest numbers without a name.
    const Case cases[] = {
        { 1, 4, "CHORUS AND ECHO" }, { 1, 14, "INVERSE ROOM" },   { 1, 3, "PCM70 PROGRAM TYPE 3" },
        { 2, 0, "PLATE" },           { 3, 9, "RES2 > PLATE" },    { 2, 10, "ALGORITHM 10" },
        { 4, 0, "RANDOM HALL" },     { 5, 14, "MATRIX CHAMBER" }, { 5, 15, "ALGORITHM 15" },
        { 5, -1, "ALGORITHM -1" },   { 0, 4, "CHAMBER / ROOM" },  { 9, 1, "AMBIENCE" },
        { 6, 2, "PLATE" },           { 5, 6, "CHAMBER > ROOM2" }, { 1, 15, "PCM70 PROGRAM TYPE 15" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (onModel (c.model).algorithmName (c.algorithm), c.name) << c.model << "/" << c.algorithm;

    EXPECT_EQ (zelvano::pcm80Names().size(), 10);
    EXPECT_EQ (zelvano::pcm90Names().size(), 15);
    EXPECT_EQ (zelvano::softRowAlgorithmNames().size(), 11);
    EXPECT_EQ (zelvano::softRowAlgorithmNames()[0], "Hall");
    EXPECT_EQ (zelvano::softRowAlgorithmNames()[8], "Chorus / Flange");
    EXPECT_EQ (zelvano::softRowAlgorithmNames()[10], "Signal Generator");

    ASSERT_EQ (zelvano::keywordNames().size(), 50);
    EXPECT_EQ (ModelCatalogue::keywordName (0), "None");
    EXPECT_EQ (ModelCatalogue::keywordName (9), "Cncrt Hall");
    EXPECT_EQ (ModelCatalogue::keywordName (16), "Film-ADR");
    EXPECT_EQ (ModelCatalogue::keywordName (49), "User 4");
    EXPECT_EQ (ModelCatalogue::keywordName (50), "50");
    EXPECT_EQ (ModelCatalogue::keywordName (-1), "-1");

    EXPECT_EQ (ModelCatalogue::twoDigits (5), "05");
    EXPECT_EQ (ModelCatalogue::twoDigits (0), "00");
    EXPECT_EQ (ModelCatalogue::twoDigits (12), "12");
    // Only 0 to 9 gain a zero; longer numbers are not cut, and a negative one is not padded.
    EXPECT_EQ (ModelCatalogue::twoDigits (100), "100");
    EXPECT_EQ (ModelCatalogue::twoDigits (-1), "-1");

    EXPECT_EQ (pcm70::firmwareName (pcm70::firmware2), "Old firmware v2 - Tiled Room");
    EXPECT_EQ (pcm70::firmwareName (pcm70::firmware3), "New firmware v3");
}

TEST (ModelCatalogue, FactoryProgramNameTables)
{
    const auto pcm91 = factoryNames::pcm91FactoryPresetNames();
    const auto pcm80 = factoryNames::pcm80FactoryPresetNames();
    const auto pcm81 = factoryNames::pcm81FactoryPresetNames();
    ASSERT_EQ (pcm91.size(), 450);
    ASSERT_EQ (pcm80.size(), 200);
    ASSERT_EQ (pcm81.size(), 300);

    for (const auto& table : { pcm91, pcm80, pcm81 })
        for (int i = 0; i < table.size(); ++i)
            EXPECT_TRUE (table[i].isNotEmpty()) << i;
    // The first four banks of 50 are common to both lists, so a change to one of these 200 names
    // must show in both.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (pcm81[i], pcm80[i]) << i;

    struct Case
    {
        zelvano::NameTable table;
        int index;
        const char* name;
    };
    const Case cases[] = {
        { pcm91, 0, "Deep Blue" },      { pcm91, 49, "Gen. RHall" },    { pcm91, 50, "Large Room" },
        { pcm91, 249, "Gen. Split" },   { pcm91, 250, "Lunar Blue" },   { pcm91, 449, "Matrix Chmb" },
        { pcm91, 141, "WhatTheHeck?" }, { pcm91, 399, "Reverse>Echo" }, { pcm80, 0, "Prime Blue" },
        { pcm80, 50, "[n]Ekos/Beat" },  { pcm80, 199, "LongestLoop" },  { pcm81, 200, "FixYerVox" },
        { pcm81, 250, "PullThePlug!" }, { pcm81, 299, "Demo Correct" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.table[c.index], c.name) << c.index;
    EXPECT_EQ (pcm91[999], "");

    // The one name outside ASCII comes out as UTF-8 text, not as raw bytes.
    const auto talk = pcm80[44];
    // Length counts characters, not bytes: the apostrophe takes three bytes in UTF-8, so 11 bytes
    // give 9 characters.
    EXPECT_EQ (talk.length(), 9);
    // The last hex escape ends before the n because n is not a hex digit; a letter from a to f in
    // its place would be swallowed into the escape.
    EXPECT_EQ (talk, juce::String::fromUTF8 ("TryTalk\xe2\x80\x99n"));
}

TEST (ModelCatalogue, ProgramComboNamesPerModel)
{
    struct Case
    {
        int model, firmware, bank, program;
        const char* name;
    };
    // Model 4 uses the same names as model 5 but has only five banks, so bank 5 is empty on it and
    // "Lunar Blue" on model 5. Program 50 of bank 0 must be empty as well, not the first name of
    // bank 1.
    const Case cases[] = {
        { 1, 3, 0, 0, "Mod Wobble" },
        { 1, 2, 3, 2, "Gymnasium" },
        { 1, 3, 3, 5, "" },
        { 1, 3, 7, 0, "" },
        { 2, 3, 3, 49, "LongestLoop" },
        { 2, 3, 4, 0, "" },
        { 3, 3, 4, 0, "FixYerVox" },
        { 4, 3, 0, 0, "Deep Blue" },
        { 4, 3, 5, 0, "" },
        { 5, 3, 5, 0, "Lunar Blue" },
        { 5, 3, 0, 50, "" },
        { 5, 3, 0, -1, "" },
        { 6, 3, 0, 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (onModel (c.model, 0, c.firmware).factoryProgramName (c.bank, c.program), c.name)
            << c.model << " " << c.bank << "." << c.program;
}

// The first and last factory name of every bank of every model, as the program combo asks for them.
TEST (ModelCatalogue, FirstAndLastNameOfEveryFactoryBank)
{
    struct Case
    {
        int model, firmware, bank, count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        { 1, 2, 0, 10, "Chorus", "Corseneco BPM" },      { 1, 2, 1, 9, "Single Delay", "Bouncing BPM" },
        { 1, 2, 2, 6, "Major Chord", "Rym C Min BPM" },  { 1, 2, 3, 3, "Concert Hall", "Gymnasium" },
        { 1, 2, 4, 5, "Rich Chamber", "Inf Reverb" },    { 1, 2, 5, 3, "Rich Plate", "Gated Plate" },
        { 1, 2, 6, 7, "MIDI Echo BPM", "MIDI Inf Rvb" }, { 1, 3, 0, 10, "Mod Wobble", "Bonanza BPM" },
        { 1, 3, 1, 7, "Ping Pong Mod", "Auto Bounce" },  { 1, 3, 2, 3, "Major Mod", "Auto Suspense" },
        { 1, 3, 3, 5, "Sustain Hall", "Soft Echoes" },   { 1, 3, 4, 8, "Soft Ambience", "Infinite AT" },
        { 1, 3, 5, 3, "Vox Plate", "Brass Plate" },      { 1, 3, 6, 6, "Inverse Room", "Gated Room" },
        { 4, 3, 0, 50, "Deep Blue", "Gen. RHall" },      { 5, 3, 0, 50, "Deep Blue", "Gen. RHall" },
        { 4, 3, 1, 50, "Large Room", "Gen. Ambi" },      { 5, 3, 1, 50, "Large Room", "Gen. Ambi" },
        { 4, 3, 2, 50, "Just Plate", "Gen. Plate" },     { 5, 3, 2, 50, "Just Plate", "Gen. Plate" },
        { 4, 3, 3, 50, "Cabin Fever", "Mr. Vader" },     { 5, 3, 3, 50, "Cabin Fever", "Mr. Vader" },
        { 4, 3, 4, 50, "Chamber/Room", "Gen. Split" },   { 5, 3, 4, 50, "Chamber/Room", "Gen. Split" },
        { 5, 3, 5, 50, "Lunar Blue", "TrembleRobot" },   { 5, 3, 6, 50, "Sprites A/B", "2 FakePlates" },
        { 5, 3, 7, 50, "Booth 1/2", "Reverse>Echo" },    { 5, 3, 8, 50, "Submersible", "Matrix Chmb" },
        { 2, 3, 0, 50, "Prime Blue", "Rvb On L-R" },     { 3, 3, 0, 50, "Prime Blue", "Rvb On L-R" },
        { 2, 3, 1, 50, "[n]Ekos/Beat", "FinishLine" },   { 3, 3, 1, 50, "[n]Ekos/Beat", "FinishLine" },
        { 2, 3, 2, 50, "StereoLoPass", "MIDIsustain" },  { 3, 3, 2, 50, "StereoLoPass", "MIDIsustain" },
        { 2, 3, 3, 50, "Small+Stage", "LongestLoop" },   { 3, 3, 3, 50, "Small+Stage", "LongestLoop" },
        { 3, 3, 4, 50, "FixYerVox", "Stop n Go" },       { 3, 3, 5, 50, "PullThePlug!", "Demo Correct" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " fw " + juce::String (c.firmware) + " P" + juce::String (c.bank));
        // The catalogue is set to the row's bank because presetCountForCurrentBank() reads it from
        // the object, while factoryProgramName() goes by the bank it is given.
        const auto cat = onModel (c.model, c.bank, c.firmware);
        EXPECT_EQ (cat.presetCountForCurrentBank(), c.model == 1 ? c.count : 50);
        EXPECT_EQ (cat.factoryProgramName (c.bank, 0), juce::String::fromUTF8 (c.first));
        EXPECT_EQ (cat.factoryProgramName (c.bank, c.count - 1), juce::String::fromUTF8 (c.last));
        EXPECT_EQ (cat.factoryProgramName (c.bank, c.count), "");
        for (int program = 0; program < c.count; ++program)
            EXPECT_TRUE (cat.factoryProgramName (c.bank, program).isNotEmpty()) << program;
    }
}

TEST (ModelCatalogue, PresetsPerBankOfEveryModel)
{
    // bank -1, 0..8, 9, 17, 18
    const int banks[] = { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18 };
    struct Case
    {
        int model, firmware;
        // One answer per entry of banks, in the same order, so position 0 is bank -1 and position
        // 1 is bank 0. The loop indexes both arrays together, so their lengths have to stay equal.
        int expected[13];
    };
    const Case cases[] = {
        { 1, 2, { 50, 10, 9, 6, 3, 5, 3, 7, 50, 50, 50, 50, 50 } },
        { 1, 3, { 50, 10, 7, 3, 5, 8, 3, 6, 50, 50, 50, 50, 50 } },
        { 1, 4, { 50, 10, 7, 3, 5, 8, 3, 6, 50, 50, 50, 50, 50 } },
        { 2, 3, { 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { 5, 3, { 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50 } },
        { 6, 3, { 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128 } },
        { 7, 3, { 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128 } },
    };
    for (const auto& c : cases)
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ (onModel (c.model, banks[i], c.firmware).presetCountForCurrentBank(), c.expected[i])
                << "model " << c.model << " fw " << c.firmware << " bank " << banks[i];
}

// Every name lookup answers empty text (or its documented fallback) outside its table, never reading
// past either end.
TEST (ModelCatalogue, NameLookupsOutsideTheirTables)
{
    // Includes both ends of int. INT_MAX times a bank size does not fit in an int, so a lookup has
    // to check the bank before it computes a flat index from it.
    const int outside[] = { -1, -2, -50, -451, INT_MIN, INT_MAX };
    for (int fw : { 2, 3 })
        for (int bad : outside)
        {
            EXPECT_EQ (pcm70::factoryName (fw, bad, 0), "") << bad;
            EXPECT_EQ (pcm70::factoryName (fw, 0, bad), "") << bad;
            EXPECT_EQ (pcm70::factoryName (fw, bad, bad), "") << bad;
            EXPECT_FALSE (pcm70::factorySlot (bad, fw).has_value()) << bad;
        }
    for (int fw : { 2, 3 })
        for (int bank = 7; bank <= 10; ++bank)
            EXPECT_EQ (pcm70::factoryName (fw, bank, 0), "");

    // The range takes in models without factory banks, such as 0 and 6. For them
    // factoryBankCount() is 0, so the lookup below asks for bank 0, which must be empty too.
    for (int model = -1; model <= 8; ++model)
        for (int bad : outside)
        {
            const auto cat = onModel (model);
            EXPECT_EQ (cat.factoryProgramName (bad, 0), "") << model << " " << bad;
            EXPECT_EQ (cat.factoryProgramName (0, bad), "") << model << " " << bad;
            EXPECT_EQ (cat.factoryProgramName (cat.factoryBankCount(), 0), "") << model;
            EXPECT_EQ (cat.factoryProgramName (0, 50), "") << model;
            EXPECT_EQ (cat.algorithmName (bad).startsWith (model == 1 ? "PCM70 PROGRAM TYPE " : "ALGORITHM "), true);
        }

    for (const auto& table :
         { factoryNames::pcm91FactoryPresetNames(), factoryNames::pcm80FactoryPresetNames(),
           factoryNames::pcm81FactoryPresetNames(), factoryNames::pcm70FactoryPresetNames(), zelvano::pcm80Names(),
           zelvano::pcm90Names(), zelvano::keywordNames(), zelvano::softRowAlgorithmNames() })
    {
        // EXPECT_STREQ treats a null pointer and an empty string as different, so raw() must
        // return a real empty string outside the table.
        for (int bad : outside)
            EXPECT_STREQ (table.raw (bad), "") << bad;
        EXPECT_EQ (table[table.size()], "");
        // The last entry must hold a name, except in the table of 70, whose last bank has 6 names
        // in 10 places. The size alone identifies that table, so another one with 70 entries would
        // be excused as well.
        EXPECT_TRUE (table[table.size() - 1].isNotEmpty() || table.size() == 70);
    }

    EXPECT_EQ (ModelCatalogue::keywordName (INT_MIN), juce::String (INT_MIN));
    EXPECT_EQ (ModelCatalogue::pcm70AlgorithmName (-4), "PCM70 PROGRAM TYPE -4");
    EXPECT_EQ (zelvano::softRowBank (INT_MIN), nullptr);
    EXPECT_EQ (zelvano::softRowBank (INT_MAX), nullptr);
    for (int bank : { -1, 18, INT_MIN, INT_MAX })
        EXPECT_EQ (softRow (7, 1, bank).currentMidiBankNumber(), 72) << bank;
}

// One rule reads a firmware number: 2 is the older firmware, anything else the newer. The catalogue
// uses it; the parameter tables answer only 2 and 3, so a firmware read through the rule agrees with
// the catalogue for values no combo offers.
TEST (ModelCatalogue, OneFirmwareRuleForCatalogueAndTables)
{
    EXPECT_EQ (pcm70::firmwareFrom (2), pcm70::firmware2);
    for (int odd : { 3, 1, 4, 0, -2, 99, INT_MIN })
        EXPECT_EQ (pcm70::firmwareFrom (odd), pcm70::firmware3) << odd;

    for (int odd : { 1, 4, 0, -2, 99 })
    {
        SCOPED_TRACE (odd);
        const auto cat = onModel (1, 1, odd);
        EXPECT_EQ (cat.factoryPresetCount(), 42);
        EXPECT_EQ (cat.presetCountForCurrentBank(), 7);
        EXPECT_EQ (cat.factoryProgramName (0, 0), "Mod Wobble");
        EXPECT_EQ (pcm70::firmwareName (odd), "New firmware v3");
        const auto slot = pcm70::factorySlot (41, odd);
        ASSERT_TRUE (slot.has_value());
        // The slot carries the firmware after the rule, not the odd number passed in. Index 41 is
        // bank 6, slot 5 on both firmwares, so the position cannot show which was used; accepting
        // type 14 does, as firmware 2 refuses it.
        EXPECT_EQ (slot->firmware, pcm70::firmware3);
        EXPECT_TRUE (slot->acceptsType (14));

        for (int type = 3; type <= 15; ++type)
        {
            // The tables know only the two real firmwares; a firmware read through the catalogue's rule
            // finds firmware 3's.
            EXPECT_EQ (pcm70Display::specTable (type, odd), nullptr) << type;
            EXPECT_EQ (pcm70Display::specTable (type, pcm70::firmwareFrom (odd)), pcm70Display::specTable (type, 3))
                << type;
            const auto rows = zelvano::makePCM70Parameters (type, pcm70::firmwareFrom (odd));
            const auto fw3 = zelvano::makePCM70Parameters (type, 3);
            // The loop indexes both lists with one counter, so different lengths must end the test
            // before it.
            ASSERT_EQ (rows.size(), fw3.size()) << type;
            for (size_t i = 0; i < rows.size(); ++i)
            {
                EXPECT_EQ (rows[i].name, fw3[i].name);
                EXPECT_EQ (rows[i].min, fw3[i].min);
                EXPECT_EQ (rows[i].max, fw3[i].max);
            }
            for (const auto& d : fw3)
                for (int raw : { d.min, (d.min + d.max) / 2, d.max })
                    EXPECT_EQ (pcm70Display::format (type, pcm70::firmwareFrom (odd), d.offset, raw, 19),
                               pcm70Display::format (type, 3, d.offset, raw, 19))
                        << type << " " << d.name << " " << raw;
        }
    }

    // On both real firmwares the factory bank that takes INVERSE ROOM exists exactly when its tables do.
    for (int fw : { 1, 2, 3, 4 })
    {
        const pcm70::FactorySlot p6{ 6, 0, pcm70::firmwareFrom (fw) };
        // Type 14 belongs to firmware 3 alone, so both sides are false for 2 and true for the
        // other numbers. Changing only the bank rule or only the tables fails here.
        EXPECT_EQ (p6.acceptsType (14), pcm70Display::specTable (14, pcm70::firmwareFrom (fw)) != nullptr) << fw;
        EXPECT_EQ (onModel (1, 0, fw).factoryPresetCount(), fw == 2 ? 43 : 42) << fw;
    }
}

// (channel - base) mod 16 never goes negative: a channel below the base wraps round to the top.
TEST (ModelCatalogue, MachineOfAReceivedChannelWrapsRound)
{
    struct Case
    {
        int base, channel, machine;
    };
    // With base 14, channel 13 gives -1, which wraps to 15. A base below 1 counts as 1, so base -7
    // and channel 3 give 2. A base above 16 wraps: 200 - 12 x 16 = 8, so channel 8 is machine 0.
    // Subtracting 1 from INT_MIN in plain int would overflow, so the values must be reduced or
    // widened first.
    const Case cases[] = {
        { 1, 1, 0 },   { 1, 2, 1 },        { 1, 5, 4 },        { 1, 16, 15 },     { 14, 14, 0 }, { 14, 15, 1 },
        { 14, 16, 2 }, { 14, 1, 3 },       { 14, 2, 4 },       { 14, 13, 15 },    { 16, 1, 1 },  { 16, 15, 15 },
        { 5, 4, 15 },  { 5, 1, 12 },       { 0, 1, 0 },        { -7, 3, 2 },      { 1, 0, 15 },  { 1, -31, 0 },
        { 200, 8, 0 }, { 1, INT_MIN, 15 }, { 1, INT_MAX, 14 }, { INT_MAX, 1, 2 },
    };
    for (const auto& c : cases)
    {
        const auto cat = softRow (6, c.base);
        const int machine = cat.machineForChannel (c.channel);
        EXPECT_EQ (machine, c.machine) << "base " << c.base << " channel " << c.channel;
        // The result covers the full 0..15, so a received channel can give a machine above 4, the
        // highest that midiChannelForMachine() uses.
        EXPECT_GE (machine, 0);
        EXPECT_LE (machine, 15);
    }

    // Sending and receiving use one rule: every machine's channel maps back to that machine.
    for (int base = 1; base <= 16; ++base)
        for (int machine = 0; machine <= 4; ++machine)
        {
            const auto cat = softRow (7, base);
            // Base 14 with machine 3 gives 17, wrapped to channel 1, and back again (1 - 14) mod
            // 16 = 3. The round trip holds only up to machine 4, because higher ones are limited
            // to 4 on the way out.
            const int channel = cat.midiChannelForMachine (machine);
            EXPECT_GE (channel, 1);
            EXPECT_LE (channel, 16);
            EXPECT_EQ (cat.machineForChannel (channel), machine) << "base " << base << " machine " << machine;
        }
    // INT_MAX leaves 15 when divided by 16, so it acts as channel 15; four further is 19, which
    // wraps to 3. Adding 4 before reducing the base would overflow.
    EXPECT_EQ (softRow (6, INT_MAX).midiChannelForMachine (4), 3); // INT_MAX is channel 16 + 16k
}

// Every name of every table reaches the caller as the same UTF-8 bytes it is stored as, so the one
// entry outside ASCII (a typographic apostrophe) is text, not mangled bytes.
TEST (ModelCatalogue, EveryTableNameKeepsItsUtf8Bytes)
{
    int outsideAscii = 0;
    for (const auto& table :
         { factoryNames::pcm91FactoryPresetNames(), factoryNames::pcm80FactoryPresetNames(),
           factoryNames::pcm81FactoryPresetNames(), factoryNames::pcm70FactoryPresetNames(), zelvano::pcm80Names(),
           zelvano::pcm90Names(), zelvano::keywordNames(), zelvano::softRowAlgorithmNames() })
        for (int i = 0; i < table.size(); ++i)
        {
            EXPECT_STREQ (table[i].toRawUTF8(), table.raw (i)) << i;
            // Read as unsigned because plain char may be signed; a byte such as 0xE2 would then be
            // negative and never exceed 127.
            for (auto* p = reinterpret_cast<const unsigned char*> (table.raw (i)); *p != 0; ++p)
                if (*p > 127)
                {
                    ++outsideAscii;
                    // Stops at the first such byte so that a name counts once, although its
                    // apostrophe alone has three.
                    break;
                }
        }
    EXPECT_EQ (outsideAscii, 2); // "TryTalk\u2019n" in the PCM 80 list and again in the PCM 81 list
}

TEST (ParamDefAddress, CustomControlsAndKeywordSlotsMatchByOffsetAloneOthersByTypeToo)
{
    struct Case
    {
        int definitionKind, definitionType, definitionOffset;
        int kind, type, offset;
        bool matches;
    };
    // The first three values are the definition's own address, the next three the one looked for.
    // Type decides only for kindSysEx and kindSoftRow: a custom control defined with type 0 at
    // offset 3 is still found under type 7. The last row has equal type and offset and differs in
    // kind alone, which is enough to refuse it.
    const Case cases[] = {
        { kindSysEx, 1, 5, kindSysEx, 1, 5, true },
        { kindSysEx, 1, 5, kindSysEx, 2, 5, false },
        { kindSysEx, 1, 5, kindSysEx, 1, 6, false },
        { kindSysEx, 1, 5, kindSoftRow, 1, 5, false },
        { kindSoftRow, 2, 48, kindSoftRow, 2, 48, true },
        { kindSoftRow, 2, 48, kindSoftRow, 3, 48, false },
        { kindCustomControl, 0, 3, kindCustomControl, 7, 3, true },
        { kindCustomControl, 0, 3, kindCustomControl, 0, 4, false },
        { kindKeyword, 0, 2, kindKeyword, 1, 2, true },
        { kindKeyword, 0, 2, kindCustomControl, 0, 2, false },
    };
    for (const auto& c : cases)
    {
        ParamDef d;
        d.kind = c.definitionKind;
        d.type = c.definitionType;
        d.offset = c.definitionOffset;
        EXPECT_EQ (addresses (d, c.kind, c.type, c.offset), c.matches)
            << c.definitionKind << "/" << c.definitionType << "/" << c.definitionOffset << " vs " << c.kind << "/"
            << c.type << "/" << c.offset;
    }
}
