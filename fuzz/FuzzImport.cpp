// The import of a user preset or bank file over any file content. Input: one byte choosing a bank
// (high bit set) or a slot and its index, then the bytes of the file. An import that is taken is
// saved into the library file, as the menu command does.
#include "fuzz/FuzzSupport.h"
#include "presets/Identifiers.h"
#include "presets/UserPresetManager.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
zelvano::UserPresetManager& library()
{
    static zelvano::UserPresetManager manager (fuzzing::scratchFolder().getChildFile ("library"), fuzzing::noPorts());
    return manager;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1)
        return 0;
    auto& manager = library();
    const bool bank = (data[0] & 0x80) != 0;
    const int index = bank ? data[0] % zelvano::UserPresetManager::bankCount
                           : (data[0] & 0x7f) % zelvano::UserPresetManager::slotCount;
    // Each input imports into the library as it starts, with no earlier import in it.
    manager.restore (juce::ValueTree (zelvano::ids::userPresets));
    juce::String status;
    manager.status = [&status] (const juce::String& text) { status = text; };
    // The file's content as importFile has it once read.
    if (!manager.importBytes (index, bank, juce::MemoryBlock (data + 1, size - 1)))
        check (status.isNotEmpty());
    for (int i = 0; i < zelvano::UserPresetManager::slotCount; ++i)
    {
        const auto& slot = manager.slot (i);
        check (slot.note >= -1 && slot.note <= 127 && slot.velocity >= -1 && slot.velocity <= 127);
    }
    return 0;
}
