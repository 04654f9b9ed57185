/*
 * Turns a model number, a catalogue or a definition list into display texts, keeping no state
 * between calls. Three model families steer the branches: the PCM 92/96 soft row, the PCM 70 with
 * factory counts that depend on firmware, and the other models with fifty programs a bank. An
 * item's position carries its meaning, since combo ids follow the index, so inserting or
 * reordering items shifts what a selection stands for. Page names tie pagesInOrder, firstPage and
 * rowsOfPage together and are matched exactly, including case.
 */
#include "model/ProgramLists.h"

namespace zelvano::programLists
{
namespace
{
bool isSoftRow (int model)
{
    return model == modelPCM92 || model == modelPCM96;
}

// With count 4 and the tail REGISTER the result is P0, P1, P2, P3, REGISTER, so the register bank
// sits at index 4, right behind the last factory bank.
juce::StringArray factoryBanksThen (int count, std::initializer_list<const char*> tail)
{
    juce::StringArray items;
    for (int i = 0; i < count; ++i)
        items.add ("P" + juce::String (i));
    for (auto* t : tail)
        items.add (t);
    return items;
}
} // namespace

juce::StringArray bankItems (int model)
{
    switch (model)
    {
    case modelPCM70:
        return factoryBanksThen (7, { "REGISTER" });
    case modelPCM80:
        return factoryBanksThen (4, { "REGISTER" });
    case modelPCM81:
        return factoryBanksThen (6, { "REGISTER" });
    case modelPCM90:
        return factoryBanksThen (5, { "R0", "R1" });
    case modelPCM91:
        return factoryBanksThen (9, { "REGISTER" });
    default:
        break;
    }

    juce::StringArray items;
    // A bank without a row is skipped, not left blank, so the items after it move up one index.
    for (int i = 0; i < ModelCatalogue::softRowBankCount (model); ++i)
        if (auto* row = softRowBank (i))
            items.add (row->name);
    return items;
}

juce::StringArray programItems (const ModelCatalogue& catalogue, const StoredName& storedName)
{
    juce::StringArray items;
    const int model = catalogue.model;
    const int bank = catalogue.bank;

    if (isSoftRow (model))
    {
        for (int i = 0; i < 128; ++i)
            items.add (juce::String (i).paddedLeft ('0', 3) + " - USER PRESET");
        return items;
    }

    // The range check also guards the index into the counts below. Bank 7, the REGISTER item,
    // falls through to the fifty stored programs.
    if (model == modelPCM70 && bank >= 0 && bank <= 6)
    {
        const auto firmware = pcm70::firmwareFrom (catalogue.pcm70Firmware);
        const int count = pcm70::factoryCounts (firmware)[(size_t) bank];
        for (int p = 0; p < count; ++p)
            items.add (juce::String (bank) + "." + juce::String (p) + " - " + pcm70::factoryName (firmware, bank, p));
        return items;
    }

    const bool factoryBank = model != modelPCM70 && bank >= 0 && bank < catalogue.factoryBankCount();
    for (int p = 0; p < 50; ++p)
    {
        juce::String name;
        if (factoryBank)
        {
            name = catalogue.factoryProgramName (bank, p);
        }
        else
        {
            // Calling an empty std::function would throw, hence the test. Program 7 of bank 4 asks
            // for key 4 x 50 + 7 = 207.
            if (storedName)
                name = storedName (bank * 50 + p);
            if (name.isEmpty())
                name = "USER PRESET";
        }
        items.add (ModelCatalogue::twoDigits (p) + " - " + name);
    }
    return items;
}

juce::StringArray deviceIdItems (int model)
{
    juce::StringArray items;
    if (model == modelPCM70 || isSoftRow (model))
        for (int channel = 1; channel <= 16; ++channel)
            items.add (juce::String (channel));
    else
        for (int id = 0; id <= 126; ++id)
            items.add (juce::String (id));
    return items;
}

juce::String deviceIdCaption (int model)
{
    if (isSoftRow (model))
        return "Base MIDI Ch (1-16)";
    if (model == modelPCM70)
        return "MIDI Channel (1-16)";
    return "Device ID";
}

juce::String syncButtonText (int model, int factoryPresetCount)
{
    if (isSoftRow (model))
        return "Soft Row MIDI feedback is automatic";
    return "Sync " + juce::String (factoryPresetCount) + " Factory Presets";
}

juce::String idleProgressText (int factoryPresetCount)
{
    return "0 / " + juce::String (factoryPresetCount) + " (0.0%)";
}

juce::String versionText (const juce::String& modelName)
{
    return "ZELVANO " ZELVANO_VERSION_STRING " - " + modelName + " PROFILE";
}

juce::StringArray pagesInOrder (const std::vector<ParamDef>& definitions)
{
    juce::StringArray pages;
    // Looks through the whole list, so a page whose definitions are scattered still appears once,
    // at its first place.
    for (const auto& d : definitions)
        pages.addIfNotAlreadyThere (d.page);
    return pages;
}

juce::String firstPage (int model, const juce::StringArray& pages)
{
    if ((model == modelPCM90 || model == modelPCM91) && pages.contains ("Time A"))
        return "Time A";
    return pages.isEmpty() ? juce::String() : pages[0];
}

std::vector<ParamDef> rowsOfPage (const std::vector<ParamDef>& definitions, const juce::String& page)
{
    std::vector<ParamDef> rows;
    for (const auto& d : definitions)
    {
        if (d.page != page)
            continue;
        rows.push_back (d);
        // Tested after the append, so the twelfth row is kept and later definitions of the page
        // get no row.
        if ((int) rows.size() == maxRowsPerPage)
            break;
    }
    return rows;
}
} // namespace zelvano::programLists
