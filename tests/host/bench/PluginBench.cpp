#include <benchmark/benchmark.h>

#include "presets/Identifiers.h"
#include "model/AutomationIds.h"
#include "plugin/PluginProcessor.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>

using namespace zelvano;

namespace juce
{
// JUCE's own step of its message loop (juce_events): dispatches one message, waiting for one when
// none is due.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Cost of the plug-in against a bare pass-through processor built in the same tree: instantiation
// (all automation parameters registered), processBlock, and state save and restore; then, through
// the VST3 layer, against the floor bundle (see below).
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

template <typename Fn> double secondsPerCall (Fn&& fn, int calls)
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

//==============================================================================
// Side by side through the VST3 layer: our bundle and the floor bundle (the same value-tree state of
// the same integer parameters, nothing else), both loaded by JUCE's VST3 hosting as a host loads
// them. Each benchmark measures both in the same run and reports our time, the floor's and the ratio.
namespace
{
juce::File bundleOf (const char* binary)
{
    return juce::File (binary).getParentDirectory().getParentDirectory().getParentDirectory();
}

struct Hosted
{
    explicit Hosted (const char* binary)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundleOf (binary).getFullPathName());
        if (found.isEmpty())
        {
            std::fprintf (stderr, "cannot load %s\n", binary);
            std::abort();
        }
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "cannot instantiate %s: %s\n", description.name.toRawUTF8(), error.toRawUTF8());
            std::abort();
        }
        return instance;
    }

    juce::VST3PluginFormat format;
    juce::PluginDescription description;
};

// Kept until the process ends: JUCE's hosting must not be torn down after JUCE itself.
Hosted& ours()
{
    static auto* h = new Hosted (ZELVANO_VST3_BINARY);
    return *h;
}

Hosted& floorBundle()
{
    static auto* h = new Hosted (ZELVANO_FLOOR_VST3_BINARY);
    return *h;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The state a host hands the plug-in: its XML with the component's bytes in base64.
juce::MemoryBlock hostStateWithComponent (const juce::MemoryBlock& component)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

juce::MemoryBlock componentOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock inner;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            inner.fromBase64Encoding (component->getAllSubText());
    return inner;
}

// Every host value away from its default, as the value-tree state writes it.
juce::XmlElement everyValueSet (const juce::String& stateType)
{
    juce::XmlElement root (stateType);
    for (const auto& p : pcmAutomation::createAutomationParameterList())
    {
        const int hostMax = juce::jmax (p.max, p.min + 1);
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", p.id);
        param->setAttribute ("value", p.defaultValue == hostMax ? p.min : hostMax);
    }
    return root;
}

// A learnt PCM 91 parameter list (110 type-1 rows and 32 type-2 rows with the unit's display texts),
// the editor's snapshot format.
juce::ValueTree learntSnapshot (int seed)
{
    namespace ids = zelvano::ids;
    juce::ValueTree state (ids::parameterState);
    state.setProperty (ids::algorithm, 2, nullptr).setProperty (ids::page, "Time", nullptr);
    for (int type : { 1, 2 })
        for (int offset = 0; offset < (type == 1 ? 110 : 32); ++offset)
        {
            juce::ValueTree param (ids::param);
            param.setProperty (ids::page, "Page " + juce::String (offset / 8), nullptr)
                .setProperty (ids::name, "Param " + juce::String (offset), nullptr)
                .setProperty (ids::kind, 0, nullptr)
                .setProperty (ids::type, type, nullptr)
                .setProperty (ids::offset, offset, nullptr)
                .setProperty (ids::min, 0, nullptr)
                .setProperty (ids::max, 127 + offset, nullptr)
                .setProperty (ids::tempo, offset % 3 == 0, nullptr)
                .setProperty (ids::hardwareDisplay, juce::String ((seed + offset) % 100) + ".5 ms", nullptr)
                .setProperty (ids::raw, (seed + offset) % 127, nullptr);
            state.appendChild (param, nullptr);
        }
    return state;
}

// The editor's settings of a PCM 91 on bank 1, program 7, algorithm 2. The full content has saved
// ports (which the machine lacks, so the project's reconnect retries run), a learnt list and a user
// library of 4 banks x 16 sounds, each sound with a learnt snapshot of its own; the plain content
// names no port and has neither, so the session shows the algorithm's built-in list.
juce::ValueTree editorSettings (bool full)
{
    namespace ids = zelvano::ids;
    juce::ValueTree settings (ids::midiSettings);
    if (full)
        settings.setProperty (ids::inputId, "in-1", nullptr)
            .setProperty (ids::inputName, "PCM In", nullptr)
            .setProperty (ids::outputId, "out-1", nullptr)
            .setProperty (ids::outputName, "PCM Out", nullptr);
    settings.setProperty (ids::model, zelvano::modelPCM91, nullptr)
        .setProperty (ids::deviceId, 1, nullptr)
        .setProperty (ids::bankNumber, 1, nullptr)
        .setProperty (ids::preset, 7, nullptr)
        .setProperty (ids::algorithm, 2, nullptr)
        .setProperty (ids::pcm70Firmware, 3, nullptr)
        .setProperty (ids::connected, full, nullptr);
    if (!full)
        return settings;

    settings.appendChild (learntSnapshot (0), nullptr);
    juce::ValueTree library (ids::userPresets);
    for (int b = 0; b < 4; ++b)
    {
        juce::ValueTree bank (ids::bank);
        bank.setProperty (ids::name, "Bank " + juce::String (b + 1), nullptr).setProperty (ids::index, b, nullptr);
        for (int s = 0; s < 16; ++s)
        {
            juce::ValueTree slot (ids::slot);
            slot.setProperty (ids::index, s, nullptr)
                .setProperty (ids::name, "User " + juce::String (b * 16 + s + 1), nullptr)
                .setProperty (ids::channel, 1, nullptr)
                .setProperty (ids::note, 36 + s, nullptr)
                .setProperty (ids::velocity, 100, nullptr);
            juce::ValueTree sound (ids::userSound);
            sound.setProperty (ids::model, zelvano::modelPCM91, nullptr).setProperty (ids::algorithm, 2, nullptr);
            sound.appendChild (learntSnapshot (b * 16 + s), nullptr);
            slot.appendChild (sound, nullptr);
            bank.appendChild (slot, nullptr);
        }
        library.appendChild (bank, nullptr);
    }
    settings.appendChild (library, nullptr);
    return settings;
}

enum class Content
{
    values, // every value set, no editor settings
    plain,  // every value set and the plain settings
    full    // every value set and the full settings
};

// The component's bytes under a root of the given type: ours and the floor's hold the same content
// (the floor keeps what it does not know as a child of its value-tree state, as JUCE does).
juce::MemoryBlock chunkOf (const juce::String& stateType, Content content)
{
    auto root = everyValueSet (stateType);
    if (content != Content::values)
        root.addChildElement (editorSettings (content == Content::full).createXml().release());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (root, chunk);
    return chunk;
}

constexpr const char* ourStateType = "ZELVANO_AUTOMATION";
constexpr const char* floorStateType = "FLOOR";

// Each bundle loaded with the same content; the host state it then saves, for the save and restore runs.
struct FullStates
{
    juce::MemoryBlock ours, floor;
};

FullStates& fullStates (Content content)
{
    static std::map<Content, FullStates> cache;
    if (auto found = cache.find (content); found != cache.end())
        return found->second;
    FullStates s;
    {
        auto instance = ours().load();
        auto state = hostStateWithComponent (chunkOf (ourStateType, content));
        instance->setStateInformation (state.getData(), (int) state.getSize());
        instance->getStateInformation (s.ours);
    }
    {
        auto instance = floorBundle().load();
        auto state = hostStateWithComponent (chunkOf (floorStateType, content));
        instance->setStateInformation (state.getData(), (int) state.getSize());
        instance->getStateInformation (s.floor);
    }
    return cache[content] = std::move (s);
}

Content contentOf (const benchmark::State& state)
{
    return state.range (0) != 0 ? Content::full : Content::values;
}

// Runs the host's message loop for ms milliseconds of wall time, sleeping while nothing is due (JUCE's
// own runDispatchLoopUntil polls every millisecond). On this platform each bundle also runs its own
// message thread, where its asynchronous updates and timers run: process CPU time counts both.
void runMessageLoop (int ms)
{
    struct Alarm final : juce::Timer
    {
        void timerCallback() override { stopTimer(); }
    } alarm;
    alarm.startTimer (ms); // the wake-up at the end
    const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// CPU seconds of this thread (the host's message thread, where the host calls the plug-ins) and of
// every other one: each bundle runs its asynchronous updates and timers on its own message thread.
double hostThreadCpuSeconds()
{
    timespec t{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

double otherThreadsCpuSeconds()
{
    return cpuSeconds() - hostThreadCpuSeconds();
}

// The other threads' CPU seconds a second while the loaded instances sit idle (their timers): what
// every longer run is charged before its work is counted. The host's own idle work (its timers on
// this thread) is left out of every figure.
double idleCpuPerSecond (int ms)
{
    const double c0 = otherThreadsCpuSeconds();
    runMessageLoop (ms);
    return (otherThreadsCpuSeconds() - c0) * 1000.0 / ms;
}

// Runs the loop in 100 ms slices until one costs the other threads no more than idle (at most maxMs);
// their CPU seconds beyond idle since o0.
double workUntilIdle (double o0, double idlePerSecond, int maxMs)
{
    constexpr int sliceMs = 100;
    const double w0 = juce::Time::getMillisecondCounterHiRes();
    for (int elapsed = 0; elapsed < maxMs; elapsed += sliceMs)
    {
        const double s0 = otherThreadsCpuSeconds();
        runMessageLoop (sliceMs);
        if (otherThreadsCpuSeconds() - s0 <= idlePerSecond * sliceMs / 1000.0 * 1.5 + 0.0002)
            break;
    }
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - w0) / 1000.0;
    return otherThreadsCpuSeconds() - o0 - idlePerSecond * seconds;
}

void report (benchmark::State& state, const char* what, double oursSeconds, double floorSeconds, double unit)
{
    state.counters[juce::String (what).toStdString() + "_ours"] = oursSeconds * unit;
    state.counters[juce::String (what).toStdString() + "_floor"] = floorSeconds * unit;
    state.counters[juce::String (what).toStdString() + "_ratio"] =
        floorSeconds > 0.0 ? oursSeconds / floorSeconds : 0.0;
}
} // namespace

// Instantiation (CPU time of the process, ms) and destruction (wall time, ms) of each bundle.
static void BM_HostedInstantiateAndDestroy (benchmark::State& state)
{
    double create[2]{}, destroy[2]{};
    int rounds = 0;
    for (auto _ : state)
    {
        Hosted* which[] = { &ours(), &floorBundle() };
        for (int k = 0; k < 2; ++k)
        {
            const double c0 = cpuSeconds();
            auto instance = which[k]->load();
            create[k] += cpuSeconds() - c0;
            const double w0 = wallSeconds();
            instance = nullptr;
            destroy[k] += wallSeconds() - w0;
        }
        ++rounds;
    }
    report (state, "create_cpu_ms", create[0] / rounds, create[1] / rounds, 1e3);
    report (state, "destroy_ms", destroy[0] / rounds, destroy[1] / rounds, 1e3);
}
BENCHMARK (BM_HostedInstantiateAndDestroy)->Unit (benchmark::kMillisecond)->Iterations (10);

// One 512-sample stereo block through the host's processBlock, us.
static void BM_HostedProcessBlock (benchmark::State& state)
{
    auto a = ours().load();
    auto b = floorBundle().load();
    juce::AudioBuffer<float> buffer (2, (int) state.range (0));
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (c, s, random.nextFloat());
    juce::MidiBuffer midi;
    a->prepareToPlay (48000.0, buffer.getNumSamples());
    b->prepareToPlay (48000.0, buffer.getNumSamples());
    double t[2]{};
    int round = 0;
    for (auto _ : state)
    {
        juce::AudioPluginInstance* which[] = { a.get(), b.get() };
        // Alternate which goes first, so neither always runs on a warm cache.
        for (int n = 0; n < 2; ++n)
        {
            const int k = (n + round) % 2;
            t[k] += secondsPerCall ([&] { processOnce (*which[k], buffer, midi); }, 2000);
        }
        ++round;
    }
    report (state, "block_us", t[0] / (double) state.iterations(), t[1] / (double) state.iterations(), 1e6);
    a->releaseResources();
    b->releaseResources();
}
BENCHMARK (BM_HostedProcessBlock)->Arg (64)->Arg (512)->Iterations (6)->Unit (benchmark::kMillisecond);

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // JUCE's, for its own loops
} // namespace juce

namespace
{
// Turns the message loop for ms as a host's loop does, asleep until the next event; JUCE's own timed
// loop (runDispatchLoopUntil) wakes every millisecond, far more than what is measured here.
void runLoopAsleepFor (int ms)
{
    bool done = false;
    juce::Timer::callAfterDelay (ms, [&done] { done = true; });
    while (!done)
        juce::dispatchNextMessageOnSystemQueue (false);
}
} // namespace

// Idle: an instance restored with every value set and the editor's settings but nothing connected,
// its editor closed and the message loop running, against the floor restored with the same values.
// The whole process's CPU (percent of one core) and context switches per second while one instance
// alone is loaded, the two in turn and in alternating order; the same process and loop run for
// both, so the difference is what the instance costs beyond the floor's.
static void BM_HostedIdle (benchmark::State& state)
{
    namespace ids = zelvano::ids;
    auto values = everyValueSet ("ZELVANO_AUTOMATION");
    juce::ValueTree settings (ids::midiSettings);
    settings.setProperty (ids::model, 91, nullptr).setProperty (ids::connected, false, nullptr);
    values.addChildElement (settings.createXml().release());
    juce::MemoryBlock ownValues, floorValues;
    juce::AudioProcessor::copyXmlToBinary (values, ownValues);
    juce::AudioProcessor::copyXmlToBinary (everyValueSet ("FLOOR"), floorValues);
    const juce::MemoryBlock restored[] = { hostStateWithComponent (ownValues), hostStateWithComponent (floorValues) };
    Hosted* bundles[] = { &ours(), &floorBundle() };

    const int windowMs = (int) state.range (0);
    double cpu[2]{}, wall[2]{}, switches[2]{};
    int round = 0;
    for (auto _ : state)
    {
        for (int n = 0; n < 2; ++n)
        {
            const int k = (n + round) % 2;
            auto instance = bundles[k]->load();
            instance->setStateInformation (restored[k].getData(), (int) restored[k].getSize());
            instance->prepareToPlay (48000.0, 512);
            // What the restore defers and the session's first ticks are over before the window opens.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

            rusage before{}, after{};
            getrusage (RUSAGE_SELF, &before);
            const double cpuStart = cpuSeconds(), wallStart = wallSeconds();
            runLoopAsleepFor (windowMs);
            cpu[k] += cpuSeconds() - cpuStart;
            wall[k] += wallSeconds() - wallStart;
            getrusage (RUSAGE_SELF, &after);
            switches[k] += (double) (after.ru_nvcsw - before.ru_nvcsw + after.ru_nivcsw - before.ru_nivcsw);
            instance->releaseResources();
        }
        ++round;
    }
    const double oursPercent = 100.0 * cpu[0] / wall[0], floorPercent = 100.0 * cpu[1] / wall[1];
    report (state, "idle_cpu_percent", oursPercent, floorPercent, 1.0);
    state.counters["idle_cpu_points_above_floor"] = oursPercent - floorPercent;
    report (state, "idle_switches_per_s", switches[0] / wall[0], switches[1] / wall[1], 1.0);
}
BENCHMARK (BM_HostedIdle)->Arg (10000)->Iterations (4)->Unit (benchmark::kMillisecond);

// Saving the full state (argument 1; 0: every value set but no editor settings) through the host (the
// host's XML around the component's bytes), ms, and the sizes: the plug-in's own component state and
// the whole host state, bytes. The floor holds the same content, so both write about the same bytes.
static void BM_HostedStateSave (benchmark::State& state)
{
    auto& full = fullStates (contentOf (state));
    auto a = ours().load();
    auto b = floorBundle().load();
    a->setStateInformation (full.ours.getData(), (int) full.ours.getSize());
    b->setStateInformation (full.floor.getData(), (int) full.floor.getSize());
    double t[2]{};
    juce::MemoryBlock saved[2];
    for (auto _ : state)
    {
        juce::AudioPluginInstance* which[] = { a.get(), b.get() };
        for (int k = 0; k < 2; ++k)
            t[k] += secondsPerCall (
                [&]
                {
                    saved[k].reset();
                    which[k]->getStateInformation (saved[k]);
                },
                3);
    }
    report (state, "save_ms", t[0] / (double) state.iterations(), t[1] / (double) state.iterations(), 1e3);
    state.counters["component_bytes_ours"] = (double) componentOf (saved[0]).getSize();
    state.counters["component_bytes_floor"] = (double) componentOf (saved[1]).getSize();
    state.counters["host_bytes_ours"] = (double) saved[0].getSize();
    state.counters["host_bytes_floor"] = (double) saved[1].getSize();
}
BENCHMARK (BM_HostedStateSave)->Arg (0)->Arg (1)->Iterations (5)->Unit (benchmark::kMillisecond);

// Restoring that state into an instance with no editor open, the call alone, ms (the work it defers
// to the message loop is BM_HostedStateRestoreUntilIdle's).
static void BM_HostedStateRestore (benchmark::State& state)
{
    auto& full = fullStates (contentOf (state));
    auto a = ours().load();
    auto b = floorBundle().load();
    double t[2]{};
    for (auto _ : state)
    {
        juce::AudioPluginInstance* which[] = { a.get(), b.get() };
        const juce::MemoryBlock* blocks[] = { &full.ours, &full.floor };
        for (int k = 0; k < 2; ++k)
            t[k] += secondsPerCall (
                [&] { which[k]->setStateInformation (blocks[k]->getData(), (int) blocks[k]->getSize()); }, 3);
    }
    report (state, "restore_ms", t[0] / (double) state.iterations(), t[1] / (double) state.iterations(), 1e3);
}
BENCHMARK (BM_HostedStateRestore)->Arg (0)->Arg (1)->Iterations (5)->Unit (benchmark::kMillisecond);

// The full state restored into a fresh instance with no editor open, and the message loop run until
// the session is idle: the call itself and the work it leaves for the loop (the session's start, the
// saved ports' reconnect retries, once a second for 12 s), CPU ms: the call's on the host's thread,
// the rest on the bundle's own beyond what it costs once idle again (its timers); the floor restores
// the same content and runs the loop as long.
static void BM_HostedStateRestoreUntilIdle (benchmark::State& state)
{
    constexpr int untilIdleMs = 13500; // the last reconnect retry is 12 s after the restore
    auto& full = fullStates (Content::full);
    double call[2]{}, total[2]{}, idleRate[2]{};
    for (auto _ : state)
    {
        Hosted* which[] = { &ours(), &floorBundle() };
        const juce::MemoryBlock* blocks[] = { &full.ours, &full.floor };
        for (int k = 0; k < 2; ++k)
        {
            auto instance = which[k]->load();
            runMessageLoop (1000); // what loading left for the loop is not the restore's
            const double c0 = hostThreadCpuSeconds();
            const double o0 = otherThreadsCpuSeconds();
            const double w0 = juce::Time::getMillisecondCounterHiRes();
            instance->setStateInformation (blocks[k]->getData(), (int) blocks[k]->getSize());
            const double c1 = hostThreadCpuSeconds();
            runMessageLoop (untilIdleMs);
            const double seconds = (juce::Time::getMillisecondCounterHiRes() - w0) / 1000.0;
            const double deferred = otherThreadsCpuSeconds() - o0;
            const double idle = idleCpuPerSecond (5000);
            idleRate[k] += idle;
            call[k] += c1 - c0;
            total[k] += c1 - c0 + deferred - idle * seconds;
        }
    }
    const auto n = (double) state.iterations();
    report (state, "restore_call_cpu_ms", call[0] / n, call[1] / n, 1e3);
    report (state, "restore_until_idle_cpu_ms", total[0] / n, total[1] / n, 1e3);
    report (state, "idle_cpu_ms_per_s", idleRate[0] / n, idleRate[1] / n, 1e3); // what was charged
}
BENCHMARK (BM_HostedStateRestoreUntilIdle)->Iterations (1)->Unit (benchmark::kMillisecond);

// Host automation through the host's parameter interface: every automation parameter set to a new
// value (6,046 events), then the message loop run until idle, so the work the events cause (the
// plug-in applies them asynchronously, and the session publishes its settings on its next tick) is
// counted. Both bundles hold the plain content first, so our session exists and shows a built-in
// list; CPU per event, us: the host's thread while it sets the values, and the bundle's own thread
// beyond idle.
static void BM_HostedAutomation (benchmark::State& state)
{
    const auto events = pcmAutomation::createAutomationParameterList().size();
    auto a = ours().load();
    auto b = floorBundle().load();
    juce::AudioPluginInstance* which[] = { a.get(), b.get() };
    const char* types[] = { ourStateType, floorStateType };
    for (int k = 0; k < 2; ++k)
    {
        const auto hostState = hostStateWithComponent (chunkOf (types[k], Content::plain));
        which[k]->setStateInformation (hostState.getData(), (int) hostState.getSize());
    }
    runMessageLoop (1000);
    const double idle = idleCpuPerSecond (1000); // both instances loaded, as in every run below

    double t[2]{};
    int round = 0;
    for (auto _ : state)
    {
        // Alternate which goes first, and move every value each round.
        for (int n = 0; n < 2; ++n)
        {
            const int k = (n + round) % 2;
            const auto& parameters = which[k]->getParameters();
            const float value = round % 2 == 0 ? 0.75f : 0.25f;
            const double c0 = hostThreadCpuSeconds();
            const double o0 = otherThreadsCpuSeconds();
            for (size_t i = 0; i < events && (int) i < parameters.size(); ++i)
                parameters[(int) i]->setValue (value);
            t[k] += hostThreadCpuSeconds() - c0 + workUntilIdle (o0, idle, 20000);
        }
        ++round;
    }
    const double perEvent = (double) state.iterations() * (double) events;
    report (state, "event_cpu_us", t[0] / perEvent, t[1] / perEvent, 1e6);
}
BENCHMARK (BM_HostedAutomation)->Iterations (6)->Unit (benchmark::kMillisecond);

// The plug-in's own part of the same save and restore, ms: its component's getState and setState
// on a memory stream, as the host calls them, without the host's XML and base64 around the bytes
// (a cost that grows with the state's size whichever plug-in writes it).
namespace
{
Steinberg::Vst::IComponent* componentInterfaceOf (juce::AudioPluginInstance& instance)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    instance.getExtensions (visitor);
    if (visitor.component == nullptr)
    {
        std::fprintf (stderr, "no VST3 component\n");
        std::abort();
    }
    return visitor.component;
}
} // namespace

static void BM_ComponentStateSaveAndRestore (benchmark::State& state)
{
    auto& full = fullStates (Content::full);
    auto a = ours().load();
    auto b = floorBundle().load();
    a->setStateInformation (full.ours.getData(), (int) full.ours.getSize());
    b->setStateInformation (full.floor.getData(), (int) full.floor.getSize());
    Steinberg::Vst::IComponent* components[] = { componentInterfaceOf (*a), componentInterfaceOf (*b) };
    juce::MemoryBlock bytes[] = { componentOf (full.ours), componentOf (full.floor) };
    double save[2]{}, restore[2]{};
    for (auto _ : state)
        for (int k = 0; k < 2; ++k)
        {
            save[k] += secondsPerCall (
                [&]
                {
                    auto* stream = new Steinberg::MemoryStream();
                    components[k]->getState (stream);
                    benchmark::DoNotOptimize (stream->getData());
                    stream->release();
                },
                3);
            restore[k] += secondsPerCall (
                [&]
                {
                    auto* stream =
                        new Steinberg::MemoryStream (bytes[k].getData(), (Steinberg::TSize) bytes[k].getSize());
                    components[k]->setState (stream);
                    stream->release();
                },
                3);
        }
    report (state, "component_save_ms", save[0] / (double) state.iterations(), save[1] / (double) state.iterations(),
            1e3);
    report (state, "component_restore_ms", restore[0] / (double) state.iterations(),
            restore[1] / (double) state.iterations(), 1e3);
}
BENCHMARK (BM_ComponentStateSaveAndRestore)->Iterations (5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The plug-in writes its preset database and connection log under the user's folders: point them
    // at a temporary home.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zelvano_bench_" + juce::String (juce::Time::currentTimeMillis()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
