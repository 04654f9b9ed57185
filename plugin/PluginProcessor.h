#pragma once

#include "editor/session/Session.h"
#include "editor/settings/HostState.h"
#include "model/AutomationIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <unordered_map>
#include <memory>
#include <vector>

namespace zelvano
{
class MainComponent;

// The plug-in: passes audio through, registers every automation parameter of every model and
// bridges them to the session it owns (engine, MIDI connection, user library). The session is
// created when the window first opens or when restored host state carries MIDI settings, and lives
// until the processor goes. Host state and host automation go to the session and never build a
// widget; the window (createEditor) is built over the session, and closing it leaves the session,
// its connection and its state running.
class ZelvanoAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::AsyncUpdater
{
public:
    // Builds the session from the processor's callbacks (tests hand in simulated ports, a manual
    // clock and temporary folders).
    using SessionFactory = std::function<std::unique_ptr<zelvano::Session> (zelvano::AutomationCallbacks)>;

    // JUCE's MIDI, the system clock and the user's folders.
    ZelvanoAudioProcessor();
    explicit ZelvanoAudioProcessor (SessionFactory factory);
    ~ZelvanoAudioProcessor() override;

    const juce::String getName() const override { return "Zelvano"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // The one program carries the plug-in's name: hosts and validators refuse an unnamed program.
    const juce::String getProgramName (int) override { return getName(); }
    void changeProgramName (int, const juce::String&) override {}
    // Host threads; they touch the settings copy only under midiSettingsLock.
    void getStateInformation (juce::MemoryBlock& destData) override;
    // A state that cannot be read changes nothing; the status line says so (see refuseHostState).
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Host thread: a state the host handed over was refused, here or in front of the VST3 wrapper
    // (admitHostState). The session's status line says so as soon as there is a session (a window
    // opened later shows it); a state read after it takes the report back.
    void refuseHostState();
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Any thread: only marks parameter i as pending and triggers the asynchronous update.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Message thread: hands waiting settings and host values to the session.
    void handleAsyncUpdate() override;

    // One integer host parameter per record, in list order. A record whose min equals its max gets
    // the range min..min + 1 (a host parameter needs a real range); the processor still sends it as 0.
    static juce::AudioProcessorValueTreeState::ParameterLayout
    createParameterLayout (const std::vector<zelvano::AutomationParameter>& list);

    // Message thread.
    void ensureSession();
    void applyPendingMidiSettings();
    // The session's parameterEdited callback: passes its value of id to the host.
    void setParameterFromEditor (const juce::String& id, int value, bool gesture);

    // Null until ensureSession has run.
    zelvano::Session* getSession() const noexcept { return session.get(); }
    // The open window's editor component; null while no window is open.
    MainComponent* getControls() const noexcept;
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    const std::vector<zelvano::AutomationParameter>& getAutomationParameters() const noexcept
    {
        return automationParameters;
    }

private:
    juce::CriticalSection midiSettingsLock;
    // The settings the session last published or the host last restored: a tree, or the text of a
    // restored state, read into a tree only when the session takes it. Guarded by midiSettingsLock.
    juce::ValueTree midiSettings;
    zelvano::hostState::SettingsText midiSettingsText;
    bool midiSettingsPending = false; // guarded by midiSettingsLock
    bool hostStateRefused = false;    // guarded by midiSettingsLock
    bool creatingControls = false;
    std::vector<zelvano::AutomationParameter> automationParameters;
    juce::AudioProcessorValueTreeState parameters;
    std::unordered_map<juce::String, int> parameterIndex; // fixed after construction: read from any thread
    std::unique_ptr<std::atomic<bool>[]> pendingAutomation;
    std::unique_ptr<std::atomic<bool>[]> editorEcho;
    // The value the editor is passing to the host while editorEcho[i] is set.
    std::unique_ptr<std::atomic<int>[]> editorEchoValue;
    std::atomic<juce::Thread::ThreadID> editorEchoThread{ nullptr };
    // Plain values of the host parameters, index i; owned by the value-tree state.
    std::vector<std::atomic<float>*> rawValues;
    // Non-zero while setStateInformation replaces the state: the asynchronous update then waits for
    // the trigger at the end of the restore instead of applying a half-restored state.
    std::atomic<int> restoringState{ 0 };
    SessionFactory sessionFactory;
    // Declared last: it goes first, and its callbacks reach the members above.
    std::unique_ptr<zelvano::Session> session;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvanoAudioProcessor)
};

} // namespace zelvano
