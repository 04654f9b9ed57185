/*
 * Answers per-model questions by turning the caller's model, bank, firmware and combo ids into
 * counts, codes, channels and names. Most name lookups pass through a NameTable view made by
 * tableOf, which carries the array's length, so an index past the end gives empty text. PCM 70
 * questions go on to the pcm70 functions further down, which put the firmware through firmwareFrom
 * before they choose between two sets of bank sizes and names. The PCM 80, 81, 90 and 91 use a
 * fixed stride of 50 programs per bank. The PCM 92 and 96 have no factory programs here and work
 * with MIDI bank numbers and channels instead.
 */
#include "model/ModelCatalogue.h"

#include "model/AlgorithmNamesData.h"
#include "model/FactoryNamesData.h"

#include <iterator>

namespace zelvano
{

namespace
{
// N is deduced from the array itself, so the count follows the table when entries are added. The
// view keeps a bare pointer, so pass only arrays with static storage.
template <size_t N> NameTable tableOf (const char* const (&entries)[N]) noexcept
{
    return { entries, (int) N };
}

} // namespace

NameTable pcm80Names()
{
    return tableOf (algorithmNames::pcm80);
}
NameTable pcm90Names()
{
    return tableOf (algorithmNames::pcm90);
}
NameTable keywordNames()
{
    return tableOf (algorithmNames::keywords);
}
NameTable softRowAlgorithmNames()
{
    return tableOf (algorithmNames::softRow);
}

int softRowBankTableSize() noexcept
{
    return (int) std::size (algorithmNames::softRowBanks);
}

const SoftRowBank* softRowBank (int index) noexcept
{
    return index >= 0 && index < softRowBankTableSize() ? &algorithmNames::softRowBanks[index] : nullptr;
}

juce::uint8 ModelCatalogue::productCodeForModel (int m) noexcept
{
    switch (m)
    {
    case modelPCM70:
        return 0x00;
    case modelPCM80:
        return 0x07;
    case modelPCM81:
        return 0x10;
    case modelPCM90:
        return 0x08;
    case modelPCM91:
        return 0x11;
    case modelPCM92:
    case modelPCM96:
        return 0x00; // no System Exclusive is exchanged
    default:
        return 0x11;
    }
}

juce::String ModelCatalogue::modelName (int m)
{
    static const char* const names[] = { "PCM70", "PCM80", "PCM81", "PCM90", "PCM91", "PCM92", "PCM96" };
    // The index m - 1 needs the model constants to run without gaps from PCM70 = 1 in the order of
    // this list. modelComboCaption relies on the same order.
    return m >= modelPCM70 && m <= modelPCM96 ? juce::String (names[m - 1]) : juce::String ("PCM");
}

juce::String ModelCatalogue::modelComboCaption (int m)
{
    static const char* const captions[] = { "PCM 70", "PCM 80", "PCM 81", "PCM 90", "PCM 91", "PCM 92", "PCM 96" };
    return m >= modelPCM70 && m <= modelPCM96 ? juce::String (captions[m - 1]) : juce::String();
}

juce::uint8 ModelCatalogue::currentProductCode() const noexcept
{
    return productCodeForModel (model);
}

juce::String ModelCatalogue::currentModelName() const
{
    return modelName (model);
}

// The PCM 81 also takes the PCM 80's byte and the PCM 91 the PCM 90's, but not the other way
// round: a PCM 80 refuses 0x10. The PCM 92 and 96 refuse every byte, even the 0x00 that
// productCodeForModel gives for them.
bool ModelCatalogue::acceptsProduct (juce::uint8 product) const noexcept
{
    switch (model)
    {
    case modelPCM70:
        return product == 0x00;
    case modelPCM80:
        return product == 0x07;
    case modelPCM81:
        return product == 0x07 || product == 0x10;
    case modelPCM90:
        return product == 0x08;
    case modelPCM91:
        return product == 0x08 || product == 0x11;
    default:
        return false;
    }
}

bool ModelCatalogue::supportsCustomControls() const noexcept
{
    return model == modelPCM90 || model == modelPCM91;
}

bool ModelCatalogue::isSoftRowModel() const noexcept
{
    return model == modelPCM92 || model == modelPCM96;
}

bool ModelCatalogue::supportsAutoConfiguration() const noexcept
{
    return model == modelPCM80 || model == modelPCM81 || model == modelPCM90 || model == modelPCM91;
}

int ModelCatalogue::factoryBankCount() const noexcept
{
    switch (model)
    {
    case modelPCM70:
        return 7;
    case modelPCM80:
        return 4;
    case modelPCM81:
        return 6;
    case modelPCM90:
        return 5;
    case modelPCM91:
        return 9;
    default:
        return 0;
    }
}

// The PCM 70 total depends on the firmware: its bank sizes add up to 42 for firmware 3 and 43 for
// firmware 2. The other totals are factoryBankCount() times 50 and must change together with it.
int ModelCatalogue::factoryPresetCount() const noexcept
{
    switch (model)
    {
    case modelPCM70:
    {
        int total = 0;
        for (auto n : pcm70::factoryCounts (pcm70Firmware))
            total += n;
        return total;
    }
    case modelPCM80:
        return 200;
    case modelPCM81:
        return 300;
    case modelPCM90:
        return 250;
    case modelPCM91:
        return 450;
    default:
        return 0;
    }
}

int ModelCatalogue::presetCountForCurrentBank() const noexcept
{
    if (isSoftRowModel())
        return 128;
    // The bank test keeps the array index in range; a PCM 70 bank outside 0..6 falls through to
    // 50.
    if (model == modelPCM70 && bank >= 0 && bank <= 6)
        return pcm70::factoryCounts (pcm70Firmware)[(size_t) bank];
    return 50;
}

int ModelCatalogue::selectedSoftMachine() const noexcept
{
    return juce::jlimit (1, 4, machineId);
}

int ModelCatalogue::midiChannelForMachine (int machine) const noexcept
{
    const int base = juce::jmax (1, deviceIdChoice);
    const int m = juce::jlimit (0, 4, machine);
    // With base 15, machine 3 gives (14 + 3) % 16 + 1 = channel 2.
    return ((base - 1) % 16 + m) % 16 + 1; // reduced first, so no base can overflow
}

// Undoes midiChannelForMachine: channel 2 with base 15 gives 2 - 14 - 1 = -13, wrapped to machine
// 3. The result can exceed 4, so callers must check for a real machine.
int ModelCatalogue::machineForChannel (int channel) const noexcept
{
    // % keeps the sign of a negative difference; the second step wraps it into 0..15.
    const int base = juce::jmax (1, deviceIdChoice);
    return ((channel % 16 - (base - 1) % 16 - 1) % 16 + 16) % 16;
}

int ModelCatalogue::currentMidiBankNumber() const noexcept
{
    if (!isSoftRowModel())
        return bank;
    // The limit is the model's own bank count, not the table size, so bank 6 on a PCM 92 gives 72
    // although the table has that row. The pointer is used without a null test, so
    // softRowBankCount must not exceed softRowBankTableSize().
    if (bank >= 0 && bank < softRowBankCount (model))
        return softRowBank (bank)->midiBank;
    return 72;
}

// The reverse of currentMidiBankNumber, done by arithmetic instead of a table search. The offsets
// must therefore agree with the midiBank values in softRowBanks.
int ModelCatalogue::bankIndexFromMidiNumber (int number) const noexcept
{
    if (!isSoftRowModel())
        return -1;
    if (number >= 72 && number <= 77)
        return number - 72;
    // Card banks follow the six internal ones, so 100 becomes index 6 and 111 becomes 17.
    if (model == modelPCM96 && number >= 100 && number <= 111)
        return number - 94;
    return -1;
}

bool ModelCatalogue::currentBankIsSystem() const noexcept
{
    const int n = currentMidiBankNumber();
    // For the other models the number is the plain bank index, at most 8 for a factory bank, so
    // the answer there is false. The fallback 72 gives false as well.
    return n == 76 || n == 77 || (n >= 108 && n <= 111);
}

juce::String ModelCatalogue::algorithmName (int algorithm) const
{
    if (model == modelPCM70)
        return pcm70AlgorithmName (algorithm);

    const auto names = (model == modelPCM80 || model == modelPCM81) ? pcm80Names() : pcm90Names();
    // The range is tested here because NameTable would give empty text, while an unknown algorithm
    // should still show its number.
    if (algorithm >= 0 && algorithm < names.size())
        return names[algorithm];
    return "ALGORITHM " + juce::String (algorithm);
}

juce::String ModelCatalogue::factoryProgramName (int bankIndex, int program) const
{
    if (model == modelPCM70)
        return pcm70::factoryName (pcm70Firmware, bankIndex, program);

    // Without the limit on program, program 50 of bank 0 would read the first name of bank 1.
    // Models with no factory banks also leave here, since their count is 0.
    if (bankIndex < 0 || bankIndex >= factoryBankCount() || program < 0 || program >= 50)
        return {};

    // Bank 3, program 7 gives index 157.
    const int index = bankIndex * 50 + program;
    switch (model)
    {
    case modelPCM80:
        return factoryNames::pcm80FactoryPresetNames()[index];
    case modelPCM81:
        return factoryNames::pcm81FactoryPresetNames()[index];
    case modelPCM90:
    // The PCM 90 shares the PCM 91's table; its bank count of 5 keeps it within the first 250
    // names.
    case modelPCM91:
        return factoryNames::pcm91FactoryPresetNames()[index];
    default:
        return {};
    }
}

juce::String ModelCatalogue::pcm70AlgorithmName (int programType)
{
    static const char* const names[] = { "CHORUS AND ECHO",   "MULTIBAND DELAY", "RESONANT CHORDS", "CONCERT HALL",
                                         "RICH CHAMBER",      "RICH PLATE",      "INFINITE REVERB", "MULTIBAND RHYTHM",
                                         "CHORUS AND RHYTHM", "RHYTHMIC CHORDS", "INVERSE ROOM" };
    // Program types start at 4, so type 4 reads the first name and type 14 the eleventh.
    if (programType >= 4 && programType <= 14)
        return names[programType - 4];
    return "PCM70 PROGRAM TYPE " + juce::String (programType);
}

juce::String ModelCatalogue::keywordName (int keyword)
{
    const auto names = keywordNames();
    if (keyword >= 0 && keyword < names.size())
        return names[keyword];
    return juce::String (keyword);
}

juce::String ModelCatalogue::twoDigits (int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

int ModelCatalogue::softRowBankCount (int m) noexcept
{
    return m == modelPCM96 ? 18 : 6;
}

} // namespace zelvano

namespace zelvano::pcm70
{

juce::String firmwareName (int firmware)
{
    return firmwareFrom (firmware) == firmware2 ? "Old firmware v2 - Tiled Room" : "New firmware v3";
}

const std::array<int, 7>& factoryCounts (int firmware)
{
    static const std::array<int, 7> firmware2Counts{ 10, 9, 6, 3, 5, 3, 7 };
    return firmwareFrom (firmware) == firmware2 ? firmware2Counts : factoryNames::pcm70FactoryPresetCounts();
}

// Walks the banks, taking each size off the index until the rest fits. With firmware 3, index 18
// loses 10 and then 7, which leaves slot 1 of bank 2.
std::optional<FactorySlot> factorySlot (int index, int firmware)
{
    if (index < 0)
        return std::nullopt;

    const auto& counts = factoryCounts (firmware);
    for (int bank = 0; bank < (int) counts.size(); ++bank)
    {
        if (index < counts[(size_t) bank])
            return FactorySlot{ bank, index, firmwareFrom (firmware) };
        index -= counts[(size_t) bank];
    }
    return std::nullopt;
}

bool FactorySlot::acceptsType (int programType) const noexcept
{
    // Firmware 2's last bank holds mixed types, so it must be handled before the switch, where
    // bank 6 takes type 14 only.
    if (firmware == firmware2 && bank == 6)
        return programType >= 4 && programType <= 13;

    switch (bank)
    {
    case 0:
        return programType == 4 || programType == 12;
    case 1:
        return programType == 5 || programType == 11;
    case 2:
        return programType == 6 || programType == 13;
    case 3:
        return programType == 7;
    case 4:
        return programType == 8 || programType == 10;
    case 5:
        return programType == 9;
    case 6:
        return programType == 14;
    default:
        return false;
    }
}

juce::String factoryName (int firmware, int bank, int slot)
{
    // The bank is tested first because the last condition uses it as an array index.
    if (bank < 0 || bank > 6 || slot < 0 || slot >= factoryCounts (firmware)[(size_t) bank])
        return {};
    const auto* table = firmwareFrom (firmware) == firmware2 ? zelvano::factoryNames::pcm70Firmware2
                                                             : zelvano::factoryNames::pcm70Firmware3;
    // The name tables keep ten places per bank whatever its real size, so bank 2, slot 1 is entry
    // 21. The slot test above keeps the spare places from being read.
    return juce::String::fromUTF8 (table[bank * 10 + slot]);
}

} // namespace zelvano::pcm70

namespace zelvano::factoryNames
{

const std::array<int, 7>& pcm70FactoryPresetCounts()
{
    static const std::array<int, 7> counts{ 10, 7, 3, 5, 8, 3, 6 };
    return counts;
}

zelvano::NameTable pcm70FactoryPresetNames()
{
    return zelvano::tableOf (zelvano::factoryNames::pcm70Firmware3);
}

zelvano::NameTable pcm80FactoryPresetNames()
{
    return zelvano::tableOf (zelvano::factoryNames::pcm80);
}

zelvano::NameTable pcm81FactoryPresetNames()
{
    // The PCM 81 carries the PCM 80's four banks first; one array keeps bank x 50 + program indexing.
    static const auto table = []
    {
        // The two loops fill 200 + 100 = 300 places, so no null pointer is left behind. Change the
        // size and both loop limits together.
        std::array<const char*, 300> all{};
        for (int i = 0; i < 200; ++i)
            all[(size_t) i] = zelvano::factoryNames::pcm80[i];
        for (int i = 0; i < 100; ++i)
            all[(size_t) (200 + i)] = zelvano::factoryNames::pcm81Own[i];
        return all;
    }();
    // The view points into the function's static array, which is built once on the first call and
    // outlives every caller.
    return { table.data(), (int) table.size() };
}

zelvano::NameTable pcm91FactoryPresetNames()
{
    return zelvano::tableOf (zelvano::factoryNames::pcm91);
}

} // namespace zelvano::factoryNames
