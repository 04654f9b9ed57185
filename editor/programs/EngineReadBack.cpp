// Program recall, the read-back that follows it, the Dump and Resend commands and applying a
// program dump to the editor's state.

#include "editor/EditorEngine.h"
#include "model/ModelCatalogue.h"
#include "model/PCM70Parameters.h"
#include "model/PCM90Parameters.h"

#include <set>

#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
// Timed from the recall itself. For a dump that answers while the read-back is still at step 1,
// programDumpReceived returns without using it, except on a PCM 70.
constexpr double firstReadBackDelayMs = 1200.0;
constexpr double pcm70FirstReadBackDelayMs = 750.0;
constexpr double readBackRetryMs = 6000.0;
// How long a resent value counts as a live edit: a dump of the same algorithm that arrives within
// this time, outside a read-back or sync, does not overwrite it in programDumpReceived.
constexpr double resendPendingLifetimeMs = 6000.0;

// Bank numbers that recallPreset sends on machine 0's MIDI channel instead of the selected
// machine's.
bool isSystemMidiBank (int number)
{
    return number == 76 || number == 77 || (number >= 108 && number <= 111);
}

// Builds the five address bytes of a dump request. Limiting to 0..127 keeps them valid MIDI data
// bytes: -1 becomes 0, while the edit buffer's 0x7F passes unchanged.
std::array<juce::uint8, 5> programAddress (int first, int second)
{
    return { { (juce::uint8) juce::jlimit (0, 127, first), (juce::uint8) juce::jlimit (0, 127, second), 0, 0, 0 } };
}

// The bank combo's item text of a PCM 70 to PCM 91 bank.
juce::String bankText (int model, int bank, int factoryBanks)
{
    // With four factory banks, bank 3 gives "P3". Bank 4 gives "R0" and bank 5 "R1" on a PCM 90,
    // but on the others bank 4 gives "REGISTER" and bank 5 an empty text. The PCM 90 test has to
    // come before the general register test, which would also match its first register bank.
    if (bank >= 0 && bank < factoryBanks)
        return "P" + juce::String (bank);
    if (model == modelPCM90 && (bank == factoryBanks || bank == factoryBanks + 1))
        return "R" + juce::String (bank - factoryBanks);
    if (bank == factoryBanks)
        return "REGISTER";
    return {};
}
} // namespace

//==============================================================================
void EditorEngine::recallPreset()
{
    const auto now = clock.nowMs();

    clearDisplayCache();
    events.cancelDisplayRefresh();
    endActivity (Activity::projectRestore, ActivityEnd::superseded);
    hostAutomation.dropHeld();
    // These edits belong to the program being left; a live one could otherwise be laid over a
    // later dump that has the same algorithm.
    localEdits.clear();

    // When a finished or timed-out sync calls this method from FactorySync::end, it has already
    // removed its activity, so its own recall is not taken for a user stopping it.
    endActivity (Activity::factorySync, ActivityEnd::superseded);

    resetRequestTracker();

    // Soft Row models get no read-back: the branch restores the local snapshot, sends the recall
    // if an output is open, and returns before the read-back is begun.
    if (state.isSoftRowModel())
    {
        const bool found = loadCurrentSoftPresetSnapshot();
        settingsChanged();
        if (!isOutputOpen())
        {
            updateStatus (found ? "Preset parameters restored from local recall memory"
                                : "Preset selected locally - connect MIDI to receive its parameters");
            return;
        }

        outgoing.clear();
        const int number = state.currentMidiBankNumber();
        const int machine = isSystemMidiBank (number) ? 0 : state.selectedSoftMachine();
        raiseDuplexGuard (now + recallEchoWindowMs);
        const int channel = state.midiChannelForMachine (machine);
        // Controller 32 is the low byte of MIDI Bank Select, which takes effect with the next
        // program change, so it must be queued first and on the same channel.
        queueMessage (OutgoingMessage::controller (channel, 32, juce::jlimit (0, 127, number)));
        queueMessage (OutgoingMessage::programChange (channel, juce::jlimit (0, 127, state.preset)));
        updateStatus ("Preset recall sent: " + state.currentModelName() + " bank " + juce::String (number) + " / "
                      + juce::String (state.preset) + " / MIDI Ch " + juce::String (channel));
        return;
    }

    // The key is bank * 50 + program, as in programDumpReceived: bank 2, program 7 is key 107. A
    // stored copy is shown at once; with an output open the recall still goes out, and the
    // read-back's dump then replaces that copy.
    if (const auto* stored = programStore.find (state.bank * 50 + state.preset))
    {
        // Copied because applyEffectData may itself write to programStore while it uses the dump.
        const auto dump = *stored;
        applyEffectData (dump);
        settingsChanged();
        if (!isOutputOpen())
        {
            updateStatus ("Preset loaded from local Device ID database");
            return;
        }
    }
    else
    {
        // Without a stored copy the previous program's values stay in state until a dump arrives.
        settingsChanged();
        if (!isOutputOpen())
        {
            updateStatus ("Preset data not synced - connect " + state.currentModelName() + " and run Factory Sync");
            return;
        }
    }

    outgoing.clear();
    raiseDuplexGuard (now + (state.isPcm70() ? pcm70RecallEchoWindowMs : recallEchoWindowMs));
    // applyEffectData may have left a load pending for the stored copy. The read-back's answer
    // begins a new one if its algorithm is still not learnt.
    endActivity (Activity::specLoad, ActivityEnd::superseded);

    if (state.isPcm70())
    {
        int program = 0;
        // Register programs go out under their own number, 0..49. Factory programs follow from 50
        // in tens, as in FactorySync::beginPreset: bank 1, program 3 is 1 * 10 + 50 + 3 = 63.
        if (state.bank == pcm70RegisterBank && state.preset >= 0 && state.preset <= 49)
        {
            program = state.preset;
        }
        else
        {
            const auto& counts = pcm70::factoryCounts ((pcm70::Firmware) state.pcm70Firmware);
            // The bank is tested first, so counts is indexed only with 0..6. How many programs a
            // bank holds depends on the firmware.
            if (state.bank < 0 || state.bank > 6 || state.preset < 0 || state.preset >= counts[(size_t) state.bank])
            {
                // Nothing goes out, so a read-back of an earlier recall has nothing left to read.
                endActivity (Activity::readBack, ActivityEnd::superseded);
                updateStatus ("PCM70 preset address is invalid");
                return;
            }
            program = state.bank * 10 + 50 + state.preset;
        }
        queueMessage (OutgoingMessage::programChange (juce::jlimit (1, 16, state.deviceIdChoice), program));
        logMidiConnection ("PCM70 Program Change " + juce::String (program) + " on channel "
                           + juce::String (state.deviceIdChoice) + " (PCM70 PGM CHANGE must be FIX)");
    }
    else
    {
        queueMessage (
            OutgoingMessage::presetRecall (state.currentProductCode(), state.deviceByte(), state.bank, state.preset));
    }

    updateStatus ("Preset recall sent: " + state.currentModelName() + " "
                  + bankText (state.model, state.bank, state.factoryBankCount()) + " / "
                  + ModelCatalogue::twoDigits (state.preset));

    // The PCM 70's first read is timed again when its program change actually leaves.
    activityState.begin (Activity::readBack);
    // Step 1 means that no read has been requested yet; stepReadBack takes over once the deadline
    // passes.
    activityState.readBack = { 1, now + (state.isPcm70() ? pcm70FirstReadBackDelayMs : firstReadBackDelayMs) };
}

// Sends one request per expired deadline until a dump ends the activity. With a recall at 0 ms on
// a PCM 80 to PCM 91 and no answer, the edit buffer is read at about 1200, 7200 and 13200 ms, the
// selected program by its address at 19200 ms, and the read-back times out at 25200 ms.
void EditorEngine::stepReadBack (double now)
{
    auto& readBack = activityState.readBack;
    // A deadline of 0 means that nothing is timed.
    if (readBack.deadlineMs <= 0.0 || now < readBack.deadlineMs)
        return;

    switch (readBack.step)
    {
    case 1:
    case 2:
    case 3:
        requestCurrentEffect (true);
        ++readBack.step;
        readBack.deadlineMs = now + readBackRetryMs;
        break;

    case 4:
        // Asks by bank and program instead of for the edit buffer. requestCurrentEffect ignores
        // the flag for a PCM 70, which gets the same request a fourth time.
        requestCurrentEffect (false);
        readBack.step = 5;
        readBack.deadlineMs = now + readBackRetryMs;
        break;

    case 5:
        endActivity (Activity::readBack, ActivityEnd::timedOut);
        break;

    default:
        readBack.deadlineMs = 0.0;
        break;
    }
}

void EditorEngine::requestCurrentEffect (bool current)
{
    // Returns without a status; a read-back still moves on to its next step and finally times out.
    if (!isOutputOpen())
        return;

    if (requests.hasGivenUp())
        resetRequestTracker (true);

    if (state.isSoftRowModel())
    {
        updateStatus (juce::String (state.model == modelPCM96 ? "PCM96" : "PCM92")
                      + " Soft Row ready - hardware sends changes automatically");
        return;
    }

    if (state.isPcm70())
    {
        // The Device ID choice 1..16 serves as the MIDI channel, sent as 0..15.
        const auto channel = (juce::uint8) (juce::jlimit (1, 16, state.deviceIdChoice) - 1);
        queueMessage (OutgoingMessage::pcm70Request (channel, true, 50));
        updateStatus ("Reading current PCM70 program");
        return;
    }

    // A read-back accepts an answer under either address: 7F 7F, or the selected bank and program.
    queueMessage (
        OutgoingMessage::request (state.currentProductCode(), state.deviceByte(), pcm91::typeEffectDump,
                                  current ? programAddress (0x7F, 0x7F) : programAddress (state.bank, state.preset)));
    updateStatus (current ? "Reading current " + state.currentModelName() + " edit buffer"
                          : "Reading selected preset data from " + state.currentModelName());
}

// Drops work in progress and asks for what the unit is playing now, without recalling a program
// first.
void EditorEngine::readHardwareSound()
{
    if (state.isSoftRowModel())
    {
        updateStatus ("This model uses Soft Row feedback instead of an effect dump");
        return;
    }

    endActivity (Activity::projectRestore, ActivityEnd::userStop);
    hostAutomation.dropHeld();
    unitPorts.cancelReconnect(); // the project's reconnect retry is cancelled
    localEdits.clear();
    events.cancelDisplayRefresh();
    endActivity (Activity::initialRead, ActivityEnd::userStop);
    endReads (ActivityEnd::userStop);
    endActivity (Activity::factorySync, ActivityEnd::userStop);
    outgoing.clear();

    // Everything received before this point is stale.
    resetDuplexGuard();
    resetRequestTracker (true);

    // Both ports are needed, one to ask and one to hear the answer. If either is closed, this only
    // tries to connect, and the request below is not made here.
    if (!isInputOpen() || !isOutputOpen())
    {
        connectMidi();
        settingsChanged();
        return;
    }

    readyPending = true;
    ui->setStateText ("READING");
    // No read-back is begun, so stepReadBack does not repeat this request. A dump that arrives
    // with no read-back or sync running is shown but not put in programStore.
    requestCurrentEffect (true);
}

void EditorEngine::resendCurrentState()
{
    if (!isOutputOpen())
    {
        updateStatus ("RESEND NOT SENT - select MIDI output in Setup");
        return;
    }

    const bool sysExModel = !state.isPcm70() && !state.isSoftRowModel();
    // Until the list is learnt, state.definitions may be empty or still describe the previous
    // algorithm, so the rows would not match the values. PCM 70 and Soft Row models do not wait
    // for a learnt list.
    if (sysExModel && state.algorithm != 0 && !programStore.hasLearnt (state.algorithm))
    {
        updateStatus ("RESEND WAITING - current algorithm parameters are still loading");
        return;
    }

    outgoing.clear();
    beginLocalMidiEdit();

    const auto now = clock.nowMs();
    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    const bool keywordModel = state.model == modelPCM90 || state.model == modelPCM91;
    bool keywordsQueued = false;
    std::set<int> keysQueued;
    int count = 0;

    for (const auto& definition : state.definitions)
    {
        if (definition.kind == kindKeyword)
        {
            // One message carries the whole of state.keywords, so the first keyword row sends it
            // and the others are passed over. It counts as one value: four keyword rows and 30
            // parameters report 31.
            if (keywordModel && !keywordsQueued)
            {
                queueMessage (OutgoingMessage::keywordDump (product, device, state.keywords));
                keywordsQueued = true;
                ++count;
            }
            continue;
        }

        const int key = paramKey (definition);
        const auto value = state.values.find (key);
        // A row whose value is unknown is left out rather than sent with a guess, and rows that
        // share a key send it once.
        if (value == state.values.end() || !keysQueued.insert (key).second)
            continue;
        const int v = value->second;

        if (definition.kind == kindCustomControl)
        {
            queueMessage (OutgoingMessage::customControl (product, device, definition.offset, v));
        }
        else if (definition.kind == kindSoftRow)
        {
            queueMessage (OutgoingMessage::controller (state.midiChannelForMachine (definition.type),
                                                       juce::jlimit (0, 127, definition.offset),
                                                       juce::jlimit (0, 127, v)));
        }
        else if (state.isPcm70())
        {
            const auto channel = (juce::uint8) (juce::jlimit (1, 16, state.deviceIdChoice) - 1);
            queueMessage (OutgoingMessage::pcm70Value (channel, definition.offset, v));
        }
        else
        {
            const auto tempo = state.tempoFlags.find (key);
            // Noted as a local edit, so that an older dump arriving meanwhile does not put the
            // previous value back.
            localEdits.sent (key, v, now + resendPendingLifetimeMs);
            queueMessage (OutgoingMessage::parameterValue (product, device, definition.type, definition.offset, v,
                                                           tempo != state.tempoFlags.end() && tempo->second));
        }
        ++count;
    }

    events.askDisplayRefresh();
    readyPending = true;
    updateStatus ("Resending current " + state.currentModelName() + " state: " + juce::String (count) + " values");
}

//==============================================================================
bool EditorEngine::applyStoredPreset (int bankNumber, int presetNumber)
{
    // With no stored program it returns false and leaves the state untouched.
    const auto* stored = programStore.find (bankNumber * 50 + presetNumber);
    if (stored == nullptr)
        return false;
    const auto dump = *stored;
    applyEffectData (dump);
    return true;
}

void EditorEngine::setPCM70ProgramType (int programType)
{
    state.definitions = makePCM70Parameters (programType, state.pcm70Firmware);
    juce::StringArray newPages;
    for (const auto& definition : state.definitions)
        newPages.addIfNotAlreadyThere (definition.page);
    // Keeps at least one page in the list, so that pages[0] below exists. The page on show is kept
    // if the new program type has it too.
    if (newPages.isEmpty())
        newPages.add ("Controls");
    state.pages = newPages;
    if (!state.pages.contains (state.page))
        state.page = state.pages[0];
    state.algorithm = programType;
}

// Replaces the values, keywords and algorithm with the dump's, finds the matching parameter list,
// then tells the window and the host. Recalls, stored presets and received dumps all pass through
// here, so it also runs for each program a sync reads.
void EditorEngine::applyEffectData (const pcm91::EffectDump& dump)
{
    clearDisplayCache();

    state.algorithm = dump.algorithm;
    // Must follow the line above: it sets state.algorithm to the program type and builds the list
    // and pages for it.
    if (state.isPcm70())
        setPCM70ProgramType (dump.programType);

    state.values.clear();
    state.tempoFlags.clear();
    for (int i = 0; i < pcm91::type1Count; ++i)
    {
        // Type 1 values have keys from 0x100 and type 2 values from 0x200, as in localEdits: type
        // 1 index 5 is key 0x105.
        state.values[0x100 + i] = dump.type1[(size_t) i];
        if (!state.isPcm70())
            state.tempoFlags[0x100 + i] = dump.tempo[(size_t) i];
    }
    for (int j = 0; j < pcm91::type2Count; ++j)
        state.values[0x200 + j] = dump.type2[(size_t) j];
    state.keywords = dump.keywords;

    if (activityState.specLoad.algorithm >= 0 && activityState.specLoad.algorithm != state.algorithm)
    {
        // A load for the algorithm this dump replaced: drop it whole, so nothing of it is left
        // to refuse or hold up the next load.
        endActivity (Activity::specLoad, ActivityEnd::superseded);
        // Requests still queued would ask for parameters of the replaced algorithm.
        outgoing.removeRequestsFor (pcm91::typeParameterSpec);
    }

    const bool pcm90Family = state.model == modelPCM90 || state.model == modelPCM91;
    const int builtInLast = state.model == modelPCM90 ? 4 : 14;
    // Looked up before learn below may change the store, and used only in the branch that does not
    // call learn.
    const auto* learnt = programStore.learnt (state.algorithm);

    if (pcm90Family && state.algorithm >= 0 && state.algorithm <= builtInLast)
    {
        state.definitions = makePCM90AlgorithmParameters (state.algorithm);
        // Marks the built-in list as learnt, so that hasLearnt lets a resend through and an
        // answered dump asks for displays instead of starting a load.
        programStore.learn (state.algorithm, algorithmRowsOf (state.definitions));
        // Nothing is learnt for a built-in list; a load that is only due stays due.
        auto& load = activityState.specLoad;
        load.received.clear();
        load.settleDeadlineMs = 0.0;
        if (load.dueMs <= 0.0 && load.algorithm < 0)
            endActivity (Activity::specLoad, ActivityEnd::superseded);
    }
    else if (learnt != nullptr)
    {
        // A copy, so that the model's other rows are added to the list on show and not to the
        // learnt one.
        auto list = *learnt;
        for (auto& row : nonAlgorithmRowsForModel (state.model))
            list.push_back (row);
        state.definitions = std::move (list);
    }
    else if (pcm90Family)
    {
        // The list arrives with the specification load the dispatcher starts.
        state.definitions.clear();
        state.pages = juce::StringArray{ "Loading" };
        state.page = "Loading";
    }

    ui->setAlgorithmTitle (state.algorithmName (state.algorithm));

    // A PCM 70 has its pages from setPCM70ProgramType, and an empty list must keep the "Loading"
    // page.
    if (!state.isPcm70() && !state.definitions.empty())
        state.refreshPagesFromParameters();
    refreshDisplayContexts(); // the rows the window rebuilds take them
    ui->parameterSetChanged();

    // During a project restore the dump's values are not published to the host.
    if (!isProjectRestorePending())
    {
        for (const auto& definition : state.definitions)
        {
            // A row with no known value is published at the middle of its range, rounded by
            // integer division: 0..127 gives 63.
            int v = definition.min + (definition.max - definition.min) / 2;
            if (definition.kind == kindKeyword && definition.offset >= 0 && definition.offset <= 3)
            {
                v = state.keywords[(size_t) definition.offset];
            }
            else
            {
                const auto known = state.values.find (paramKey (definition));
                if (known != state.values.end())
                    v = known->second;
            }
            publishAutomationValue (definition, v, false);
        }
    }

    // Left out during a sync, whose dumps pass through here one after another and are not the
    // user's selection.
    if (!isSyncing() && !isProjectRestorePending())
        settingsChanged();
}

} // namespace zelvano
