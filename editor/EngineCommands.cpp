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
    ui->setProgress (programLists::idleProgressText (state.factoryPresetCount()), factorySync.walk().progress());

    if (isInputOpen() && isOutputOpen())
        programReader.requestCurrentEffect (true);

    updateStatus (state.currentModelName() + " selected");
}

void EditorEngine::selectModel (int newModel)
{
    configureModel (newModel);
    settingsChanged();
}

void EditorEngine::selectFirmware (int firmwareNumber)
{
    state.pcm70Firmware = firmwareNumber == 2 ? 2 : 3;
    configureModel (state.model);
    settingsChanged();
}

void EditorEngine::selectDeviceId (int choice)
{
    const int previousChoice = state.deviceIdChoice;
    state.deviceIdChoice = choice;

    // A sync or read under the old ID would file its answers under the wrong database.
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    link.queue().clear();
    resetRequestTracker();

    if (!state.isSoftRowModel())
    {
        configureModel (state.model); // clamps the choice into the model's list
        updateStatus (state.currentModelName() + " Device ID " + juce::String (state.deviceIdChoice - 1)
                      + " database loaded");
    }
    else
    {
        softRows.baseChannelChanged (previousChoice); // rebuilds the profile and the CH value
    }

    // Only now: the saved state must hold this device's bank, program and parameters, not the last one's.
    settingsChanged();
}

void EditorEngine::selectBank (int bankIndex)
{
    if (state.isSoftRowModel())
        softRows.saveCurrentSnapshot();
    const int bankCount = juce::jmax (1, programLists::bankItems (state.model).size());
    state.bank = juce::jlimit (0, bankCount - 1, bankIndex);
    showProgramSelection();
    settingsChanged();
}

void EditorEngine::selectProgram (int programIndex)
{
    if (state.isSoftRowModel())
        softRows.saveCurrentSnapshot();
    state.preset = programIndex;
    showProgramSelection();
    recallPreset();
}

void EditorEngine::selectPage (const juce::String& newPage)
{
    // A copy: newPage may live in the tab button that the rebuild deletes.
    state.page = juce::String (newPage);
    showChannel();
    ui->parameterSetChanged();
    parameterReads.requestVisibleValues();
    settingsChanged(); // the page is part of the saved state
}

void EditorEngine::selectInputPort (int index)
{
    link.ports().selectInput (index);
    settingsChanged();
}

void EditorEngine::selectOutputPort (int index)
{
    link.ports().selectOutput (index);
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
    state.preset = juce::jlimit (0, juce::jmax (0, programListItems().size() - 1), state.preset);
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

juce::StringArray EditorEngine::programListItems() const
{
    return programLists::programItems (state.catalogue(),
                                       [this] (int key)
                                       {
                                           const auto* stored = databaseSaves.store().find (key);
                                           return stored != nullptr ? stored->name : juce::String();
                                       });
}

juce::String EditorEngine::channelHeaderText() const
{
    return ModelCatalogue::twoDigits (
        state.midiChannelForMachine (state.isSoftRowModel() ? state.selectedSoftMachine() : 0));
}

juce::String EditorEngine::bankHeaderText() const
{
    if (state.isSoftRowModel())
        return juce::String (state.currentMidiBankNumber());
    return programLists::bankItems (state.model)[state.bank];
}

juce::String EditorEngine::programHeaderText() const
{
    return juce::String (state.preset).paddedLeft ('0', state.isSoftRowModel() ? 3 : 2);
}

//==============================================================================
std::optional<juce::String> EditorEngine::stateIndicatorFor (const juce::String& status) const
{
    if (status == "READY")
        return juce::String ("READY");

    if (isReadingHardware())
        return juce::String ("READING");
    if (isOutputOpen() && !link.tracker().hasGivenUp())
        return std::nullopt; // connected and healthy: the indicator shows only READY and READING
    return status;
}

} // namespace zelvano
