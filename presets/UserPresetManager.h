#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "protocol/MidiPorts.h"
#include "protocol/PhasedTicker.h"
#include "protocol/SafeMidiInput.h"

namespace zelvano
{

// The 64 user sounds in four banks of sixteen, their note triggers and input routing, and the
// library file. Knows nothing of the editor: it reaches it only through the four callbacks.
// Everything but push and pushGlobal runs on the message thread.
class UserPresetManager
{
public:
    static constexpr int bankCount = 4;
    static constexpr int slotsPerBank = 16;
    static constexpr int slotCount = bankCount * slotsPerBank;
    static constexpr int maxQueuedEvents = 4096;

    // The MIDI input and channel a bank or preset listens to. An empty inputId is the
    // editor's own Direct MIDI In (the global input).
    struct Route
    {
        juce::String inputId;
        juce::String inputName; // finds the device again when its identifier has changed
        int channel = 1;        // 1..16
    };

    struct Slot
    {
        juce::String name;
        juce::ValueTree sound; // a USER_SOUND; invalid = empty slot
        Route route;           // used only while override is set
        bool override = false;
        int note = -1;     // -1 = no trigger, else 0..127
        int velocity = -1; // -1 = no trigger, else 0..127

        bool isFilled() const { return sound.isValid(); }
    };

    // One queued note-on and the identifier of the input it came from.
    struct Event
    {
        juce::String inputId;
        juce::MidiMessage message;
    };

    // Owns one routed input and queues everything it receives into the library.
    class Input : public juce::MidiInputCallback
    {
    public:
        Input (UserPresetManager& owner, const juce::String& deviceId);
        ~Input() override; // stops the input before releasing it

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;

        UserPresetManager& owner;
        const juce::String deviceId;
        std::unique_ptr<pcm91::SafeMidiInput> input;
    };

    //==============================================================================
    // Loads folder/user_presets.xml and starts the 16 ms timer, which rests while nothing is queued
    // and wakes when a note-on arrives. Routed inputs open through ports, and only after the first
    // setGlobalInput.
    UserPresetManager (juce::File libraryFolder, pcmIo::PortSystem& ports);
    ~UserPresetManager(); // saves nothing

    // The user application data folder's Orbiquent/Zelvano (the shells' choice).
    static juce::File defaultLibraryFolder();

    // Any of these may be empty.
    std::function<juce::ValueTree()> capture;                  // the current sound as a USER_SOUND
    std::function<void (const juce::ValueTree& sound)> recall; // apply a stored sound (a copy)
    std::function<void()> changed;                             // the library changed
    std::function<void (const juce::String& text)> status;     // a status or error text
    // True for a file of the preset database, which an export must never replace.
    std::function<bool (const juce::File& file)> isDatabaseFile;

    //==============================================================================
    // What the library holds; indexes must be in range.
    const Slot& slot (int slotIndex) const { return slots[(size_t) slotIndex]; }
    const Route& route (int bankIndex) const { return routes[(size_t) bankIndex]; }
    const juce::String& bankName (int bankIndex) const { return bankNames[(size_t) bankIndex]; }
    int learningSlot() const noexcept { return learnIndex; }       // -1 = none
    int lastRecalledSlot() const noexcept { return lastRecalled; } // -1 = none

    //==============================================================================
    // The edits the library's menu and dialogs make. An index out of range does nothing. Unless
    // told otherwise, each commits.
    // Marks the slot as the last recalled and hands a filled slot's sound to recall. Saves nothing.
    void recallSlot (int slotIndex);
    // Stores what capture yields; a capture that yields nothing keeps what the slot holds.
    void storeCurrentSound (int slotIndex);
    // Trimmed; a blank name changes nothing and commits nothing.
    void renameSlot (int slotIndex, const juce::String& name);
    void renameBank (int bankIndex, const juce::String& name);
    // The bank listens to device, or with none to the Direct MIDI In; channel is clamped to 1..16.
    void setBankRoute (int bankIndex, const std::optional<juce::MidiDeviceInfo>& device, int channel);
    // The slot listens to device on its own, or with none follows its bank again (the channel is
    // kept for the next time it has its own input).
    void setSlotRoute (int slotIndex, const std::optional<juce::MidiDeviceInfo>& device, int channel);
    // The exact note (clamped to 0..127) and velocity (1..127) that recall the slot.
    void setTrigger (int slotIndex, int note, int velocity);
    // Removes the trigger and stops a learn waiting on this slot.
    void clearTrigger (int slotIndex);
    // The next note-on sets the slot's trigger and input; says so through status. Saves nothing.
    void startLearn (int slotIndex);
    // Back to an empty slot of the default name, and stops a learn waiting on it.
    void cleanSlot (int slotIndex);

    //==============================================================================
    // A new USER_PRESETS tree of the whole library.
    juce::ValueTree state() const;
    // Replaces the whole library from a USER_PRESETS tree (anything else is ignored); values are
    // clamped. Does not write the file.
    void restore (const juce::ValueTree& tree);
    // The library file; creates its folder when missing.
    juce::File file() const;
    // Saves the file, re-opens the routed inputs and reports the change. Ends every edit.
    void commit();

    // Slot defaults: "User " + position within the bank.
    static juce::String defaultSlotName (int slotIndex);
    static juce::String defaultBankName (int bankIndex);

    //==============================================================================
    // Routing and triggers
    // The Direct MIDI In's identifier (message thread). The first call enables routed inputs.
    void setGlobalInput (const juce::String& identifier);
    // Any thread: queue a note-on from the Direct MIDI In / from a routed input.
    void pushGlobal (const juce::MidiMessage& message);
    void push (const juce::String& inputId, const juce::MidiMessage& message);
    void refreshInputs();
    // The 16 ms tick: learns or triggers from the queued note-ons. Public so tests can step it.
    void timerCallback();
    // Whether the 16 ms timer runs (it rests while there is nothing for a tick to do).
    bool isTicking() const { return ticker.isRunning(); }

    // The route slot i listens on: its own when override is set, else its bank's.
    const Route& effectiveRoute (int slotIndex) const;
    juce::String globalInput() const { return globalInputId; }
    std::vector<juce::String> openInputIds() const;
    size_t queuedEventCount() const;
    // The MIDI inputs a route may name now.
    juce::Array<juce::MidiDeviceInfo> availableInputs() const { return ports.availableInputs(); }

    //==============================================================================
    // Exchange files
    // The BANK (bank true) or SLOT element at index, as stored in the library.
    juce::ValueTree exportElement (int index, bool bank) const;
    // Why target must not be written by an export (it is the library or a preset database), or
    // empty when it may.
    juce::String exportRefusal (const juce::File& target) const;
    // Writes it to target; on failure "Could not save user preset/bank file", and a target that is
    // the library or a database is refused with the text of exportRefusal. No menu work.
    bool writeExport (int index, bool bank, const juce::File& target);
    // Reads an exchange file into bank or slot index and commits. A file that is not one changes
    // nothing and says "Not a PCM user preset/bank file".
    bool importFile (int index, bool bank, const juce::File& source);
    // The same for the content of such a file, already read.
    bool importBytes (int index, bool bank, const juce::MemoryBlock& content);

private:
    friend struct UserPresetTestAccess;

    void resetSlot (int slotIndex);
    void stopLearning (int slotIndex);
    bool importElement (int index, bool bank, std::unique_ptr<juce::XmlElement> element);
    void loadLibraryFile();
    bool setAsideUnreadableFile();
    void rebind (Route& route, const juce::Array<juce::MidiDeviceInfo>& devices, juce::StringArray& wanted) const;
    void learn (const Event& event);
    void trigger (const Event& event);

    const juce::File folder;
    pcmIo::PortSystem& ports;

    std::array<Route, bankCount> routes;
    std::array<juce::String, bankCount> bankNames;
    std::array<Slot, slotCount> slots;
    int learnIndex = -1; // the slot waiting for MIDI learn
    int lastRecalled = -1;

    std::vector<std::unique_ptr<Input>> inputs;
    mutable std::mutex queueLock;
    std::deque<Event> queue;
    juce::String globalInputId; // written under queueLock on the message thread only
    bool inputsEnabled = false;

    // A library file that could not be read and could not be moved aside either: never
    // overwrite it until it has been moved.
    bool unreadableFileInPlace = false;
    juce::String pendingStatus; // told through status on the first tick that has a callback

    bool hasTickWork() const;
    // Its phase only matters to the latency of a trigger, so it runs on the real clock.
    pcmIo::PhasedTicker ticker{ pcmIo::systemClock(), 16.0, [this] { timerCallback(); },
                                [this] { return hasTickWork(); } };

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetManager)
    JUCE_DECLARE_NON_COPYABLE (UserPresetManager)
};

} // namespace zelvano
