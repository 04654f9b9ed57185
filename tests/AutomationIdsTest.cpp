/*
 * Checks how parameter definitions become automation ids, display names and ranges. The early
 * tests feed hand-made definitions through the token, name, variant and list functions; the later
 * ones build the full built-in list and check its row count, ranges, uniqueness and hashes, then
 * compare it with golden text files. An id is made from the model, variant, kind, type, offset and
 * sanitised text, and when two definitions give the same id the list keeps the first. The family
 * table ties the later tests together, since it maps id prefixes to golden files.
 */
#include <gtest/gtest.h>

#include "model/AutomationIds.h"
#include "model/PCM80Parameters.h"
#include "model/PCM90Parameters.h"

#include <map>
#include <set>

using namespace zelvano;

using zelvano::ParamDef;

namespace
{
ParamDef def (const char* page, const char* name, int offset = 0, int min = 0, int max = 100, int kind = 0,
              int type = 1)
{
    ParamDef d;
    d.page = page;
    d.name = name;
    d.offset = offset;
    d.min = min;
    d.max = max;
    d.kind = kind;
    d.type = type;
    return d;
}

// One tab-separated golden row. Default and display name are part of it, so changing either one
// fails the golden test even when the id stays the same.
juce::String goldenLine (const zelvano::AutomationParameter& p)
{
    return p.id + "\t" + juce::String (p.min) + "\t" + juce::String (p.max) + "\t" + juce::String (p.defaultValue)
           + "\t" + p.name;
}

// One golden file per model family, so a family joining the list leaves the others' files untouched.
struct GoldenFamily
{
    const char* file;
    // Each prefix keeps its closing underscore, so "m1_" cannot match an id that starts with
    // "m10_".
    std::initializer_list<const char*> prefixes;
};

// The order matters: BuiltInSetsListEveryDefinition takes entry 1 as the PCM 80..91 family. A
// model whose prefix is in no entry is not compared with any golden file.
const GoldenFamily goldenFamilies[] = {
    { "automation_ids_pcm70.txt", { "m1_" } },
    { "automation_ids_pcm80_91.txt", { "m2_", "m3_", "m4_", "m5_" } },
    { "automation_ids_pcm92_96.txt", { "m6_", "m7_" } },
};

bool inFamily (const GoldenFamily& family, const juce::String& id)
{
    for (auto* prefix : family.prefixes)
        if (id.startsWith (prefix))
            return true;
    return false;
}
} // namespace

TEST (AutomationIds, TokenText)
{
    struct Case
    {
        int model, variant, kind, type, offset;
        const char* page;
        const char* name;
        const char* id;
    };
    // Page and name are joined with an underscore before runs of other characters collapse: " LFO
    // / Env" and "..Mix.." give "_lfo_env_mix_", with one underscore at the join. The numeric part
    // ends in its own underscore, which does not take part in the collapsing, so that id has
    // "o0__lfo" and empty texts end in "o0__".
    const Case cases[] = {
        { 5, 3, 0, 1, 12, "Rvb Time", "Low RT (x0.1)", "m5_a3_k0_t1_o12_rvb_time_low_rt_x0_1_" },
        { 2, -1, 0, 1, 16, "Rvb Design", "Size", "m2_a-1_k0_t1_o16_rvb_design_size" },
        { 3, -1, 1, 0, 0, "Adjust", "ADJUST", "m3_a-1_k1_t0_o0_adjust_adjust" },
        { 5, 8, 0, 1, 11, "Envelopes", "EnvL+R", "m5_a8_k0_t1_o11_envelopes_envl_r" },
        { 4, 0, 0, 1, 0, " LFO / Env", "..Mix..", "m4_a0_k0_t1_o0__lfo_env_mix_" },
        { 6, 11, 3, 4, 55, "Page", "A__B", "m6_a11_k3_t4_o55_page_a_b" },
        { 1, 14, 0, 1, 36, "Feedback", "3.6  V6 FDBK", "m1_a14_k0_t1_o36_feedback_3_6_v6_fdbk" },
        { 9, 0, 0, 1, 0, "", "", "m9_a0_k0_t1_o0__" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmAutomation::automationToken (c.model, c.variant, c.kind, c.type, c.offset, c.page, c.name), c.id);

    // Cut after 48 characters of sanitised text.
    const auto longName = juce::String::repeatedString ("abcdefgh", 8);
    // The page and separator, "p_", use two of the 48 characters, which leaves 46 of the 64
    // letters.
    const auto id = pcmAutomation::automationToken (5, 1, 0, 1, 2, "P", longName);
    EXPECT_EQ (id, "m5_a1_k0_t1_o2_p_" + longName.substring (0, 46));

    // Letters outside ASCII stay (the platform's letter class decides); symbols do not.
    const auto text = juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x80\x99");
    // Only the start, the end and the absence of double underscores are checked, because the
    // middle may differ between platforms. The space and the symbol after it collapse into one
    // final underscore.
    const auto accented = pcmAutomation::automationToken (5, 1, 0, 1, 2, "P", text);
    EXPECT_TRUE (accented.startsWith ("m5_a1_k0_t1_o2_p_"));
    EXPECT_TRUE (accented.endsWith ("_"));
    EXPECT_FALSE (accented.contains ("__"));
}

TEST (AutomationIds, DisplayNames)
{
    // The variant is padded to two digits but never cut: 3 gives A03, 100 gives A100 and -1 stays
    // A-1. Model numbers 0 and 8 fall back to plain "PCM". Unlike ids, names keep double spaces
    // and punctuation.
    EXPECT_EQ (pcmAutomation::automationName (2, -1, "Rvb Time", "Low RT"), "PCM80 A-1 Rvb Time Low RT");
    EXPECT_EQ (pcmAutomation::automationName (5, 3, "Time", "Mid RT"), "PCM91 A03 Time Mid RT");
    EXPECT_EQ (pcmAutomation::automationName (4, 14, "Custom", "ADJUST"), "PCM90 A14 Custom ADJUST");
    EXPECT_EQ (pcmAutomation::automationName (0, 0, "P", "N"), "PCM A00 P N");
    EXPECT_EQ (pcmAutomation::automationName (8, 100, "P", "N"), "PCM A100 P N");
    EXPECT_EQ (pcmAutomation::automationName (7, 1, "Controls", "Mix  (x)"), "PCM96 A01 Controls Mix  (x)");

    const auto longName = juce::String::repeatedString ("n", 120);
    const auto name = pcmAutomation::automationName (5, 1, "Page", longName);
    // The 15 characters of "PCM91 A01 Page " leave room for 85 of the 120 letters.
    EXPECT_EQ (name.length(), 100);
    EXPECT_TRUE (name.startsWith ("PCM91 A01 Page nnn"));
}

TEST (AutomationIds, VariantOfADefinition)
{
    const std::array<int, 4> machines{ 3, 5, 7, 11 };
    struct Case
    {
        int model, algorithm, type, variant;
    };
    // Models 1, 4 and 5 pass the algorithm through, while 2 and 3 give -1 whatever it is. Models 6
    // and 7 ignore it and use types 1 to 4 to pick a machine: type 4 takes the fourth entry, 11,
    // and types 0 and 5 give -1.
    const Case cases[] = {
        { 1, 12, 1, 12 }, { 2, 4, 1, -1 }, { 3, 4, 0, -1 }, { 4, 2, 1, 2 },  { 5, 14, 0, 14 }, { 5, -1, 1, -1 },
        { 6, 9, 1, 3 },   { 6, 9, 4, 11 }, { 7, 9, 2, 5 },  { 7, 9, 0, -1 }, { 6, 9, 5, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pcmAutomation::variantFor (c.model, c.algorithm, machines, def ("P", "N", 0, 0, 1, 0, c.type)),
                   c.variant)
            << c.model << " type " << c.type;

    EXPECT_EQ (pcmAutomation::automationIdFor (6, 0, machines, def ("Controls", "Mix", 48, 0, 127, 3, 2)),
               "m6_a5_k3_t2_o48_controls_mix");
    EXPECT_EQ (pcmAutomation::automationIdFor (3, 7, machines, def ("Levels", "Voice 1", 50)),
               "m3_a-1_k0_t1_o50_levels_voice_1");
}

TEST (AutomationIds, ListWalkFirstIdWins)
{
    // The two names differ only in their last letter, past the 48-character cut, so they share an
    // id within one batch. Both are named locals because def receives raw pointers into them.
    const auto longA = "Name " + juce::String::repeatedString ("x", 60) + " A";
    const auto longB = "Name " + juce::String::repeatedString ("x", 60) + " B";
    std::vector<pcmAutomation::Batch> batches{
        { 5,
          1,
          { def ("P", longA.toRawUTF8(), 3, 0, 127), def ("P", longB.toRawUTF8(), 3, 0, 1),
            def ("P", "Other", 4, 10, 20) } },
        { 5, 2, { def ("P", longA.toRawUTF8(), 3, 0, 1) } },
        { 2, -1, { def ("P", "Mix", 0, 5, 6), def ("P", "Mix", 0, 0, 7) } },
    };
    const auto list = pcmAutomation::createAutomationParameterList (batches);
    // Six definitions go in and two are dropped: longB behind longA, and the second "Mix" behind
    // the first. The longA of batch 2 stays, since its variant gives it another id.
    ASSERT_EQ (list.size(), 4u);
    EXPECT_EQ (list[0].max, 127);
    EXPECT_EQ (list[0].defaultValue, 63);
    EXPECT_TRUE (list[0].name.endsWith (" A"));
    EXPECT_EQ (list[1].defaultValue, 15);
    EXPECT_EQ (list[2].id.substring (0, 6), "m5_a2_");
    EXPECT_EQ (list[2].defaultValue, 0); // range 0..1
    EXPECT_EQ (list[3].min, 5);
    EXPECT_EQ (list[3].max, 6);
    EXPECT_EQ (list[3].defaultValue, 5);
}

TEST (AutomationIds, BuiltInSetsListEveryDefinition)
{
    // Inside one batch the built-in rows of the PCM 80..91 never share an id, so every row is listed.
    size_t expected = 0;
    for (int model = zelvano::modelPCM80; model <= zelvano::modelPCM91; ++model)
        for (const auto& b : pcmAutomation::batchesForModel (model))
            expected += b.definitions.size();
    // The total is 138 + 327 + 1090 = 1555. Writing it out catches rows missing from the batches
    // themselves, which comparing the list with the batches could miss. Adding or removing a
    // built-in row means changing this sum.
    EXPECT_EQ (expected, 69u * 2 + (63 + 45 + 68 + 69 + 82) + (63 + 901 + 14 * 9));

    const auto list = pcmAutomation::createAutomationParameterList();
    size_t pcm80To91 = 0;
    for (const auto& p : list)
        if (inFamily (goldenFamilies[1], p.id))
            ++pcm80To91;
    EXPECT_EQ (pcm80To91, expected);

    EXPECT_EQ (pcmAutomation::batchesForModel (zelvano::modelPCM90).size(), 5u);
    EXPECT_EQ (pcmAutomation::batchesForModel (zelvano::modelPCM91).size(), 15u);
    EXPECT_TRUE (pcmAutomation::batchesForModel (0).empty());
    EXPECT_TRUE (pcmAutomation::batchesForModel (8).empty());

    for (const auto& p : list)
    {
        EXPECT_LT (p.min, p.max) << p.id; // a host parameter needs a real range
        // The midpoint rounds towards min: 10..20 gives 15, and -5..0 gives -3.
        EXPECT_EQ (p.defaultValue, p.min + (p.max - p.min) / 2);
    }
}

TEST (AutomationIds, NoDuplicateIdsAndNoHostHashCollisions)
{
    // The VST3 wrapper keys parameters by the id's hash with the top bit cleared and silently
    // overwrites on a collision, so the whole list must hash apart, also from the wrapper's own ids.
    const auto list = pcmAutomation::createAutomationParameterList();
    ASSERT_FALSE (list.empty());
    std::set<juce::String> ids;
    std::map<juce::uint32, juce::String> hashes;
    hashes[0x70727374] = "(preset parameter)";
    hashes[0x62797073] = "(bypass parameter)";
    for (const auto& p : list)
    {
        EXPECT_TRUE (ids.insert (p.id).second) << "duplicate id " << p.id;
        // The cast comes first because hashCode returns a signed int; the mask then clears the top
        // bit.
        const auto hash = (juce::uint32) p.id.hashCode() & 0x7fffffffu;
        // emplace leaves an existing entry alone, so on a collision it->second still names the
        // earlier id.
        const auto [it, inserted] = hashes.emplace (hash, p.id);
        EXPECT_TRUE (inserted) << p.id << " collides with " << it->second;
    }
}

TEST (AutomationIds, GoldenListsPerFamily)
{
    // Host projects store these ids and ranges: a change here breaks users' saved automation.
    // After a deliberate change, regenerate with ZELVANO_UPDATE_GOLDEN=1.
    const auto all = pcmAutomation::createAutomationParameterList();
    for (const auto& family : goldenFamilies)
    {
        SCOPED_TRACE (family.file);
        const juce::File golden (juce::String (ZELVANO_TEST_DATA) + "/" + family.file);

        juce::StringArray actual;
        for (const auto& p : all)
            if (inFamily (family, p.id))
                actual.add (goldenLine (p));
        ASSERT_FALSE (actual.isEmpty());

        if (juce::SystemStats::getEnvironmentVariable ("ZELVANO_UPDATE_GOLDEN", {}) == "1")
        {
            // Written without a byte-order mark and with "\n" on every platform. The test then
            // reads the file back and compares it, so an updating run checks what it wrote.
            ASSERT_TRUE (golden.replaceWithText (actual.joinIntoString ("\n") + "\n", false, false, "\n"));
        }

        ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
        juce::StringArray expected;
        expected.addLines (golden.loadFileAsString());
        expected.removeEmptyStrings();

        // Rows are compared in order, so a moved row fails too. The shared length goes first to
        // report the first differing line; the size check then catches rows added or missing at
        // the end.
        const int common = juce::jmin (expected.size(), actual.size());
        for (int i = 0; i < common; ++i)
            ASSERT_EQ (actual[i], expected[i]) << "line " << (i + 1);
        EXPECT_EQ (actual.size(), expected.size());
    }
}
