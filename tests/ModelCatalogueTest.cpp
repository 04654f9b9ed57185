#include <gtest/gtest.h>

#include "model/ModelCatalogue.h"

#include <set>

using zelvano::ModelCatalogue;

namespace
{
ModelCatalogue onModel (int model, int bank = 0, int firmware = pcm70::firmware3)
{
    ModelCatalogue c;
    c.model = model;
    c.bank = bank;
    c.pcm70Firmware = firmware;
    return c;
}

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
        for (int p = 0; p < 128; ++p)
            EXPECT_EQ (cat.acceptsProduct ((juce::uint8) p), c.accepted.count (p) == 1) << "product " << p;
        EXPECT_EQ (cat.factoryBankCount(), c.banks);
        EXPECT_EQ (cat.factoryPresetCount(), c.presets);
        EXPECT_EQ (cat.supportsCustomControls(), c.custom);
        EXPECT_EQ (cat.isSoftRowModel(), c.soft);
        EXPECT_EQ (cat.supportsAutoConfiguration(), c.auto_);
    }
    EXPECT_EQ (onModel (1, 0, pcm70::firmware2).factoryPresetCount(), 43);
    EXPECT_EQ (onModel (1, 0, 7).factoryPresetCount(), 42);  // unknown firmware reads as 3
}

TEST (ModelCatalogue, PresetsPerBank)
{
    struct Case { int model, bank, firmware, expected; };
    const Case cases[] = {
        { 1, 1, 3, 7 },  { 1, 1, 2, 9 },  { 1, 6, 2, 7 },  { 1, 6, 3, 6 },  { 1, 7, 3, 50 }, { 1, -1, 3, 50 },
        { 2, 0, 3, 50 }, { 5, 9, 3, 50 }, { 6, 0, 3, 128 }, { 7, 17, 3, 128 }, { 0, 0, 3, 50 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (onModel (c.model, c.bank, c.firmware).presetCountForCurrentBank(), c.expected)
            << "model " << c.model << " bank " << c.bank << " firmware " << c.firmware;
}

TEST (ModelCatalogue, Pcm70FactorySlots)
{
    struct Case { int index, firmware; bool exists; int bank, slot; };
    const Case cases[] = {
        { -1, 3, false, 0, 0 }, { -1, 2, false, 0, 0 }, { 0, 3, true, 0, 0 },  { 10, 2, true, 1, 0 },
        { 10, 3, true, 1, 0 },  { 17, 2, true, 1, 7 },  { 17, 3, true, 2, 0 }, { 42, 2, true, 6, 6 },
        { 42, 3, false, 0, 0 }, { 41, 3, true, 6, 5 },  { 43, 2, false, 0, 0 }, { 17, 9, true, 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " fw " + juce::String (c.firmware));
        const auto slot = pcm70::factorySlot (c.index, (pcm70::Firmware) c.firmware);
        ASSERT_EQ (slot.has_value(), c.exists);
        if (slot)
        {
            EXPECT_EQ (slot->bank, c.bank);
            EXPECT_EQ (slot->slot, c.slot);
        }
    }
}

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
            EXPECT_TRUE (pcm70::factoryName (fw, bank, counts[(size_t) bank]).isEmpty());
        }
        EXPECT_EQ (index, total);
        EXPECT_FALSE (pcm70::factorySlot (total, fw).has_value());
        EXPECT_TRUE (pcm70::factoryName (fw, 7, 0).isEmpty());
        EXPECT_TRUE (pcm70::factoryName (fw, 0, -1).isEmpty());
    }
    EXPECT_EQ (pcm70::factoryCounts (pcm70::firmware2), (std::array<int, 7> { 10, 9, 6, 3, 5, 3, 7 }));
    EXPECT_EQ (pcmPresets::pcm70FactoryPresetCounts(), (std::array<int, 7> { 10, 7, 3, 5, 8, 3, 6 }));
    EXPECT_EQ (&pcm70::factoryCounts ((pcm70::Firmware) 4), &pcmPresets::pcm70FactoryPresetCounts());
}

TEST (ModelCatalogue, Pcm70FactoryNamesSpotChecks)
{
    struct Case { int firmware, bank, slot; const char* name; };
    const Case cases[] = {
        { 2, 0, 0, "Chorus" },        { 2, 0, 9, "Corseneco BPM" }, { 2, 3, 2, "Gymnasium" },
        { 2, 6, 6, "MIDI Inf Rvb" },  { 2, 1, 8, "Bouncing BPM" },  { 3, 0, 0, "Mod Wobble" },
        { 3, 3, 3, "5 O'Clock Hall" }, { 3, 4, 7, "Infinite AT" },  { 3, 6, 5, "Gated Room" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcm70::factoryName ((pcm70::Firmware) c.firmware, c.bank, c.slot), c.name);

    const auto table = pcmPresets::pcm70FactoryPresetNames();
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
            const pcm70::FactorySlot fw3 { bank, 0, pcm70::firmware3 };
            const pcm70::FactorySlot fw2 { bank, 0, pcm70::firmware2 };
            const bool expected3 = type >= 4 && type <= 14 && bankOfType[type - 4] == bank;
            const bool expected2 = bank == 6 ? (type >= 4 && type <= 13) : expected3;
            EXPECT_EQ (fw3.acceptsType (type), expected3) << "bank " << bank << " type " << type;
            EXPECT_EQ (fw2.acceptsType (type), expected2) << "bank " << bank << " type " << type;
        }
    }
}

TEST (ModelCatalogue, SoftRowChannels)
{
    struct Case { int base, machine, channel; };
    const Case cases[] = {
        { 1, 0, 1 },   { 1, 1, 2 },   { 1, 4, 5 },  { 14, 1, 15 }, { 14, 2, 16 }, { 14, 3, 1 },
        { 14, 4, 2 },  { 16, 1, 1 },  { 5, 7, 9 },  { 5, -3, 5 },  { 0, 0, 1 },   { 0, 2, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (softRow (6, c.base).midiChannelForMachine (c.machine), c.channel)
            << "base " << c.base << " machine " << c.machine;

    ModelCatalogue c = softRow (7, 1);
    for (auto [id, machine] : { std::pair { 0, 1 }, { 1, 1 }, { 3, 3 }, { 4, 4 }, { 9, 4 }, { -2, 1 } })
    {
        c.machineId = id;
        EXPECT_EQ (c.selectedSoftMachine(), machine) << id;
    }
}

TEST (ModelCatalogue, SoftRowBanks)
{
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

    struct Case { int model, bank, midiNumber; bool system; };
    const Case numbers[] = {
        { 6, 0, 72, false },  { 6, 4, 76, true },  { 6, 5, 77, true },   { 6, 6, 72, false }, { 6, -1, 72, false },
        { 7, 6, 100, false }, { 7, 13, 107, false }, { 7, 14, 108, true }, { 7, 17, 111, true }, { 7, 18, 72, false },
        { 2, 5, 5, false },   { 1, 7, 7, false },
    };
    for (const auto& c : numbers)
    {
        const auto cat = softRow (c.model, 1, c.bank);
        EXPECT_EQ (cat.currentMidiBankNumber(), c.midiNumber) << c.model << "/" << c.bank;
        EXPECT_EQ (cat.currentBankIsSystem(), c.system) << c.model << "/" << c.bank;
    }

    struct Back { int model, number, index; };
    const Back back[] = {
        { 6, 72, 0 }, { 6, 77, 5 },  { 6, 100, -1 }, { 7, 100, 6 },  { 7, 111, 17 }, { 6, 78, -1 },
        { 7, 78, -1 }, { 6, 99, -1 }, { 7, 99, -1 },  { 7, 112, -1 }, { 5, 72, -1 },  { 0, 72, -1 },
    };
    for (const auto& c : back)
        EXPECT_EQ (softRow (c.model, 1).bankIndexFromMidiNumber (c.number), c.index) << c.model << "/" << c.number;
}

TEST (ModelCatalogue, AlgorithmAndKeywordNames)
{
    struct Case { int model, algorithm; const char* name; };
    const Case cases[] = {
        { 1, 4, "CHORUS AND ECHO" },   { 1, 14, "INVERSE ROOM" },     { 1, 3, "PCM70 PROGRAM TYPE 3" },
        { 2, 0, "PLATE" },             { 3, 9, "RES2 > PLATE" },      { 2, 10, "ALGORITHM 10" },
        { 4, 0, "RANDOM HALL" },       { 5, 14, "MATRIX CHAMBER" },   { 5, 15, "ALGORITHM 15" },
        { 5, -1, "ALGORITHM -1" },     { 0, 4, "CHAMBER / ROOM" },    { 9, 1, "AMBIENCE" },
        { 6, 2, "PLATE" },             { 5, 6, "CHAMBER > ROOM2" },   { 1, 15, "PCM70 PROGRAM TYPE 15" },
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
    EXPECT_EQ (ModelCatalogue::twoDigits (100), "100");
    EXPECT_EQ (ModelCatalogue::twoDigits (-1), "-1");

    EXPECT_EQ (pcm70::firmwareName (pcm70::firmware2), "Old firmware v2 - Tiled Room");
    EXPECT_EQ (pcm70::firmwareName (pcm70::firmware3), "New firmware v3");
}

TEST (ModelCatalogue, FactoryProgramNameTables)
{
    const auto pcm91 = pcm91::factoryPresetNames();
    const auto pcm80 = pcmPresets::pcm80FactoryPresetNames();
    const auto pcm81 = pcmPresets::pcm81FactoryPresetNames();
    ASSERT_EQ (pcm91.size(), 450);
    ASSERT_EQ (pcm80.size(), 200);
    ASSERT_EQ (pcm81.size(), 300);

    for (const auto& table : { pcm91, pcm80, pcm81 })
        for (int i = 0; i < table.size(); ++i)
            EXPECT_TRUE (table[i].isNotEmpty()) << i;
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (pcm81[i], pcm80[i]) << i;

    struct Case { zelvano::NameTable table; int index; const char* name; };
    const Case cases[] = {
        { pcm91, 0, "Deep Blue" },     { pcm91, 49, "Gen. RHall" },  { pcm91, 50, "Large Room" },
        { pcm91, 249, "Gen. Split" },  { pcm91, 250, "Lunar Blue" }, { pcm91, 449, "Matrix Chmb" },
        { pcm91, 141, "WhatTheHeck?" }, { pcm91, 399, "Reverse>Echo" },
        { pcm80, 0, "Prime Blue" },    { pcm80, 50, "[n]Ekos/Beat" }, { pcm80, 199, "LongestLoop" },
        { pcm81, 200, "FixYerVox" },   { pcm81, 250, "PullThePlug!" }, { pcm81, 299, "Demo Correct" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.table[c.index], c.name) << c.index;
    EXPECT_EQ (pcm91[999], "");

    // The one name outside ASCII comes out as UTF-8 text, not as raw bytes.
    const auto talk = pcm80[44];
    EXPECT_EQ (talk.length(), 9);
    EXPECT_EQ (talk, juce::String::fromUTF8 ("TryTalk\xe2\x80\x99n"));
}

TEST (ModelCatalogue, ProgramComboNamesPerModel)
{
    struct Case { int model, firmware, bank, program; const char* name; };
    const Case cases[] = {
        { 1, 3, 0, 0, "Mod Wobble" },  { 1, 2, 3, 2, "Gymnasium" },  { 1, 3, 3, 5, "" },  { 1, 3, 7, 0, "" },
        { 2, 3, 3, 49, "LongestLoop" }, { 2, 3, 4, 0, "" },           { 3, 3, 4, 0, "FixYerVox" },
        { 4, 3, 0, 0, "Deep Blue" },   { 4, 3, 5, 0, "" },           { 5, 3, 5, 0, "Lunar Blue" },
        { 5, 3, 0, 50, "" },           { 5, 3, 0, -1, "" },          { 6, 3, 0, 0, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (onModel (c.model, 0, c.firmware).factoryProgramName (c.bank, c.program), c.name)
            << c.model << " " << c.bank << "." << c.program;
}
