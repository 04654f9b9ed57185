// Costs of the window-free model: value text over whole parameter sets, typed input on the widest
// range, the host automation list, and the graph pipeline for every row.
#include <benchmark/benchmark.h>

#include "graph/CurveGeometry.h"
#include "graph/ParameterGraph.h"
#include "model/AutomationIds.h"
#include "model/ParamDef.h"
#include "model/PCMDisplay.h"
#include "model/PCMInput.h"
#include "model/PCM90Parameters.h"

#include <chrono>

using namespace zelvano;

namespace
{
// Every built-in definition, with the model and variant it belongs to.
const std::vector<pcmAutomation::Batch>& allBatches()
{
    static const auto batches = []
    {
        std::vector<pcmAutomation::Batch> all;
        for (int model = zelvano::modelPCM70; model <= zelvano::modelPCM96; ++model)
            for (auto& b : pcmAutomation::batchesForModel (model))
                all.push_back (std::move (b));
        return all;
    }();
    return batches;
}

void valueTextEveryTenthRaw (benchmark::State& state)
{
    pcmDisplay::Context context;
    context.size = 50;
    context.link = false;
    context.sizeMax = 144;
    size_t texts = 0;
    for (auto _ : state)
        for (const auto& batch : allBatches())
            for (const auto& d : batch.definitions)
                for (int raw = d.min; raw <= d.max; raw += 10)
                {
                    auto text = pcmDisplay::knownValue (batch.model, d.name, d.page, d.min, d.max, raw, false, context);
                    benchmark::DoNotOptimize (text);
                    ++texts;
                }
    state.counters["texts"] = benchmark::Counter ((double) texts, benchmark::Counter::kIsRate);
}
BENCHMARK (valueTextEveryTenthRaw)->Unit (benchmark::kMillisecond);

void rawForTextWidestRange (benchmark::State& state)
{
    const pcmInput::Formatter format = [] (int raw) { return juce::String (raw) + " ms"; };
    for (auto _ : state)
    {
        auto raw = pcmInput::rawForText ("40000 ms", 0, 65535, 0, format);
        benchmark::DoNotOptimize (raw);
    }
}
BENCHMARK (rawForTextWidestRange)->Unit (benchmark::kMillisecond);

// The value text a row shows when the unit has sent none: known value, else the raw value with its
// unit word, else the plain number. A learnt delay of 0..65535 is the widest range a row can have.
juce::String learntDelayText (int raw)
{
    constexpr int model = zelvano::modelPCM91;
    if (auto known = pcmDisplay::knownValue (model, "Dly L", "Delay", 0, 65535, raw, false, {}))
        return *known;
    const auto unit = pcmDisplay::unit (model, "Dly L", "Delay", 65535, true, false);
    return unit.isEmpty() ? juce::String (raw) : juce::String (raw) + " " + unit;
}

// Typed "40 s": no value text matches exactly, so both passes run over the whole range.
void rawForTextRowFormatterWidestRange (benchmark::State& state)
{
    const pcmInput::Formatter format = learntDelayText;
    for (auto _ : state)
    {
        auto raw = pcmInput::rawForText (state.range (0) == 0 ? "40 s" : "40000", 0, 65535, 12, format);
        benchmark::DoNotOptimize (raw);
    }
}
BENCHMARK (rawForTextRowFormatterWidestRange)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void automationList (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto list = pcmAutomation::createAutomationParameterList();
        benchmark::DoNotOptimize (list);
    }
}
BENCHMARK (automationList)->Unit (benchmark::kMillisecond);

void classifyAndGeometryEveryRow (benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& batch : allBatches())
        {
            std::vector<pcmGraph::Row> rows;
            rows.reserve (batch.definitions.size());
            for (const auto& d : batch.definitions)
                rows.push_back ({ d, d.min + (d.max - d.min) / 2, {} });
            for (int i = 0; i < (int) rows.size(); ++i)
            {
                auto geometry = pcmGraph::geometry (pcmGraph::stateForRow (rows, i));
                benchmark::DoNotOptimize (geometry);
            }
        }
}
BENCHMARK (classifyAndGeometryEveryRow)->Unit (benchmark::kMillisecond);
} // namespace

// The page of every built-in PCM 90/91 row, as a list's first build asks for them, against the
// floor of the same build with the page already known (the row texts copied into definitions).
void pcm90PageOfEveryBuiltInRow (benchmark::State& state)
{
    double lookupSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (const auto& entry : pcm90Maps::parameters)
        {
            ParamDef d;
            d.page = pageForParameterForModel (modelPCM91, entry.hardwarePage, entry.name);
            d.name = entry.name;
            benchmark::DoNotOptimize (d);
        }
        lookupSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        for (const auto& entry : pcm90Maps::parameters)
        {
            ParamDef d;
            d.page = entry.hardwarePage;
            d.name = entry.name;
            benchmark::DoNotOptimize (d);
        }
        floorSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const double rows = (double) pcm90Maps::parameterCount * (double) state.iterations();
    state.counters["rowUs"] = lookupSeconds / rows * 1e6;
    state.counters["floorRowUs"] = floorSeconds / rows * 1e6;
    state.counters["ratioToFloor"] = lookupSeconds / floorSeconds;
}
BENCHMARK (pcm90PageOfEveryBuiltInRow)->Unit (benchmark::kMillisecond);
