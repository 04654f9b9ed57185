/*
 * Builds the parameter list of one PCM 70 program type and firmware. The blocks from blocksFor are
 * expanded into plain rows of number, name and page; each row then needs a Spec for the firmware,
 * which supplies its range, or it is dropped. The thirty patch rows are added last without a Spec
 * lookup, so they appear for any program type.
 */
#include "model/PCM70Parameters.h"

#include "model/ModelCatalogue.h"
#include "protocol/PCM70Spec.h"

namespace zelvano
{
namespace
{

// An intermediate row without a range. The page pointer is not owned and refers to a literal or to
// the block's own text.
struct Row
{
    int number;
    juce::String name;
    const char* page;
};

// Appends the block's rows in display order and does not look for duplicates, so the blocks of one
// type must not overlap in parameter numbers.
void expand (const pcm70Rows::Block& block, std::vector<Row>& rows)
{
    using pcm70Rows::BlockKind;
    const int b = block.first;
    const auto voice = [] (int v, const char* suffix) { return "V" + juce::String (v) + suffix; };

    switch (block.kind)
    {
    case BlockKind::single:
        rows.push_back ({ b, block.name, block.page });
        break;

    // Uses fixed numbers from 10 and ignores block.first, as reverbTime does; a type that lists
    // both would get the same numbers twice.
    case BlockKind::levels:
        rows.push_back ({ 10, "LVL MST", "Levels" });
        for (int v = 1; v <= 6; ++v)
            rows.push_back ({ 10 + v, voice (v, " LVL"), "Levels" });
        break;

    case BlockKind::panning:
        rows.push_back ({ b, "PAN MST", "Panning" });
        for (int v = 1; v <= 6; ++v)
            rows.push_back ({ b + v, voice (v, " PAN"), "Panning" });
        break;

    case BlockKind::reverbTime:
    {
        static const char* const names[] = { "RT LOW", "RT MID", "XOVER", "RT HC", "RTL STOP", "RTM STOP" };
        for (int i = 0; i < 6; ++i)
            rows.push_back ({ 10 + i, names[i], "Reverb Time" });
        break;
    }

    case BlockKind::reverbDesign:
    {
        static const char* const names[] = { "DIFFUSION", "ATTACK", "DEFINITION" };
        for (int i = 0; i < 3; ++i)
            rows.push_back ({ b + i, names[i], "Reverb Design" });
        break;
    }

    case BlockKind::reflectionLevels:
    {
        static const char* const names[] = { "L1 RFL (DB)", "L2 RFL (DB)", "L3 RFL (DB)",
                                             "R1 RFL (DB)", "R2 RFL (DB)", "R3 RFL (DB)" };
        rows.push_back ({ b, "REFL LVL MST", "Reflection Level" });
        // Four voices give L1..L3 and R1. The second limit keeps the index within the six names.
        for (int i = 0; i < block.voices && i < 6; ++i)
            rows.push_back ({ b + 1 + i, names[i], "Reflection Level" });
        break;
    }

    case BlockKind::reflectionDelays:
    {
        static const char* const names[] = { "L1 RFL (MS)", "L2 RFL (MS)", "L3 RFL (MS)",
                                             "R1 RFL (MS)", "R2 RFL (MS)", "R3 RFL (MS)" };
        rows.push_back ({ b, "REFL DLY MST", "Reflection Delay" });
        for (int i = 0; i < 6; ++i)
            rows.push_back ({ b + 1 + i, names[i], "Reflection Delay" });
        break;
    }

    case BlockKind::voices:
        rows.push_back ({ b, block.name, block.page });
        for (int v = 1; v <= 6; ++v)
            rows.push_back ({ b + v, voice (v, block.suffix), block.page });
        break;
    }
}

ParamDef makeRow (int number, const juce::String& name, const char* page, int min, int max)
{
    ParamDef d;
    d.page = page;
    d.name = pcm70Caption (number, name);
    d.type = 1;
    d.offset = number;
    d.kind = kindSysEx;
    d.min = min;
    d.max = max;
    return d;
}

} // namespace

juce::String pcm70Caption (int number, const juce::String& name)
{
    return juce::String (number / 10) + "." + juce::String (number % 10) + "  " + name;
}

bool pcm70StartsInTempo (int programType, const juce::String& page, int max)
{
    // A maximum of 524 marks the ranges that the display code words as 24ths of a beat when they
    // start at 500.
    return (programType == 11 || programType == 12 || programType == 13) && page == "Delay" && max == 524;
}

std::vector<ParamDef> makePCM70Parameters (int programType, int firmware)
{
    std::vector<ParamDef> definitions;
    definitions.reserve (90);

    std::vector<Row> rows{ { 0, "MIX", "Controls" }, { 1, "FX ADJ", "Controls" }, { 2, "SOFT KNOB", "Controls" } };
    const auto list = pcm70Rows::blocksFor (programType);
    for (int i = 0; i < list.count; ++i)
        expand (list.blocks[i], rows);

    for (const auto& row : rows)
    {
        const auto* spec = pcm70Display::spec (programType, row.number, firmware);
        // A block may list a parameter that this firmware does not describe; it is left out here.
        if (spec == nullptr)
            continue;
        auto d = makeRow (row.number, row.name, row.page, spec->min, spec->max);
        // Reads the page and maximum from d, so it has to follow makeRow.
        d.tempo = pcm70StartsInTempo (programType, d.page, d.max);
        definitions.push_back (std::move (d));
    }

    // The same limits as in patchSource of the display code; change both together, or the last
    // source is mislabelled.
    const int sourceMax = pcm70::firmwareFrom (firmware) == pcm70::firmware2 ? 69 : 70;
    for (int p = 1; p <= 10; ++p)
    {
        const auto patch = "PATCH " + juce::String (p);
        // Patch p owns three numbers ten apart: patch 1 has 60, 70 and 80, patch 10 has 69, 79 and
        // 89.
        definitions.push_back (makeRow (59 + p, patch + " SOURCE", "Patch Sources", 0, sourceMax));
        definitions.push_back (makeRow (69 + p, patch + " DESTINATION", "Patch Destinations", 0, 59));
        definitions.push_back (makeRow (79 + p, patch + " SCALE", "Patch Scaling", 0, 255));
    }
    return definitions;
}

} // namespace zelvano
