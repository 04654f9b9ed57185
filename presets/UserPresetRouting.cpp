/*
 * Turns incoming note-ons into preset recalls or learned triggers. Pushes from the global input
 * and from the devices opened here put events on one bounded queue under queueLock and wake the
 * ticker; timerCallback takes the whole queue and hands each event to learn or trigger. Routes
 * name a device by identifier and name, and refreshInputs first rebinds them to the devices
 * present, then closes and opens inputs to match. No device is opened here until setGlobalInput
 * has run once.
 */
#include "presets/UserPresetManager.h"

namespace zelvano
{

UserPresetManager::Input::Input (UserPresetManager& library, const juce::String& identifier)
    : owner (library), deviceId (identifier)
{
}

// The device is stopped before its pointer is released, since its callback goes through this
// object to the owner.
UserPresetManager::Input::~Input()
{
    if (input != nullptr)
        input->stop();
    input = nullptr;
}

void UserPresetManager::Input::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    owner.push (deviceId, message);
}

//==============================================================================
void UserPresetManager::setGlobalInput (const juce::String& identifier)
{
    {
        // The new identifier must be in place before refreshInputs, because rebind compares routes
        // with it. The lock covers the write since pushGlobal reads the string under the same
        // lock.
        const std::lock_guard<std::mutex> lock (queueLock);
        globalInputId = identifier;
    }
    inputsEnabled = true;
    refreshInputs();
}

void UserPresetManager::pushGlobal (const juce::MidiMessage& message)
{
    // With false, a note-on of velocity 0, which MIDI uses as a note-off, is not accepted, so
    // queued velocities run from 1 to 127.
    if (!message.isNoteOn (false))
        return;
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        // A full queue loses its oldest event, so the newest note still gets in.
        if (queue.size() >= (size_t) maxQueuedEvents)
            queue.pop_front();
        // The event keeps the global identifier of this moment. If the global input changes before
        // the tick, a route with an empty inputId no longer matches it.
        queue.push_back ({ globalInputId, message });
    }
    ticker.wake();
}

void UserPresetManager::push (const juce::String& inputId, const juce::MidiMessage& message)
{
    if (!message.isNoteOn (false))
        return;
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        if (queue.size() >= (size_t) maxQueuedEvents)
            queue.pop_front();
        queue.push_back ({ inputId, message });
    }
    ticker.wake();
}

// Takes queueLock itself, so a caller must not already hold that non-recursive mutex.
size_t UserPresetManager::queuedEventCount() const
{
    const std::lock_guard<std::mutex> lock (queueLock);
    return queue.size();
}

std::vector<juce::String> UserPresetManager::openInputIds() const
{
    std::vector<juce::String> ids;
    for (const auto& input : inputs)
        ids.push_back (input->deviceId);
    return ids;
}

// A slot without an override follows its bank, found by integer division. The index is not checked
// here, so callers must pass a valid slot.
const UserPresetManager::Route& UserPresetManager::effectiveRoute (int slotIndex) const
{
    const auto& slot = slots[(size_t) slotIndex];
    return slot.override ? slot.route : routes[(size_t) (slotIndex / slotsPerBank)];
}

//==============================================================================
void UserPresetManager::rebind (Route& route, const juce::Array<juce::MidiDeviceInfo>& devices,
                                juce::StringArray& wanted) const
{
    if (route.inputId.isEmpty())
        return; // the global input

    int identifierMatch = -1, nameMatch = -1, nameCount = 0;
    for (int i = 0; i < devices.size(); ++i)
    {
        const auto& device = devices.getReference (i);
        // Once a name is stored, the identifier alone is not enough: a device with the same
        // identifier but another name is no match.
        if (device.identifier == route.inputId && (route.inputName.isEmpty() || device.name == route.inputName))
            identifierMatch = i;
        // Without a stored name there is nothing to find the device by.
        if (route.inputName.isNotEmpty() && device.name == route.inputName)
        {
            ++nameCount;
            nameMatch = i;
        }
    }

    // A name decides only when it is unique. With "A"/"Synth" stored and one "Synth" present as
    // "B", the route moves to "B"; with two such devices and no identifier match it stays
    // unchanged.
    const int chosen = identifierMatch >= 0 ? identifierMatch : (nameCount == 1 ? nameMatch : -1);
    if (chosen >= 0)
    {
        route.inputId = devices.getReference (chosen).identifier;
        route.inputName = devices.getReference (chosen).name;
    }

    // The Direct MIDI In's device delivers through pushGlobal: never open it twice.
    if (route.inputId != globalInputId)
        wanted.addIfNotAlreadyThere (route.inputId);
}

void UserPresetManager::refreshInputs()
{
    if (!inputsEnabled)
        return;

    const auto devices = ports.availableInputs();
    juce::StringArray wanted;
    for (auto& route : routes)
        rebind (route, devices, wanted);
    for (auto& slot : slots)
        if (slot.override)
            rebind (slot.route, devices, wanted);

    // Inputs no route wants are closed before new ones are opened; those still wanted keep
    // running.
    inputs.erase (std::remove_if (inputs.begin(), inputs.end(),
                                  [&wanted] (const std::unique_ptr<Input>& input)
                                  { return !wanted.contains (input->deviceId); }),
                  inputs.end());

    wanted.sort (false);
    for (const auto& identifier : wanted)
    {
        const bool open =
            std::any_of (inputs.begin(), inputs.end(),
                         [&identifier] (const std::unique_ptr<Input>& input) { return input->deviceId == identifier; });
        if (open)
            continue;

        auto input = std::make_unique<Input> (*this, identifier);
        // The callback pointer stays valid when the unique_ptr moves into the list, as the object
        // itself does not move. An input that fails to open or start is dropped, so the next
        // refresh tries it again.
        input->input = pcm91::SafeMidiInput::openDevice (ports, identifier, input.get(), {});
        if (input->input != nullptr && input->input->start())
            inputs.push_back (std::move (input));
        else if (status)
            status ("User preset MIDI input unavailable: " + identifier);
    }
}

//==============================================================================
bool UserPresetManager::hasTickWork() const
{
    // A text waits for the status callback, which the owner sets after construction.
    return pendingStatus.isNotEmpty() || queuedEventCount() > 0;
}

void UserPresetManager::timerCallback()
{
    if (status && pendingStatus.isNotEmpty())
    {
        // Copied and cleared before the call, so a text set during the callback is kept for a
        // later tick.
        const auto text = pendingStatus;
        pendingStatus.clear();
        status (text);
    }

    if (--ticksToFileCheck <= 0)
    {
        ticksToFileCheck = fileCheckTicks;
        refreshFromFile();
        // An edit kept for a busy lock or a missing link target: try once, without waiting.
        if (saveWanted && save (0, nullptr, true) == SaveResult::saved)
        {
            tellChanged();
            if (status)
                status ("Local user presets saved");
        }
    }

    std::deque<Event> taken;
    {
        // Swapping keeps the lock short: events are handled without it, while new ones can still
        // be queued.
        const std::lock_guard<std::mutex> lock (queueLock);
        taken.swap (queue);
    }

    for (const auto& event : taken)
    {
        // Tested for each event because learn resets learnIndex: of two notes waiting during a
        // learn, the first is learned and the second goes to trigger.
        if (juce::isPositiveAndBelow (learnIndex, slotCount))
            learn (event);
        else
            trigger (event);
    }
}

void UserPresetManager::learn (const Event& event)
{
    const auto before = beginEdit();
    const int learning = learnIndex;
    auto& slot = slots[(size_t) learnIndex];
    slot.note = event.message.getNoteNumber();
    slot.velocity = (int) event.message.getVelocity();
    slot.override = true;
    slot.route.inputId = event.inputId;
    slot.route.channel = event.message.getChannel();

    // The name must follow the identifier: a name left over from an earlier device would make the
    // next refresh move the route back to that device.
    juce::String name;
    for (const auto& device : ports.availableInputs())
        if (device.identifier == event.inputId)
            name = device.name;
    slot.route.inputName = name;

    learnIndex = -1;
    markSlot (learning, triggerPart | routingPart);
    // The tick never waits on the file's lock: a busy lock keeps the edit for a later tick.
    commitEdit (before, 0);
    if (status)
        status ("User preset MIDI learned");
}

void UserPresetManager::trigger (const Event& event)
{
    const auto note = event.message.getNoteNumber();
    const auto velocity = (int) event.message.getVelocity();
    const auto channel = event.message.getChannel();

    // Slots are searched in index order and the first match wins. Note, velocity and channel must
    // be equal: a slot set to note 60, velocity 100 ignores note 60 at velocity 101.
    for (int s = 0; s < slotCount; ++s)
    {
        const auto& slot = slots[(size_t) s];
        const auto& route = effectiveRoute (s);
        const bool inputMatches =
            event.inputId == route.inputId || (route.inputId.isEmpty() && event.inputId == globalInputId);
        if (!slot.isFilled() || slot.note != note || slot.velocity != velocity || route.channel != channel
            || !inputMatches)
            continue;

        recallSlot (s);
        return;
    }
}

} // namespace zelvano
