// Costs of the window: a model switch through the editor (reset, parameter set, tabs and up to
// twelve rows, header and lists) and one full repaint of the 688 x 720 editor into an image.
#include <benchmark/benchmark.h>

#include "tests/WindowTestEditor.h"
#include "editor/ui/MainComponent.h"
#include "tests/sim/SimulatedUnit.h"

using namespace zelvano;

namespace
{
// An editor on the simulated unit with no ports listed, so nothing connects; its timer stays off.
struct OfflineEditor
{
    OfflineEditor()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano_window_bench_" + juce::Uuid().toString()))
    {
        unit.setPortsPresent (false);
        editor = windowTest::makeEditor (zelvano::AutomationCallbacks{}, unit, clock, folder.getChildFile ("db"),
                                         folder.getChildFile ("log"), folder.getChildFile ("library"));
    }

    ~OfflineEditor()
    {
        editor = nullptr;
        folder.deleteRecursively();
    }

    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit{ clock };
    juce::File folder;
    std::unique_ptr<windowTest::EditorWithSession> editor;
};

// Switching from the PCM 91 to the model of the argument and back: two switches per iteration.
void modelSwitch (benchmark::State& state)
{
    OfflineEditor e;
    const int model = (int) state.range (0);
    for (auto _ : state)
    {
        e.editor->editableSession().engine().configureModel (model);
        e.editor->editableSession().engine().configureModel (zelvano::modelPCM91);
    }
    state.SetItemsProcessed (2 * state.iterations());
}
BENCHMARK (modelSwitch)
    ->Arg (zelvano::modelPCM70)
    ->Arg (zelvano::modelPCM80)
    ->Arg (zelvano::modelPCM90)
    ->Arg (zelvano::modelPCM96)
    ->Unit (benchmark::kMillisecond);

// One paint of the whole editor (content host, graph, tabs and rows with their glowing values).
void repaintEditor (benchmark::State& state)
{
    OfflineEditor e;
    e.editor->editableSession().engine().configureModel ((int) state.range (0));
    juce::Image image (juce::Image::ARGB, MainComponent::designWidth, MainComponent::designHeight, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        e.editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (300, 300));
    }
}
BENCHMARK (repaintEditor)->Arg (zelvano::modelPCM91)->Arg (zelvano::modelPCM96)->Unit (benchmark::kMillisecond);
} // namespace
