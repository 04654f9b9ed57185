/*
 * Times four operations of the plug-in's processor with the benchmark library. For instantiation
 * and processBlock it also times a minimal processor with a plain loop of its own and reports the
 * quotient as ratioToBare, which depends less on the machine than the times do. State save and
 * restore have no such counterpart and report times, the save also its size in bytes. main() keeps
 * JUCE initialised around all runs.
 */
#include <benchmark/benchmark.h>

#include "plugin/PluginProcessor.h"

#include <chrono>

// Cost of the plug-in against a bare pass-through processor built in the same tree: instantiation
// (all automation parameters registered), processBlock, and state save and restore.
namespace
{
// The baseline: a stereo processor without parameters or state, so that what the plug-in costs
// beyond it is its own.
class BareProcessor final : public juce::AudioProcessor
{
public:
    BareProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }
    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const juce::ScopedNoDenormals noDenormals;
        // Clears only outputs that have no matching input. With two of each the loop runs from 2
        // to 2 and the audio is left as it is.
        for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
            buffer.clear (c, 0, buffer.getNumSamples());
    }
    double getTailLengthSeconds() const override { return 0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Bare"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Mean time of one call. The clock is read once before and once after the whole loop, so its own
// cost is spread over the calls; calls is the divisor and must be at least 1.
template <typename Fn>
double secondsPerCall (Fn&& fn, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        fn();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / calls;
}

// Both processors are called through the base class, so the same virtual call is part of both
// times. DoNotOptimize keeps the compiler from dropping work whose result is not used.
void processOnce (juce::AudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    p.processBlock (buffer, midi);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
}
} // namespace

static void BM_PluginInstantiate (benchmark::State& state)
{
    // Measured once, before the benchmark loop, so that it does not count towards the reported
    // time.
    const double bare = secondsPerCall ([] { benchmark::DoNotOptimize (std::make_unique<BareProcessor>()); }, 200);
    double total = 0.0;
    int n = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto p = std::make_unique<ZelvanoAudioProcessor>();
        benchmark::DoNotOptimize (p.get());
        // Summed by hand because the ratio is worked out inside this function, next to the
        // library's own timing.
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        ++n;
        // Destroying the instance is kept out of the reported time.
        state.PauseTiming();
        p = nullptr;
        state.ResumeTiming();
    }
    state.counters["ratioToBare"] = n > 0 ? (total / n) / bare : 0.0;
}
BENCHMARK (BM_PluginInstantiate)->Unit (benchmark::kMillisecond);

static void BM_PluginProcessBlock (benchmark::State& state)
{
    ZelvanoAudioProcessor plugin;
    BareProcessor bare;
    // One buffer serves all calls: passing audio through leaves the samples as they are, so each
    // call meets the same data.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 512; ++s)
            buffer.setSample (c, s, random.nextFloat());
    juce::MidiBuffer midi;
    plugin.prepareToPlay (48000.0, 512);
    // The ratio comes from these two loops of equal length; the benchmark loop below supplies the
    // absolute time.
    const double bareSeconds = secondsPerCall ([&] { processOnce (bare, buffer, midi); }, 20000);
    const double pluginSeconds = secondsPerCall ([&] { processOnce (plugin, buffer, midi); }, 20000);
    for (auto _ : state)
        processOnce (plugin, buffer, midi);
    state.counters["ratioToBare"] = bareSeconds > 0.0 ? pluginSeconds / bareSeconds : 0.0;
}
BENCHMARK (BM_PluginProcessBlock);

static void BM_PluginStateSave (benchmark::State& state)
{
    ZelvanoAudioProcessor plugin;
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        // Frees the memory, so each save pays for its allocation as a first save would.
        block.reset();
        plugin.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    state.counters["bytes"] = (double) block.getSize();
}
BENCHMARK (BM_PluginStateSave)->Unit (benchmark::kMillisecond);

static void BM_PluginStateRestore (benchmark::State& state)
{
    // Two instances, so that the saved values come from a processor other than the one being
    // restored.
    ZelvanoAudioProcessor source, target;
    auto& params = source.getParameters();
    // Every third parameter is moved to three quarters of its range, so the state mixes changed
    // values with defaults.
    for (int i = 0; i < params.size(); i += 3)
        params[i]->setValueNotifyingHost (0.75f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    // Only the work done inside the call is timed, as no message loop runs here to carry out
    // deferred updates. From the second pass on the target already holds the values it is given.
    for (auto _ : state)
        target.setStateInformation (block.getData(), (int) block.getSize());
}
BENCHMARK (BM_PluginStateRestore)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Has to exist before the first processor is built and, as the first local, is destroyed after
    // the last one is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
