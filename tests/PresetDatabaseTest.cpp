/*
 * Tests the JSON preset database by sending small generated dumps and parameter lists through it
 * and comparing what comes back. Maps built by the two maker helpers become text through toText or
 * a file through save, and fromText or load turn them into maps again; the checks look at the
 * maps, the raw bytes and the result objects. File tests share a fixture that gives each run its
 * own temporary directory, and they construct the database before touching its folder. Later tests
 * repeat saves and loads with a cache, through the posting writer, and against files that another
 * editor has changed, linked or locked.
 */
#include "editor/programs/PresetDatabase.h"

#include <gtest/gtest.h>
#include <functional>
#include <unistd.h>

using namespace zelvano;

using zelvano::PresetDatabase;

namespace
{
using Target = PresetDatabase::Target;

// The build has to define ZELVANO_TEST_DATA as an absolute path, since juce::File expects one.
juce::File testData (const char* name)
{
    return juce::File (ZELVANO_TEST_DATA).getChildFile (name);
}

// The same seed gives the same dump, and nearby seeds give different contents, so a mixed-up entry
// shows in the comparison. Seed 3, for example, puts 3 * 31 + 5 * 7 = 128 in type1[5]. The bank,
// preset and programType fields keep their defaults; a load derives those itself.
pcm91::EffectDump makeDump (int algorithm, const char* name, int seed)
{
    pcm91::EffectDump d;
    d.algorithm = algorithm;
    d.name = name;
    // The remainders keep the values inside what a load accepts for a PCM91: keywords 0 to 49 and
    // type1 0 to 65535. A value beyond that would be clamped on loading and break the round-trip
    // checks. Seeds must not be negative, because % would then give negative values.
    for (int i = 0; i < 4; ++i)
        d.keywords[(size_t) i] = (seed + i) % 50;
    for (int i = 0; i < 110; ++i)
    {
        d.type1[(size_t) i] = (seed * 31 + i * 7) % 65536;
        d.tempo[(size_t) i] = ((seed + i) % 5) == 0;
    }
    for (int i = 0; i < 32; ++i)
        d.type2[(size_t) i] = seed + i;
    return d;
}

// Sets the five properties that the text format writes for a definition. The remaining fields keep
// their defaults, which is also what a definition has after being read from a file.
zelvano::ParamDef makeDef (const char* page, const char* name, int type, int offset, int max)
{
    zelvano::ParamDef d;
    d.page = page;
    d.name = name;
    d.type = type;
    d.offset = offset;
    d.max = max;
    return d;
}

// Each test gets a root with a random name, so tests running at the same time do not meet. The
// database folder sits one level below it, which leaves room for siblings such as a second
// database or the missing target of a link.
class PresetDatabaseFileTest : public ::testing::Test
{
protected:
    // Only names the paths and creates nothing on disk. A test that needs root itself, without a
    // database, has to create it first.
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("zelvano_db_" + juce::Uuid().toString());
        folder = root.getChildFile ("Zelvano");
    }
    void TearDown() override { root.deleteRecursively(); }

    // The bytes as a std::string: comparing two empty juce::MemoryBlocks hands memcmp a null pointer.
    std::string bytesOf (const juce::File& f) const
    {
        juce::MemoryBlock block;
        // A file that cannot be read gives an empty string here, so tests assert that the save or
        // write before it worked.
        f.loadFileAsData (block);
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    juce::File root, folder;
    // The second value is the choice in the device list, which counts from 1: choice 1 is device
    // ID 0 in file names and in the header. The third is the firmware, which matters for the PCM70
    // alone.
    Target pcm91{ zelvano::modelPCM91, 1, 3 };
    Target pcm70{ zelvano::modelPCM70, 1, 3 };
};

} // namespace

// The number in a file name is the choice minus one, so choice 16 gives Device_ID_15, while choice
// 0 is treated like choice 1. The firmware appears in PCM70 names only, and a model outside the
// known ones falls back to the bare prefix PCM.
TEST (PresetDatabaseNames, FileNamesPerModelDeviceAndFirmware)
{
    struct Case
    {
        int model, choice, firmware;
        const char* expected;
    };
    const Case cases[] = {
        { zelvano::modelPCM70, 1, 3, "PCM70_FW3_Device_ID_0_Presets.json" },
        { zelvano::modelPCM70, 16, 2, "PCM70_FW2_Device_ID_15_Presets.json" },
        { zelvano::modelPCM70, 5, 9, "PCM70_FW3_Device_ID_4_Presets.json" }, // other firmware counts as 3
        { zelvano::modelPCM80, 0, 3, "PCM80_Device_ID_0_Presets.json" },     // nothing selected
        { zelvano::modelPCM81, 2, 3, "PCM81_Device_ID_1_Presets.json" },
        { zelvano::modelPCM90, 127, 3, "PCM90_Device_ID_126_Presets.json" },
        { zelvano::modelPCM91, 17, 2, "PCM91_Device_ID_16_Presets.json" },
        { zelvano::modelPCM92, 3, 3, "PCM92_Device_ID_2_Presets.json" },
        { zelvano::modelPCM96, 1, 3, "PCM96_Device_ID_0_Presets.json" },
        { 0, 1, 3, "PCM_Device_ID_0_Presets.json" },
        { 8, 4, 3, "PCM_Device_ID_3_Presets.json" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetDatabase::fileName ({ c.model, c.choice, c.firmware }), juce::String (c.expected))
            << "model " << c.model << " choice " << c.choice;

    // The older names carry neither device ID nor firmware, which is why one such file can seed
    // any device ID of its model.
    EXPECT_EQ (PresetDatabase::olderFileName (zelvano::modelPCM91), "PCM91_Factory_Presets.json");
    EXPECT_EQ (PresetDatabase::olderFileName (zelvano::modelPCM70), "PCM70_Factory_Presets.json");
    EXPECT_EQ (PresetDatabase::olderFileName (12), "PCM_Factory_Presets.json");
}

// Both arrays are written even when the maps are empty. The PCM70 header has an extra
// pcm70ParameterMap property, without which a later load would call the file unusable.
TEST (PresetDatabaseText, EmptyDatabaseHoldsHeaderAndTwoEmptyArrays)
{
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms algorithms;
    EXPECT_EQ (PresetDatabase::toText ({ zelvano::modelPCM91, 17, 3 }, presets, algorithms),
               R"({"format": 5, "deviceId": 16, "presets": [], "algorithms": []})");
    EXPECT_EQ (PresetDatabase::toText ({ zelvano::modelPCM70, 4, 2 }, presets, algorithms),
               R"({"format": 5, "pcm70ParameterMap": 2, "deviceId": 3, "presets": [], "algorithms": []})");
}

TEST (PresetDatabaseText, EntriesAreWrittenInKeyOrderWithFixedPropertyOrder)
{
    PresetDatabase::Presets presets;
    // The higher key is inserted first, as is algorithm 15 before 0 below, so the order in the
    // text has to come from the keys and not from the order of insertion.
    presets[149] = makeDump (3, "Deep Blue", 1);
    presets[2] = makeDump (0, "Large \"Hall\"", 2);
    PresetDatabase::Algorithms algorithms;
    algorithms[15] = { makeDef ("Reverb", "Decay", 1, 4, 255) };
    // An empty list is still written as an entry with no parameters, although the reader skips
    // such an entry when it loads.
    algorithms[0] = {};

    const auto text = PresetDatabase::toText ({ zelvano::modelPCM91, 1, 3 }, presets, algorithms);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith (R"({"format": 5, "deviceId": 0, "presets": [{"key": 2, "algorithm": 0, )"
                                  R"("name": "Large \"Hall\"", "keywords": [2, 3, 4, 5], "type1": [)"));
    EXPECT_LT (text.indexOf (R"("key": 2,)"), text.indexOf (R"("key": 149,)"));
    // Cutting the text at the last program keeps the next checks inside one entry. Program 2 has
    // the same property names, and searching the whole text would find those first.
    const int k = text.indexOf (R"("key": 149)");
    const auto entry = text.substring (k);
    EXPECT_LT (entry.indexOf ("\"type1\""), entry.indexOf ("\"tempo\""));
    EXPECT_LT (entry.indexOf ("\"tempo\""), entry.indexOf ("\"type2\""));
    EXPECT_TRUE (text.endsWith (R"("algorithms": [{"id": 0, "parameters": []}, {"id": 15, "parameters": [)"
                                R"({"page": "Reverb", "name": "Decay", "type": 1, "offset": 4, "maximum": 255}]}]})"));
}

// Saving what was loaded must reproduce the file byte for byte, so a value lost, reordered or
// formatted differently on the way shows up in the last comparison. Both models run, because their
// value ranges and headers differ.
TEST_F (PresetDatabaseFileTest, SaveLoadSaveGivesTheSameBytes)
{
    PresetDatabase db (folder);
    PresetDatabase::Algorithms algorithms;
    algorithms[15] = { makeDef ("Reverb", "Decay", 1, 4, 255), makeDef ("Delay", "Time", 2, 31, 65535) };

    for (const auto& target : { pcm91, pcm70 })
    {
        const bool onPcm70 = target.model == zelvano::modelPCM70;
        PresetDatabase::Presets presets;
        // The keys lie on both sides of bank borders, with 50 programs to a bank: 49 ends bank 0,
        // 50 begins bank 1, and 149 is bank 2, program 49.
        for (int key : { 0, 49, 50, 149, 449, 450 })
        {
            // Only what a dump of the model can hold survives a load unchanged.
            presets[key] = makeDump (onPcm70 ? 4 + key % 11 : key % 15, "Program", key);
            // The PCM70 holds type1 values up to 1023, and makeDump goes beyond that: seed 450
            // starts at 13950. Without the reduction the load would clamp them and the comparison
            // would fail. The algorithm is kept within 4 to 14 for the same reason; key 149 gives
            // 4 + 6 = 10.
            if (onPcm70)
                for (auto& v : presets[key].type1)
                    v %= 1024;
            // A load sets programType to the algorithm on the PCM70 and leaves it 0 on other
            // models, so the held entry gets the value that will come back.
            if (onPcm70)
                presets[key].programType = presets[key].algorithm;
        }
        // Quote and backslash test the escaping, the accented letters and the note sign test the
        // UTF-8 path. fromUTF8 is needed because the plain juce::String constructor expects ASCII.
        presets[450].name = juce::String::fromUTF8 ("Qu\"ote \\ back \xc3\xa9t\xc3\xa9 \xe2\x99\xab");

        ASSERT_TRUE (db.save (target, presets, algorithms).written);
        const auto file = db.fileFor (target);
        const auto first = bytesOf (file);
        EXPECT_EQ (first.find_first_of ("\r\n"), std::string::npos);
        // The cast matters where char is signed: the byte 0xef would otherwise be compared as a
        // negative number and the check could never fail.
        EXPECT_NE ((juce::uint8) first[0], 0xef); // no byte order mark

        PresetDatabase::Presets loadedPresets;
        PresetDatabase::Algorithms loadedAlgorithms;
        const auto result = db.load (target, loadedPresets, loadedAlgorithms);
        ASSERT_EQ (result.outcome, PresetDatabase::LoadOutcome::loaded);
        ASSERT_EQ (loadedPresets.size(), presets.size());
        const auto& d = loadedPresets.at (149);
        EXPECT_EQ (d.bank, 2);
        EXPECT_EQ (d.preset, 49);
        EXPECT_EQ (d.type1, presets[149].type1);
        EXPECT_EQ (d.tempo, presets[149].tempo);
        EXPECT_EQ (d.type2, presets[149].type2);
        EXPECT_EQ (d.keywords, presets[149].keywords);
        EXPECT_EQ (d.programType, onPcm70 ? d.algorithm : 0);
        EXPECT_EQ (loadedPresets.at (450).name, presets[450].name);
        ASSERT_EQ (loadedAlgorithms.at (15).size(), 2u);
        EXPECT_EQ (loadedAlgorithms.at (15)[1].max, 65535);

        ASSERT_TRUE (db.save (target, loadedPresets, loadedAlgorithms).written);
        EXPECT_EQ (bytesOf (file), first);
    }
}

// Loads a prepared file of odd entries and then saves it. The counts and values below depend on
// that data file, so the two have to change together.
TEST_F (PresetDatabaseFileTest, ReaderTakesValuesAsFoundAndSkipsWhatItCannotUse)
{
    PresetDatabase db (folder);
    // The database is constructed before the copy, because its folder does not exist until then.
    testData ("db_pcm91_edge_cases.json").copyFileTo (db.fileFor (pcm91));

    PresetDatabase::Presets presets;
    presets[300] = makeDump (1, "Already here", 3); // loading adds, it does not empty
    PresetDatabase::Algorithms algorithms;
    const auto result = db.load (pcm91, presets, algorithms);
    ASSERT_EQ (result.outcome, PresetDatabase::LoadOutcome::loaded);

    EXPECT_EQ (presets.count (300), 1u);
    EXPECT_EQ (presets.count (-1), 0u);
    ASSERT_EQ (presets.size(), 5u); // 149, 7, 8, 9, 300

    const auto& a = presets.at (149);
    // Bank and preset are derived from the key: 149 / 50 is 2, with a remainder of 49.
    EXPECT_EQ (a.bank, 2);
    EXPECT_EQ (a.preset, 49);
    EXPECT_EQ (a.algorithm, 3);
    EXPECT_EQ (a.programType, 0);
    EXPECT_EQ (a.keywords, (std::array<int, 4>{ 1, 2, 3, 4 })); // longer array cut
    EXPECT_EQ (a.type1[4], 14);
    // Slots for which the text has no element read as 0, here and at the end of type2 below.
    EXPECT_EQ (a.type1[5], 0);
    EXPECT_TRUE (a.tempo[1]); // 2 reads as on
    EXPECT_TRUE (a.tempo[3]);
    EXPECT_FALSE (a.tempo[0]);
    EXPECT_EQ (a.type2[0], 7);
    EXPECT_EQ (a.type2[31], 0);

    EXPECT_EQ (presets.at (7).name, "Second"); // the later entry wins
    EXPECT_EQ (presets.at (8).algorithm, 12);  // digits in text
    EXPECT_EQ (presets.at (8).name, "42");
    EXPECT_EQ (presets.at (8).type1[0], 0);
    EXPECT_EQ (presets.at (8).keywords[0], 0);
    EXPECT_EQ (presets.at (9).type1[109], 109); // 200 elements: the first 110
    EXPECT_EQ (presets.at (9).algorithm, 255);  // 1e300: clamped to what a dump can name

    ASSERT_EQ (algorithms.size(), 2u); // 15 and 18; -1, empty and missing lists skipped
    const auto& list = algorithms.at (15);
    ASSERT_EQ (list.size(), 2u);
    EXPECT_EQ (list[0].page, "Reverb");
    EXPECT_EQ (list[0].max, 255);
    EXPECT_EQ (list[1].page, "");
    EXPECT_EQ (list[1].name, "Bare");
    EXPECT_EQ (list[1].type, 1);
    EXPECT_EQ (list[1].offset, 0);
    EXPECT_EQ (list[1].max, 100);
    EXPECT_EQ (list[1].kind, 0);
    EXPECT_FALSE (list[1].hasDisplayRange);
    ASSERT_EQ (algorithms.at (18).size(), 1u); // the definition with offset 300 is left out
    EXPECT_EQ (algorithms.at (18)[0].name, "Kept");

    // A tempo flag read as 2 is written back as 1.
    ASSERT_TRUE (db.save (pcm91, presets, algorithms).written);
    const auto text = db.fileFor (pcm91).loadFileAsString();
    // The program added under key 300 cannot satisfy this by accident: its seed of 3 sets flag 2
    // first, so its array begins 0, 0, 1.
    EXPECT_TRUE (text.contains (R"("tempo": [0, 1, 0, 1, 0)"));
}

// Works on text alone, through fromText. Values inside an entry are clamped to the nearest one a
// dump can hold, whereas an entry whose key or id is out of range is left out as a whole.
TEST_F (PresetDatabaseFileTest, NumbersOutsideWhatADumpCanHoldAreClampedOrSkipped)
{
    struct Case
    {
        const char* what;
        Target target;
        const char* preset; // properties after "key": 5
        int algorithm, keyword0, type1First, type1Second, type2First;
    };
    // The limits shown are 0 to 255 for an algorithm, 0 to 49 for a keyword and 0 to 65535 for
    // type1 and type2. Text is converted before clamping, so "300" becomes 300 and then 255; true
    // reads as 1, while null, arrays and objects read as 0. On the PCM70, type1 ends at 1023 and
    // the algorithm lies between 4 and 14, or ends at 13 with firmware 2.
    const Case cases[] = {
        { "in range", pcm91, R"("algorithm": 14, "keywords": [49], "type1": [65535, 0], "type2": [3])", 14, 49, 65535,
          0, 3 },
        { "negative", pcm91, R"("algorithm": -3, "keywords": [-1], "type1": [-7, -1e9], "type2": [-2])", 0, 0, 0, 0,
          0 },
        { "too large", pcm91, R"("algorithm": 256, "keywords": [50], "type1": [65536, 1e20], "type2": [4e9])", 255, 49,
          65535, 65535, 65535 },
        { "text digits", pcm91, R"("algorithm": "300", "keywords": ["77"], "type1": ["70000", true], "type2": [null])",
          255, 49, 65535, 1, 0 },
        { "nested arrays", pcm91, R"("algorithm": [1], "keywords": [[2]], "type1": [{"a": 1}, [3]], "type2": [[]])", 0,
          0, 0, 0, 0 },
        { "PCM70 type below", pcm70, R"("algorithm": 0, "type1": [1024, 5000])", 4, 0, 1023, 1023, 0 },
        { "PCM70 type above", pcm70, R"("algorithm": 15, "type1": [1023, -4])", 14, 0, 1023, 0, 0 },
        { "PCM70 FW2 has no 14", { zelvano::modelPCM70, 1, 2 }, R"("algorithm": 14)", 13, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // PCM70 text needs the parameter map number to be usable at all. The device ID is absent
        // for both models, and the text loads without it.
        const juce::String head =
            c.target.model == zelvano::modelPCM70 ? R"({"format": 5, "pcm70ParameterMap": 2, )" : R"({"format": 5, )";
        // The highest key is 127 * 50 + 49 = 6399, so 6400 is the first one too many. Keys must be
        // skipped and not clamped: 1e12 clamped to 6399 would replace the program named "Last",
        // because a later entry wins over an earlier one with the same key.
        const auto text = head + R"("presets": [{"key": 5, )" + c.preset + R"(}, {"key": 6400, "name": "Beyond"}, )"
                          + R"({"key": 6399, "name": "Last"}, {"key": 1e12, "name": "Huge"}], )"
                          + R"("algorithms": [{"id": 256, "parameters": [{"name": "X", "type": 1, "offset": 1}]}, )"
                          + R"({"id": 255, "parameters": [{"name": "Y", "type": 1, "offset": 1}]}]})";

        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        ASSERT_EQ (PresetDatabase::fromText (text, c.target, presets, algorithms).outcome,
                   PresetDatabase::LoadOutcome::loaded);
        ASSERT_EQ (presets.size(), 2u); // 5 and 6399 (bank 127, program 49)
        EXPECT_EQ (presets.at (6399).name, "Last");
        const auto& d = presets.at (5);
        EXPECT_EQ (d.algorithm, c.algorithm);
        // Derived from the algorithm after clamping: on the PCM70 an algorithm of 15 gives 14 in
        // both fields.
        EXPECT_EQ (d.programType, c.target.model == zelvano::modelPCM70 ? c.algorithm : 0);
        EXPECT_EQ (d.keywords[0], c.keyword0);
        EXPECT_EQ (d.type1[0], c.type1First);
        EXPECT_EQ (d.type1[1], c.type1Second);
        EXPECT_EQ (d.type2[0], c.type2First);
        ASSERT_EQ (algorithms.size(), 1u);
        EXPECT_EQ (algorithms.count (255), 1u);
    }
}

// Presets of a format 4 file are taken over, its parameter lists are not. The next save writes the
// file in format 5.
TEST_F (PresetDatabaseFileTest, FormatFourLoadsPresetsButNoAlgorithms)
{
    const Target pcm80{ zelvano::modelPCM80, 1, 3 };
    PresetDatabase db (folder);
    testData ("db_pcm80_format4.json").copyFileTo (db.fileFor (pcm80));
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms algorithms;
    // This list is held before the load and stands for one the editor already has. It must survive
    // the load and reach the file with the save.
    algorithms[3] = { makeDef ("Mem", "Held", 1, 1, 10) };
    ASSERT_EQ (db.load (pcm80, presets, algorithms).outcome, PresetDatabase::LoadOutcome::loaded);
    EXPECT_EQ (presets.at (3).name, "Old Format");
    EXPECT_EQ (algorithms.count (12), 0u);

    ASSERT_TRUE (db.save (pcm80, presets, algorithms).written);
    const auto text = db.fileFor (pcm80).loadFileAsString();
    EXPECT_TRUE (text.startsWith (R"({"format": 5, "deviceId": 0, )"));
    EXPECT_TRUE (text.contains (R"({"id": 3, "parameters": [{"page": "Mem", "name": "Held")"));
}

// When the file for a device is missing, a load may start it from the older file of the same
// model. The PCM70 is the exception: its older file is not used, even when it is there.
TEST_F (PresetDatabaseFileTest, MissingFileIsSeededFromTheOlderFileExceptOnThePcm70)
{
    PresetDatabase db (folder);
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms algorithms;

    // Nothing on disk: nothing changes and loading creates no file.
    auto result = db.load (pcm91, presets, algorithms);
    EXPECT_EQ (result.outcome, PresetDatabase::LoadOutcome::noFile);
    // Constructing the database makes the folder, so it exists even though the load found nothing
    // and wrote nothing.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    PresetDatabase::Presets seed;
    seed[5] = makeDump (2, "Seeded", 5);
    // This text carries device ID 0 but is loaded below for device ID 16, so the ID in the header
    // does not have to match the target.
    const auto olderText = PresetDatabase::toText (pcm91, seed, {});
    ASSERT_TRUE (folder.getChildFile ("PCM91_Factory_Presets.json").replaceWithText (olderText));
    // The PCM70 gets an older file too; otherwise the noFile result at the end would only show
    // that there was nothing to seed from.
    ASSERT_TRUE (
        folder.getChildFile ("PCM70_Factory_Presets.json").replaceWithText (PresetDatabase::toText (pcm70, seed, {})));

    const Target device16{ zelvano::modelPCM91, 17, 3 };
    result = db.load (device16, presets, algorithms);
    EXPECT_EQ (result.outcome, PresetDatabase::LoadOutcome::loaded);
    EXPECT_TRUE (result.seededFromOlderFile);
    EXPECT_EQ (presets.at (5).name, "Seeded");
    // Seeding writes a file under the device's own name and leaves the older one in place, where
    // it can still seed other device IDs.
    EXPECT_TRUE (folder.getChildFile ("PCM91_Device_ID_16_Presets.json").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("PCM91_Factory_Presets.json").existsAsFile());

    PresetDatabase::Presets pcm70Presets;
    EXPECT_EQ (db.load (pcm70, pcm70Presets, algorithms).outcome, PresetDatabase::LoadOutcome::noFile);
    EXPECT_TRUE (pcm70Presets.empty());
    EXPECT_FALSE (db.fileFor (pcm70).exists());
}

// Both files hold a program under key 1, so a save that went to the wrong file would replace the
// other firmware's program and show in the names.
TEST_F (PresetDatabaseFileTest, DeviceIdsAndFirmwaresKeepSeparateFiles)
{
    PresetDatabase db (folder);
    PresetDatabase::Presets a, b;
    a[1] = makeDump (5, "FW2", 1);
    b[1] = makeDump (5, "FW3", 2);
    const Target fw2{ zelvano::modelPCM70, 1, 2 };
    ASSERT_TRUE (db.save (fw2, a, {}).written);
    ASSERT_TRUE (db.save (pcm70, b, {}).written);

    PresetDatabase::Presets loaded;
    PresetDatabase::Algorithms algorithms;
    db.load (fw2, loaded, algorithms);
    EXPECT_EQ (loaded.at (1).name, "FW2");
    // A load adds to the map and does not empty it. Clearing first makes sure that the next check
    // sees an entry from the second file and not one left from the first.
    loaded.clear();
    db.load (pcm70, loaded, algorithms);
    EXPECT_EQ (loaded.at (1).name, "FW3");
    EXPECT_EQ (loaded.at (1).programType, 5);
}

// Follows an unusable file through three saves: with nothing to store the file is left alone, with
// real data its content is copied aside and replaced, and after that no more copies are made.
TEST_F (PresetDatabaseFileTest, UnusableFilesLoadAsNothingAndAreKeptUntilRealDataReplacesThem)
{
    PresetDatabase::Presets real;
    real[10] = makeDump (4, "Real", 10);
    const auto good = PresetDatabase::toText (pcm91, real, {});

    struct Case
    {
        const char* what;
        Target target;
        juce::String content;
    };
    // An existing file of zero length is unusable, not missing. The foreign object has the right
    // format number but no presets array, so the number alone is not enough. For the PCM70, both a
    // missing parameter map number and the number 1 make the file unusable.
    const Case cases[] = {
        { "garbage", pcm91, "this is not json" },
        { "truncated", pcm91, good.substring (0, good.length() / 2) },
        { "empty", pcm91, "" },
        { "array", pcm91, "[1, 2, 3]" },
        { "foreign object", pcm91, R"({"banks": [], "format": 5})" },
        { "older PCM70 map", pcm70, R"({"format": 5, "deviceId": 0, "presets": [{"key": 1, "name": "Old"}]})" },
        { "PCM70 map 1", pcm70, R"({"format": 5, "pcm70ParameterMap": 1, "presets": []})" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from an empty tree, because the saves of the case before leave a
        // database and a kept copy behind. The database is constructed afterwards so that its
        // folder exists again.
        root.deleteRecursively();
        PresetDatabase db (folder);
        const auto file = db.fileFor (c.target);
        ASSERT_TRUE (file.replaceWithText (c.content));
        const auto original = bytesOf (file);

        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        const auto result = db.load (c.target, presets, algorithms);
        EXPECT_EQ (result.outcome, PresetDatabase::LoadOutcome::unusable);
        EXPECT_TRUE (result.message.startsWith ("Preset database " + file.getFileName()));
        EXPECT_TRUE (presets.empty());

        // Nothing to store yet: the file stays exactly as it was.
        const auto skipped = db.save (c.target, presets, algorithms);
        // A skipped save is told apart from a failed one by its own flag; written is false in
        // both.
        EXPECT_FALSE (skipped.written);
        EXPECT_TRUE (skipped.skipped);
        EXPECT_EQ (bytesOf (file), original);

        // Real data: the old content is kept beside the new file.
        const auto saved = db.save (c.target, real, algorithms);
        ASSERT_TRUE (saved.written) << saved.message;
        ASSERT_TRUE (saved.keptCopy.existsAsFile());
        EXPECT_EQ (saved.keptCopy.getParentDirectory(), folder);
        // The copy is compared with the bytes read before the load, so neither the load nor the
        // skipped save may have altered them.
        EXPECT_EQ (bytesOf (saved.keptCopy), original);
        EXPECT_TRUE (PresetDatabase::isUsableText (file.loadFileAsString(), c.target));

        // A usable file is replaced without a further copy.
        const auto again = db.save (c.target, real, algorithms);
        EXPECT_TRUE (again.written);
        // A default-constructed File means that no copy was kept.
        EXPECT_EQ (again.keptCopy, juce::File());
    }
}

// Two ways for a save to fail: its folder cannot exist, or its file cannot be replaced. In both,
// the result carries a message and whatever stood in the way keeps its content.
TEST_F (PresetDatabaseFileTest, FailedSaveReportsAndLeavesTheTargetAlone)
{
    PresetDatabase::Presets presets;
    presets[1] = makeDump (1, "One", 1);

    // The folder cannot be made: a plain file stands where it should be.
    ASSERT_TRUE (root.createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    {
        PresetDatabase db (folder);
        const auto result = db.save (pcm91, presets, {});
        EXPECT_FALSE (result.written);
        EXPECT_TRUE (result.message.contains ("not saved"));
        EXPECT_EQ (folder.loadFileAsString(), "in the way");
    }

    // The target cannot be replaced: a folder with content stands in its place.
    ASSERT_TRUE (folder.deleteFile());
    PresetDatabase db (folder);
    const auto target = db.fileFor (pcm91);
    ASSERT_TRUE (target.createDirectory());
    // With a file inside, the folder can be neither replaced by a rename nor removed as an empty
    // one, and the file shows afterwards that nothing was deleted to make room.
    ASSERT_TRUE (target.getChildFile ("keep.txt").replaceWithText ("kept"));
    const auto result = db.save (pcm91, presets, {});
    EXPECT_FALSE (result.written);
    EXPECT_FALSE (result.message.isEmpty());
    EXPECT_EQ (target.getChildFile ("keep.txt").loadFileAsString(), "kept");
    // No temporary file is left behind: only the lock file the save took, which stays.
    EXPECT_TRUE (storage::lockFileFor (target).existsAsFile());
    // The first count takes the visible files and the second the names that begin with a dot, so a
    // leftover of either kind raises the sum above 1. The folder standing in for the target is not
    // a file and does not count.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*")
                   + folder.getNumberOfChildFiles (juce::File::findFiles, ".*"),
               1);
}

// The cache may change how the text is put together but never the text itself. Two databases in
// separate folders go through the same steps, one with a cache and one without, and must hold
// equal bytes after each step.
TEST_F (PresetDatabaseFileTest, CachedSavesWriteTheSameBytesAsAFullSave)
{
    PresetDatabase::Presets presets;
    PresetDatabase::Algorithms algorithms;
    // The name looks like a piece of the file's own structure. It has to come out as an escaped
    // name in both ways of writing and must not be mistaken for the presets array.
    algorithms[16] = { makeDef ("Time", "\"presets\": []", 1, 0, 10), makeDef ("Design", "Diffusion", 1, 1, 99) };
    PresetDatabase::SaveCache cache;
    PresetDatabase cached (folder), plain (root.getChildFile ("plain"));

    // A sync's course: programs added, one changed in place, one renamed, one no longer held, none
    // held (the file keeps what the maps no longer hold).
    const std::function<void()> steps[] = {
        [] {},
        [&]
        {
            for (int key = 0; key < 30; ++key)
                presets[key] = makeDump (key % 15, "Hall", key);
        },
        [&]
        {
            // Both edits change one slot within an existing entry: for seed 7, type1[100] goes
            // from 917 to 12345 and flag 3 from on to off. A cache that noticed only added or
            // removed keys would write the old entry.
            presets[7].type1[100] = 12345;
            presets[7].tempo[3] = !presets[7].tempo[3];
        },
        [&] { presets[8].name = juce::String::fromUTF8 ("Caf\xc3\xa9 \"Room\" \\ 1"); },
        [&]
        {
            presets.erase (0);
            presets[449] = makeDump (3, "Last", 449);
        },
        [&]
        {
            // Together with the steps before, this changes each kind of value that an entry
            // writes: name, algorithm, keywords, type1, tempo and type2.
            presets[12].keywords[2] = 49;
            presets[12].type2[31] = 7;
            presets[12].algorithm = 200;
        },
        [&] { presets.clear(); },
    };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        SCOPED_TRACE (i);
        steps[i]();
        // The same cache serves this call and the save below, so the save starts from a cache that
        // already knows the new state.
        EXPECT_EQ (PresetDatabase::toText (pcm91, presets, algorithms, cache),
                   PresetDatabase::toText (pcm91, presets, algorithms).toStdString());
        ASSERT_TRUE (cached.save (pcm91, presets, algorithms, &cache).written);
        ASSERT_TRUE (plain.save (pcm91, presets, algorithms).written);
        EXPECT_EQ (bytesOf (cached.fileFor (pcm91)), bytesOf (plain.fileFor (pcm91)));
    }
}

// The cache remembers what the last save left on disk, and that memory must not be trusted once
// the file holds something else.
TEST_F (PresetDatabaseFileTest, CachedSaveStillKeepsAFileSomeoneElseChanged)
{
    PresetDatabase::Presets presets;
    presets[3] = makeDump (4, "Plate", 3);
    PresetDatabase::SaveCache cache;
    PresetDatabase db (folder);
    ASSERT_TRUE (db.save (pcm91, presets, {}, &cache).written);

    // Same size, other bytes: not the file this writer left.
    const auto file = db.fileFor (pcm91);
    auto broken = bytesOf (file);
    // Overwriting one byte keeps the size equal, so a comparison of sizes would miss the change.
    // The text is unusable afterwards, which is why the save has to keep a copy.
    broken[broken.size() / 2] = '#';
    ASSERT_TRUE (file.replaceWithData (broken.data(), broken.size()));

    const auto saved = db.save (pcm91, presets, {}, &cache);
    ASSERT_TRUE (saved.written);
    ASSERT_TRUE (saved.keptCopy.existsAsFile());
    EXPECT_EQ (bytesOf (saved.keptCopy), broken);
}

TEST_F (PresetDatabaseFileTest, PostedSavesEndWithTheNewestStateOnDisk)
{
    // The number of programs identifies a state, so counting what is on disk tells which save came
    // last. The numbers rise from step to step because a save keeps programs that the file already
    // has; a smaller state would not lower the count.
    const auto state = [] (int programs)
    {
        PresetDatabase::Presets presets;
        for (int key = 0; key < programs; ++key)
            presets[key] = makeDump (1, "P", key);
        return presets;
    };
    const auto onDisk = [this]
    {
        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        PresetDatabase (folder).load (pcm91, presets, algorithms);
        return presets.size();
    };

    {
        zelvano::PresetDatabaseWriter writer (folder);
        // The save of 10 may still be waiting when 20 arrives, and is then replaced by it. The
        // number of results is therefore not checked for these two, only that each result was
        // written.
        writer.post (pcm91, state (10), {});
        writer.post (pcm91, state (20), {});
        // A save made on the caller's thread comes after every posted one.
        ASSERT_TRUE (writer.save (pcm91, state (25), {}).written);
        EXPECT_EQ (onDisk(), 25u);
        for (const auto& result : writer.takeResults())
            EXPECT_TRUE (result.written) << result.message;

        writer.post (pcm91, state (30), {});
        writer.waitUntilWritten();
        EXPECT_EQ (onDisk(), 30u);
        // There is no wait here on purpose: the end of the scope destroys the writer, which has to
        // write what is still waiting before it goes.
        writer.post (pcm91, state (40), {});
    } // closing writes what is posted
    EXPECT_EQ (onDisk(), 40u);

    // Saves of two files posted back to back both land: a waiting save is replaced only by a
    // newer one of its own file.
    {
        // The next choice in the device list is the next device ID and therefore another file,
        // Device_ID_1 instead of Device_ID_0.
        const PresetDatabase::Target otherId{ pcm91.model, pcm91.deviceIdChoice + 1, pcm91.pcm70Firmware };
        {
            zelvano::PresetDatabaseWriter writer (folder);
            writer.post (pcm91, state (45), {});
            writer.post (otherId, state (3), {});
            writer.waitUntilWritten();
            const auto results = writer.takeResults();
            // Two results show that neither post replaced the other, although the second may have
            // arrived while the first was still waiting.
            EXPECT_EQ (results.size(), 2u);
        }
        EXPECT_EQ (onDisk(), 45u);
        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        PresetDatabase (folder).load (otherId, presets, algorithms);
        EXPECT_EQ (presets.size(), 3u);
    }

    // A failed posted save comes back as a result.
    zelvano::PresetDatabaseWriter writer (folder);
    // The writer is constructed first and the folder replaced by a file afterwards, so the failure
    // happens during the posted write. The caller learns of it by taking the results.
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    writer.post (pcm91, state (5), {});
    writer.waitUntilWritten();
    const auto results = writer.takeResults();
    ASSERT_EQ (results.size(), 1u);
    EXPECT_FALSE (results[0].written);
    EXPECT_TRUE (results[0].message.startsWith ("Preset database ")) << results[0].message;
}

// A load through the cache gives what a plain load gives, into empty maps and into maps that hold
// entries already; the same text is not parsed again, and any change of the bytes (same size), the
// target or an unusable file is read anew.
TEST_F (PresetDatabaseFileTest, CachedLoadReadsWhatAPlainLoadReads)
{
    PresetDatabase database (folder);
    PresetDatabase::Presets presets{ { 3, makeDump (2, "Three", 3) }, { 7, makeDump (1, "Seven", 7) } };
    PresetDatabase::Algorithms algorithms{ { 20, { makeDef ("Page", "Learnt", 1, 0, 255) } } };
    ASSERT_TRUE (database.save (pcm91, presets, algorithms).written);

    // Takes both maps by value, so the uncached load works on copies and leaves the caller's maps
    // as they were.
    const auto plainLoad = [&] (PresetDatabase::Presets p, PresetDatabase::Algorithms a)
    {
        database.load (pcm91, p, a);
        return std::make_pair (p, a);
    };
    // Reduces a map to one comparable line with key, name and one value: the saved programs give
    // "3:Three:128,7:Seven:252". The value is there to catch an entry with the right name but
    // other contents.
    const auto names = [] (const PresetDatabase::Presets& p)
    {
        juce::StringArray n;
        for (const auto& [key, dump] : p)
            n.add (juce::String (key) + ":" + dump.name + ":" + juce::String (dump.type1[5]));
        return n.joinIntoString (",");
    };

    PresetDatabase::LoadCache cache;
    // Key 7 is also in the file and has to be replaced by the load, while key 9 is not and has to
    // stay. Both loads must agree on "3:Three:128,7:Seven:252,9:Nine:314".
    const PresetDatabase::Presets held{ { 7, makeDump (4, "Held", 70) }, { 9, makeDump (4, "Nine", 9) } };
    for (int round = 0; round < 2; ++round) // the second round comes from the cache
    {
        SCOPED_TRACE (round);
        for (const auto& before : { PresetDatabase::Presets{}, held })
        {
            PresetDatabase::Presets p = before;
            PresetDatabase::Algorithms a;
            const auto result = database.load (pcm91, p, a, &cache);
            EXPECT_EQ (result.outcome, PresetDatabase::LoadOutcome::loaded);
            // Counts the programs that came from the file, not those in the map, which holds three
            // when the load starts from the held entries.
            EXPECT_EQ (result.presetsRead, 2);
            const auto expected = plainLoad (before, {});
            EXPECT_EQ (names (p), names (expected.first));
            ASSERT_EQ (a.count (20), 1u);
            EXPECT_EQ (a.at (20).front().name, "Learnt");
        }
        // The cache keeps the file's own entries. If key 9 slipped in from the caller's map, later
        // loads would hand it to others.
        EXPECT_EQ (cache.presets.size(), 2u);
    }

    // The same size, other bytes: read anew.
    const auto file = database.fileFor (pcm91);
    auto text = file.loadFileAsString();
    // Makes sure that the replacement below has something to replace; otherwise the file would
    // stay the same and the reread would not be tested.
    ASSERT_TRUE (text.contains ("Seven"));
    ASSERT_TRUE (file.replaceWithText (text.replace ("Seven", "Sev3n")));
    PresetDatabase::Presets p;
    PresetDatabase::Algorithms a;
    database.load (pcm91, p, a, &cache);
    EXPECT_EQ (p.at (7).name, "Sev3n");

    // Another target reading the same folder is not handed this one's entries.
    const Target otherModel{ zelvano::modelPCM90, 1, 3 };
    PresetDatabase::Presets other;
    database.load (otherModel, other, a, &cache);
    EXPECT_TRUE (other.empty());

    // An unusable file leaves nothing in the cache and nothing in the maps.
    ASSERT_TRUE (file.replaceWithText ("not a database"));
    PresetDatabase::Presets none;
    const auto unusable = database.load (pcm91, none, a, &cache);
    EXPECT_EQ (unusable.outcome, PresetDatabase::LoadOutcome::unusable);
    EXPECT_TRUE (none.empty());
    // The cache still held the entries of the last good read. They have to go, or a later load
    // could pass them off as the content of a file that no longer has them.
    EXPECT_TRUE (cache.presets.empty());
    EXPECT_TRUE (cache.text.isEmpty());
}

//==============================================================================
// Several editors, one file: what a save takes from the file, entries the reader cannot place,
// links whose target is missing and a lock held by another editor.

TEST_F (PresetDatabaseFileTest, SaveTakesTheEditorsEditsAndEverythingElseFromTheFile)
{
    PresetDatabase db (folder);
    const PresetDatabase::Presets file{ { 1, makeDump (1, "File one", 1) },
                                        { 2, makeDump (2, "File two", 2) },
                                        { 4, makeDump (4, "File four", 4) } };
    const PresetDatabase::Algorithms fileLists{ { 20, { makeDef ("File", "Twenty", 1, 0, 10) } } };
    ASSERT_TRUE (db.save (pcm91, file, fileLists).written);

    // The four keys cover the cases of the merge: 1 is edited, 2 is held but out of date, 3 is
    // unknown to the file and 4 is missing here. The seeds differ from the file's as well, so the
    // contents differ along with the names.
    const PresetDatabase::Presets held{ { 1, makeDump (1, "Mine one", 11) },
                                        { 2, makeDump (2, "Stale two", 12) },
                                        { 3, makeDump (3, "Mine three", 13) } };
    const PresetDatabase::Algorithms heldLists{ { 20, { makeDef ("Mine", "Twenty", 1, 0, 10) } },
                                                { 21, { makeDef ("Mine", "Twenty-one", 1, 0, 10) } } };
    // The first set holds program keys, the second algorithm ids. List 20 is held but not in the
    // set, so the file's version has to win.
    const PresetDatabase::Edits edits{ { 1 }, { 21 } };
    PresetDatabase::SaveCache cache;
    const auto result = db.save (pcm91, held, heldLists, &cache, &edits);
    ASSERT_TRUE (result.written) << result.message;

    PresetDatabase::Presets disk;
    PresetDatabase::Algorithms diskLists;
    db.load (pcm91, disk, diskLists);
    ASSERT_EQ (disk.size(), 4u);
    EXPECT_EQ (disk.at (1).name, "Mine one");   // edited
    EXPECT_EQ (disk.at (2).name, "File two");   // not edited: the file's
    EXPECT_EQ (disk.at (3).name, "Mine three"); // the file had none
    EXPECT_EQ (disk.at (4).name, "File four");  // the editor had none
    EXPECT_EQ (diskLists.at (20).at (0).page, "File");
    EXPECT_EQ (diskLists.at (21).at (0).name, "Twenty-one");

    // What the editor should take: the file's entries where it held something else or nothing.
    ASSERT_EQ (result.fromFile.size(), 2u);
    EXPECT_EQ (result.fromFile.at (2).name, "File two");
    EXPECT_EQ (result.fromFile.at (4).name, "File four");
    ASSERT_EQ (result.algorithmsFromFile.size(), 1u);
    EXPECT_EQ (result.algorithmsFromFile.at (20).at (0).page, "File");

    // The file still holds what this save left: the next one (without reading it) merges the same.
    const auto again = db.save (pcm91, held, heldLists, &cache, &edits);
    ASSERT_TRUE (again.written);
    EXPECT_EQ (again.fromFile.size(), 2u);
    PresetDatabase::Presets reread;
    db.load (pcm91, reread, diskLists);
    EXPECT_EQ (reread.at (2).name, "File two");
    EXPECT_EQ (reread.at (4).name, "File four");
}

// An entry that the reader cannot place is carried along as unplaced and written back, so a save
// does not drop it. The reports have to stay the same from save to save, which also rules out
// entries being written twice.
TEST_F (PresetDatabaseFileTest, EntriesTheReaderCannotPlaceAreReportedAndWrittenBackByEverySave)
{
    struct Case
    {
        const char* what;
        const char* presets;    // elements after the placed programs
        const char* algorithms; // elements after the placed list
        const char* message;    // after the file name
    };
    // The message gives the number of entries and names the first. In the last case four elements
    // among the presets and one list make 5, and key -1 is named. Algorithm 22 is a valid id, but
    // its one definition has an offset out of range, so nothing usable is left of the list.
    const Case cases[] = {
        { "program key 7000", R"({"key": 7000, "algorithm": 3, "name": "Beyond"})", "",
          ": 1 entry could not be placed (program key 7000) - it stays in the file" },
        { "list of algorithm 300", "",
          R"({"id": 300, "parameters": [{"page": "P", "name": "N", "type": 1, "offset": 1, "maximum": 10}]})",
          ": 1 entry could not be placed (the list of algorithm 300) - it stays in the file" },
        { "list without a usable definition", "",
          R"({"id": 22, "parameters": [{"page": "P", "name": "Far", "type": 1, "offset": 300, "maximum": 10}]})",
          ": 1 entry could not be placed (the list of algorithm 22) - it stays in the file" },
        { "several", R"({"key": -1, "name": "Minus"}, {"name": "No key"}, 12, "text")",
          R"({"id": -4, "parameters": [{"page": "P", "name": "N", "type": 1, "offset": 1, "maximum": 10}]})",
          ": 5 entries could not be placed (program key -1 and others) - they stay in the file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        root.deleteRecursively();
        PresetDatabase db (folder);
        const auto file = db.fileFor (pcm91);

        PresetDatabase::Presets placed;
        for (int key = 0; key < 59; ++key)
            placed[key] = makeDump (key % 15, "Placed", key);
        const PresetDatabase::Algorithms lists{ { 20, { makeDef ("Page", "Row", 1, 0, 10) } } };
        auto text = PresetDatabase::toText (pcm91, placed, lists);
        // The extra elements go in behind the last program, where its type2 array, its object and
        // the presets array close just before the algorithms. With no extra elements the step is
        // skipped, because the added comma would leave invalid JSON.
        if (juce::String (c.presets).isNotEmpty())
            text = text.replace (R"(]}], "algorithms": [)",
                                 juce::String (R"(]}, )") + c.presets + R"(], "algorithms": [)");
        // Here the anchor is the end of the whole text: the last definition, its list, its entry,
        // the algorithms array and the outer object close in that order. The new entry goes in
        // before the array closes.
        if (juce::String (c.algorithms).isNotEmpty())
            text = text.replace (R"(}]}]})", juce::String (R"(}]}, )") + c.algorithms + "]}");
        ASSERT_TRUE (file.replaceWithText (text));

        PresetDatabase::Presets presets;
        PresetDatabase::Algorithms algorithms;
        const auto first = db.load (pcm91, presets, algorithms);
        ASSERT_EQ (first.outcome, PresetDatabase::LoadOutcome::loaded);
        EXPECT_EQ (first.presetsRead, 59);
        EXPECT_EQ (first.message, "Preset database " + file.getFileName() + c.message);

        // An edit, saved twice by one writer (the second without reading the file again), then by
        // a writer that reads it afresh: the entries are there after each.
        presets[3].name = "Edited";
        const PresetDatabase::Edits edits{ { 3 }, {} };
        PresetDatabase::SaveCache cache;
        // The first round fills the cache, the second saves with it, and the null pointer makes
        // the third round work without one. All three have to carry the unplaced entries along.
        for (auto* useCache : { &cache, &cache, static_cast<PresetDatabase::SaveCache*> (nullptr) })
        {
            ASSERT_TRUE (db.save (pcm91, presets, algorithms, useCache, &edits).written);
            PresetDatabase::Presets reread;
            PresetDatabase::Algorithms rereadLists;
            const auto again = db.load (pcm91, reread, rereadLists);
            EXPECT_EQ (again.message, first.message);
            EXPECT_EQ (again.unplaced.presets, first.unplaced.presets);
            EXPECT_EQ (again.unplaced.algorithms, first.unplaced.algorithms);
            EXPECT_EQ (reread.size(), 59u);
            EXPECT_EQ (reread.at (3).name, "Edited");
            // Writing the reread maps and the unplaced entries again gives the file's exact text,
            // so a load together with its unplaced part loses nothing.
            EXPECT_EQ (file.loadFileAsString(), PresetDatabase::toText (pcm91, reread, rereadLists, again.unplaced));
        }
        // The extra elements are spelt with the same spacing as the writer uses, so a plain search
        // still finds them after the rewrites.
        EXPECT_TRUE (file.loadFileAsString().contains (c.presets));
        EXPECT_TRUE (file.loadFileAsString().contains (c.algorithms));
    }
}

// A link whose target is missing must not be taken for a missing file. That would seed a new
// database or put a plain file in place of the link, and the real one would be cut off once its
// folder returns.
TEST_F (PresetDatabaseFileTest, ADanglingLinkIsNeitherReadAsEmptyNorReplaced)
{
    // The database kept in a synced folder that is not mounted; an older file could seed one.
    PresetDatabase db (folder);
    const auto link = db.fileFor (pcm91);
    const auto target = root.getChildFile ("unmounted").getChildFile ("PCM91_Device_ID_0_Presets.json");
    // symlink does not need its target to exist, and the directory named "unmounted" is
    // deliberately not created. The link itself goes straight into the database folder, which is
    // there because the database was constructed first.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    PresetDatabase::Presets seed{ { 5, makeDump (2, "Seeded", 5) } };
    ASSERT_TRUE (
        folder.getChildFile ("PCM91_Factory_Presets.json").replaceWithText (PresetDatabase::toText (pcm91, seed, {})));

    PresetDatabase::Presets presets{ { 1, makeDump (1, "Held", 1) } };
    PresetDatabase::Algorithms algorithms;
    const auto loaded = db.load (pcm91, presets, algorithms);
    EXPECT_EQ (loaded.outcome, PresetDatabase::LoadOutcome::danglingLink);
    EXPECT_EQ (loaded.message, "Preset database PCM91_Device_ID_0_Presets.json links to " + target.getFullPathName()
                                   + ", which is missing - programs are kept in memory only");
    EXPECT_FALSE (loaded.seededFromOlderFile);
    EXPECT_EQ (presets.size(), 1u); // what is held stays, and nothing was seeded

    const auto saved = db.save (pcm91, presets, algorithms);
    EXPECT_FALSE (saved.written);
    EXPECT_EQ (saved.message, "Preset database PCM91_Device_ID_0_Presets.json not saved - its link target "
                                  + target.getFullPathName() + " is missing; programs are kept in memory only");
    // The failed save must leave the link pointing where it did, and must not create the missing
    // file or its directory. Either would occupy the place where the real folder is to appear.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), target);
    EXPECT_FALSE (target.exists());
    EXPECT_FALSE (target.getParentDirectory().exists());

    // Once the folder is back, the link reads as the file it points to.
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText (PresetDatabase::toText (pcm91, seed, {})));
    PresetDatabase::Presets back;
    EXPECT_EQ (db.load (pcm91, back, algorithms).outcome, PresetDatabase::LoadOutcome::loaded);
    EXPECT_EQ (back.at (5).name, "Seeded");

    // ...and a save writes through it: the link stays a link, its target holds both programs.
    ASSERT_TRUE (db.save (pcm91, presets, algorithms).written);
    EXPECT_TRUE (link.isSymbolicLink());
    PresetDatabase::Presets through;
    // Reads the target directly and not through the link, which proves that the data went to the
    // real file.
    PresetDatabase::fromText (target.loadFileAsString(), pcm91, through, algorithms);
    EXPECT_EQ (through.size(), 2u);
}

// Writing without the lock could overwrite what another editor is saving, so a save that does not
// get it reports that and leaves the file alone.
TEST_F (PresetDatabaseFileTest, ASaveWaitsBoundedForAnotherEditorsLockAndWritesNothingWithoutIt)
{
    PresetDatabase::Presets before{ { 1, makeDump (1, "Before", 1) } };
    // The second argument limits how long a save waits for the lock. With 0 it gives up at once,
    // which keeps the test fast.
    PresetDatabase db (folder, 0);
    ASSERT_TRUE (db.save (pcm91, before, {}).written);
    const auto file = db.fileFor (pcm91);
    const auto original = bytesOf (file);

    PresetDatabase::Presets after{ { 1, makeDump (1, "After", 2) } };
    {
        storage::FileLock other (file, 0);
        ASSERT_TRUE (other.isHeld());
        const auto refused = db.save (pcm91, after, {});
        EXPECT_FALSE (refused.written);
        EXPECT_EQ (refused.message, "Preset database PCM91_Device_ID_0_Presets.json not saved - held by another "
                                    "editor; kept for the next save");
        EXPECT_EQ (bytesOf (file), original);
    }
    // No edits are passed, so the held program replaces the file's program with the same key.
    ASSERT_TRUE (db.save (pcm91, after, {}).written);
    PresetDatabase::Presets disk;
    PresetDatabase::Algorithms algorithms;
    db.load (pcm91, disk, algorithms);
    EXPECT_EQ (disk.at (1).name, "After");
}
