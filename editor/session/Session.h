#pragma once

#include "editor/EditorEngine.h"
#include "presets/UserPresetManager.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace zelvano
{

// One editing session with one unit: the engine (connection, exchange, state), the user sound
// library and the 8 ms tick that drives them. Window-free: the plug-in's processor and the
// application each own one, and a window is built over it and may come and go while it runs.
// Message thread only, except handleIncomingMidiMessage (a MIDI input thread).
class Session : private juce::Timer
{
public:
    // Everything the session reaches outside itself, handed in once by the shell that owns it.
    struct Environment
    {
        pcmIo::PortSystem& ports;
        pcmIo::Clock& clock;
        juce::File presetDatabaseFolder;
        juce::File connectionLogFolder;
        juce::File userLibraryFolder;
        AutomationCallbacks automation; // empty in the standalone application
    };

    // What a window last showed that the engine keeps nowhere else: a window opened later starts
    // from these. While no window is open the session keeps them itself.
    struct ShownTexts
    {
        juce::String status, state, algorithmTitle, progress;
    };

    // Builds the engine for its start-up model, lists the MIDI ports, loads the library and starts
    // the tick; nothing is connected until settings are restored or the user connects.
    explicit Session (Environment environment);
    // Stops the tick and closes the connection; the library goes after the engine stops using it.
    ~Session() override;

    EditorEngine& engine() noexcept { return editorEngine; }
    const EditorEngine& engine() const noexcept { return editorEngine; }
    UserPresetManager& library() noexcept { return *userPresets; }
    const UserPresetManager& library() const noexcept { return *userPresets; }

    // The 8 ms tick's body; tests stop the timer and call it by hand.
    void tick() { editorEngine.tick(); }
    void stopTicking() { stopTimer(); }
    bool isTicking() const { return isTimerRunning(); }

    // The open window, or null when it closes (it hands back what it showed). The window is the
    // engine's Ui while attached and must detach before it goes.
    void attachWindow (EditorEngine::Ui& window);
    void detachWindow (const ShownTexts& lastShown);
    const ShownTexts& shownTexts() const noexcept { return headless.texts; }
    bool hasWindow() const noexcept { return windowAttached; }

    // The host's side, the same with or without a window.
    void applyAutomationValue (const juce::String& id, int value) { editorEngine.applyAutomationValue (id, value); }
    void restoreMidiSettings (const juce::ValueTree& tree) { editorEngine.restoreMidiSettings (tree); }
    void publishMidiSettings() { editorEngine.publishMidiSettings(); }

    // The current sound as a USER_SOUND, read from the engine's state.
    juce::ValueTree captureUserSound() const;

    // Any MIDI input thread.
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
    {
        editorEngine.handleIncomingMidiMessage (source, message);
    }

private:
    // The engine's Ui while no window is open: keeps the texts a window would have shown.
    struct Headless : EditorEngine::Ui
    {
        void showStatus (const juce::String& text) override { texts.status = text; }
        void setStateText (const juce::String& text) override { texts.state = text; }
        void setProgress (const juce::String& text, double) override { texts.progress = text; }
        void setAlgorithmTitle (const juce::String& text) override { texts.algorithmTitle = text; }
        ShownTexts texts;
    };

    void timerCallback() override { tick(); }
    void wireLibrary();

    Headless headless;
    bool windowAttached = false;
    EditorEngine editorEngine;
    std::unique_ptr<UserPresetManager> userPresets;

    JUCE_DECLARE_NON_COPYABLE (Session)
};

} // namespace zelvano
