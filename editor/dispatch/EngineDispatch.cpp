/*
 * Takes a received MIDI message through the gate and the decoder to the handler for its event,
 * which applies it to the session state, the request tracker and the running activities. A message
 * can be dropped before decoding by the gate, or after it when its sender is uncertain during a
 * read. The handlers that move to another program first save or discard what belongs to the old
 * one, then change the selection, load what is stored for the new one and report the result.
 */
#include "editor/EditorEngine.h"
#include "editor/dispatch/UnitDecoder.h"

#include <type_traits>
#include <variant>

// The gate (once per message), then what each decoded event changes: the messages read from their
// head alone (failure reply, program changed on the unit) and the PCM 92/96 channel messages here,
// the parsed replies in EngineDispatchHandlers.cpp. What comes from the selected unit is the
// decoder's (UnitDecoder).

namespace zelvano
{

// Both tests have to pass, and the time is that of processing, not of arrival. With a window that
// ends at 1250 ms, a message handled at 1249 is refused and one at 1250 passes.
bool EditorEngine::passesGate (juce::uint64 generation, double now) const
{
    // Stale when a send, raise or reset happened after it arrived, or inside the echo window.
    return generation == link.duplexGuard().generation.load() && now >= link.duplexGuard().ignoreUntilMs.load();
}

void EditorEngine::processIncomingMidi (const juce::MidiMessage& message, juce::uint64 generation)
{
    // Read once, so the gate and the handlers that set deadlines work from the same instant.
    const auto now = clock.nowMs();
    if (!passesGate (generation, now))
        return;

    const auto decoded = unitEvents::decode (message, state.catalogue());
    // A reply to any device cannot tell which unit of several answers a read in progress.
    if (decoded.fromAnyDevice && (isSyncing() || isReadingBack() || activityState.specLoad.algorithm >= 0))
        return;

    // The chain has no final else: an event type without a branch compiles and is ignored, so a
    // new type needs its own branch here to have an effect.
    std::visit (
        [this, now] (const auto& event)
        {
            using E = std::decay_t<decltype (event)>;
            if constexpr (std::is_same_v<E, unitEvents::Controller>)
                handleController (event);
            else if constexpr (std::is_same_v<E, unitEvents::ProgramChange>)
                handleProgramChange (event);
            else if constexpr (std::is_same_v<E, unitEvents::Failure>)
                handleFailureReply (now);
            else if constexpr (std::is_same_v<E, unitEvents::ProgramChanged>)
                handleProgramChanged (event);
            else if constexpr (std::is_same_v<E, pcm91::ParameterValue>)
                handleParameterValue (event, now);
            else if constexpr (std::is_same_v<E, unitEvents::CustomControl>)
                handleCustomControl (event);
            else if constexpr (std::is_same_v<E, pcm91::ParameterDisplay>)
                handleParameterDisplay (event);
            else if constexpr (std::is_same_v<E, unitEvents::ProgramDump>)
                handleProgramDump (event.dump, event.channelByte, now);
            else if constexpr (std::is_same_v<E, pcm91::ParameterSpec>)
                handleParameterSpec (event, now);
            else if constexpr (std::is_same_v<E, pcm91::KeywordDump>)
                handleKeywordDump (event);
            else if constexpr (std::is_same_v<E, pcm91::CustomControlName>)
                handleCustomControlName (event);
        },
        decoded.event);
}

//==============================================================================
void EditorEngine::handleController (const unitEvents::Controller& received)
{
    const int channel = received.channel;
    const int machine = state.catalogue().machineForChannel (channel);
    const int controller = received.number;
    const int value = received.value;

    if (controller == 32)
    {
        // The bank is only noted here. It takes effect when a program change arrives on the same
        // channel and looks it up.
        softRows.noteBankSelect (channel, value);
        return;
    }

    // Controllers 48 to 55 are soft rows 1 to 8, so 50 is row 3. Other controllers are ignored, as
    // is a channel whose machine is outside 1..4.
    if (controller < 48 || controller > 55 || machine < 1 || machine > 4)
        return;

    // Stored first, so the steps after it run with the new value already in the state.
    state.values[paramKey (machine, controller)] = value;
    saveCurrentSoftPresetSnapshot();
    ui->rowsShowValue (kindSoftRow, machine, controller, value);
    for (const auto& definition : state.definitions)
        if (addresses (definition, kindSoftRow, machine, controller))
            publishAutomationValue (definition, value, false);
    settingsChanged();
    updateStatus (state.currentModelName() + " Machine " + juce::String (machine) + " Soft Row "
                  + juce::String (controller - 47) + " received = " + juce::String (value));
}

void EditorEngine::handleProgramChange (const unitEvents::ProgramChange& received)
{
    const int channel = received.channel;
    if (state.catalogue().machineForChannel (channel) > 4)
        return;

    // Comes before the assignments below, while bank and preset still name the program being left.
    saveCurrentSoftPresetSnapshot();

    const int bankSelect = softRows.lastBankSelect (channel);
    // -1 means that no known bank was selected and the current one stays. Values 72..77 give banks
    // 0..5, and on the PCM 96 values 100..111 carry on as 6..17: 74 gives bank 2 and 100 gives
    // bank 6.
    int bankIndex = -1;
    if (bankSelect >= 72 && bankSelect <= 77)
        bankIndex = bankSelect - 72;
    else if (state.model == modelPCM96 && bankSelect >= 100 && bankSelect <= 111)
        bankIndex = bankSelect - 94;

    if (bankIndex >= 0)
        state.bank = bankIndex;

    const int program = received.program;
    state.preset = program;
    showProgramSelection();

    loadCurrentSoftPresetSnapshot();
    settingsChanged();
    updateStatus (state.currentModelName() + " preset received: " + juce::String (program));
}

//==============================================================================
void EditorEngine::handleFailureReply (double now)
{
    // Without a request outstanding there is nothing the failure could answer.
    if (!link.tracker().isAwaiting())
        return;

    // Noted before the release, which ends the wait this question is about.
    const bool wasSpecRequest = link.tracker().awaits (pcm91::typeParameterSpec);
    releaseRequestTracker();
    if (wasSpecRequest)
    {
        // The load ends 350 ms after its last answer; an answer to a request of a load that was
        // dropped meanwhile still runs that end step.
        activityState.begin (Activity::specLoad);
        activityState.specLoad.settleDeadlineMs = now + 350.0;
    }
}

void EditorEngine::handleProgramChanged (const unitEvents::ProgramChanged& changed)
{
    const int newBank = changed.bank;
    const int newPreset = changed.preset;
    // Nothing is touched during a sync, for a bank or program out of range, or when the unit names
    // the selection already held. The last case matters because the steps below would throw away
    // queued messages and local edits although the program had not changed.
    if (isSyncing() || newBank > state.factoryBankCount() || newPreset > 49
        || (newBank == state.bank && newPreset == state.preset))
        return;

    // What is queued, awaited or edited locally was meant for the program the unit has just left.
    // It goes before the selection moves, as a queued edit could otherwise be sent to the new
    // program.
    link.queue().clear();
    resetRequestTracker();

    endActivity (Activity::specLoad, ActivityEnd::superseded);
    link.localEdits().clear();

    state.bank = newBank;
    state.preset = newPreset;
    showProgramSelection();

    // The result only picks the status text: the selection has moved even when nothing is stored
    // for the program.
    const bool found = applyStoredPreset (newBank, newPreset);

    settingsChanged();
    endActivity (Activity::readBack, ActivityEnd::superseded);

    updateStatus (found ? "Hardware preset received - cached parameters shown; no MIDI sent"
                        : "Hardware preset received - send its current-effect dump to receive uncached parameters");
}

} // namespace zelvano
