// Costs of the exchange with the unit: one 8 ms tick that drains a full tick's worth of received
// packets, the dispatch of a PCM 91 program dump, and how many ticks an edit takes to reach the
// output. The engine runs headless against the simulated unit on a stepped clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <stdexcept>

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"
#include "model/PCM90Parameters.h"
#include "tests/sim/SimulatedUnit.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace
{
constexpr juce::uint8 pcm91Product = 0x11;
constexpr int packetsPerTick = 128;

// This thread's processor time: a tick's own work, without the pauses a shared machine's scheduler adds.
double threadCpuUs()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e6 + (double) t.tv_nsec / 1.0e3;
}

// The stepped clock plus the wall time since the current tick began: time moves while the engine
// works, as it does on the system clock, so the drain's own time limit takes part.
struct RunningTickClock final : pcmIo::Clock
{
    explicit RunningTickClock (const pcmIo::ManualClock& steps) : stepped (steps) {}
    void tickBegins() { begun = std::chrono::steady_clock::now(); }
    double nowMs() const override
    {
        return stepped.nowMs()
               + std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - begun).count();
    }
    const pcmIo::ManualClock& stepped;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
};

// A connected PCM 91 editor showing a hall program, its first read done. With a running clock the
// engine reads time from it (the unit stays on the stepped clock).
struct ConnectedEditor
{
    explicit ConnectedEditor (bool runningClock = false)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano_bench_" + juce::Uuid().toString())),
          engine (unit, runningClock ? (pcmIo::Clock&) running : (pcmIo::Clock&) clock, folder.getChildFile ("db"),
                  folder.getChildFile ("log"), countingHost (publishes))
    {
        engine.tick(); // the first tick's start-up
        engine.selectModel (zelvano::modelPCM91);
        unit.setTicker ([this] { engine.tick(); });
        unit.current.algorithm = 1;
        for (int i = 0; i < 86; ++i)
            unit.current.values[zelvano::paramKey (1, i)] = i;

        engine.refreshMidiDevices();
        engine.connect();
        // The first read brings the unit's program.
        unit.stepUntil ([this] { return !engine.isReadingHardware() && !engine.isRequestAwaited(); }, 30000.0);
        if (engine.getAlgorithm() != unit.current.algorithm)
            throw std::runtime_error ("the first read did not bring the unit's program");
        if (!engine.getPages().isEmpty())
            engine.selectPage (engine.getPages()[0]);
        unit.step (2000);
    }

    ~ConnectedEditor() { folder.deleteRecursively(); }

    // A host that counts the settings trees published to it.
    static AutomationCallbacks countingHost (int& published)
    {
        AutomationCallbacks host;
        host.parameterEdited = [] (const juce::String&, int, bool) {};
        host.midiSettingsChanged = [&published] (const juce::ValueTree&) { ++published; };
        return host;
    }

    int publishes = 0;
    pcmIo::ManualClock clock{ 10000.0 };
    RunningTickClock running{ clock };
    sim::SimulatedUnit unit{ clock, zelvano::modelPCM91, 0 };
    juce::File folder;
    zelvano::EditorEngine engine;
};

// One tick with 128 packets waiting: unasked value changes of the program's own parameters, each
// different from the last, so every one runs the whole value handler (rows, automation, contexts).
void tickWithFullReceiveQueue (benchmark::State& state)
{
    ConnectedEditor editor;
    auto& engine = editor.engine;
    int round = 0;

    editor.publishes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        zelvano::EngineTestAccess::outgoing (engine).clear();
        zelvano::EngineTestAccess::resetRequestTracker (engine);
        for (int i = 0; i < packetsPerTick; ++i)
            engine.handleIncomingMidiMessage (
                nullptr, pcm91::makeParameterValue (pcm91Product, 0, 1, i % 86, (round * 7 + i) % 100, false));
        editor.clock.advance (8.0);
        state.ResumeTiming();

        engine.tick();
    }
    state.SetItemsProcessed (state.iterations() * packetsPerTick);
    state.counters["publishesPerTick"] = (double) editor.publishes / (double) state.iterations();
}
BENCHMARK (tickWithFullReceiveQueue)->Unit (benchmark::kMicrosecond);

// 50 edits of the program's parameters between two ticks (a control surface, or a host playing
// automation lanes), then the tick: each edit is held and queued, and the settings go out once.
void fiftyEditsThenTick (benchmark::State& state)
{
    constexpr int edits = 50;
    ConnectedEditor editor;
    auto& engine = editor.engine;
    const auto definitions = engine.getDefinitions();
    int round = 0;
    editor.publishes = 0;

    for (auto _ : state)
    {
        ++round;
        for (int i = 0; i < edits; ++i)
        {
            const auto& d = definitions[(size_t) i % definitions.size()];
            engine.sendParameter (d, d.min + (round + i) % juce::jmax (1, d.max - d.min + 1));
        }
        editor.clock.advance (8.0);
        engine.tick();

        state.PauseTiming();
        zelvano::EngineTestAccess::outgoing (engine).clear();
        zelvano::EngineTestAccess::resetRequestTracker (engine);
        state.ResumeTiming();
    }
    state.SetItemsProcessed (state.iterations() * edits);
    state.counters["publishesPerTick"] = (double) editor.publishes / (double) state.iterations();
}
BENCHMARK (fiftyEditsThenTick)->Unit (benchmark::kMicrosecond);

// An unasked PCM 91 program dump (the unit's program changed on its front panel) through the dispatcher.
void dispatchPcm91Dump (benchmark::State& state)
{
    ConnectedEditor editor;
    auto& engine = editor.engine;
    const auto dump = editor.unit.makeDump (1, 7);

    for (auto _ : state)
    {
        zelvano::EngineTestAccess::processIncomingMidi (engine, dump, engine.getDuplexGuard().generation.load());
        benchmark::DoNotOptimize (engine.getValues());
    }
}
BENCHMARK (dispatchPcm91Dump)->Unit (benchmark::kMicrosecond);

// Ticks from sendParameter until the value message reaches the output seam, 3,000 edits at random
// gaps (0 to 200 ms, between ticks), the unit answering as usual. Each delay is measured against
// the earliest tick the pacing rules allow: the first tick after the edit that is at least the
// send gap after the message before. Any tick beyond it is waste.
void sendParameterToOutputInTicks (benchmark::State& state)
{
    using zelvano::engineTiming::minimumSendGapMs;
    using zelvano::engineTiming::tickMs;

    ConnectedEditor editor;
    auto& engine = editor.engine;

    struct SendCounter : sim::SeamObserver
    {
        int valueSends = 0;
        double lastValueMs = 0.0, lastAnyMs = 0.0;
        void sent (double now, const juce::MidiMessage& m) override
        {
            if (m.isSysEx() && m.getSysExData()[3] == 0x0B)
            {
                ++valueSends;
                lastValueMs = now;
            }
            lastAnyMs = now;
        }
    } counter;
    editor.unit.setSeamObserver (&counter);

    const auto definition = engine.getDefinitions().front();
    constexpr int edits = 3000;
    double ticks = 0.0, worstTicks = 0.0, wastedTicks = 0.0, worstWaste = 0.0;
    int value = 0;

    for (auto _ : state)
    {
        std::mt19937 random (91);
        for (int i = 0; i < edits; ++i)
        {
            editor.unit.step (tickMs * (double) (random() % 26)); // 0 .. 200 ms

            const double editMs = editor.clock.nowMs();
            const double earliest =
                std::max (editMs + tickMs, std::ceil ((counter.lastAnyMs + minimumSendGapMs) / tickMs) * tickMs);
            const int before = counter.valueSends;
            engine.sendParameter (definition, (value++ % 50) + 1);
            int n = 0;
            while (counter.valueSends == before && n < 1000)
            {
                editor.unit.step (tickMs);
                ++n;
            }
            const double waste = std::max (0.0, (counter.lastValueMs - earliest) / tickMs);
            ticks += n;
            worstTicks = std::max (worstTicks, (double) n);
            wastedTicks += waste;
            worstWaste = std::max (worstWaste, waste);
        }
    }

    editor.unit.setSeamObserver (nullptr);
    const double total = (double) state.iterations() * edits;
    state.counters["meanTicks"] = ticks / total;
    state.counters["worstTicks"] = worstTicks;
    state.counters["wastedTicks"] = wastedTicks;
    state.counters["worstWastedTicks"] = worstWaste;
}
BENCHMARK (sendParameterToOutputInTicks)->Unit (benchmark::kMillisecond)->Iterations (1);

// The worst tick under a 10 s flood: every tick the unit's side delivers more than a tick may
// drain (unasked values of the program's parameters, or unasked program dumps of changing
// programs: of one algorithm, or each of another, so every dump changes the parameter list), so
// the receive queue never empties. Wall time of each tick, as a share of the 8 ms.
void worstTickUnderFlood (benchmark::State& state)
{
    using zelvano::engineTiming::tickMs;
    const bool dumps = state.range (0) >= 1;
    const bool algorithmsChange = state.range (0) == 2;

    double worstUs = 0.0, totalUs = 0.0, worstCpuUs = 0.0;
    std::vector<double> tickUs;
    int ticks = 0;
    size_t handled = 0;
    for (auto _ : state)
    {
        ConnectedEditor editor (true);
        auto& engine = editor.engine;
        std::vector<juce::MidiMessage> programs;
        for (int p = 0; p < 50; ++p)
        {
            editor.unit.current.name = "Flood " + juce::String (p);
            if (algorithmsChange)
                editor.unit.current.algorithm = p % 15;
            editor.unit.current.values[zelvano::paramKey (1, 3)] = p;
            programs.push_back (editor.unit.makeDump (0, p));
        }

        int sent = 0;
        for (int t = 0; t < (int) (10000.0 / tickMs); ++t)
        {
            const int burst = dumps ? 40 : 600;
            for (int i = 0; i < burst; ++i, ++sent)
                engine.handleIncomingMidiMessage (
                    nullptr, dumps ? programs[(size_t) (sent % 50)]
                                   : pcm91::makeParameterValue (pcm91Product, 0, 1, sent % 86, sent % 100, false));
            const auto before = engine.getReceiveQueue().size();
            editor.clock.advance (tickMs);
            editor.running.tickBegins();
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu0 = threadCpuUs();
            engine.tick();
            const double us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count();
            worstCpuUs = std::max (worstCpuUs, threadCpuUs() - cpu0);
            handled += before - engine.getReceiveQueue().size();
            worstUs = std::max (worstUs, us);
            totalUs += us;
            tickUs.push_back (us);
            ++ticks;
        }
    }
    state.counters["worstTickUs"] = worstUs;
    state.counters["worstShareOfTick"] = worstUs / (tickMs * 1000.0);
    state.counters["worstTickCpuUs"] = worstCpuUs;
    state.counters["meanTickUs"] = totalUs / ticks;
    // The worst tick of a shared machine includes the scheduler's pauses: the 99.9th percentile
    // and the count over 8 ms say how often.
    std::sort (tickUs.begin(), tickUs.end());
    state.counters["p999TickUs"] = tickUs[(size_t) ((double) (tickUs.size() - 1) * 0.999)];
    state.counters["ticksOver8Ms"] =
        (double) std::count_if (tickUs.begin(), tickUs.end(), [] (double us) { return us > 8000.0; });
    state.counters["handledPerTick"] = (double) handled / ticks;
}
BENCHMARK (worstTickUnderFlood)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (1);
} // namespace
