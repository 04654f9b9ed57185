/*
 * Applies what the unit sends to the session state and passes it on to the rows and the host
 * through root. process() turns a message into one event and runs one handler for it. Where a
 * reply can answer a request, the handler releases that request first and only then decides
 * whether the content is used, so a rejected reply does not leave the tracker waiting. Display
 * texts make a round trip: displayRequestSent() keeps what a request was about, and
 * handleParameterDisplay() stores the reply only while that still holds.
 */
#include "editor/dispatch/UnitEvents.h"

#include "editor/dispatch/UnitDecoder.h"

#include <type_traits>
#include <variant>
#include <vector>

// The gate (once per message), then what each decoded event changes. What comes from the selected
// unit is the decoder's (UnitDecoder). A reply answers the awaited request only when its type and
// address match; display texts are taken only as such answers.

namespace zelvano
{

namespace
{
constexpr double confirmedLocalLifetimeMs = 6000.0;
constexpr double specSettleMs = 350.0;
} // namespace

bool UnitEvents::passesGate (juce::uint64 generation, double now) const
{
    // The generation must be equal, not just recent enough. The time limit itself passes: with
    // ignoreUntilMs at 1000, a message handled at 999 is dropped and one at 1000 goes on.
    return generation == guard.generation.load() && now >= guard.ignoreUntilMs.load();
}

void UnitEvents::process (const juce::MidiMessage& message, juce::uint64 generation)
{
    const auto now = clock.nowMs();
    if (!passesGate (generation, now))
        return;

    const auto decoded = unitEvents::decode (message, state.catalogue());
    // A reply to any device cannot tell which unit of several answers a read in progress.
    if (decoded.fromAnyDevice && (isReadingProgram() || activity.specLoad.algorithm >= 0))
        return;

    // The branches are chosen at compile time by event type. std::monostate matches none of them
    // and does nothing; an alternative added to Event without a branch here would compile and be
    // ignored in the same way.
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
                root.parameterSpecReceived (event, now);
            else if constexpr (std::is_same_v<E, pcm91::KeywordDump>)
                handleKeywordDump (event);
            else if constexpr (std::is_same_v<E, pcm91::CustomControlName>)
                handleCustomControlName (event);
        },
        decoded.event);
}

//==============================================================================
// PCM 92/96 channel messages.
void UnitEvents::handleController (const unitEvents::Controller& received)
{
    const int channel = received.channel;
    const int machine = state.catalogue().machineForChannel (channel);
    const int controller = received.number;
    const int value = received.value;

    // A bank select changes nothing by itself. It is noted for its channel, before the machine is
    // tested, and used when a program change arrives on that channel.
    if (controller == 32)
    {
        soft.noteBankSelect (channel, value);
        return;
    }

    // Controllers 48 to 55 are soft rows 1 to 8, which is the controller number minus 47 as in the
    // status text below.
    if (controller < 48 || controller > 55 || machine < 1 || machine > 4)
        return;

    // The value is written before the snapshot is saved, so that the snapshot includes it.
    state.values[paramKey (machine, controller)] = value;
    soft.saveCurrentSnapshot();
    root.showReceivedValue (kindSoftRow, machine, controller, value);
    for (const auto& definition : state.definitions)
        if (addresses (definition, kindSoftRow, machine, controller))
            root.valueReachesHost (definition, value);
    root.settingsChanged();
    root.updateStatus (state.currentModelName() + " Machine " + juce::String (machine) + " Soft Row "
                       + juce::String (controller - 47) + " received = " + juce::String (value));
}

void UnitEvents::handleProgramChange (const unitEvents::ProgramChange& received)
{
    const int channel = received.channel;
    if (state.catalogue().machineForChannel (channel) > 4)
        return;

    // Must run before state.bank and state.preset are overwritten; the matching load comes after
    // both are set.
    soft.saveCurrentSnapshot();

    const int bankSelect = soft.lastBankSelect (channel);
    // Bank selects 72 to 77 give banks 0 to 5. On the PCM 96, 100 to 111 give banks 6 to 17, so
    // 103 becomes 9. Anything else leaves -1, and the current bank is kept while only the preset
    // changes.
    int bankIndex = -1;
    if (bankSelect >= 72 && bankSelect <= 77)
        bankIndex = bankSelect - 72;
    else if (state.model == modelPCM96 && bankSelect >= 100 && bankSelect <= 111)
        bankIndex = bankSelect - 94;

    if (bankIndex >= 0)
        state.bank = bankIndex;

    const int program = received.program;
    state.preset = program;
    root.programSelectionChanged();

    soft.loadCurrentSnapshot();
    root.settingsChanged();
    root.updateStatus (state.currentModelName() + " preset received: " + juce::String (program));
}

//==============================================================================
// The messages read from their head alone.
void UnitEvents::handleFailureReply (double now)
{
    // A failure reply is taken without an address, so it counts for whichever request is awaited.
    // With none awaited it is ignored.
    if (!requests.isAwaiting())
        return;

    // Asked before requestAnswered(), because the tracker can no longer tell which request it was
    // once that is released.
    const bool wasSpecRequest = requests.awaits (pcm91::typeParameterSpec);
    root.requestAnswered();
    if (wasSpecRequest)
    {
        // The load ends 350 ms after its last answer; an answer to a request of a load that was
        // dropped meanwhile still runs that end step.
        activity.begin (Activity::specLoad);
        activity.specLoad.settleDeadlineMs = now + specSettleMs;
    }
}

void UnitEvents::handleProgramChanged (const unitEvents::ProgramChanged& changed)
{
    const int newBank = changed.bank;
    const int newPreset = changed.preset;
    // A repeat of the program already selected stops here too; otherwise it would drop queued
    // traffic and local edits for nothing.
    if (activity.isRunning (Activity::factorySync) || newBank > state.factoryBankCount() || newPreset > 49
        || (newBank == state.bank && newPreset == state.preset))
        return;

    // Traffic, the specification load and the local edits all belong to the old program, so they
    // go before the new one is set. An edit left over could otherwise make edits.overtakes()
    // reject a value of the new program.
    root.forgetQueuedTraffic();

    root.endActivity (Activity::specLoad, ActivityEnd::superseded);
    edits.clear();

    state.bank = newBank;
    state.preset = newPreset;
    root.programSelectionChanged();

    const bool found = root.showStoredProgram (newBank, newPreset);

    root.settingsChanged();
    root.endActivity (Activity::readBack, ActivityEnd::superseded);

    root.updateStatus (found
                           ? "Hardware preset received - cached parameters shown; no MIDI sent"
                           : "Hardware preset received - send its current-effect dump to receive uncached parameters");
}

//==============================================================================
// The parsed replies of the PCM 70 to PCM 91.
void UnitEvents::handleParameterValue (const pcm91::ParameterValue& received, double now)
{
    const int key = paramKey (received.type, received.offset);

    // The type and offset must both match the request. The request is released even when the value
    // is dropped below as overtaken or because a program is being read.
    const bool answered = requests.awaits (pcm91::typeParameterValue, received.type, received.offset);
    if (answered)
        root.requestAnswered();

    if (edits.overtakes (key, received.value, answered, now, confirmedLocalLifetimeMs))
        return; // an older reply overtaken by the local edit

    if (isReadingProgram())
        return;

    auto oldValue = state.values.find (key);
    // A key with no value yet counts as changed, so the first value received is passed on even
    // when it is 0.
    const bool changed = oldValue == state.values.end() || oldValue->second != received.value;
    state.values[key] = received.value;

    bool tempoChanged = false;
    // On the PCM 70 tempoFlags is left alone and tempoChanged stays false, so only the value
    // decides whether anything happens.
    if (!state.isPcm70())
    {
        auto oldTempo = state.tempoFlags.find (key);
        tempoChanged = oldTempo == state.tempoFlags.end() || oldTempo->second != received.tempo;
        state.tempoFlags[key] = received.tempo;
    }

    // A plain repeat ends here and keeps its cached text. The same value with another tempo mode
    // goes on, because its text may read differently.
    if (!changed && !tempoChanged)
        return;

    if (!state.isPcm70())
        root.showReceivedTempoMode (received.type, received.offset, received.tempo);
    root.showReceivedValue (kindSysEx, received.type, received.offset, received.value);

    // Copies of the matching definitions: what is told below must not see the list change under it.
    std::vector<ParamDef> matching;
    for (const auto& definition : state.definitions)
        if (addresses (definition, kindSysEx, received.type, received.offset))
            matching.push_back (definition);

    for (const auto& definition : matching)
        root.valueReachesHost (definition, received.value);

    // The cached text described the old value or tempo mode.
    texts.erase (key);

    if (!answered)
    {
        // Changed on the unit itself: its text is asked for, or all texts when it changes how others read.
        for (const auto& definition : matching)
        {
            if (changesOtherDisplays (definition.name))
            {
                texts.clear();
                refreshPending = true;
            }
            else
            {
                root.displayTextWanted (definition);
            }
        }
    }

    // The contexts are worked out from state.values, so this has to follow the write above.
    refreshDisplayContexts();
    root.settingsChanged();

    root.updateStatus (state.currentModelName() + " parameter received: T" + juce::String (received.type) + " #"
                       + juce::String (received.offset) + " = " + juce::String (received.value));
}

void UnitEvents::handleCustomControl (const unitEvents::CustomControl& received)
{
    const int control = received.control;
    const int value = received.value;

    if (isReadingProgram())
        return;

    root.showReceivedValue (kindCustomControl, 0, control, value);
    // The row call above gets the value in any case, but it is kept in state and told to the host
    // only for definitions that address this control.
    for (const auto& definition : state.definitions)
    {
        if (addresses (definition, kindCustomControl, 0, control))
        {
            state.values[paramKey (definition)] = value;
            root.valueReachesHost (definition, value);
        }
    }

    root.settingsChanged();
    root.updateStatus (state.currentModelName() + " Custom control received");
}

void UnitEvents::handleParameterDisplay (const pcm91::ParameterDisplay& display)
{
    const int key = paramKey (display.type, display.offset);

    const bool answered = requests.awaits (pcm91::typeParameterDisplay, display.type, display.offset);
    if (answered)
        root.requestAnswered();

    // A display reply is not matched to a raw value by its own content here; only the request
    // tells which value it describes. A text that answers no awaited request is therefore not
    // stored.
    if (isReadingProgram() || !answered)
        return;

    // A text asked for before the value, its tempo mode or the cache changed describes another value.
    auto value = state.values.find (key);
    auto tempo = state.tempoFlags.find (key);
    // A missing tempo flag counts as false, exactly as in displayRequestSent(); the two must agree
    // or valid replies would be dropped.
    const bool currentTempo = tempo != state.tempoFlags.end() && tempo->second;
    // If the text was asked for at raw 40 and the value is now 41, the reply is dropped and
    // pending stays as it was.
    if (value == state.values.end() || key != pending.key || value->second != pending.raw
        || texts.generation() != pending.generation || currentTempo != pending.tempo)
        return;
    // Cleared before the next test, so the request is used up even when the local edits keep the
    // text from being stored.
    pending.key = -1;

    if (edits.holdsTextOf (key, clock.nowMs()))
        return;

    // The text is stored with the value and tempo flag it belongs to, so a later lookup can tell
    // whether it still applies.
    texts.store (key, value->second, currentTempo, display.text.toStdString());

    root.logConnection ("DISPLAY T" + juce::String (display.type) + " #" + juce::String (display.offset)
                        + " raw=" + juce::String (value->second) + " text=" + display.text);

    root.settingsChanged();
    root.showReceivedText (display.type, display.offset, display.text);
}

void UnitEvents::handleProgramDump (const pcm91::EffectDump& dump, juce::uint8 channelByte, double now)
{
    // A dump is matched by the bank and preset it carries. One that was not asked for is still
    // handed on, with answered false, and root decides what to do with it.
    const bool answered = requests.awaits (pcm91::typeEffectDump, dump.bank, dump.preset);
    if (answered)
        root.requestAnswered();
    root.programDumpReceived (dump, channelByte, answered, now);
}

void UnitEvents::handleKeywordDump (const pcm91::KeywordDump& dump)
{
    // Keywords are matched by type alone and are taken whether or not they were asked for.
    if (requests.awaits (pcm91::typeKeywordDump))
        root.requestAnswered();

    state.keywords = dump.keywords;
    for (int slot = 0; slot < 4; ++slot)
        root.showReceivedValue (kindKeyword, 0, slot, state.keywords[(size_t) slot]);

    root.settingsChanged();
    root.updateStatus (state.currentModelName() + " Custom KeyWords received");
}

void UnitEvents::handleCustomControlName (const pcm91::CustomControlName& controlName)
{
    // The index must match for the request to be released, but the name is shown either way.
    if (requests.awaits (pcm91::typeCustomControlName, controlName.index))
        root.requestAnswered();

    root.showReceivedControlName (controlName.index, controlName.name);
    root.updateStatus (state.currentModelName() + " Custom Control name received");
}

//==============================================================================
// Display cache and contexts.
std::optional<juce::String> UnitEvents::cachedDisplayText (const ParamDef& definition) const
{
    return texts.textFor (definition, state.values, state.tempoFlags);
}

pcmDisplay::Context UnitEvents::displayContextForPage (const juce::String& rowPage) const
{
    return texts.contextForPage (rowPage, state.isPcm70());
}

void UnitEvents::refreshDisplayContexts()
{
    if (state.isSoftRowModel())
        return; // the rows keep the contexts they have

    // During a drain the work is put off, and drainIncomingMidi() calls this again after releasing
    // the hold. A burst of values then costs one calculation instead of one for each value.
    if (texts.deferWhileHeld())
        return;

    if (state.isPcm70())
        texts.workOutPcm70Context (state.values, state.algorithm, state.pcm70Firmware);
    else
        texts.workOutContexts (state.definitions, state.values);
    root.displayContextsChanged (displayContexts());
}

bool UnitEvents::changesOtherDisplays (const juce::String& name)
{
    // "size" and "link" must be the whole compacted name, while "mstr" and "master" may stand
    // anywhere in it. A compacted "roomsize" does not count, but "mstrdly" does.
    const auto n = pcmDisplay::compact (name);
    return n == "size" || n == "link" || n.contains ("mstr") || n.contains ("master");
}

void UnitEvents::displayRequestSent (int key)
{
    auto value = state.values.find (key);
    auto tempo = state.tempoFlags.find (key);
    // A key without a value is kept as raw -1. handleParameterDisplay() drops the reply if there
    // is still no value by then.
    pending = { texts.generation(), key, value != state.values.end() ? value->second : -1,
                tempo != state.tempoFlags.end() && tempo->second };
}

} // namespace zelvano
