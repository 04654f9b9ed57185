// The user library's MIDI input path: note-ons from the Direct MIDI In and from routed inputs, any
// bytes, queued and then taken by the library's timer as triggers or as a MIDI learn, interleaved
// with the edits that change what they match (triggers, bank and slot routes, learning, the global
// input). Each input starts from the same library: a few filled slots with triggers and routes.
//
// Input: steps, each an opcode byte and what it reads (a step short of bytes reads zeros).
#include "fuzz/FuzzSupport.h"
#include "presets/Identifiers.h"
#include "presets/UserPresetManager.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
// A message as a MIDI input assembles it: a status byte, then data bytes below 0x80.
juce::MidiMessage assembledMessage (fuzzing::Bytes& in)
{
    uint8_t bytes[3] = { (uint8_t) in.next(), (uint8_t) (in.next() & 0x7f), (uint8_t) (in.next() & 0x7f) };
    return fuzzing::wholeMessage (bytes, 3);
}

// Three inputs besides the Direct MIDI In; every one opens.
class RoutedPorts final : public pcmIo::PortSystem
{
public:
    juce::Array<juce::MidiDeviceInfo> availableInputs() override
    {
        return juce::Array<juce::MidiDeviceInfo> (
            juce::MidiDeviceInfo ("Direct In", "direct-in"), juce::MidiDeviceInfo ("Pad A", "pad-a"),
            juce::MidiDeviceInfo ("Pad B", "pad-b"), juce::MidiDeviceInfo ("Keys", "keys"));
    }
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override { return {}; }
    std::unique_ptr<pcmIo::InputPort> openInput (const juce::String&, juce::MidiInputCallback*) override
    {
        struct Port final : pcmIo::InputPort
        {
            void start() override {}
            void stop() override {}
        };
        return std::make_unique<Port>();
    }
    std::unique_ptr<pcmIo::OutputPort> openOutput (const juce::String&) override { return {}; }
};

const juce::StringArray inputIds{ "direct-in", "pad-a", "pad-b", "keys", "unplugged" };

std::optional<juce::MidiDeviceInfo> deviceFor (int choice)
{
    static RoutedPorts ports;
    const auto devices = ports.availableInputs();
    if (choice % 5 == 4)
        return std::nullopt;
    return devices[choice % 5];
}

struct Library
{
    Library() : manager (fuzzing::scratchFolder().getChildFile ("library"), ports)
    {
        manager.capture = [] { return juce::ValueTree (ids::userSound); };
        manager.recall = [this] (const juce::ValueTree& sound)
        {
            check (sound.hasType (ids::userSound));
            ++recalls;
        };
        // Slots 0..3 filled, two with a trigger, bank 1 routed to a pad, slot 3 to the keys.
        for (int slot = 0; slot < 4; ++slot)
            manager.storeCurrentSound (slot);
        manager.setTrigger (0, 60, 100);
        manager.setTrigger (1, 62, 127);
        manager.setBankRoute (1, deviceFor (1), 10);
        manager.setSlotRoute (3, deviceFor (3), 2);
        manager.setTrigger (3, 36, 64);
        start = manager.state();
    }

    RoutedPorts ports;
    UserPresetManager manager;
    juce::ValueTree start;
    int recalls = 0;
};

Library& library()
{
    static Library made;
    return made;
}

void checkRoute (const UserPresetManager::Route& route)
{
    check (route.channel >= 1 && route.channel <= 16);
}

void checkLibrary (const UserPresetManager& manager)
{
    check (manager.queuedEventCount() <= (size_t) UserPresetManager::maxQueuedEvents);
    check (manager.learningSlot() >= -1 && manager.learningSlot() < UserPresetManager::slotCount);
    check (manager.lastRecalledSlot() >= -1 && manager.lastRecalledSlot() < UserPresetManager::slotCount);
    for (int i = 0; i < UserPresetManager::slotCount; ++i)
    {
        const auto& slot = manager.slot (i);
        check (slot.note >= -1 && slot.note <= 127 && slot.velocity >= -1 && slot.velocity <= 127);
        checkRoute (slot.route);
    }
    for (int b = 0; b < UserPresetManager::bankCount; ++b)
        checkRoute (manager.route (b));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    auto& made = library();
    auto& manager = made.manager;
    manager.restore (made.start);
    manager.setGlobalInput ("direct-in");
    fuzzing::Bytes in (data, size);
    while (!in.atEnd())
    {
        const int op = in.next();
        switch (op % 8)
        {
        case 0:
            manager.pushGlobal (assembledMessage (in));
            break;
        case 1:
        {
            const auto id = inputIds[in.next() % inputIds.size()];
            manager.push (id, assembledMessage (in));
            break;
        }
        case 2:
        {
            const int slot = in.nextSigned();
            const int note = in.nextSigned();
            manager.setTrigger (slot, note, in.nextSigned());
            break;
        }
        case 3:
        {
            const int bank = in.nextSigned();
            const auto device = deviceFor (in.next());
            manager.setBankRoute (bank, device, in.nextSigned());
            break;
        }
        case 4:
        {
            const int slot = in.nextSigned();
            const auto device = deviceFor (in.next());
            manager.setSlotRoute (slot, device, in.nextSigned());
            break;
        }
        case 5:
        {
            const int slot = in.nextSigned();
            if ((op & 0x80) != 0)
                manager.clearTrigger (slot);
            else
                manager.startLearn (slot);
            break;
        }
        case 6:
        {
            // A recall is a filled slot's.
            const int before = made.recalls;
            manager.timerCallback();
            check (manager.queuedEventCount() == 0);
            if (made.recalls != before)
                check (manager.lastRecalledSlot() >= 0 && manager.slot (manager.lastRecalledSlot()).isFilled());
            break;
        }
        default:
            if ((op & 0x80) != 0)
                manager.refreshInputs();
            else
                manager.setGlobalInput (inputIds[in.next() % inputIds.size()]);
            break;
        }
        checkLibrary (manager);
    }
    // What is left queued does not reach the next input.
    manager.timerCallback();
    return 0;
}
