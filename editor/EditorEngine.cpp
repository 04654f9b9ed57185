#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"

namespace zelvano
{

EditorEngine::EditorEngine (pcmIo::PortSystem& portSystem, pcmIo::Clock& clockToUse, juce::File databaseFolder,
                            juce::File logFolder, AutomationCallbacks callbacks)
    : unitPorts (portSystem, std::move (logFolder)), hostAutomation (std::move (callbacks)),
      databaseSaves (state, clockToUse, std::move (databaseFolder), *this),
      factorySync (state, activityState, outgoing, unitPorts, hostAutomation, databaseSaves, clockToUse, *this),
      programReader (state, activityState, outgoing, requests, localEdits, unitPorts, displayTexts, hostAutomation,
                     databaseSaves, clockToUse, *this),
      clock (clockToUse)
{
}

EditorEngine::~EditorEngine()
{
    // A sync cut short by closing keeps what it read; the window may already be gone.
    setUi (nullptr);
    endActivity (Activity::factorySync, ActivityEnd::modelChange);
    closeMidiConnection();
    // What a busy lock kept out of the file gets one more try: nothing else would write it.
    databaseSaves.finishPosted();
    if (databaseSaves.store().hasUnsavedChanges())
        databaseSaves.saveNow();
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

void EditorEngine::pcm70SyncStarting()
{
    displayRefreshPending = false;
    readyPending = false;
    localEdits.clear();
    resetDuplexGuard();
    requests.releaseHold();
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

bool EditorEngine::changesOtherDisplays (const juce::String& name)
{
    const auto n = pcmDisplay::compact (name);
    return n == "size" || n == "link" || n.contains ("mstr") || n.contains ("master");
}

} // namespace zelvano
