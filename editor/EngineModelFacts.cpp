/*
 * Answers questions about the selected model by copying the engine's selection into a new
 * ModelCatalogue and passing the question on to it. Nothing is cached here, so a changed selection
 * shows at the next call. The device byte and firmware are worked out from the fields directly,
 * and the page helpers hand over to free functions.
 */
#include "editor/EditorEngine.h"

#include "model/PCM90Parameters.h"

namespace zelvano
{

ModelCatalogue EditorEngine::catalogue() const
{
    ModelCatalogue facts;
    facts.model = model;
    facts.bank = bank;
    facts.pcm70Firmware = pcm70Firmware;
    facts.machineId = machineChoice;
    facts.deviceIdChoice = deviceIdChoice;
    return facts;
}

juce::uint8 EditorEngine::currentProductCode() const
{
    return catalogue().currentProductCode();
}
juce::String EditorEngine::currentModelName() const
{
    return catalogue().currentModelName();
}
bool EditorEngine::acceptsProduct (juce::uint8 product) const
{
    return catalogue().acceptsProduct (product);
}
int EditorEngine::factoryBankCount() const
{
    return catalogue().factoryBankCount();
}
int EditorEngine::factoryPresetCount() const
{
    return catalogue().factoryPresetCount();
}
int EditorEngine::selectedSoftMachine() const
{
    return catalogue().selectedSoftMachine();
}
int EditorEngine::midiChannelForMachine (int machine) const
{
    return catalogue().midiChannelForMachine (machine);
}
int EditorEngine::currentMidiBankNumber() const
{
    return catalogue().currentMidiBankNumber();
}
juce::String EditorEngine::algorithmName (int algorithmNumber) const
{
    return catalogue().algorithmName (algorithmNumber);
}
juce::String EditorEngine::twoDigits (int value)
{
    return ModelCatalogue::twoDigits (value);
}

// The choice counts from 1, the byte from 0: choice 1 gives 0 and choice 17 gives 16. Results
// outside 0 to 126 are clamped.
juce::uint8 EditorEngine::deviceByte() const
{
    return (juce::uint8) juce::jlimit (0, 126, deviceIdChoice - 1);
}

// Any number other than 2 counts as firmware 3.
pcm70::Firmware EditorEngine::firmware() const noexcept
{
    return pcm70Firmware == 2 ? pcm70::firmware2 : pcm70::firmware3;
}

// The namespace is needed: without it the name would find this method, not the free function.
void EditorEngine::refreshPagesFromParameters()
{
    zelvano::refreshPagesFromParameters (model, definitions, pages, page);
}

juce::String EditorEngine::pageForParameter (const juce::String& row, const juce::String& name) const
{
    return pageForParameterForModel (model, row, name);
}

} // namespace zelvano
