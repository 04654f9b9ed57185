/*
 * Sets up and takes down a session, ties the engine and the user sound library together with
 * callbacks in both directions, and hands the engine's Ui over between a window and the headless
 * one. The constructor readies the engine, wires the library and starts the tick last; the
 * destructor begins by halting the tick. Recalling a user sound ends in restoreMidiSettings, the
 * same path the host's restore takes.
 */
#include "editor/session/Session.h"

#include "editor/EngineTiming.h"
#include "presets/Identifiers.h"
#include "presets/UserSoundRecall.h"

namespace zelvano
{

Session::Session (Environment environment)
    : editorEngine (environment.ports, environment.clock, std::move (environment.presetDatabaseFolder),
                    std::move (environment.connectionLogFolder), std::move (environment.automation)),
      userPresets (std::make_unique<UserPresetManager> (std::move (environment.userLibraryFolder), environment.ports))
{
    // Comes before the calls below so that texts they show are kept for a window opened later.
    editorEngine.setUi (&headless);
    editorEngine.resetForModel (editorEngine.getModel());
    editorEngine.refreshMidiDevices();
    editorEngine.updateStatus ("Select Direct MIDI In and Out, then Connect");
    // Must follow refreshMidiDevices, as it ends by reading the selected input.
    wireLibrary();
    editorEngine.setReceivedHook ([this] { ticker.wake(); });
    // The first tick publishes and restores the settings.
    ticker.start();
}

Session::~Session()
{
    ticker.halt();
    // Receive queue, input, then output: after this no input thread reaches the library.
    editorEngine.closeMidiConnection();
    // These hooks hold pointers to the ticker's session and the library, and both ticker and
    // library are destroyed before the engine, so the engine has to let go of them here.
    editorEngine.setReceivedHook ({});
    editorEngine.setUserLibraryHooks ({});
    editorEngine.setUi (nullptr);
}

void Session::wireLibrary()
{
    auto* library = userPresets.get();

    library->capture = [this] { return captureUserSound(); };
    library->recall = [this] (const juce::ValueTree& sound)
    {
        // Published first so that the recall builds on the engine's present settings.
        editorEngine.publishMidiSettings();
        restoreMidiSettings (
            pcmPresets::settingsForRecall (editorEngine.getMidiSettings(), sound, userPresets->state()));
    };
    library->changed = [this]
    {
        editorEngine.settingsChanged();
        ticker.wake();
    };
    library->status = [this] (const juce::String& text) { editorEngine.updateStatus (text); };
    library->isDatabaseFile = [] (const juce::File& file)
    { return PresetDatabase::isDatabaseFileName (file.getFileName()); };

    // The engine reaches the library through these; the input one runs on the MIDI input thread.
    editorEngine.setUserLibraryHooks ({ [library] (const juce::MidiMessage& m) { library->pushGlobal (m); },
                                        [library] (const juce::String& id) { library->setGlobalInput (id); },
                                        [library] { return library->state(); },
                                        [library] (const juce::ValueTree& tree) { library->restore (tree); } });

    // The input hook was not yet in place when the constructor listed the ports, so an input
    // already selected is passed on by hand.
    if (editorEngine.hasSelectedInput())
        library->setGlobalInput (
            editorEngine.getInputDevices().getReference (editorEngine.getSelectedInputIndex()).identifier);
}

juce::ValueTree Session::captureUserSound() const
{
    const auto& e = editorEngine;
    juce::ValueTree sound (ids::userSound);
    sound.setProperty (ids::model, e.getModel(), nullptr);
    // Anything but 2 is stored as 3.
    sound.setProperty (ids::pcm70Firmware, e.getPcm70Firmware() == 2 ? 2 : 3, nullptr);
    // The choice is one above the stored id, with 0 held at the bottom: choices 0 and 1 both give
    // 0, choice 5 gives 4.
    sound.setProperty (ids::deviceId, juce::jmax (0, e.getDeviceIdChoice() - 1), nullptr);
    sound.setProperty (ids::bankNumber, e.getBank(), nullptr);
    sound.setProperty (ids::preset, e.getPreset(), nullptr);
    sound.setProperty (ids::algorithm, e.getAlgorithm(), nullptr);
    sound.appendChild (e.captureParameterSnapshot(), nullptr);
    return sound;
}

void Session::attachWindow (EditorEngine::Ui& window)
{
    jassert (!windowAttached); // one window at a time
    windowAttached = true;
    editorEngine.setUi (&window);
}

void Session::detachWindow (const ShownTexts& lastShown)
{
    // Copied before the headless Ui takes over, so that older texts cannot overwrite what the
    // engine shows from then on.
    headless.texts = lastShown;
    windowAttached = false;
    editorEngine.setUi (&headless);
}

} // namespace zelvano
