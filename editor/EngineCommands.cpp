#include "editor/EditorEngine.h"

#include "model/ProgramLists.h"

// What a front asks of the engine: each command runs its whole sequence, tells the Ui what to
// show and publishes the saved settings. Message thread only.

namespace zelvano
{

void EditorEngine::configureModel (int newModel)
{
    resetForModel (newModel);
    clampProgram();
    ui->modelConfigured();
    showChannel();
    ui->setProgress (programLists::idleProgressText (factoryPresetCount()), syncWalk.progress());

    if (isInputOpen() && isOutputOpen())
        requestCurrentEffect (true);

    updateStatus (currentModelName() + " selected");
}

void EditorEngine::selectModel (int newModel)
{
    configureModel (newModel);
    settingsChanged();
}

void EditorEngine::selectFirmware (int firmwareNumber)
{
    pcm70Firmware = firmwareNumber == 2 ? 2 : 3;
    configureModel (model);
    settingsChanged();
}

void EditorEngine::selectDeviceId (int choice)
{
    const int previousChoice = deviceIdChoice;
    deviceIdChoice = choice;

    // A sync or read under the old ID would file its answers under the wrong database.
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    clearOutgoing();
    resetRequestTracker();

    if (!isSoftRowModel())
    {
        configureModel (model); // clamps the choice into the model's list
        updateStatus (currentModelName() + " Device ID " + juce::String (deviceIdChoice - 1) + " database loaded");
    }
    else
    {
        softBaseChannelChanged (previousChoice); // rebuilds the profile and the CH value
    }

    // Only now: the saved state must hold this device's bank, program and parameters, not the last one's.
    settingsChanged();
}

void EditorEngine::selectBank (int bankIndex)
{
    if (isSoftRowModel())
        saveCurrentSoftPresetSnapshot();
    const int bankCount = juce::jmax (1, programLists::bankItems (model).size());
    bank = juce::jlimit (0, bankCount - 1, bankIndex);
    showProgramSelection();
    settingsChanged();
}

void EditorEngine::selectProgram (int programIndex)
{
    if (isSoftRowModel())
        saveCurrentSoftPresetSnapshot();
    preset = programIndex;
    showProgramSelection();
    recallPreset();
}

void EditorEngine::selectPage (const juce::String& newPage)
{
    // A copy: newPage may live in the tab button that the rebuild deletes.
    page = juce::String (newPage);
    showChannel();
    ui->parameterSetChanged();
    requestVisibleValues();
    settingsChanged(); // the page is part of the saved state
}

void EditorEngine::selectInputPort (int index)
{
    unitPorts.selectInput (index);
    settingsChanged();
}

void EditorEngine::selectOutputPort (int index)
{
    unitPorts.selectOutput (index);
    settingsChanged();
}

void EditorEngine::connect()
{
    connectMidi();
    settingsChanged();
}

//==============================================================================
void EditorEngine::clampProgram()
{
    preset = juce::jlimit (0, juce::jmax (0, programListItems().size() - 1), preset);
}

void EditorEngine::showProgramSelection()
{
    clampProgram();
    ui->programSelectionChanged();
}

void EditorEngine::showChannel()
{
    ui->setChannelText (channelHeaderText());
}

int EditorEngine::rowValueFor (const ParamDef& definition) const
{
    if (definition.kind == kindKeyword && definition.offset >= 0 && definition.offset < 4)
        return keywords[(size_t) definition.offset];
    if (auto it = values.find (paramKey (definition)); it != values.end())
        return it->second;
    return definition.min + (definition.max - definition.min) / 2;
}

juce::StringArray EditorEngine::programListItems() const
{
    return programLists::programItems (catalogue(),
                                       [this] (int key)
                                       {
                                           const auto* stored = programStore.find (key);
                                           return stored != nullptr ? stored->name : juce::String();
                                       });
}

juce::String EditorEngine::channelHeaderText() const
{
    return twoDigits (midiChannelForMachine (isSoftRowModel() ? selectedSoftMachine() : 0));
}

juce::String EditorEngine::bankHeaderText() const
{
    if (isSoftRowModel())
        return juce::String (currentMidiBankNumber());
    return programLists::bankItems (model)[bank];
}

juce::String EditorEngine::programHeaderText() const
{
    return juce::String (preset).paddedLeft ('0', isSoftRowModel() ? 3 : 2);
}

//==============================================================================
std::optional<juce::String> EditorEngine::stateIndicatorFor (const juce::String& status) const
{
    if (status == "READY")
        return juce::String ("READY");

    if (isReadingHardware())
        return juce::String ("READING");
    if (isOutputOpen() && !requests.hasGivenUp())
        return std::nullopt; // connected and healthy: the indicator shows only READY and READING
    return status;
}

} // namespace zelvano
