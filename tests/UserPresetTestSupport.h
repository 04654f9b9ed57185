#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <set>

#include "presets/Identifiers.h"
#include "presets/UserPresetManager.h"
#include "tests/UserPresetTestAccess.h"

using namespace zelvano;

// Fixtures of the user sound library tests: a temporary library folder, routed MIDI inputs that a
// test feeds by hand, stored sounds, and a way to finish modal dialogs without a message loop.
namespace userPresetTest
{
using zelvano::UserPresetManager;
using Access = zelvano::UserPresetTestAccess;

// MIDI inputs that exist only in the test. deliver() calls the open input's callback on the
// calling thread, as a MIDI thread would.
class FakeInputs final : public pcmIo::PortSystem
{
public:
    void addDevice (const juce::String& name, const juce::String& identifier) { devices.add ({ name, identifier }); }
    void removeDevice (const juce::String& identifier)
    {
        for (int i = devices.size(); --i >= 0;)
            if (devices.getReference (i).identifier == identifier)
                devices.remove (i);
    }

    juce::Array<juce::MidiDeviceInfo> availableInputs() override { return devices; }
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override { return {}; }

    std::unique_ptr<pcmIo::InputPort> openInput (const juce::String& identifier,
                                                 juce::MidiInputCallback* callback) override
    {
        if (refused.count (identifier) > 0)
            return nullptr;
        bool present = false;
        for (const auto& d : devices)
            present = present || d.identifier == identifier;
        if (!present)
            return nullptr;
        ++openCount[identifier];
        return std::make_unique<Port> (*this, identifier, callback);
    }

    std::unique_ptr<pcmIo::OutputPort> openOutput (const juce::String&) override { return nullptr; }

    // True when an open, started input took the message.
    bool deliver (const juce::String& identifier, const juce::MidiMessage& message)
    {
        auto found = started.find (identifier);
        if (found == started.end())
            return false;
        found->second->handleIncomingMidiMessage (nullptr, message);
        return true;
    }

    bool isOpen (const juce::String& identifier) const { return started.count (identifier) > 0; }

    juce::Array<juce::MidiDeviceInfo> devices;
    std::set<juce::String> refused;
    std::map<juce::String, int> openCount;

private:
    struct Port final : pcmIo::InputPort
    {
        Port (FakeInputs& o, juce::String i, juce::MidiInputCallback* c) : owner (o), id (std::move (i)), callback (c)
        {
        }
        ~Port() override { stop(); }
        void start() override { owner.started[id] = callback; }
        void stop() override { owner.started.erase (id); }
        FakeInputs& owner;
        juce::String id;
        juce::MidiInputCallback* callback;
    };

    std::map<juce::String, juce::MidiInputCallback*> started;
};

// A fresh folder per test, removed afterwards. Unique across the test processes that run at once.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano-user-presets-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TempFolder()
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }
    juce::File libraryFile() const { return folder.getChildFile ("user_presets.xml"); }
    juce::File folder;
};

// A USER_SOUND as the editor captures it, with two PARAM children (one with a display text).
inline juce::ValueTree makeSound (int model, int preset, const juce::String& displayText = "1.2s")
{
    namespace ids = zelvano::ids;
    juce::ValueTree sound (ids::userSound);
    sound.setProperty (ids::model, model, nullptr);
    sound.setProperty (ids::pcm70Firmware, 3, nullptr);
    sound.setProperty (ids::deviceId, 0, nullptr);
    sound.setProperty (ids::bankNumber, 1, nullptr);
    sound.setProperty (ids::preset, preset, nullptr);
    sound.setProperty (ids::algorithm, 2, nullptr);

    juce::ValueTree state (ids::parameterState);
    state.setProperty ("algorithm", 2, nullptr);
    state.setProperty ("page", "Time", nullptr);
    for (int i = 0; i < 2; ++i)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("page", "Time", nullptr);
        param.setProperty ("name", i == 0 ? "Decay" : "Size", nullptr);
        param.setProperty ("kind", 0, nullptr);
        param.setProperty ("type", 1, nullptr);
        param.setProperty ("offset", i, nullptr);
        param.setProperty ("min", 0, nullptr);
        param.setProperty ("max", 127, nullptr);
        if (i == 0)
            param.setProperty ("hardwareDisplay", displayText, nullptr);
        param.setProperty ("raw", 40 + i, nullptr);
        state.appendChild (param, nullptr);
    }
    sound.appendChild (state, nullptr);
    return sound;
}

inline juce::MidiMessage noteOn (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

// Runs the callbacks of modal components that have been dismissed, as the message loop would.
inline void finishDismissedModals()
{
    // ModalComponentManager delivers its callbacks from a private AsyncUpdater.
    auto* updater = (juce::AsyncUpdater*) juce::ModalComponentManager::getInstance();
    updater->handleUpdateNowIfNeeded();
}

inline juce::AlertWindow* topDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
}

// Presses a dialog's button by result: 1 OK, 0 Cancel.
inline void dismissTopDialog (int result)
{
    auto* dialog = topDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->exitModalState (result);
    finishDismissedModals();
}

inline juce::String readText (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data.toString();
}
} // namespace userPresetTest
