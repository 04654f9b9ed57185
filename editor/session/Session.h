#pragma once

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"
#include "presets/UserPresetManager.h"
#include "protocol/PhasedTicker.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace zelvano
{

// One editing session with one unit: the engine (connection, exchange, state), the user sound
// library and the 8 ms tick that drives them. Window-free: the plug-in's processor and the
// application each own one, and a window is built over it and may come and go while it runs.
// Message thread only, except handleIncomingMidiMessage (a MIDI input thread). The tick rests while
// the engine has nothing for it to do and wakes, in its old phase, on whatever gives it work: a
// received message, a command, a restore or a host value.
class Session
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
    ~Session();

    EditorEngine& engine() noexcept { return editorEngine; }
    const EditorEngine& engine() const noexcept { return editorEngine; }
    UserPresetManager& library() noexcept { return *userPresets; }
    const UserPresetManager& library() const noexcept { return *userPresets; }

    // What a front changes the session through: the engine's commands, each of which wakes the tick.
    SessionCommands& commands() noexcept { return wakingCommands; }

    // The 8 ms tick's body; tests stop the timer and call it by hand.
    void tick() { editorEngine.tick(); }
    // Stops the timer for good: nothing wakes it again (tests that step the tick by hand).
    void stopTicking() { ticker.halt(); }
    bool isTicking() const { return ticker.isRunning(); }

    // The open window, or null when it closes (it hands back what it showed). The window is the
    // engine's Ui while attached and must detach before it goes.
    void attachWindow (EditorEngine::Ui& window);
    void detachWindow (const ShownTexts& lastShown);
    const ShownTexts& shownTexts() const noexcept { return headless.texts; }
    bool hasWindow() const noexcept { return windowAttached; }

    // The host's side, the same with or without a window.
    void applyAutomationValue (const juce::String& id, int value)
    {
        editorEngine.applyAutomationValue (id, value);
        ticker.wake();
    }
    void restoreMidiSettings (const juce::ValueTree& tree)
    {
        editorEngine.restoreMidiSettings (tree);
        ticker.wake();
    }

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

    // The engine's commands, each followed by a wake of the tick.
    class WakingCommands final : public SessionCommands
    {
    public:
        explicit WakingCommands (Session& s) : session (s) {}
        void selectModel (int m) override
        {
            run ([&] (auto& e) { e.selectModel (m); });
        }
        void selectFirmware (int f) override
        {
            run ([&] (auto& e) { e.selectFirmware (f); });
        }
        void selectDeviceId (int c) override
        {
            run ([&] (auto& e) { e.selectDeviceId (c); });
        }
        void selectBank (int b) override
        {
            run ([&] (auto& e) { e.selectBank (b); });
        }
        void selectProgram (int p) override
        {
            run ([&] (auto& e) { e.selectProgram (p); });
        }
        void selectPage (const juce::String& p) override
        {
            run ([&] (auto& e) { e.selectPage (p); });
        }
        void selectSoftMachine (int m) override
        {
            run ([&] (auto& e) { e.selectSoftMachine (m); });
        }
        void selectSoftAlgorithm (int a) override
        {
            run ([&] (auto& e) { e.selectSoftAlgorithm (a); });
        }
        void refreshMidiDevices() override
        {
            run ([] (auto& e) { e.refreshMidiDevices(); });
        }
        void selectInputPort (int i) override
        {
            run ([&] (auto& e) { e.selectInputPort (i); });
        }
        void selectOutputPort (int i) override
        {
            run ([&] (auto& e) { e.selectOutputPort (i); });
        }
        void connect() override
        {
            run ([] (auto& e) { e.connect(); });
        }
        void sendParameter (const ParamDef& d, int v) override
        {
            run ([&] (auto& e) { e.sendParameter (d, v); });
        }
        void recallPreset() override
        {
            run ([] (auto& e) { e.recallPreset(); });
        }
        void readHardwareSound() override
        {
            run ([] (auto& e) { e.readHardwareSound(); });
        }
        void resendCurrentState() override
        {
            run ([] (auto& e) { e.resendCurrentState(); });
        }
        void startFactoryPresetSync() override
        {
            run ([] (auto& e) { e.startFactoryPresetSync(); });
        }
        void updateStatus (const juce::String& t) override
        {
            run ([&] (auto& e) { e.updateStatus (t); });
        }

    private:
        template <typename Command> void run (Command&& command)
        {
            command (session.editorEngine);
            session.ticker.wake();
        }
        Session& session;
    };

    void wireLibrary();
    friend struct SessionTestAccess;

    Headless headless;
    bool windowAttached = false;
    EditorEngine editorEngine;
    std::unique_ptr<UserPresetManager> userPresets;
    WakingCommands wakingCommands{ *this };
    // Built last and halted first: its tick and its question reach the engine.
    pcmIo::PhasedTicker ticker{ editorEngine.getClock(), engineTiming::tickMs, [this] { tick(); },
                                [this] { return editorEngine.hasTickWork(); } };

    JUCE_DECLARE_NON_COPYABLE (Session)
};

} // namespace zelvano
