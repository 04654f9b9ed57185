/*
 * Drives SoftRowMemory with plain maps and arrays, without a session or a unit. Filing stores Soft
 * Row values and four algorithms under a program key; recalling writes them back into the caller's
 * containers and makes that program the owner. The owner matters for the next filing, which goes
 * to it and not to the program passed in, provided both belong to the same model. The last test
 * covers the bank select remembered for a MIDI channel.
 */
#include <gtest/gtest.h>

#include "editor/soft/SoftPresets.h"
#include "editor/soft/SoftRowMemory.h"
#include "model/ParamDef.h"

#include <array>
#include <map>

// The PCM 92/96 recall memory alone: what it files under which program, and what a recall puts back.

using namespace zelvano;

namespace
{

const int programA = softPresets::presetKey (modelPCM92, 1, 0, 3);
const int programB = softPresets::presetKey (modelPCM92, 1, 2, 7);
// Differs from programA in the model alone, so a mix-up between models would show.
const int otherModelProgram = softPresets::presetKey (modelPCM96, 1, 0, 3);

// Machine 1 controller 48 and machine 4 controller 55 are Soft Rows; 5 and 300 are not.
const std::map<int, int> heldValues{ { paramKey (1, 48), 10 }, { paramKey (4, 55), 127 }, { 5, 9 }, { 300, 1 } };

} // namespace

TEST (SoftRowMemory, RecallReplacesOnlyTheSoftRowsAndTheFiledAlgorithms)
{
    SoftRowMemory memory;
    memory.file (modelPCM92, programA, heldValues, { { 2, 3, 4, 11 } });

    // Key (2, 50) is a Soft Row that was not filed, so the recall must remove it. Keys 5 and 301
    // are not Soft Rows and keep their current values: 5 stays 1 although 9 was held when filing,
    // and 300 does not appear.
    std::map<int, int> values{ { paramKey (2, 50), 77 }, { 5, 1 }, { 301, 2 } };
    std::array<int, 4> algorithms{ { 9, 9, 9, 9 } };
    ASSERT_TRUE (memory.recall (programA, values, algorithms));

    const std::map<int, int> expected{ { paramKey (1, 48), 10 }, { paramKey (4, 55), 127 }, { 5, 1 }, { 301, 2 } };
    EXPECT_EQ (values, expected);
    EXPECT_EQ (algorithms, (std::array<int, 4>{ { 2, 3, 4, 11 } }));
    EXPECT_EQ (memory.ownerKey(), programA);
}

TEST (SoftRowMemory, RecallOfAnUnfiledProgramClearsTheSoftRowsAndKeepsTheAlgorithms)
{
    SoftRowMemory memory;
    memory.file (modelPCM92, programA, heldValues, { { 2, 3, 4, 5 } });
    memory.adoptCurrent();

    auto values = heldValues;
    std::array<int, 4> algorithms{ { 6, 7, 8, 9 } };
    // The result is false, yet programB becomes the owner. The Soft Rows are removed so that
    // values of programA are not taken for those of programB.
    EXPECT_FALSE (memory.recall (programB, values, algorithms));

    EXPECT_EQ (values, (std::map<int, int>{ { 5, 9 }, { 300, 1 } }));
    EXPECT_EQ (algorithms, (std::array<int, 4>{ { 6, 7, 8, 9 } }));
    EXPECT_EQ (memory.ownerKey(), programB);
}

TEST (SoftRowMemory, FilingWithoutSoftRowsKeepsTheValuesButRefilesClampedAlgorithms)
{
    SoftRowMemory memory;
    memory.file (modelPCM92, programA, heldValues, { { 1, 1, 1, 1 } });
    // The second filing holds no Soft Row, so the values of the first one stand. Its algorithms do
    // replace the earlier ones, limited to 1 to 11: 0 becomes 1, 12 becomes 11, -40 becomes 1 and
    // 5 stays.
    memory.file (modelPCM92, programA, { { 5, 2 } }, { { 0, 12, -40, 5 } });

    std::map<int, int> values;
    std::array<int, 4> algorithms{};
    ASSERT_TRUE (memory.recall (programA, values, algorithms));
    EXPECT_EQ (values, softPresets::softRowValues (heldValues));
    EXPECT_EQ (algorithms, (std::array<int, 4>{ { 1, 11, 1, 5 } }));
}

TEST (SoftRowMemory, FilesUnderTheOwnerOfTheSameModelElseUnderTheCurrentProgram)
{
    struct Case
    {
        const char* what;
        int owner; // recalled before filing; -1 = adopted
        int model;
        int filedUnder;
    };
    const Case cases[] = {
        { "no owner", -1, modelPCM92, programB },
        { "owner of the model", programA, modelPCM92, programA },
        { "owner of another model", otherModelProgram, modelPCM92, programB },
    };

    for (const auto& c : cases)
    {
        SoftRowMemory memory;
        std::map<int, int> scratch;
        std::array<int, 4> algorithms{ { 1, 1, 1, 1 } };
        // Nothing is filed yet, so this recall finds nothing, but it still sets the owner the case
        // asks for.
        if (c.owner >= 0)
            memory.recall (c.owner, scratch, algorithms);
        else
            memory.adoptCurrent();

        memory.file (c.model, programB, heldValues, { { 4, 4, 4, 4 } });
        EXPECT_EQ (memory.ownerKey(), c.filedUnder) << c.what;

        // Asking for all three keys shows that the values went to one program and to no other. An
        // unfiled key leaves the algorithm at 1, the filed one brings 4.
        for (const int key : { programA, programB, otherModelProgram })
        {
            std::map<int, int> values;
            std::array<int, 4> recalled{ { 1, 1, 1, 1 } };
            EXPECT_EQ (memory.recall (key, values, recalled), key == c.filedUnder) << c.what << " " << key;
            EXPECT_EQ (recalled[0], key == c.filedUnder ? 4 : 1) << c.what << " " << key;
        }
    }
}

TEST (SoftRowMemory, ClaimTakesTheHeldValuesOnlyWhenNoOwnerOfTheModelHoldsThem)
{
    SoftRowMemory memory;
    // With no owner, programA takes the values. programB is then refused, because an owner of the
    // same model exists, while a program of the PCM 96 may replace an owner of the PCM 92.
    // adoptCurrent ends ownership, which reads as -1.
    memory.claimUnlessOwned (modelPCM92, programA);
    EXPECT_EQ (memory.ownerKey(), programA);
    memory.claimUnlessOwned (modelPCM92, programB);
    EXPECT_EQ (memory.ownerKey(), programA);
    memory.claimUnlessOwned (modelPCM96, otherModelProgram);
    EXPECT_EQ (memory.ownerKey(), otherModelProgram);
    memory.adoptCurrent();
    EXPECT_EQ (memory.ownerKey(), -1);
}

TEST (SoftRowMemory, BankSelectIsKeptPerChannel)
{
    SoftRowMemory memory;
    memory.noteBankSelect (3, 72);
    memory.noteBankSelect (16, 100);
    memory.noteBankSelect (3, 75);
    memory.noteBankSelect (0, 1);  // not a channel
    memory.noteBankSelect (17, 1); // not a channel

    // Runs one step past both ends of the channels 1 to 16, where the answer must be -1 as for a
    // channel without a bank select.
    for (int channel = 0; channel <= 17; ++channel)
        EXPECT_EQ (memory.lastBankSelect (channel), channel == 3 ? 75 : channel == 16 ? 100 : -1) << channel;
}
