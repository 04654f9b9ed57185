#pragma once

#include "editor/ui/MainComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The plug-in: passes audio through, registers every automation parameter of every model and
// bridges them to the one editor component it owns. The editor component (and with it the MIDI
// connection to the unit) is created when the window first opens or when restored host state
// carries MIDI settings, and lives until the processor goes; closing the window keeps it.
class ZelvanoAudioProcessor : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::AsyncUpdater
{
public:
    // Builds the editor component from its callbacks; the default one uses JUCE's MIDI, the system
    // clock and the user's folders (tests hand in simulated ports and a manual clock).
    using ControlsFactory = std::function<std::unique_ptr<MainComponent> (MainComponent::AutomationCallbacks)>;

    ZelvanoAudioProcessor();
    explicit ZelvanoAudioProcessor (ControlsFactory factory);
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
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Any thread: only marks parameter i as pending and triggers the asynchronous update.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    // Message thread: hands waiting settings and host values to the editor component.
    void handleAsyncUpdate() override;

    // One integer host parameter per record, in list order. A record whose min equals its max gets
    // the range min..min + 1 (a host parameter needs a real range); the processor still sends it as 0.
    static juce::AudioProcessorValueTreeState::ParameterLayout
        createParameterLayout (const std::vector<MainComponent::AutomationParameter>& list);

    // Message thread.
    void ensureControls();
    void applyPendingMidiSettings();
    // The editor component's parameterEdited callback: passes its value of id to the host.
    void setParameterFromEditor (const juce::String& id, int value, bool gesture);

    // The editor component; null until ensureControls has run.
    MainComponent* getControls() const noexcept { return controls.get(); }
    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    const std::vector<MainComponent::AutomationParameter>& getAutomationParameters() const noexcept
    {
        return automationParameters;
    }

private:
    juce::CriticalSection midiSettingsLock;
    juce::ValueTree midiSettings;     // guarded by midiSettingsLock
    bool midiSettingsPending = false; // guarded by midiSettingsLock
    bool creatingControls = false;
    std::vector<MainComponent::AutomationParameter> automationParameters;
    juce::AudioProcessorValueTreeState parameters;
    std::map<juce::String, int> parameterIndex;
    std::unique_ptr<std::atomic<bool>[]> pendingAutomation;
    std::unique_ptr<std::atomic<bool>[]> editorEcho;
    // The value the editor is passing to the host while editorEcho[i] is set.
    std::unique_ptr<std::atomic<int>[]> editorEchoValue;
    std::atomic<juce::Thread::ThreadID> editorEchoThread { nullptr };
    // Plain values of the host parameters, index i; owned by the value-tree state.
    std::vector<std::atomic<float>*> rawValues;
    // Non-zero while setStateInformation replaces the state: the asynchronous update then waits for
    // the trigger at the end of the restore instead of applying a half-restored state.
    std::atomic<int> restoringState { 0 };
    ControlsFactory controlsFactory;
    std::unique_ptr<MainComponent> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvanoAudioProcessor)
};
