/*
 * Checks the texts that programLists builds for banks, programs, device ids, the sync button, idle
 * progress and parameter pages. A ModelCatalogue carries model, bank and firmware into
 * programItems, together with a lookup for stored names; the other calls take a model, a count or
 * the definitions directly. The tests share no state. Where a size is asserted first, a wrong
 * length ends the test before single entries are compared.
 */
#include <gtest/gtest.h>

#include "model/ProgramLists.h"

using namespace zelvano;

namespace
{
ModelCatalogue catalogueFor (int model, int bank, int firmware = 3)
{
    ModelCatalogue c;
    c.model = model;
    c.bank = bank;
    c.pcm70Firmware = firmware;
    return c;
}
} // namespace

TEST (WindowProgramLists, BankListsPerModel)
{
    struct Case
    {
        int model;
        int count;
        const char* first;
        const char* last;
    };
    // Model 0 is expected to give the same count and the same end entries as modelPCM92.
    const Case cases[] = {
        { modelPCM70, 8, "P0", "REGISTER" },
        { modelPCM80, 5, "P0", "REGISTER" },
        { modelPCM81, 7, "P0", "REGISTER" },
        { modelPCM90, 7, "P0", "R1" },
        { modelPCM91, 10, "P0", "REGISTER" },
        { modelPCM92, 6, "INT MONO 1 [72]", "INT SYSTEM 2 [77]" },
        { modelPCM96, 18, "INT MONO 1 [72]", "CARD SYSTEM 4 [111]" },
        { 0, 6, "INT MONO 1 [72]", "INT SYSTEM 2 [77]" },
    };
    for (const auto& c : cases)
    {
        const auto items = programLists::bankItems (c.model);
        ASSERT_EQ (items.size(), c.count) << c.model;
        EXPECT_EQ (items[0], c.first);
        EXPECT_EQ (items[items.size() - 1], c.last);
    }
    // Seven banks put R1 at index 6, so R0 has to sit just before it at index 5.
    EXPECT_EQ (programLists::bankItems (modelPCM90)[5], "R0");
}

TEST (WindowProgramLists, Pcm70FactoryBanksFollowTheFirmware)
{
    // The firmware picks the factory table: bank 2 has three programs under firmware 3 but six
    // under firmware 2. The number before the dash is bank, dot, program, so entry 2 of bank 2
    // reads 2.2.
    const auto v3 = programLists::programItems (catalogueFor (modelPCM70, 2, 3), {});
    ASSERT_EQ (v3.size(), 3);
    EXPECT_EQ (v3[0], "2.0 - Major Mod");
    EXPECT_EQ (v3[2], "2.2 - Auto Suspense");
    EXPECT_EQ (programLists::programItems (catalogueFor (modelPCM70, 2, 2), {}).size(), 6);
    EXPECT_EQ (programLists::programItems (catalogueFor (modelPCM70, 0, 3), {})[0], "0.0 - Mod Wobble");
    EXPECT_EQ (programLists::programItems (catalogueFor (modelPCM70, 3, 2), {})[2], "3.2 - Gymnasium");
    EXPECT_EQ (programLists::programItems (catalogueFor (modelPCM70, 7, 3), {}).size(), 50);
}

TEST (WindowProgramLists, FactoryAndRegisterProgramNames)
{
    const auto p0 = programLists::programItems (catalogueFor (modelPCM91, 0), {});
    ASSERT_EQ (p0.size(), 50);
    EXPECT_EQ (p0[0], "00 - Deep Blue");

    const auto pcm90 = programLists::programItems (catalogueFor (modelPCM90, 4), {});
    // Names come from the pcm91 table at bank times 50: bank 4 starts at 200, and its entry 49 is
    // name 249.
    EXPECT_EQ (pcm90[0], "00 - " + factoryNames::pcm91FactoryPresetNames()[200]);
    EXPECT_EQ (pcm90[49], "49 - " + factoryNames::pcm91FactoryPresetNames()[249]);

    // Only key 453 has a name. Bank 9 starts at 9 * 50 = 450, so that key lands on entry 3; an
    // empty answer from the lookup shows as USER PRESET.
    auto stored = [] (int key) { return key == 453 ? juce::String ("My Hall") : juce::String(); };
    const auto reg = programLists::programItems (catalogueFor (modelPCM91, 9), stored);
    ASSERT_EQ (reg.size(), 50);
    EXPECT_EQ (reg[0], "00 - USER PRESET");
    EXPECT_EQ (reg[3], "03 - My Hall");
    EXPECT_EQ (reg[49], "49 - USER PRESET");

    const auto soft = programLists::programItems (catalogueFor (modelPCM96, 3), stored);
    // This bank lists 128 programs, so the numbers are padded to three digits instead of two.
    ASSERT_EQ (soft.size(), 128);
    EXPECT_EQ (soft[7], "007 - USER PRESET");
    EXPECT_EQ (soft[127], "127 - USER PRESET");
}

TEST (WindowProgramLists, DeviceIdAndModelTexts)
{
    EXPECT_EQ (programLists::deviceIdItems (modelPCM70).size(), 16);
    EXPECT_EQ (programLists::deviceIdItems (modelPCM70)[0], "1");
    EXPECT_EQ (programLists::deviceIdItems (modelPCM92).size(), 16);
    EXPECT_EQ (programLists::deviceIdItems (modelPCM91).size(), 127);
    EXPECT_EQ (programLists::deviceIdItems (modelPCM91)[126], "126");
    EXPECT_EQ (programLists::deviceIdCaption (modelPCM96), "Base MIDI Ch (1-16)");
    EXPECT_EQ (programLists::deviceIdCaption (modelPCM70), "MIDI Channel (1-16)");
    EXPECT_EQ (programLists::deviceIdCaption (modelPCM80), "Device ID");
    EXPECT_EQ (programLists::syncButtonText (modelPCM91, 450), "Sync 450 Factory Presets");
    EXPECT_EQ (programLists::syncButtonText (modelPCM92, 0), "Soft Row MIDI feedback is automatic");
    EXPECT_EQ (programLists::idleProgressText (42), "0 / 42 (0.0%)");
}

TEST (WindowProgramLists, PagesAndRowsOfAPage)
{
    std::vector<ParamDef> defs;
    // Offsets 0 and 1 go to Levels, 2 to 14 to Time A. A page shows at most 12 rows here, so its
    // last row is offset 13 and offset 14 is left out.
    for (int i = 0; i < 15; ++i)
    {
        ParamDef d;
        d.page = i < 2 ? "Levels" : "Time A";
        d.offset = i;
        defs.push_back (d);
    }
    const auto pages = programLists::pagesInOrder (defs);
    ASSERT_EQ (pages.size(), 2);
    EXPECT_EQ (pages[0], "Levels");
    // modelPCM91 opens on Time A although Levels comes first, while modelPCM80 takes the first
    // page in order; without pages the answer is an empty string.
    EXPECT_EQ (programLists::firstPage (modelPCM91, pages), "Time A");
    EXPECT_EQ (programLists::firstPage (modelPCM80, pages), "Levels");
    EXPECT_EQ (programLists::firstPage (modelPCM80, {}), "");

    const auto shown = programLists::rowsOfPage (defs, "Time A"); // 13 defs, 12 shown
    ASSERT_EQ (shown.size(), 12u);
    EXPECT_EQ (shown.front().offset, 2);
    EXPECT_EQ (shown.back().offset, 13);
}
