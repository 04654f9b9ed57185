/*
 * Simulates a MIDI unit whose time moves only when its clock is advanced by hand. What the editor
 * sends waits in one queue with a due time until deliver() hands it to the responder; replies wait
 * in a second queue until they fall due and go to the input callback. The port objects hold a
 * reference to the unit and write to its counters and callback, so they must be destroyed before
 * it. The SysEx responder reads and changes the unit's program state and builds its replies with
 * the byte helpers below.
 */
#include "tests/sim/SimulatedUnit.h"

#include "protocol/PCM91SysEx.h"

using namespace zelvano;

namespace sim
{

namespace
{
constexpr double tickMs = 8.0;

// Erases one element by moving the others into fresh storage: vector::erase shifts them with
// juce::MidiMessage's move assignment, which leaks the heap block of the message it overwrites.
template <typename T> void eraseAt (std::vector<T>& v, size_t index)
{
    std::vector<T> rest;
    rest.reserve (v.size() - 1);
    for (size_t i = 0; i < v.size(); ++i)
        if (i != index)
            rest.push_back (std::move (v[i]));
    v.swap (rest);
}

// The byte chosen here is matched against incoming messages, goes into replies and picks the
// layout in makeDump(), so a new model needs a case here and a check there. Models without a case
// share 0x00.
juce::uint8 productOfModel (int model)
{
    switch (model)
    {
    case zelvano::modelPCM80:
        return 0x07;
    case zelvano::modelPCM81:
        return 0x10;
    case zelvano::modelPCM90:
        return 0x08;
    case zelvano::modelPCM91:
        return 0x11;
    default:
        return 0x00;
    }
}

// Writes exactly width bytes, cutting longer text and padding shorter text with spaces, so the
// fields after it keep their positions. The mask holds each character to the 7 bits a SysEx data
// byte may use.
void putText (std::vector<juce::uint8>& bytes, const juce::String& text, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back ((juce::uint8) (i < text.length() ? (text[i] & 0x7F) : ' '));
}

// Four bytes, lowest nibble first: 1168 is 0x0490 and becomes 00 09 04 00. Bits above the
// sixteenth are dropped.
void putNibble16 (std::vector<juce::uint8>& bytes, int value)
{
    for (int shift = 0; shift < 16; shift += 4)
        bytes.push_back ((juce::uint8) ((value >> shift) & 0x0F));
}

// JUCE adds the F0 and F7 framing itself, so the bytes given here must not contain it.
juce::MidiMessage sysEx (const std::vector<juce::uint8>& bytes)
{
    return juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size());
}
} // namespace

//==============================================================================
class SimulatedUnit::Input final : public pcmIo::InputPort
{
public:
    // The unit has a single slot for the callback. Opening an input fills it, and destroying an
    // input empties it and stops delivery.
    Input (SimulatedUnit& u, juce::MidiInputCallback* cb) : unit (u)
    {
        unit.inputCallback = cb;
        ++unit.openInputs;
    }
    ~Input() override
    {
        --unit.openInputs;
        unit.inputStarted = false;
        unit.inputCallback = nullptr;
    }
    void start() override { unit.inputStarted = true; }
    void stop() override { unit.inputStarted = false; }

private:
    SimulatedUnit& unit;
};

class SimulatedUnit::Output final : public pcmIo::OutputPort
{
public:
    explicit Output (SimulatedUnit& u) : unit (u)
    {
        ++unit.openOutputs;
        if (unit.observer != nullptr)
            unit.observer->outputOpened (unit.clock.nowMs());
    }
    ~Output() override
    {
        --unit.openOutputs;
        // A port destroyed while still marked as running gives its count back here. No real thread
        // exists; the flag lets repeated starts or stops count once.
        if (threadRunning)
            --unit.runningSenders;
    }
    void startBackgroundThread() override
    {
        if (!threadRunning)
            ++unit.runningSenders;
        threadRunning = true;
    }
    void stopBackgroundThread() override
    {
        if (threadRunning)
            --unit.runningSenders;
        threadRunning = false;
    }
    void sendSoon (const juce::MidiMessage& message, double delayMs) override
    {
        if (unit.observer != nullptr)
            unit.observer->sent (unit.clock.nowMs(), message);
        // Nothing is delivered here; the message waits for a later deliver(). A negative delay
        // counts as 0. Sent at 16 ms with a delay of 5, it is due at 21 and arrives on the tick at
        // 24.
        unit.toUnit.push_back ({ unit.clock.nowMs() + juce::jmax (0.0, delayMs), message });
    }

private:
    SimulatedUnit& unit;
    bool threadRunning = false;
};

//==============================================================================
SimulatedUnit::SimulatedUnit (pcmIo::ManualClock& clockToUse, int unitModel, int unitDeviceId)
    : model (unitModel), deviceId (unitDeviceId), product (productOfModel (unitModel)), clock (clockToUse)
{
    responder = std::make_unique<SysExResponder>();
    displayText = [] (int, int, int raw, bool tempo) { return "V" + juce::String (raw) + (tempo ? " BPM" : ""); };
}

SimulatedUnit::~SimulatedUnit() = default;

juce::Array<juce::MidiDeviceInfo> SimulatedUnit::availableInputs()
{
    juce::Array<juce::MidiDeviceInfo> list;
    for (auto& extra : extraInputs)
        list.add (extra);
    if (portsPresent)
        list.add (juce::MidiDeviceInfo (inputName, inputId));
    return list;
}

juce::Array<juce::MidiDeviceInfo> SimulatedUnit::availableOutputs()
{
    juce::Array<juce::MidiDeviceInfo> list;
    for (auto& extra : extraOutputs)
        list.add (extra);
    if (portsPresent)
        list.add (juce::MidiDeviceInfo (outputName, outputId));
    return list;
}

std::unique_ptr<pcmIo::InputPort> SimulatedUnit::openInput (const juce::String& identifier,
                                                            juce::MidiInputCallback* callback)
{
    // An extra port that is listed opens a connection to this same unit, and the busy flag refuses
    // extra ports as well. A null result is how the caller learns of the failure.
    const bool listed = std::any_of (extraInputs.begin(), extraInputs.end(),
                                     [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; })
                        || (portsPresent && identifier == inputId);
    if (!listed || inputBusy)
        return nullptr;
    return std::make_unique<Input> (*this, callback);
}

std::unique_ptr<pcmIo::OutputPort> SimulatedUnit::openOutput (const juce::String& identifier)
{
    // The observer hears of an opening from the Output constructor, so an attempt refused here is
    // not reported to it.
    const bool listed = std::any_of (extraOutputs.begin(), extraOutputs.end(),
                                     [&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; })
                        || (portsPresent && identifier == outputId);
    if (!listed || outputBusy)
        return nullptr;
    return std::make_unique<Output> (*this);
}

//==============================================================================
void SimulatedUnit::deliver()
{
    // Read once, so both directions are judged at the same time. Because replies are handled
    // second, one queued with no delay during the first loop still goes out in this call.
    const auto now = clock.nowMs();

    // Editor -> unit, in the order sent.
    for (size_t i = 0; i < toUnit.size();)
    {
        // Skips the message rather than ending the scan: delays differ, so a later entry may be
        // due before an earlier one.
        if (toUnit[i].dueMs > now)
        {
            ++i;
            continue;
        }
        // Copied and taken off the queue before the responder runs, so the responder can queue
        // messages freely. The index stays put because the next entry takes this place.
        const auto message = toUnit[i].message;
        eraseAt (toUnit, i);
        received.push_back ({ now, message });
        // A silent unit has already recorded the arrival above, so the counts include messages
        // that got no answer and changed no state.
        if (responder != nullptr && !silent)
            responder->respond (message, *this);
    }

    // Unit -> editor, through the input thread's callback (here: this thread).
    for (size_t i = 0; i < toEditor.size();)
    {
        if (toEditor[i].dueMs > now)
        {
            ++i;
            continue;
        }
        const auto message = toEditor[i].message;
        eraseAt (toEditor, i);
        // A due message that finds no started input is dropped, not kept for later, and the
        // observer is not told of it.
        if (inputStarted && inputCallback != nullptr)
        {
            if (observer != nullptr)
                observer->delivered (now, message);
            // The source pointer is null, so the callback must not dereference it.
            inputCallback->handleIncomingMidiMessage (nullptr, message);
        }
    }
}

void SimulatedUnit::step (double ms)
{
    // Time is rounded up to whole ticks: step (10) runs two ticks and advances 16 ms. Zero or less
    // does nothing at all, not even a delivery.
    for (double done = 0.0; done < ms; done += tickMs)
    {
        clock.advance (tickMs);
        deliver();
        if (ticker)
            ticker();
    }
}

bool SimulatedUnit::stepUntil (const std::function<bool()>& pred, double maxMs)
{
    for (double done = 0.0; done < maxMs; done += tickMs)
    {
        // Tested before each tick and once more after the last, so a condition that already holds
        // costs no time and one met by the final tick still counts.
        if (pred())
            return true;
        step (tickMs);
    }
    return pred();
}

void SimulatedUnit::reply (const juce::MidiMessage& message)
{
    // With the default delay of 10 ms, a reply to a message delivered at 8 ms is due at 18 and
    // reaches the editor on the tick at 24.
    toEditor.push_back ({ clock.nowMs() + replyDelayMs, message });
}

void SimulatedUnit::sendToEditor (const juce::MidiMessage& message, double delayMs)
{
    toEditor.push_back ({ clock.nowMs() + delayMs, message });
}

int SimulatedUnit::valueOf (int type, int offset) const
{
    // Looked up with find, so reading a parameter that was never set gives 0 and adds no entry.
    auto it = current.values.find (zelvano::paramKey (type, offset));
    return it != current.values.end() ? it->second : 0;
}

bool SimulatedUnit::tempoOf (int type, int offset) const
{
    auto it = current.tempo.find (zelvano::paramKey (type, offset));
    return it != current.tempo.end() && it->second;
}

int SimulatedUnit::countReceived (const std::function<bool (const juce::MidiMessage&)>& pred) const
{
    return (int) std::count_if (received.begin(), received.end(), [&] (const Arrival& a) { return pred (a.message); });
}

int SimulatedUnit::countRequests (int wantedType) const
{
    return countReceived (
        [wantedType] (const juce::MidiMessage& m)
        {
            auto header = pcm91::parseHeader (m);
            // The size test must come before data[4] is read; a request too short to name a wanted
            // type is not counted.
            return header && header->type == 0x7F && header->size >= 5 && header->data[4] == wantedType;
        });
}

//==============================================================================
void SimulatedUnit::frontPanelValue (int type, int offset, int value, bool tempo)
{
    // State is written before the report goes out, so a request that follows sees the new value.
    // The report skips the reply delay and is queued even when the unit is silent, since silence
    // only holds back the responder.
    current.values[zelvano::paramKey (type, offset)] = value;
    current.tempo[zelvano::paramKey (type, offset)] = tempo;
    sendToEditor (pcm91::makeParameterValue (product, replyDevice(), type, offset, value, tempo));
}

void SimulatedUnit::frontPanelRecall (int bankNumber, int presetNumber)
{
    currentBank = bankNumber;
    currentPreset = presetNumber;
    // Bank 2, preset 7 has the key 107. Presets must stay below 50, or keys of neighbouring banks
    // would meet. When nothing is stored there, the bank and preset numbers still change but the
    // current program stays.
    if (auto stored = storedPrograms.find (bankNumber * 50 + presetNumber); stored != storedPrograms.end())
        current = stored->second;
    sendToEditor (SysExResponder::makeProgramChanged (product, replyDevice(), bankNumber, presetNumber));
}

void SimulatedUnit::sendDumpUnasked()
{
    sendToEditor (makeDump (currentBank, currentPreset));
}

juce::MidiMessage SimulatedUnit::makeDump (int bankByte, int presetByte) const
{
    const bool pcm80Layout = product == 0x07 || product == 0x10;
    // Zero-filled at its full size, so bytes not written below go out as 0 and the dump length
    // does not depend on the program's contents.
    std::vector<juce::uint8> decoded ((size_t) (pcm80Layout ? 706 : 1168), 0);

    // Low byte first: 1168 is stored as 0x90, 0x04.
    auto put16 = [&decoded] (int at, int value)
    {
        decoded[(size_t) at] = (juce::uint8) (value & 0xFF);
        decoded[(size_t) at + 1] = (juce::uint8) ((value >> 8) & 0xFF);
    };

    decoded[2] = (juce::uint8) current.algorithm;
    const int nameAt = pcm80Layout ? 4 : 5;
    for (int i = 0; i < 12; ++i)
        decoded[(size_t) (nameAt + i)] = (juce::uint8) (i < current.name.length() ? current.name[i] : ' ');

    if (pcm80Layout)
    {
        // The blocks adjoin: 15 two-byte values fill 36 to 65, and the three-byte records start at
        // 66, each a tempo flag followed by its value. Changing one count means moving what
        // follows.
        for (int k = 0; k < 15; ++k)
            put16 (36 + 2 * k, valueOf (2, k));
        for (int i = 0; i < 110; ++i)
        {
            decoded[(size_t) (66 + 3 * i)] = tempoOf (1, i) ? 1 : 0;
            put16 (67 + 3 * i, valueOf (1, i));
        }
    }
    else
    {
        // The first two bytes hold the decoded size, so this must match the size given to the
        // vector above.
        put16 (0, 1168);
        for (int k = 0; k < 4; ++k)
            decoded[(size_t) (17 + k)] = (juce::uint8) current.keywords[(size_t) k];
        for (int k = 0; k < 32; ++k)
            put16 (31 + 2 * k, valueOf (2, k));
        for (int i = 0; i < 86; ++i)
        {
            decoded[(size_t) (95 + 3 * i)] = tempoOf (1, i) ? 1 : 0;
            put16 (96 + 3 * i, valueOf (1, i));
        }
    }

    std::vector<juce::uint8> bytes{
        0x06, product, replyDevice(), 0x02, (juce::uint8) bankByte, (juce::uint8) presetByte
    };
    // SysEx data bytes have only 7 bits, so each decoded byte travels as two, low nibble first:
    // 0x90 becomes 00 09. The 706-byte layout therefore takes 1412 bytes.
    for (auto d : decoded)
    {
        bytes.push_back ((juce::uint8) (d & 0x0F));
        bytes.push_back ((juce::uint8) (d >> 4));
    }
    bytes.push_back (0); // not examined
    return sysEx (bytes);
}

//==============================================================================
juce::MidiMessage SysExResponder::makeDisplayText (juce::uint8 product, juce::uint8 device, int type, int offset,
                                                   const juce::String& text)
{
    std::vector<juce::uint8> bytes{ 0x06, product, device, 0x17, (juce::uint8) type, (juce::uint8) offset };
    putText (bytes, text, 20);
    return sysEx (bytes);
}

juce::MidiMessage SysExResponder::makeSpec (juce::uint8 product, juce::uint8 device, int type, int offset, int flags,
                                            const juce::String& row, const juce::String& name, int maxValue)
{
    std::vector<juce::uint8> bytes{
        0x06, product, device, 0x16, (juce::uint8) type, (juce::uint8) offset, (juce::uint8) flags
    };
    putText (bytes, row, 12);
    putText (bytes, name, 12);
    putNibble16 (bytes, maxValue);
    bytes.push_back (0x7F);
    bytes.push_back (0x7F);
    return sysEx (bytes);
}

juce::MidiMessage SysExResponder::makeCustomControlName (juce::uint8 product, juce::uint8 device, int index,
                                                         const juce::String& name)
{
    std::vector<juce::uint8> bytes{ 0x06, product, device, 0x1C, (juce::uint8) index };
    putText (bytes, name, 20);
    bytes.push_back (0);
    return sysEx (bytes);
}

juce::MidiMessage SysExResponder::makeFailure (juce::uint8 product, juce::uint8 device)
{
    return sysEx ({ 0x06, product, device, 0x7C, 0x00 });
}

juce::MidiMessage SysExResponder::makeProgramChanged (juce::uint8 product, juce::uint8 device, int bank, int preset)
{
    return sysEx ({ 0x06, product, device, 0x15, (juce::uint8) bank, (juce::uint8) preset });
}

void SysExResponder::respond (const juce::MidiMessage& message, SimulatedUnit& unit)
{
    if (!message.isSysEx())
        return;
    const auto* data = message.getSysExData();
    const int size = message.getSysExDataSize();
    // Four bytes are needed before the type at data[3] can be read. A message for another product
    // or device gets no answer, not even a failure. The unit's own ID is compared here, even when
    // replies carry 0x7F.
    if (size < 4 || data[0] != 0x06 || data[1] != unit.product || data[2] != unit.deviceId)
        return;

    const int type = data[3];
    const auto product = unit.product;
    const auto device = unit.replyDevice();

    if (type == 0x7F && size >= 10)
    {
        // Failure mode covers requests only; the change messages further down still take effect
        // and are echoed.
        if (unit.answersWithFailure())
        {
            unit.reply (makeFailure (product, device));
            return;
        }

        const int wanted = data[4], a0 = data[5], a1 = data[6];
        const int key = zelvano::paramKey (a0, a1);
        switch (wanted)
        {
        case 0x0B:
            unit.reply (
                pcm91::makeParameterValue (product, device, a0, a1, unit.valueOf (a0, a1), unit.tempoOf (a0, a1)));
            break;
        case 0x17:
            unit.reply (makeDisplayText (product, device, a0, a1,
                                         unit.displayText (a0, a1, unit.valueOf (a0, a1), unit.tempoOf (a0, a1))));
            break;
        case 0x16:
            if (auto spec = unit.specs.find (key); spec != unit.specs.end())
                unit.reply (
                    makeSpec (product, device, a0, a1, 0, spec->second.row, spec->second.name, spec->second.maxValue));
            else
                unit.reply (makeFailure (product, device));
            break;
        case 0x02:
            // 7F 7F in place of bank and preset asks for the current program, and the reply
            // carries the same two bytes back.
            if (a0 == 0x7F && a1 == 0x7F)
            {
                unit.reply (unit.makeDump (0x7F, 0x7F));
            }
            else if (auto stored = unit.storedPrograms.find (a0 * 50 + a1); stored != unit.storedPrograms.end())
            {
                // makeDump() reads unit.current, so the stored program is swapped in for the call
                // and the running one is put back afterwards. A dump request thus leaves the
                // unit's state as it was.
                const auto keep = unit.current;
                unit.current = stored->second;
                unit.reply (unit.makeDump (a0, a1));
                unit.current = keep;
            }
            else
            {
                unit.reply (makeFailure (product, device));
            }
            break;
        case 0x1C:
            // One request brings one reply per name, in ascending index order because the names
            // are in a std::map. With no names there is no reply at all.
            for (auto& [index, name] : unit.customControlNames)
                unit.reply (makeCustomControlName (product, device, index, name));
            break;
        case 0x1D:
            unit.reply (pcm91::makeKeywordDump (product, device, unit.current.keywords));
            break;
        default:
            unit.reply (makeFailure (product, device));
            break;
        }
        return;
    }

    // Changes: the unit takes them and echoes the message.
    if (type == 0x0B && size >= 11)
    {
        // The value starts at data[7] and takes four nibble bytes, up to data[10], hence the
        // minimum of 11. The tempo flag sits just before it.
        const int key = zelvano::paramKey (data[4], data[5]);
        unit.current.values[key] = pcm91::decodeNibble16 (data + 7);
        unit.current.tempo[key] = data[6] != 0;
    }
    else if (type == 0x15 && size >= 6)
    {
        unit.currentBank = data[4];
        unit.currentPreset = data[5];
        // Follows the same rule as frontPanelRecall(): an unknown program changes the numbers
        // alone.
        if (auto stored = unit.storedPrograms.find (data[4] * 50 + data[5]); stored != unit.storedPrograms.end())
            unit.current = stored->second;
    }
    else if (type == 0x1D && size >= 8)
    {
        for (int k = 0; k < 4; ++k)
            unit.current.keywords[(size_t) k] = data[4 + k];
    }
    else if (type == 0x23 && size >= 5)
    {
        // Two forms are taken: six bytes carry an index and a value, five carry only a value,
        // which goes to control 0.
        if (size >= 6)
            unit.customControls[data[4]] = data[5];
        else
            unit.customControls[0] = data[4];
    }

    // Reached by any non-request that passed the header check, including types that changed
    // nothing. The message goes back as received, so it keeps the device ID it came with.
    if (unit.isEchoing())
        unit.reply (message);
}

} // namespace sim
