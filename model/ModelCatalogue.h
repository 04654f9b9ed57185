#pragma once

#include "model/ParamDef.h"
#include "protocol/PCM70Firmware.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace zelvano
{

// A read-only view of one of the static text tables (factory programs, algorithms, keywords).
// Entries are UTF-8; operator[] gives empty text outside 0..size()-1.
struct NameTable
{
    const char* const* entries = nullptr;
    int count = 0;

    int size() const noexcept { return count; }
    const char* raw (int index) const noexcept { return index >= 0 && index < count ? entries[index] : ""; }
    juce::String operator[] (int index) const { return juce::String::fromUTF8 (raw (index)); }
};

// The fixed per-model facts. A plain value: the editor fills the fields from its own state (current
// model, bank, PCM 70 firmware and, for the PCM 92/96, the selected ids of the machine and Device ID
// combos) and asks. No state of its own; safe on any thread.
struct ModelCatalogue
{
    int model = modelNone;
    int bank = 0;
    int pcm70Firmware = pcm70::firmware3;
    int machineId = 0;      // selected id of the machine combo, 0 when nothing is selected
    int deviceIdChoice = 0; // selected id of the Device ID combo (PCM 92/96: base MIDI channel 1..16)

    // Product byte of outgoing System Exclusive messages; 0x11 outside 1..7.
    juce::uint8 currentProductCode() const noexcept;
    // "PCM70".."PCM96", "PCM" outside 1..7.
    juce::String currentModelName() const;
    // Whether a received message's product byte belongs to the current model.
    bool acceptsProduct (juce::uint8 product) const noexcept;
    bool supportsCustomControls() const noexcept;
    bool isSoftRowModel() const noexcept;
    bool supportsAutoConfiguration() const noexcept;
    int factoryBankCount() const noexcept;
    int factoryPresetCount() const noexcept;
    int presetCountForCurrentBank() const noexcept;
    // Machine combo id clamped to 1..4 (no selection gives 1).
    int selectedSoftMachine() const noexcept;
    // MIDI channel 1..16 of a PCM 92/96 machine (0 = base channel, 1..4 above it, wrapping).
    int midiChannelForMachine (int machine) const noexcept;
    // The machine of a received channel message: (channel - base) mod 16, always in 0..15 (a channel
    // below the base wraps round). Machines 1..4 are the soft-row machines.
    int machineForChannel (int channel) const noexcept;
    // PCM 92/96: MIDI bank number of the current bank (72 when it has none); else the bank index.
    int currentMidiBankNumber() const noexcept;
    // Bank index of a received MIDI bank number; -1 when none (always -1 off the PCM 92/96).
    int bankIndexFromMidiNumber (int number) const noexcept;
    bool currentBankIsSystem() const noexcept;
    juce::String algorithmName (int algorithm) const;
    // Name of a factory program of the current model (PCM 70: under the current firmware); empty when
    // the bank is no factory bank or the program has no factory name.
    juce::String factoryProgramName (int bankIndex, int program) const;

    static juce::uint8 productCodeForModel (int model) noexcept;
    static juce::String modelName (int model);
    // Model combo captions "PCM 70".."PCM 96"; empty outside 1..7.
    static juce::String modelComboCaption (int model);
    static juce::String pcm70AlgorithmName (int programType);
    static juce::String keywordName (int keyword);
    // Decimal padded on the left with "0" to at least two characters ("07", "123", "-1").
    static juce::String twoDigits (int value);
    // Number of PCM 92/96 banks in the bank combo: 6 on the PCM 92 (and any other model), 18 on the PCM 96.
    static int softRowBankCount (int model) noexcept;
};

// Static name lists, index = value.
NameTable pcm80Names();            // PCM 80/81 algorithms 0..9
NameTable pcm90Names();            // PCM 90/91 algorithms 0..14
NameTable keywordNames();          // 50 keyword names
NameTable softRowAlgorithmNames(); // PCM 92/96 algorithms: entry 0 is algorithm 1 .. entry 10 algorithm 11

// PCM 92/96 bank combo rows; index = bank index. The first six are internal, the rest PCM 96 card banks.
struct SoftRowBank
{
    const char* name;
    int midiBank;
    bool system;
};
int softRowBankTableSize() noexcept;                 // 18
const SoftRowBank* softRowBank (int index) noexcept; // nullptr outside the table

} // namespace zelvano

namespace zelvano::pcm70
{

// Firmware combo item texts.
juce::String firmwareName (int firmware);

// Where one PCM 70 factory program sits.
struct FactorySlot
{
    int bank = 0; // P0..P6
    int slot = 0; // program within the bank
    Firmware firmware = firmware3;

    // Whether a program of this type may stand in the slot's factory bank.
    bool acceptsType (int programType) const noexcept;
};

// The firmware arguments below are read through firmwareFrom.

// The index-th factory program over P0..P6 in order; empty for a negative index or past the total.
std::optional<FactorySlot> factorySlot (int index, int firmware);

// Bank sizes of P0..P6 (firmware 2 its own list, every other value firmware 3's).
const std::array<int, 7>& factoryCounts (int firmware);

// Factory program name; empty for a bank outside 0..6 or a slot outside the bank's size (negative too).
juce::String factoryName (int firmware, int bank, int slot);

} // namespace zelvano::pcm70

namespace zelvano::factoryNames
{
const std::array<int, 7>& pcm70FactoryPresetCounts(); // firmware 3 bank sizes
zelvano::NameTable pcm70FactoryPresetNames();         // firmware 3, 70 entries: bank x 10 + slot
zelvano::NameTable pcm80FactoryPresetNames();         // 200 entries: bank x 50 + program
zelvano::NameTable pcm81FactoryPresetNames();         // 300 entries; 0..199 are the PCM 80's
zelvano::NameTable pcm91FactoryPresetNames();         // PCM 90/91, 450 entries: bank x 50 + program
} // namespace zelvano::factoryNames
