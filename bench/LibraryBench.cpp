// What a save of a full user library (64 sounds) costs now that it takes the file's lock, reads what
// another editor saved and merges, against the plain write of the whole library that the save
// used to be, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "presets/Identifiers.h"
#include "presets/PresetFiles.h"
#include "presets/UserPresetManager.h"
#include "tests/NoMidiPorts.h"

using namespace zelvano;

namespace
{
using testSupport::NoPorts;

// A captured sound the size of the largest model's: 300 parameters with their display texts.
juce::ValueTree fullSound (int seed)
{
    juce::ValueTree sound (ids::userSound);
    sound.setProperty (ids::model, 5, nullptr);
    sound.setProperty (ids::pcm70Firmware, 3, nullptr);
    sound.setProperty (ids::deviceId, 0, nullptr);
    sound.setProperty (ids::bankNumber, 1, nullptr);
    sound.setProperty (ids::preset, seed, nullptr);
    sound.setProperty (ids::algorithm, seed % 12, nullptr);
    juce::ValueTree state (ids::parameterState);
    state.setProperty (ids::algorithm, seed % 12, nullptr);
    state.setProperty (ids::page, "Time", nullptr);
    for (int i = 0; i < 300; ++i)
    {
        juce::ValueTree param (ids::param);
        param.setProperty (ids::page, "Page " + juce::String (i / 6), nullptr);
        param.setProperty (ids::name, "Parameter " + juce::String (i), nullptr);
        param.setProperty (ids::kind, 0, nullptr);
        param.setProperty (ids::type, i % 4, nullptr);
        param.setProperty (ids::offset, i, nullptr);
        param.setProperty (ids::min, 0, nullptr);
        param.setProperty (ids::max, 255, nullptr);
        param.setProperty (ids::hardwareDisplay, juce::String ((seed * 7 + i) % 1000) + " ms", nullptr);
        param.setProperty (ids::raw, (seed * 13 + i) % 256, nullptr);
        state.appendChild (param, nullptr);
    }
    sound.appendChild (state, nullptr);
    return sound;
}

juce::File freshFolder (const char* what)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (juce::String ("zelvano_bench_") + what + "_" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

std::unique_ptr<UserPresetManager> fullLibrary (const juce::File& folder, NoPorts& ports)
{
    auto library = std::make_unique<UserPresetManager> (folder, ports);
    int next = 0;
    library->capture = [&next] { return fullSound (next); };
    for (next = 0; next < UserPresetManager::slotCount; ++next)
        library->storeCurrentSound (next);
    library->capture = nullptr;
    return library;
}

struct Timing
{
    double wallMs = 0, cpuMs = 0;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec / 1.0e6;
}

template <typename Fn> void timeInto (Timing& into, Fn&& fn)
{
    const auto wall = std::chrono::steady_clock::now();
    const auto cpu = threadCpuMs();
    fn();
    into.cpuMs += threadCpuMs() - cpu;
    into.wallMs += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wall).count();
}

// Each iteration times three saves of a full library: the plain write of the whole library (the
// save before the merge), a save with the merge when the file is as this editor left it (one editor
// alone), and a save with the merge right after another editor saved (the file read and merged).
void fullLibrarySave (benchmark::State& state)
{
    NoPorts ports;
    const auto plainFolder = freshFolder ("library_plain");
    const auto sharedFolder = freshFolder ("library_shared");
    auto plain = fullLibrary (plainFolder, ports);
    auto a = fullLibrary (sharedFolder, ports);
    auto b = std::make_unique<UserPresetManager> (sharedFolder, ports);

    Timing today, alone, merged;
    int round = 0;
    for (auto _ : state)
    {
        const auto name = "Round " + juce::String (round++);
        timeInto (today,
                  [&]
                  {
                      auto xml = plain->state().createXml();
                      benchmark::DoNotOptimize (pcmPresets::writeXmlFile (*xml, plain->file()).ok());
                  });
        timeInto (alone, [&] { a->renameSlot (0, name); });
        // b has not seen a's last save: its save reads the file and merges.
        timeInto (merged, [&] { b->renameSlot (1, name); });
        // a takes b's save in without timing, so the next "alone" save finds the file as it left it.
        a->refreshFromFile();
    }

    const auto n = (double) state.iterations();
    state.counters["libraryMB"] = (double) plain->file().getSize() / (1024.0 * 1024.0);
    state.counters["todayMs"] = today.wallMs / n;
    state.counters["aloneMs"] = alone.wallMs / n;
    state.counters["mergedMs"] = merged.wallMs / n;
    state.counters["aloneOverToday"] = alone.wallMs / today.wallMs;
    state.counters["mergedOverToday"] = merged.wallMs / today.wallMs;
    state.counters["aloneOverTodayCpu"] = alone.cpuMs / today.cpuMs;
    state.counters["mergedOverTodayCpu"] = merged.cpuMs / today.cpuMs;

    plainFolder.deleteRecursively();
    sharedFolder.deleteRecursively();
}
BENCHMARK (fullLibrarySave)->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
