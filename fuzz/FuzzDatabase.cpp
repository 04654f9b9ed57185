// The preset database loader over any file content. Input: one byte choosing the model
// (PCM 70..PCM 91) and the PCM 70 firmware, then the bytes of the file.
#include "editor/programs/PresetDatabase.h"
#include "fuzz/FuzzSupport.h"

using namespace zelvano;

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1)
        return 0;
    zelvano::PresetDatabase::Target target;
    target.model = zelvano::modelPCM70 + data[0] % 5;
    target.pcm70Firmware = (data[0] & 0x80) != 0 ? 2 : 3;
    target.deviceIdChoice = 1;

    zelvano::PresetDatabase::Presets presets;
    zelvano::PresetDatabase::Algorithms algorithms;
    // The file's bytes as load() has them once read.
    const auto result =
        zelvano::PresetDatabase::fromBytes (juce::MemoryBlock (data + 1, size - 1), target, presets, algorithms);
    check (result.outcome != zelvano::PresetDatabase::LoadOutcome::noFile);
    if (result.outcome != zelvano::PresetDatabase::LoadOutcome::loaded)
        check (result.message.isNotEmpty());

    // What was read writes out and reads back to the same maps, with every entry it could not place
    // written back as it was read; the writer that reuses its texts writes the same.
    if (result.outcome == zelvano::PresetDatabase::LoadOutcome::loaded)
    {
        zelvano::PresetDatabase::Presets again;
        zelvano::PresetDatabase::Algorithms againAlgorithms;
        const auto text = zelvano::PresetDatabase::toText (target, presets, algorithms, result.unplaced);
        const auto reread = zelvano::PresetDatabase::fromText (text, target, again, againAlgorithms);
        check (reread.outcome == zelvano::PresetDatabase::LoadOutcome::loaded);
        check (again.size() == presets.size() && againAlgorithms.size() == algorithms.size());
        check (reread.unplaced.presets == result.unplaced.presets
               && reread.unplaced.algorithms == result.unplaced.algorithms);
        check (zelvano::PresetDatabase::toText (target, again, againAlgorithms, reread.unplaced) == text);
        zelvano::PresetDatabase::SaveCache cache;
        check (zelvano::PresetDatabase::toText (target, presets, algorithms, cache, result.unplaced)
               == text.toStdString());
    }
    return 0;
}
