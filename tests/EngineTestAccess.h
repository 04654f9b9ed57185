#pragma once

#include "editor/EditorEngine.h"

using namespace zelvano;

namespace zelvano
{

// The tests' one door into the engine's internals, for what no command or accessor can set up or
// show: the start-up flag, a selection or values set directly, the queue's contents and messages
// put straight into it, the activity's data, the display cache and its pending refresh, and the
// soft rows' memory. Everything else goes through the engine's public commands and const
// accessors (the parts' own state through activityData(), unitLink() and settings()). bench/ and
// fuzz/ use it too.
struct EngineTestAccess
{
    using Engine = EditorEngine;

    // Start-up: tests set it to skip the one-time start-up of the first tick.
    static bool& firstTickDone (Engine& e) noexcept { return e.projectRestore.startedUp; }

    // Selection and parameter set, set up directly where a command would also talk to the unit
    // or rebuild the set.
    static int& model (Engine& e) noexcept { return e.state.model; }
    static int& bank (Engine& e) noexcept { return e.state.bank; }
    static int& preset (Engine& e) noexcept { return e.state.preset; }
    static int& algorithm (Engine& e) noexcept { return e.state.algorithm; }
    static int& pcm70Firmware (Engine& e) noexcept { return e.state.pcm70Firmware; }
    static int& deviceIdChoice (Engine& e) noexcept { return e.state.deviceIdChoice; }
    static int& machineChoice (Engine& e) noexcept { return e.state.machineChoice; }
    static int& softAlgorithmChoice (Engine& e) noexcept { return e.state.softAlgorithmChoice; }
    static std::array<int, 4>& machineAlgorithm (Engine& e) noexcept { return e.state.machineAlgorithm; }
    static DefinitionList& definitions (Engine& e) noexcept { return e.state.definitions; }
    static juce::String& page (Engine& e) noexcept { return e.state.page; }

    // Values held, and the PCM 92/96 recall memory.
    static std::map<int, int>& values (Engine& e) noexcept { return e.state.values; }
    static std::map<int, bool>& tempoFlags (Engine& e) noexcept { return e.state.tempoFlags; }
    static std::array<int, 4>& keywords (Engine& e) noexcept { return e.state.keywords; }
    static std::map<int, std::map<int, int>>& softPresetSnapshots (Engine& e) noexcept
    {
        return e.softRows.memory.snapshots;
    }
    static std::map<int, int>& softMachineAlgorithms (Engine& e) noexcept { return e.softRows.memory.algorithms; }

    // Outgoing queue and request tracker.
    static OutgoingQueue& outgoing (Engine& e) noexcept { return e.link.queue(); }
    // The queue's messages, front first.
    static std::vector<juce::MidiMessage> outgoingMessages (const Engine& e)
    {
        std::vector<juce::MidiMessage> messages;
        for (const auto& entry : e.link.queue())
            messages.push_back (entry.message);
        return messages;
    }
    // A request awaited until the deadline, where no command leaves one.
    static void awaitRequest (Engine& e, int type, int first, int second, double deadline) noexcept
    {
        e.link.tracker().await (type, first, second, deadline);
    }
    static bool readyPending (const Engine& e) noexcept { return e.readyPending; }
    static void queueMessage (Engine& e, OutgoingMessage message) { e.link.queue().append (std::move (message)); }
    // Tests build their messages as bytes; the engine's builders write what each is down beside it,
    // as this does from the bytes.
    static void queueMessage (Engine& e, const juce::MidiMessage& message) { e.link.queue().append (typed (message)); }
    static OutgoingMessage typed (const juce::MidiMessage& message)
    {
        using Kind = OutgoingMessage::Kind;
        OutgoingMessage m;
        m.message = message;
        // Field by field: assigning a whole OutgoingMessage would move-assign its MidiMessage,
        // which leaks the copy made above.
        auto set = [&m] (Kind kind, int what, int first, int second)
        {
            m.kind = kind;
            m.what = what;
            m.first = first;
            m.second = second;
        };
        if (message.isProgramChange())
            m.kind = Kind::recall;
        else if (message.isController())
        {
            m.kind = Kind::controller;
            m.first = message.getChannel();
            m.second = message.getControllerNumber();
        }
        else if (const auto h = message.isSysEx() ? pcm91::parseHeader (message) : std::nullopt)
        {
            if (h->product == pcm91::productPCM70)
            {
                if (h->type == 0x20 && h->size > 3)
                    set (Kind::pcm70Value, -1, h->data[3], 0);
                else if (h->type == 0x60 || h->type == 0x61)
                    set (Kind::pcm70Request, h->type, 0, 0);
            }
            else if (h->type == pcm91::typeRequest && h->size >= 7)
                set (Kind::request, h->data[4], h->data[5], h->data[6]);
            else if (h->type == pcm91::typeParameterValue && h->size >= 6)
                set (Kind::parameterValue, h->data[4], h->data[5], 0);
            else if (h->type == pcm91::typeCustomControlValue)
                set (Kind::customControl, -1, h->size > 5 ? h->data[4] : 0, 0);
            else if (h->type == pcm91::typeKeywordDump)
                m.kind = Kind::keywordDump;
            else if (h->type == pcm91::typePresetRecall)
                m.kind = Kind::recall;
        }
        return m;
    }
    static void resetRequestTracker (Engine& e, bool delayNextSend = false) { e.resetRequestTracker (delayNextSend); }

    // Const reads of what no accessor shows: the pending display refresh and text request.
    static bool isDisplayRefreshPending (const Engine& e) noexcept { return e.events.refreshPending; }
    static const Engine::PendingDisplayRequest& displayRequest (const Engine& e) noexcept
    {
        return e.events.pendingDisplayRequest();
    }

    // Receive path and dispatch.
    static Engine::ReceiveQueue& receiveQueue (Engine& e) noexcept { return e.link.receiveQueue(); }
    static void drainIncomingMidi (Engine& e) { e.drainIncomingMidi(); }
    static void processIncomingMidi (Engine& e, const juce::MidiMessage& message, juce::uint64 generation)
    {
        e.events.process (message, generation);
    }

    // Display cache. A text cached for a value other than the one held: no reply leaves one, as
    // every value that arrives or is sent drops its key's text.
    static void cacheText (Engine& e, int key, int raw, bool tempo, const std::string& text)
    {
        e.displayTexts.store (key, raw, tempo, text);
    }
    static HardwareDisplayCache& displayCache (Engine& e) noexcept { return e.displayTexts.cache; }

    // The activity and its data.
    static ActivityState& activityState (Engine& e) noexcept { return e.activityState; }
    static bool endActivity (Engine& e, Activity which, ActivityEnd reason) { return e.endActivity (which, reason); }

    // Program data and parameter reads.
    static void requestCurrentEffect (Engine& e, bool current) { e.programReader.requestCurrentEffect (current); }
    static void requestParameterDisplay (Engine& e, const ParamDef& definition)
    {
        e.parameterReads.requestParameterDisplay (definition);
    }
    static void requestAllParameterDisplays (Engine& e, bool displaysOnly)
    {
        e.parameterReads.requestAllParameterDisplays (displaysOnly);
    }

    // Soft Row memory and profile (PCM 92/96).
    static void saveCurrentSoftPresetSnapshot (Engine& e) { e.softRows.saveCurrentSnapshot(); }
    static bool loadCurrentSoftPresetSnapshot (Engine& e) { return e.softRows.loadCurrentSnapshot(); }
    static void rebuildSoftModelProfile (Engine& e, bool resetPage) { e.softRows.rebuildProfile (resetPage); }
};

} // namespace zelvano
