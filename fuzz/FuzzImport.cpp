// The import of a user preset or bank file over any file content. Input: one byte choosing a bank
// (high bit set) or a slot and its index, then the bytes of the file. An import that is taken is
// saved into the library file, as the menu command does.
#include "fuzz/FuzzSupport.h"
#include "presets/UserPresetManager.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
// Each input imports into a library as it starts, with no earlier import in it: a fresh library
// over no file (a restore would count as a project's library and keep a dated copy each time).
std::unique_ptr<zelvano::UserPresetManager> freshLibrary()
{
    const auto folder = fuzzing::scratchFolder().getChildFile ("library");
    folder.getChildFile ("user_presets.xml").deleteFile();
    return std::make_unique<zelvano::UserPresetManager> (folder, fuzzing::noPorts());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1)
        return 0;
    const auto library = freshLibrary();
    auto& manager = *library;
    const bool bank = (data[0] & 0x80) != 0;
    const int index = bank ? data[0] % zelvano::UserPresetManager::bankCount
                           : (data[0] & 0x7f) % zelvano::UserPresetManager::slotCount;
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
