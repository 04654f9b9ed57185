#include "plugin/PluginProcessor.h"

#include "editor/settings/HostState.h"
#include "editor/settings/HostStateFrame.h"
#include "editor/ui/MainComponent.h"
#include "plugin/HostStateGate.h"
#include "presets/Identifiers.h"
#include "plugin/SteppedParameter.h"
#include "storage/SafeFile.h"

#include <utility>

namespace zelvano
{

namespace
{

const juce::Identifier& automationStateType = zelvano::hostState::automationStateType;

// The window over the processor's session: closing it destroys only the widgets.
class ZelvanoAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    ZelvanoAudioProcessorEditor (ZelvanoAudioProcessor& owner, zelvano::Session& session)
        : AudioProcessorEditor (owner), controls (session)
    {
        addAndMakeVisible (controls);
        setResizable (true, true);
        setResizeLimits (344, 360, 1376, 1440);
        if (auto* sizeLimits = getConstrainer())
            sizeLimits->setFixedAspectRatio ((double) MainComponent::designWidth / MainComponent::designHeight);
        setSize (MainComponent::designWidth, MainComponent::designHeight);
    }

    // Detaches the component without deleting it, so the next window can show the same one.
    ~ZelvanoAudioProcessorEditor() override { removeChildComponent (&controls); }

    void resized() override { controls.setBounds (getLocalBounds()); }

    MainComponent controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelvanoAudioProcessorEditor)
};
} // namespace

//==============================================================================
ZelvanoAudioProcessor::ZelvanoAudioProcessor()
    : ZelvanoAudioProcessor (
        [] (zelvano::AutomationCallbacks callbacks)
        {
            return std::make_unique<zelvano::Session> (zelvano::Session::Environment{
                pcmIo::juceMidiPorts(), pcmIo::systemClock(), zelvano::EditorEngine::defaultPresetDatabaseFolder(),
                zelvano::EditorEngine::defaultConnectionLogFolder(), zelvano::UserPresetManager::defaultLibraryFolder(),
                std::move (callbacks) });
        })
{
}

ZelvanoAudioProcessor::ZelvanoAudioProcessor (SessionFactory factory)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      automationParameters (pcmAutomation::createAutomationParameterList()),
      parameters (*this, nullptr, automationStateType, createParameterLayout (automationParameters)),
      sessionFactory (std::move (factory))
{
    const auto count = automationParameters.size();
    pendingAutomation = std::make_unique<std::atomic<bool>[]> (count);
    editorEcho = std::make_unique<std::atomic<bool>[]> (count);
    editorEchoValue = std::make_unique<std::atomic<int>[]> (count);
    rawValues.reserve (count);
    parameterIndex.reserve (count);
    for (size_t i = 0; i < count; ++i)
    {
        pendingAutomation[i] = false;
        editorEcho[i] = false;
        editorEchoValue[i] = 0;
        const auto& id = automationParameters[i].id;
        parameterIndex[id] = (int) i;
        rawValues.push_back (parameters.getRawParameterValue (id));
        parameters.addParameterListener (id, this);
    }
}

ZelvanoAudioProcessor::~ZelvanoAudioProcessor()
{
    cancelPendingUpdate();
    session = nullptr; // closes the MIDI connection
    for (const auto& p : automationParameters)
        parameters.removeParameterListener (p.id, this);
}

juce::AudioProcessorValueTreeState::ParameterLayout
ZelvanoAudioProcessor::createParameterLayout (const std::vector<zelvano::AutomationParameter>& list)
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> created;
    created.reserve (list.size());
    for (const auto& p : list)
    {
        // AudioParameterInt cannot hold a single value (its normalised value would be NaN).
        const int hostMax = juce::jmax (p.max, p.min + 1);
        const int defaultValue = juce::jlimit (p.min, hostMax, p.defaultValue);
        created.push_back (
            std::make_unique<SteppedParameter> (juce::ParameterID{ p.id, 1 }, p.name, p.min, hostMax, defaultValue));
    }
    return { created.begin(), created.end() };
}

//==============================================================================
void ZelvanoAudioProcessor::prepareToPlay (double, int)
{
    // Gives settings and host values that still wait another chance to be delivered.
    triggerAsyncUpdate();
}

void ZelvanoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int inputs = getTotalNumInputChannels();
    const int outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    // Input audio is already in the buffer and stays there. Only outputs without a matching input
    // are cleared, as they may hold leftover data; the jmin above keeps the channel index inside
    // the buffer.
    for (int channel = inputs; channel < outputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

bool ZelvanoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Equal input and output sets are what lets processBlock leave the buffer as it is.
    const auto in = layouts.getMainInputChannelSet();
    return in == layouts.getMainOutputChannelSet()
           && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* ZelvanoAudioProcessor::createEditor()
{
    ensureSession();
    // What waits is applied before the window shows the session.
    handleAsyncUpdate();
    if (session == nullptr)
        return nullptr;
    return new ZelvanoAudioProcessorEditor (*this, *session);
}

MainComponent* ZelvanoAudioProcessor::getControls() const noexcept
{
    auto* editor = dynamic_cast<ZelvanoAudioProcessorEditor*> (getActiveEditor());
    return editor != nullptr ? &editor->controls : nullptr;
}

//==============================================================================
void ZelvanoAudioProcessor::ensureSession()
{
    if (session != nullptr)
        return;

    // Its start-up publishes nothing the host should keep: callbacks are ignored meanwhile.
    const juce::ScopedValueSetter<bool> creating (creatingControls, true);

    zelvano::AutomationCallbacks callbacks;
    callbacks.parameterEdited = [this] (const juce::String& id, int value, bool gesture)
    { setParameterFromEditor (id, value, gesture); };
    callbacks.midiSettingsChanged = [this] (const juce::ValueTree& tree)
    {
        if (creatingControls)
            return;
        const juce::ScopedLock lock (midiSettingsLock);
        // Host settings that still wait must not be overwritten by the session's own start-up state.
        if (!midiSettingsPending)
        {
            midiSettings = tree; // the session hands over a copy of its own
            midiSettingsText = {};
        }
    };

    session = sessionFactory (std::move (callbacks));
}

void ZelvanoAudioProcessor::applyPendingMidiSettings()
{
    juce::ValueTree copy;
    zelvano::hostState::SettingsText text;
    {
        const juce::ScopedLock lock (midiSettingsLock);
        // A restore in progress triggers again when it is complete.
        if (!midiSettingsPending || session == nullptr || restoringState.load() > 0)
            return;
        // The engine copies what it restores, and what is held here is never changed in place.
        copy = midiSettings;
        text = midiSettingsText;
        midiSettingsPending = false;
    }
    session->restoreMidiSettings (text.isValid() ? text.toTree() : copy);
}

void ZelvanoAudioProcessor::handleAsyncUpdate()
{
    if (restoringState.load() > 0)
        return; // setStateInformation triggers again once the state and the flags are consistent

    bool settingsPending = false;
    {
        const juce::ScopedLock lock (midiSettingsLock);
        settingsPending = midiSettingsPending;
    }

    if (session == nullptr)
    {
        if (!settingsPending)
            return;      // host values wait until the session exists
        ensureSession(); // without a window
        if (session == nullptr)
            return;
    }

    applyPendingMidiSettings();
    {
        bool refused = false;
        {
            const juce::ScopedLock lock (midiSettingsLock);
            refused = std::exchange (hostStateRefused, false);
        }
        if (refused)
            session->engine().reportUnreadableHostState();
    }

    for (size_t i = 0; i < automationParameters.size(); ++i)
    {
        if (restoringState.load() > 0)
            return;
        if (!pendingAutomation[i].exchange (false))
            continue;
        const int value = juce::roundToInt (rawValues[i]->load());
        session->applyAutomationValue (automationParameters[i].id, value);
    }
}

//==============================================================================
void ZelvanoAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto found = parameterIndex.find (parameterID);
    if (found == parameterIndex.end())
        return;
    const auto i = (size_t) found->second;

    // Only the editor's own notification, which runs synchronously on the thread that sets the flag
    // and carries the editor's value, is its echo; a host change meanwhile still gets through.
    if (editorEcho[i].load() && editorEchoThread.load() == juce::Thread::getCurrentThreadId()
        && juce::roundToInt (newValue) == editorEchoValue[i].load())
    {
        // Taking the flag with exchange lets it swallow one notification only. If the editor sends
        // 5, that 5 is dropped, while a 7 from the host in the meantime is marked pending.
        if (editorEcho[i].exchange (false))
            return;
    }

    // Marked before the trigger so that the update finds it. Several changes before the update
    // runs collapse into one delivery of the latest value.
    pendingAutomation[i].exchange (true);
    triggerAsyncUpdate();
}

void ZelvanoAudioProcessor::setParameterFromEditor (const juce::String& id, int value, bool gesture)
{
    if (creatingControls)
        return;
    const auto found = parameterIndex.find (id);
    if (found == parameterIndex.end())
        return;
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    const auto i = (size_t) found->second;
    const auto& record = automationParameters[i];
    const int v = juce::jlimit (record.min, juce::jmax (record.min, record.max), value);
    const float normalised =
        record.max > record.min ? (float) (v - record.min) / (float) (record.max - record.min) : 0.0f;

    editorEchoValue[i] = v;
    editorEchoThread = juce::Thread::getCurrentThreadId();
    editorEcho[i] = true;
    if (gesture)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }
    else
    {
        parameter->setValueNotifyingHost (normalised);
    }
    editorEcho[i] = false;
}

//==============================================================================
void ZelvanoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The session publishes its settings once a tick: edits made since its last tick are saved too.
    // Off the message thread the session is not reached; the state is the one last published.
    if (juce::MessageManager::existsAndIsCurrentThread() && session != nullptr)
        session->engine().flushMidiSettings();

    const auto state = parameters.copyState();
    juce::ValueTree settings;
    zelvano::hostState::SettingsText text;
    {
        // What is held here is never changed once it is (each tree is a copy of its own, the text
        // is shared read-only), so it is written outside the lock.
        const juce::ScopedLock lock (midiSettingsLock);
        settings = midiSettings;
        text = midiSettingsText;
    }
    zelvano::hostState::write (state, settings, text, destData);
}

void ZelvanoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The editor component's own tree (the first MIDI_SETTINGS child) goes to the session; the
    // value-tree state keeps only the host parameters.
    auto restored = zelvano::hostState::readForRestore (data, sizeInBytes);
    if (!restored.automation.isValid())
    {
        refuseHostState();
        return;
    }
    // The host values go to the editor only when no parameter snapshot restores its values.
    const bool applyHostValues = !restored.snapshotHasChildren;

    ++restoringState;
    juce::ValueTree replaced; // released outside the lock
    {
        const juce::ScopedLock lock (midiSettingsLock);
        replaced = std::exchange (midiSettings, restored.settings);
        midiSettingsText = restored.settingsText;
        midiSettingsPending = restored.hasSettings();
        hostStateRefused = false;
    }
    replaced = {};
    parameters.replaceState (restored.automation);
    for (size_t i = 0; i < automationParameters.size(); ++i)
        pendingAutomation[i] = applyHostValues;
    --restoringState;

    triggerAsyncUpdate();
}

void ZelvanoAudioProcessor::refuseHostState()
{
    {
        const juce::ScopedLock lock (midiSettingsLock);
        hostStateRefused = true;
    }
    triggerAsyncUpdate();
}

bool admitHostState (juce::AudioProcessor& processor, const void* data, int size)
{
    if (zelvano::hostState::readWrapperFrame (data, size).has_value())
        return true;
    if (auto* ours = dynamic_cast<ZelvanoAudioProcessor*> (&processor))
        ours->refuseHostState();
    return false;
}

} // namespace zelvano

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zelvano::ZelvanoAudioProcessor();
}
