#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"

namespace zelvano
{

EditorEngine::EditorEngine (pcmIo::PortSystem& portSystem, pcmIo::Clock& clockToUse, juce::File databaseFolder,
                            juce::File logFolder, AutomationCallbacks callbacks)
    : unitPorts (portSystem, std::move (logFolder)), programStore (std::move (databaseFolder)),
      hostAutomation (std::move (callbacks)), clock (clockToUse)
{
}

EditorEngine::~EditorEngine()
{
    // A sync cut short by closing keeps what it read; the window may already be gone.
    setUi (nullptr);
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    closeMidiConnection();
    // What a busy lock kept out of the file gets one more try: nothing else would write it.
    finishPostedDatabaseSaves();
    if (programStore.hasUnsavedChanges())
        saveFactoryDatabase();
}

juce::File EditorEngine::defaultConnectionLogFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Orbiquent")
        .getChildFile ("Zelvano");
}

juce::File EditorEngine::defaultPresetDatabaseFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Zelvano");
}

void EditorEngine::setUi (Ui* newUi) noexcept
{
    ui = newUi != nullptr ? newUi : &nullUi;
}

void EditorEngine::updateStatus (const juce::String& text)
{
    ui->showStatus (text);
    if (auto indicator = stateIndicatorFor (text))
        ui->setStateText (*indicator);
}

//==============================================================================
void EditorEngine::releaseRequestTracker()
{
    requests.release (clock.nowMs() + engineTiming::afterAnswerMs);
}

void EditorEngine::resetRequestTracker (bool delayNextSend)
{
    const auto now = clock.nowMs();
    requests.reset (delayNextSend ? now + engineTiming::afterAnswerMs : now);
}

void EditorEngine::raiseDuplexGuard (double untilMs)
{
    duplexGuard.raise (untilMs);
}

void EditorEngine::resetDuplexGuard()
{
    duplexGuard.reset();
}

//==============================================================================
void EditorEngine::softProfileChanged (const juce::String& heading)
{
    ui->machineSelectionChanged();
    ui->setAlgorithmTitle (heading);
    showChannel();
    ui->parameterSetChanged();
}

void EditorEngine::softRowSiblingFollows (const ParamDef& sibling, int value)
{
    publishAutomationValue (sibling, value, false);
}

void EditorEngine::forgetQueuedTraffic()
{
    outgoing.clear();
    resetRequestTracker();
}

bool EditorEngine::takeDisplayRequest (int key, int raw, int generation, bool tempo)
{
    if (key != pendingDisplayRequest.key || raw != pendingDisplayRequest.raw
        || generation != pendingDisplayRequest.generation || tempo != pendingDisplayRequest.tempo)
        return false;
    pendingDisplayRequest.key = -1;
    return true;
}

} // namespace zelvano
