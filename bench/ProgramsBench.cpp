// Costs of the program store: how long a full factory sync of a PCM 91 takes on the stepped clock
// compared with the least its own waits allow, and loading and saving a full preset database.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

#include <sys/wait.h>
#include <unistd.h>

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"
#include "editor/programs/PresetDatabase.h"
#include "storage/SafeFile.h"
#include "tests/sim/SimulatedUnit.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace
{
using namespace zelvano::engineTiming;

constexpr int pcm91FactoryCount = 450;
constexpr double replyMs = 10.0; // the simulated unit's reply delay

// Times on the stepped clock end on the next tick: the timer only looks at 8 ms boundaries.
double onTick (double ms)
{
    return std::ceil (ms / tickMs) * tickMs;
}

// The least a full sync can take with the engine's own waits, on the 8 ms tick, against a unit that
// answers after replyMs. A request leaves on a tick; it reaches the unit on the next (the output's
// lead), and the reply is handled on the tick after the unit's delay. The next recall waits
// afterAnswerMs; its echo window holds the dump request, which is queued syncRequestDelayMs after
// the recall was.
double syncFloorMs (double unitReplyMs, bool stepped)
{
    const auto round = [stepped] (double ms) { return stepped ? onTick (ms) : ms; };
    const double answerMs = stepped ? onTick (onTick (outputLeadMs) + unitReplyMs) : unitReplyMs;
    const double recallMs = round (std::max (afterAnswerMs, minimumSendGapMs - answerMs));
    const double requestMs = std::max (round (recallEchoWindowMs), round (minimumSendGapMs));
    const double firstRecallMs = stepped ? tickMs : 0.0; // started between ticks
    const double first = firstRecallMs + std::max (requestMs, round (syncRequestDelayMs) - firstRecallMs) + answerMs;
    const double period = recallMs + std::max (requestMs, round (syncRequestDelayMs) - recallMs) + answerMs;
    return first + (pcm91FactoryCount - 1) * period;
}

// This thread's processor time: a tick's own work, without the pauses a shared machine's scheduler adds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e3 + (double) t.tv_nsec / 1.0e6;
}

// The Uuid gives each call its own folder, so runs do not read each other's files. Deleting it is
// the caller's job.
juce::File freshFolder (const char* what)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (juce::String ("zelvano_bench_") + what + "_" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

// Values depend on key and slot, so neighbouring programs differ: key 40 puts (520 + 0) % 256 = 8
// in slot 0x100. The two loops fill separate key ranges, from 0x100 and from 0x200.
sim::SimulatedUnit::Program factoryProgram (int key)
{
    sim::SimulatedUnit::Program p;
    p.algorithm = key % 15;
    p.name = "F" + juce::String (key);
    for (int i = 0; i < 86; ++i)
        p.values[0x100 + i] = (key * 13 + i * 7) % 256;
    for (int i = 0; i < 32; ++i)
        p.values[0x200 + i] = (key + i) % 100;
    return p;
}

// An engine's start on a PCM 91 as the session makes it (construction, then the model's set-up,
// which builds the built-in parameter lists the first time): this thread's CPU ms, in a child
// process of its own so that no benchmark run before it has built them already. -1 on failure.
double coldEngineStartCpuMs()
{
    int fds[2];
    if (pipe (fds) != 0)
        return -1.0;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close (fds[0]);
        const auto folder = freshFolder ("cold");
        double ms = -1.0;
        {
            pcmIo::ManualClock clock{ 10000.0 };
            sim::SimulatedUnit unit (clock, zelvano::modelPCM91, 0);
            const double cpu0 = threadCpuMs();
            zelvano::EditorEngine engine (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"));
            engine.resetForModel (zelvano::modelPCM91);
            ms = threadCpuMs() - cpu0;
        }
        folder.deleteRecursively();
        const bool written = write (fds[1], &ms, sizeof ms) == (ssize_t) sizeof ms;
        _exit (written ? 0 : 1);
    }
    close (fds[1]);
    double ms = -1.0;
    if (pid < 0 || read (fds[0], &ms, sizeof ms) != (ssize_t) sizeof ms)
        ms = -1.0;
    close (fds[0]);
    if (pid > 0)
        waitpid (pid, nullptr, 0);
    return ms;
}

void fullPcm91FactorySync (benchmark::State& state)
{
    double simulatedMs = 0.0;
    int stored = 0;
    double worstTickMs = 0.0; // wall time of the longest tick (database saves included)
    double worstTickCpuMs = 0.0;
    int ticksOver8Ms = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto folder = freshFolder ("sync");
        pcmIo::ManualClock clock{ 10000.0 };
        sim::SimulatedUnit unit (clock, zelvano::modelPCM91, 0);
        unit.setReplyDelayMs (replyMs);
        for (int key = 0; key < pcm91FactoryCount; ++key)
            unit.storedPrograms[key] = factoryProgram (key);
        auto engine = std::make_unique<zelvano::EditorEngine> (unit, clock, folder.getChildFile ("db"),
                                                               folder.getChildFile ("log"));
        engine->tick(); // the first tick's start-up, outside the ticks measured
        // As the session starts it: the model's lists are built here, not in the first dump's tick.
        engine->resetForModel (zelvano::modelPCM91);
        unit.setTicker (
            [&engine, &worstTickMs, &worstTickCpuMs, &ticksOver8Ms]
            {
                const auto t0 = std::chrono::steady_clock::now();
                const double cpu0 = threadCpuMs();
                engine->tick();
                const double ms =
                    std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - t0).count();
                worstTickCpuMs = std::max (worstTickCpuMs, threadCpuMs() - cpu0);
                worstTickMs = std::max (worstTickMs, ms);
                ticksOver8Ms += ms > tickMs ? 1 : 0;
            });
        engine->refreshMidiDevices();
        engine->connect(); // the sync below supersedes the first read this schedules
        unit.step (16.0);
        state.ResumeTiming();

        const double start = clock.nowMs();
        engine->startFactoryPresetSync();
        unit.stepUntil ([&engine] { return !engine->isSyncing(); }, pcm91FactoryCount * 5000.0);
        simulatedMs = clock.nowMs() - start;
        stored = (int) engine->getPresetDatabase().size();

        state.PauseTiming();
        engine.reset();
        folder.deleteRecursively();
        state.ResumeTiming();
    }

    const double floorMs = syncFloorMs (replyMs, true);
    const double zeroLatencyMs = syncFloorMs (0.0, false); // the pacing rules alone
    state.counters["programsStored"] = stored;
    state.counters["simulatedSeconds"] = simulatedMs / 1000.0;
    state.counters["floorSeconds"] = floorMs / 1000.0;
    state.counters["timeOverFloor"] = simulatedMs / floorMs;
    state.counters["timeOverZeroLatencyUnit"] = simulatedMs / zeroLatencyMs;
    state.counters["worstTickMs"] = worstTickMs;
    state.counters["worstTickCpuMs"] = worstTickCpuMs;
    state.counters["ticksOver8Ms"] = ticksOver8Ms;
    state.counters["coldEngineStartCpuMs"] = coldEngineStartCpuMs();
}
BENCHMARK (fullPcm91FactorySync)->Unit (benchmark::kMillisecond)->Iterations (3);

//==============================================================================
// 500 programs (the PCM 91's factory banks and the one after them) and a few learnt lists.
struct FullDatabase
{
    zelvano::PresetDatabase::Presets presets;
    zelvano::PresetDatabase::Algorithms algorithms;

    FullDatabase()
    {
        for (int key = 0; key < 500; ++key)
        {
            pcm91::EffectDump d;
            // Undone by bank * 50 + preset: key 437 is bank 8, preset 37.
            d.bank = key / 50;
            d.preset = key % 50;
            d.algorithm = key % 15;
            d.name = "Program " + juce::String (key);
            for (int i = 0; i < 4; ++i)
                d.keywords[(size_t) i] = (key + i) % 50;
            for (int i = 0; i < pcm91::type1Count; ++i)
            {
                d.type1[(size_t) i] = (key * 31 + i * 7) % 65536;
                d.tempo[(size_t) i] = (key + i) % 9 == 0;
            }
            for (int i = 0; i < pcm91::type2Count; ++i)
                d.type2[(size_t) i] = (key + i) % 1000;
            presets[key] = d;
        }
        // Ids 15 to 19 lie above the 0 to 14 the programs use. Each list has 40 entries on four
        // pages, twelve to a page and the last four on Page 3.
        for (int id = 15; id < 20; ++id)
            for (int offset = 0; offset < 40; ++offset)
            {
                zelvano::ParamDef p;
                p.page = "Page " + juce::String (offset / 12);
                p.name = "Param " + juce::String (offset);
                p.offset = offset;
                p.max = 255;
                algorithms[id].push_back (p);
            }
    }
};

const zelvano::PresetDatabase::Target pcm91Target{ zelvano::modelPCM91, 1, 3 };

void saveFullDatabase (benchmark::State& state)
{
    const FullDatabase full;
    const auto folder = freshFolder ("save");
    zelvano::PresetDatabase database (folder);
    for (auto _ : state)
    {
        auto result = database.save (pcm91Target, full.presets, full.algorithms);
        benchmark::DoNotOptimize (result);
    }
    state.counters["fileBytes"] = (double) database.fileFor (pcm91Target).getSize();
    folder.deleteRecursively();
}
BENCHMARK (saveFullDatabase)->Unit (benchmark::kMillisecond);

// The save a sync makes every 10 programs: the same writer, ten programs new since its last save.
void saveFullDatabaseTenProgramsChanged (benchmark::State& state)
{
    FullDatabase full;
    const auto folder = freshFolder ("save10");
    zelvano::PresetDatabase database (folder);
    zelvano::PresetDatabase::SaveCache cache;
    database.save (pcm91Target, full.presets, full.algorithms, &cache);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        for (int i = 0; i < 10; ++i)
            full.presets[(round * 10 + i) % 500].type1[0] = round;
        state.ResumeTiming();
        auto result = database.save (pcm91Target, full.presets, full.algorithms, &cache);
        benchmark::DoNotOptimize (result);
    }
    folder.deleteRecursively();
}
BENCHMARK (saveFullDatabaseTenProgramsChanged)->Unit (benchmark::kMillisecond);

// A full save as it was before saves merged with the file: read and check the file unless it still
// holds this writer's last text, then replace it with the maps. No lock, no merge.
void saveWholeWithoutMerge (const zelvano::PresetDatabase& database, const zelvano::PresetDatabase::Presets& presets,
                            const zelvano::PresetDatabase::Algorithms& algorithms,
                            zelvano::PresetDatabase::SaveCache* cache)
{
    using zelvano::PresetDatabase;
    namespace storage = zelvano::storage;
    const auto file = database.fileFor (pcm91Target);
    bool ours = false;
    if (cache != nullptr && cache->lastFile == file && (juce::int64) cache->lastText.size() == file.getSize())
    {
        const auto content = storage::readFile (file, (juce::int64) cache->lastText.size() + 1);
        ours = content.problem == storage::ReadProblem::none && content.bytes.getSize() == cache->lastText.size()
               && std::memcmp (content.bytes.getData(), cache->lastText.data(), cache->lastText.size()) == 0;
    }
    if (!ours)
    {
        juce::String existing;
        if (storage::readTextFile (file, existing) == storage::ReadProblem::none)
            benchmark::DoNotOptimize (PresetDatabase::isUsableText (existing, pcm91Target));
    }
    PresetDatabase::SaveCache scratch;
    auto text = PresetDatabase::toText (pcm91Target, presets, algorithms, cache != nullptr ? *cache : scratch);
    if (storage::replaceFile (file, text.data(), text.size()).ok() && cache != nullptr)
    {
        cache->lastFile = file;
        cache->lastText = std::move (text);
    }
}

// The merging save against the whole replace above, on twin folders in the same run, timed on this
// thread's processor clock (the fsyncs' waits aside) and on the wall clock.
// Arg 0: a full save without a cache (the first save of a session).
// Arg 1: a sync's save of ten new programs just after another editor changed one program in the
// file, so the merge has to read and parse it (the costly case; the writer's own file is not read).
// Arg 2: the same save with the file as the writer left it (the usual case during a sync).
void saveFullDatabaseMergedAgainstWholeReplace (benchmark::State& state)
{
    using zelvano::PresetDatabase;
    const bool afterAnotherEditor = state.range (0) == 1;
    const bool cached = state.range (0) >= 1;
    FullDatabase full;
    const auto folder = freshFolder ("merge");
    PresetDatabase merging (folder.getChildFile ("merged")), whole (folder.getChildFile ("whole"));
    PresetDatabase::SaveCache mergingCache, wholeCache;
    merging.save (pcm91Target, full.presets, full.algorithms, &mergingCache);
    saveWholeWithoutMerge (whole, full.presets, full.algorithms, &wholeCache);

    auto otherEditor = full.presets;
    double mergedCpu = 0.0, wholeCpu = 0.0, mergedWall = 0.0, wholeWall = 0.0;
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        PresetDatabase::Edits edits;
        for (int i = 0; i < 10; ++i)
        {
            const int key = (round * 10 + i) % 500;
            full.presets[key].type1[0] = round;
            edits.programs.insert (key);
        }
        if (afterAnotherEditor)
        {
            otherEditor[499 - round % 50].name = "Other " + juce::String (round);
            for (const auto* database : { &merging, &whole })
            {
                const auto text = PresetDatabase::toText (pcm91Target, otherEditor, full.algorithms);
                zelvano::storage::replaceFile (database->fileFor (pcm91Target), text);
            }
        }
        state.ResumeTiming();

        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuMs();
        auto result = cached ? merging.save (pcm91Target, full.presets, full.algorithms, &mergingCache, &edits)
                             : merging.save (pcm91Target, full.presets, full.algorithms);
        benchmark::DoNotOptimize (result);
        const double cpu1 = threadCpuMs();
        const auto wall1 = std::chrono::steady_clock::now();
        saveWholeWithoutMerge (whole, full.presets, full.algorithms, cached ? &wholeCache : nullptr);
        wholeCpu += threadCpuMs() - cpu1;
        wholeWall += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wall1).count();
        mergedCpu += cpu1 - cpu0;
        mergedWall += std::chrono::duration<double, std::milli> (wall1 - wall0).count();
    }
    const double n = (double) std::max<benchmark::IterationCount> (1, state.iterations());
    state.counters["mergedCpuMs"] = mergedCpu / n;
    state.counters["wholeCpuMs"] = wholeCpu / n;
    state.counters["cpuRatio"] = wholeCpu > 0.0 ? mergedCpu / wholeCpu : 0.0;
    state.counters["wallRatio"] = wholeWall > 0.0 ? mergedWall / wholeWall : 0.0;
    folder.deleteRecursively();
}
BENCHMARK (saveFullDatabaseMergedAgainstWholeReplace)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

void loadFullDatabase (benchmark::State& state)
{
    const FullDatabase full;
    const auto folder = freshFolder ("load");
    zelvano::PresetDatabase database (folder);
    // Saved once outside the timed loop, so only loading is measured.
    database.save (pcm91Target, full.presets, full.algorithms);
    size_t loaded = 0;
    for (auto _ : state)
    {
        // Fresh maps in each iteration, so every load fills empty ones; building and freeing them
        // counts in the time.
        zelvano::PresetDatabase::Presets presets;
        zelvano::PresetDatabase::Algorithms algorithms;
        auto result = database.load (pcm91Target, presets, algorithms);
        benchmark::DoNotOptimize (result);
        loaded = presets.size();
    }
    state.counters["programsLoaded"] = (double) loaded;
    folder.deleteRecursively();
}
BENCHMARK (loadFullDatabase)->Unit (benchmark::kMillisecond);
} // namespace
