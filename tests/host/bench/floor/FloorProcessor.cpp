/*
 * Builds a parameter layout from the shared automation list, hands it to a value-tree state and
 * exposes that state through a stereo processor with no editor. The layout is made while the
 * processor is being constructed, so the parameters exist before the host can ask for them. After
 * that, audio stays in the buffer it arrived in, and saving or restoring passes the parameter tree
 * through JUCE's binary XML form.
 */
#include "model/AutomationIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

using namespace zelvano;

// The floor the plug-in's host costs are measured against: a pass-through processor with the same
// value-tree state of the same integer parameters (the same automation list), saving and restoring
// that tree as JUCE does, and nothing else. Built as a bundle of its own for the benchmarks only.
namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout floorLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> created;
    for (const auto& p : pcmAutomation::createAutomationParameterList())
    {
        // An integer parameter needs a maximum above its minimum, so a fixed entry such as 5..5
        // becomes 5..6. The default is then clamped to the widened range.
        const int hostMax = juce::jmax (p.max, p.min + 1);
        created.push_back (std::make_unique<juce::AudioParameterInt> (
            juce::ParameterID{ p.id, 1 }, p.name, p.min, hostMax, juce::jlimit (p.min, hostMax, p.defaultValue)));
    }
    return { created.begin(), created.end() };
}

class FloorProcessor final : public juce::AudioProcessor
{
public:
    FloorProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          parameters (*this, nullptr, "FLOOR", floorLayout())
    {
    }

    const juce::String getName() const override { return "ZelvanoFloor"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const juce::ScopedNoDenormals noDenormals;
        // Input samples are already in the shared buffer, so passing them through takes no
        // copying. Outputs without a matching input may hold stale data: with one input and two
        // outputs, channel 1 is cleared.
        for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
            buffer.clear (c, 0, buffer.getNumSamples());
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return getName(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        if (auto xml = parameters.copyState().createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        // Data that does not parse, or whose root tag is not the tree's own type, leaves the
        // current parameters as they are.
        if (auto xml = getXmlFromBinary (data, sizeInBytes))
            if (xml->hasTagName (parameters.state.getType()))
                parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }

private:
    juce::AudioProcessorValueTreeState parameters;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FloorProcessor();
}
