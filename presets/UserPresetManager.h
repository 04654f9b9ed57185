#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <cstdint>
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
    // Slot and bank names are cut to this many characters wherever the user sets them (rename,
    // import), so that names alone can never grow the file past what the reader takes.
    static constexpr int maxNameLength = 64;
    // The 16 ms timer looks at the file every this many ticks (about half a second): another
    // editor's save is taken in, and a save that could not have the lock is tried again.
    static constexpr int fileCheckTicks = 32;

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
    // Saves the file, re-opens the routed inputs and reports the change. Ends every edit. The save
    // takes the file's lock (waiting storage::defaultLockTimeoutMs at most), reads the file and
    // merges: every slot part (sound, name, trigger, routing) and bank part (name, route) this
    // library did not change since it last read or wrote the file takes the file's content. When
    // the lock cannot be had the edit stays in memory and the next save, or the timer, writes it.
    void commit();
    // Takes in what another editor saved since this library last read or wrote the file (parts
    // changed here and not yet saved stay as they are) and reports a change. Never waits on the lock:
    // a save replaces the file as a whole, so a read sees one save or the other. The timer calls it.
    void refreshFromFile();
    // True while an edit is in memory only (the lock was busy, the file's link target missing, or a
    // write failed).
    bool hasUnsavedEdits() const;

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
    // Whether the 16 ms timer runs (it rests, checking the file only, while nothing is queued).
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

    // What the library holds, as a value: the file's last known content, or the library before an
    // edit.
    struct Content
    {
        std::array<Route, bankCount> routes;
        std::array<juce::String, bankCount> bankNames;
        std::array<Slot, slotCount> slots;
    };

    // The parts a user edits, one flag each: per slot, and per bank.
    enum SlotPart : std::uint8_t
    {
        soundPart = 1,
        namePart = 2,
        triggerPart = 4,
        routingPart = 8,
        allSlotParts = 15
    };
    enum BankPart : std::uint8_t
    {
        bankNamePart = 1,
        bankRoutePart = 2,
        allBankParts = 3
    };

    static constexpr std::uint8_t slotParts[] = { soundPart, namePart, triggerPart, routingPart };
    static bool samePart (const Slot& a, const Slot& b, std::uint8_t part);
    static void copyPart (Slot& to, const Slot& from, std::uint8_t part);

    struct Edits
    {
        std::array<std::uint8_t, slotCount> slots{};
        std::array<std::uint8_t, bankCount> banks{};
        bool any() const;
    };

    // The library before an edit, so an edit the file cannot take is undone.
    struct Before
    {
        Content content;
        Edits edits;
    };

    // Which file a path showed when it was read or written: a save replaces the file, so another
    // editor's save changes the inode and the times even at the same size.
    struct FileStamp
    {
        bool exists = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator== (const FileStamp& other) const;
        bool operator!= (const FileStamp& other) const { return !(*this == other); }
    };

    enum class SaveResult
    {
        saved,
        kept,   // the edit is in memory only; the timer tries again
        failed, // said so; the next edit tries again
        refused // the edit was undone
    };

    Content content() const;
    void setContent (const Content& c);
    static Content defaultContent();
    // The restore rules. copySounds false hands out the tree's own sounds: only for a tree nobody
    // else holds, such as one just read from the file.
    static Content contentOf (const juce::ValueTree& tree, bool copySounds);
    static juce::ValueTree treeOf (const Content& c);
    // Writes the library file's text for c; false in the rare case that only JUCE's own writer
    // gets right (see pcmPresets::XmlTextWriter::tree).
    static bool writeXml (juce::OutputStream& out, const Content& c);
    static FileStamp stampOf (const juce::File& f);
    // Mine where this library changed a part since base, the file's elsewhere.
    Content merged (const Content& fromFile) const;
    void markDifferencesFromBase();
    Before beginEdit() const { return { content(), edits }; }
    void markSlot (int slotIndex, std::uint8_t parts) { edits.slots[(size_t) slotIndex] |= parts; }
    void markBank (int bankIndex, std::uint8_t parts) { edits.banks[(size_t) bankIndex] |= parts; }
    void commitEdit (const Before& before, int lockTimeoutMs);
    // After a save: routes follow the library and listeners hear of it.
    void tellChanged();
    // quietWhenKept: a retry of the timer says nothing more while the edit is still kept.
    SaveResult save (int lockTimeoutMs, const Before* before, bool quietWhenKept = false);
    bool keepDatedCopy (const juce::File& libraryFile, juce::String& keptName);
    juce::File libraryPath() const; // file() without creating the folder
    // The missing target when the library file or its folder is a link to nothing; else none.
    juce::File missingLinkTarget() const;
    void apply (const juce::ValueTree& tree);

    void resetSlot (int slotIndex);
    void stopLearning (int slotIndex);
    bool importElement (int index, bool bank, std::unique_ptr<juce::XmlElement> element);
    void loadLibraryFile();
    bool setAsideUnreadableFile (const juce::String& why);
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

    // The file as this library last read or wrote it, and what it has changed since.
    Content base;
    FileStamp baseStamp;
    FileStamp lastSeenStamp; // what the timer last looked at, read or not
    Edits edits;
    bool saveWanted = false; // an edit waits for the lock or for the file's link target
    // Slots whose sound a project restore changed: the first save that writes one of them over a
    // different sound of the file keeps the file's old content beside it.
    std::uint64_t restoredSounds = 0;
    static_assert (slotCount <= 64, "one bit a slot");
    juce::String unreadableReason; // why the file in place could not be read
    juce::String lastCopyStem;     // the name of the last dated copy, without its number
    int copyNumber = 1;
    int ticksToFileCheck = fileCheckTicks;

    bool hasTickWork() const;
    // With nothing queued it ticks only for the file checks, each rest tick one of them. Its phase
    // only matters to the latency of a trigger, so it runs on the real clock.
    pcmIo::PhasedTicker ticker{ pcmIo::systemClock(), 16.0,
                                [this]
                                {
                                    if (ticker.isRestTick())
                                        ticksToFileCheck = 1;
                                    timerCallback();
                                },
                                [this] { return hasTickWork(); }, fileCheckTicks * 16 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetManager)
    JUCE_DECLARE_NON_COPYABLE (UserPresetManager)
};

} // namespace zelvano
