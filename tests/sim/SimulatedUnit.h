#pragma once

#include "model/ParamDef.h"
#include "protocol/Clock.h"
#include "protocol/MidiPorts.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

using namespace zelvano;

namespace sim
{

class SimulatedUnit;

// Watches the two seams between the editor and the unit (the send trace checker is one).
// All calls come on the thread that steps the unit; times are the unit's clock.
class SeamObserver
{
public:
    virtual ~SeamObserver() = default;
    // The editor opened an output port (a connection attempt got that far).
    virtual void outputOpened (double nowMs) { juce::ignoreUnused (nowMs); }
    // A message left the editor through its output seam (sendSoon), at the time it was handed over.
    virtual void sent (double nowMs, const juce::MidiMessage& message) { juce::ignoreUnused (nowMs, message); }
    // A message of the unit reached the editor's started input.
    virtual void delivered (double nowMs, const juce::MidiMessage& message) { juce::ignoreUnused (nowMs, message); }
};

// How one family of units answers what it receives. Replace it to model another
// family (PCM 70, PCM 92/96); SysExResponder models the PCM 80 to PCM 91.
class UnitResponder
{
public:
    virtual ~UnitResponder() = default;
    // Called for every message the editor's sender delivers; replies go out through unit.reply().
    virtual void respond (const juce::MidiMessage& message, SimulatedUnit& unit) = 0;
};

// The PCM 80, 81, 90 and 91: data requests for values, display texts, specifications,
// dumps, custom-control names and keywords; parameter, recall, keyword and custom
// control messages change its state.
class SysExResponder : public UnitResponder
{
public:
    void respond (const juce::MidiMessage& message, SimulatedUnit& unit) override;

    // Replies the unit builds itself (the editor never sends these).
    static juce::MidiMessage makeDisplayText (juce::uint8 product, juce::uint8 device, int type, int offset,
                                              const juce::String& text);
    static juce::MidiMessage makeSpec (juce::uint8 product, juce::uint8 device, int type, int offset, int flags,
                                       const juce::String& row, const juce::String& name, int maxValue);
    static juce::MidiMessage makeCustomControlName (juce::uint8 product, juce::uint8 device, int index,
                                                    const juce::String& name);
    static juce::MidiMessage makeFailure (juce::uint8 product, juce::uint8 device);
    static juce::MidiMessage makeProgramChanged (juce::uint8 product, juce::uint8 device, int bank, int preset);
};

// A PCM unit behind one input and one output port, stepped by hand.
//
// The editor's sendSoon hands messages to the unit's cable; step() advances the
// ManualClock in 8 ms ticks, delivers what is due to the unit, delivers the unit's
// due replies through the open input's callback (on the calling thread) and then
// calls the ticker (the engine's tick). A message sent in one tick therefore reaches the unit
// at the start of the next, 8 ms later.
class SimulatedUnit : public pcmIo::PortSystem
{
public:
    struct Program
    {
        int algorithm = 0;
        juce::String name;
        std::array<int, 4> keywords{ { 0, 0, 0, 0 } };
        std::map<int, int> values; // key type x 256 + offset
        std::map<int, bool> tempo;
    };

    struct Spec
    {
        juce::String row, name;
        int maxValue = 0;
    };

    struct Arrival
    {
        double timeMs = 0.0;
        juce::MidiMessage message;
    };

    static constexpr const char* inputId = "sim-unit-in";
    static constexpr const char* inputName = "Simulated PCM In";
    static constexpr const char* outputId = "sim-unit-out";
    static constexpr const char* outputName = "Simulated PCM Out";

    explicit SimulatedUnit (pcmIo::ManualClock& clock, int model = zelvano::modelPCM91, int deviceId = 0);
    ~SimulatedUnit() override;

    //==============================================================================
    // PortSystem
    juce::Array<juce::MidiDeviceInfo> availableInputs() override;
    juce::Array<juce::MidiDeviceInfo> availableOutputs() override;
    std::unique_ptr<pcmIo::InputPort> openInput (const juce::String& identifier,
                                                 juce::MidiInputCallback* callback) override;
    std::unique_ptr<pcmIo::OutputPort> openOutput (const juce::String& identifier) override;

    //==============================================================================
    // Time
    void setTicker (std::function<void()> tick) { ticker = std::move (tick); }
    // Advances the clock in 8 ms ticks; each tick delivers what is due, then ticks the editor.
    void step (double ms);
    // Delivers what is due now (both directions) without moving the clock or ticking.
    void deliver();
    // Steps until pred holds or maxMs has passed; true when it held.
    bool stepUntil (const std::function<bool()>& pred, double maxMs);

    //==============================================================================
    // Behaviour
    void setResponder (std::unique_ptr<UnitResponder> newResponder) { responder = std::move (newResponder); }
    void setSilent (bool shouldBeSilent) { silent = shouldBeSilent; }
    void setReplyDelayMs (double ms) { replyDelayMs = ms; }
    // Every data request is answered with a failure reply.
    void setFailureReplies (bool shouldFail) { failureReplies = shouldFail; }
    // Echo every message that is not a request straight back, as the units do.
    void setEchoes (bool shouldEcho) { echoes = shouldEcho; }
    // Replies carry device 0x7F instead of the unit's ID.
    void setRepliesFromAnyDevice (bool anyDevice) { repliesFromAnyDevice = anyDevice; }
    // Ports listed at all (unplugged when false), and ports that another application holds.
    void setPortsPresent (bool present) { portsPresent = present; }
    void setInputBusy (bool busy) { inputBusy = busy; }
    void setOutputBusy (bool busy) { outputBusy = busy; }
    // Extra ports listed before the unit's own (name clashes, identifier tests).
    std::vector<juce::MidiDeviceInfo> extraInputs, extraOutputs;

    // One observer of both seams, or null; it must outlive its registration.
    void setSeamObserver (SeamObserver* newObserver) { observer = newObserver; }
    // Port objects the editor holds right now, and output sender threads left running.
    int openInputCount() const { return openInputs; }
    int openOutputCount() const { return openOutputs; }
    int runningSenderThreads() const { return runningSenders; }

    //==============================================================================
    // The unit's own state
    int model;
    int deviceId;
    juce::uint8 product;
    int currentBank = 0, currentPreset = 0;
    Program current;
    std::map<int, Program> storedPrograms; // key bank x 50 + preset
    std::map<int, Spec> specs;             // key type x 256 + offset; missing ones fail
    std::map<int, juce::String> customControlNames;
    std::map<int, int> customControls;
    // Display text of a value; by default "V" + the raw value (+ " BPM" in tempo mode).
    std::function<juce::String (int type, int offset, int raw, bool tempo)> displayText;

    int valueOf (int type, int offset) const;
    bool tempoOf (int type, int offset) const;

    //==============================================================================
    // Front panel: changes made on the unit, reported to the editor unasked.
    void frontPanelValue (int type, int offset, int value, bool tempo = false);
    void frontPanelRecall (int bank, int preset);
    void sendDumpUnasked();
    // Puts any message on the unit's output, delayMs from now.
    void sendToEditor (const juce::MidiMessage& message, double delayMs = 0.0);

    // The program dump of the current program in the model's layout, with this bank and preset.
    juce::MidiMessage makeDump (int bankByte, int presetByte) const;

    //==============================================================================
    // What reached the unit, in order.
    std::vector<Arrival> received;
    int countReceived (const std::function<bool (const juce::MidiMessage&)>& pred) const;
    // Data requests for this wanted type that reached the unit.
    int countRequests (int wantedType) const;

    // Used by responders.
    void reply (const juce::MidiMessage& message);
    juce::uint8 replyDevice() const { return repliesFromAnyDevice ? (juce::uint8) 0x7F : (juce::uint8) deviceId; }
    bool answersWithFailure() const { return failureReplies; }
    bool isEchoing() const { return echoes; }

    pcmIo::ManualClock& clock;

private:
    struct Scheduled
    {
        double dueMs;
        juce::MidiMessage message;
    };

    class Input;
    class Output;

    std::function<void()> ticker;
    std::unique_ptr<UnitResponder> responder;
    // Lists: a delivery takes messages out of the middle, and shifting a vector would move-assign
    // MidiMessages, whose move assignment in JUCE 7 leaks the block it overwrites.
    std::list<Scheduled> toUnit, toEditor;
    juce::MidiInputCallback* inputCallback = nullptr;
    bool inputStarted = false;
    bool silent = false, failureReplies = false, echoes = true, repliesFromAnyDevice = false;
    bool portsPresent = true, inputBusy = false, outputBusy = false;
    double replyDelayMs = 10.0;
    SeamObserver* observer = nullptr;
    int openInputs = 0, openOutputs = 0, runningSenders = 0;
};

} // namespace sim
