// The user library's file reader over any file content: the bounded read, the XML parse and the
// restore of the USER_PRESETS tree into the library, as the library does when it starts.
#include "presets/Identifiers.h"
#include "fuzz/FuzzSupport.h"
#include "presets/PresetFiles.h"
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
    auto& manager = library();
    // The bytes as readXmlFile has them once read from the file.
    const auto read = pcmPresets::readXmlBytes (juce::MemoryBlock (data, size));
    check ((read.element != nullptr) == (read.problem == pcmPresets::ReadProblem::none));
    if (read.element != nullptr && read.element->hasTagName (zelvano::ids::userPresets.toString()))
    {
        manager.restore (juce::ValueTree::fromXml (*read.element));
        for (int i = 0; i < UserPresetManager::slotCount; ++i)
        {
            const auto& slot = manager.slot (i);
            check (slot.note >= -1 && slot.note <= 127 && slot.velocity >= -1 && slot.velocity <= 127);
        }
        for (int b = 0; b < UserPresetManager::bankCount; ++b)
            check (manager.route (b).channel >= 1 && manager.route (b).channel <= 16);
        // What was restored is what the library saves.
        manager.restore (manager.state());
    }
    return 0;
}
