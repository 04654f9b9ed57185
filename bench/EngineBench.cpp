// Costs of the exchange with the unit: one 8 ms tick that drains a full tick's worth of received
// packets, the dispatch of a PCM 91 program dump, and how many ticks an edit takes to reach the
// output. The engine runs headless against the simulated unit on a stepped clock.
#include <benchmark/benchmark.h>

#include "editor/EditorEngine.h"
#include "model/PCM90Parameters.h"
#include "tests/sim/SimulatedUnit.h"

namespace
{
constexpr juce::uint8 pcm91Product = 0x11;
constexpr int packetsPerTick = 128;

// A connected PCM 91 editor showing a hall program, its first read done.
struct ConnectedEditor
{
    ConnectedEditor()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano_bench_" + juce::Uuid().toString())),
          engine (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"))
    {
        engine.firstTickDone = true;
        engine.model = zelvano::modelPCM91;
        unit.setTicker ([this] { engine.tick(); });
        unit.current.algorithm = 1;
        for (int i = 0; i < 86; ++i)
            unit.current.values[zelvano::paramKey (1, i)] = i;

        engine.refreshMidiDevices();
        engine.connectMidi();
        engine.activityState.remove (zelvano::Activity::initialRead);
        engine.applyEffectData (*pcm91::parseEffectDump (unit.makeDump (0, 0)));
        engine.page = engine.pages.isEmpty() ? juce::String() : engine.pages[0];
        unit.step (2000);
    }

    ~ConnectedEditor() { folder.deleteRecursively(); }

    pcmIo::ManualClock clock { 10000.0 };
    sim::SimulatedUnit unit { clock, zelvano::modelPCM91, 0 };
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

    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        engine.outgoing.clear();
        engine.resetRequestTracker();
        for (int i = 0; i < packetsPerTick; ++i)
            engine.handleIncomingMidiMessage (
                nullptr, pcm91::makeParameterValue (pcm91Product, 0, 1, i % 86, (round * 7 + i) % 100, false));
        editor.clock.advance (8.0);
        state.ResumeTiming();

        engine.tick();
    }
    state.SetItemsProcessed (state.iterations() * packetsPerTick);
}
BENCHMARK (tickWithFullReceiveQueue)->Unit (benchmark::kMicrosecond);

// An unasked PCM 91 program dump (the unit's program changed on its front panel) through the dispatcher.
void dispatchPcm91Dump (benchmark::State& state)
{
    ConnectedEditor editor;
    auto& engine = editor.engine;
    const auto dump = editor.unit.makeDump (1, 7);

    for (auto _ : state)
    {
        engine.processIncomingMidi (dump, engine.duplexGuard.generation.load());
        benchmark::DoNotOptimize (engine.values);
    }
}
BENCHMARK (dispatchPcm91Dump)->Unit (benchmark::kMicrosecond);

// Ticks from sendParameter until the value message reaches the output seam. Argument 0: a single
// edit on an idle editor; 1: a slider drag, one edit right after the previous one left.
void sendParameterToOutputInTicks (benchmark::State& state)
{
    ConnectedEditor editor;
    auto& engine = editor.engine;

    struct SendCounter : sim::SeamObserver
    {
        int sends = 0;
        void sent (double, const juce::MidiMessage& m) override { sends += m.isSysEx() && m.getSysExData()[3] == 0x0B; }
    } counter;
    editor.unit.setSeamObserver (&counter);

    const auto definition = engine.definitions.front();
    const bool drag = state.range (0) == 1;
    double ticks = 0.0;
    int value = 0;

    for (auto _ : state)
    {
        if (! drag)
        {
            state.PauseTiming();
            editor.unit.step (2000); // idle: answers in, queue empty
            state.ResumeTiming();
        }

        const int before = counter.sends;
        engine.sendParameter (definition, (value++ % 50) + 1);
        int n = 0;
        while (counter.sends == before && n < 1000)
        {
            editor.unit.step (8.0);
            ++n;
        }
        ticks += n;
    }

    editor.unit.setSeamObserver (nullptr);
    state.counters["ticks"] = benchmark::Counter (ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK (sendParameterToOutputInTicks)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace
