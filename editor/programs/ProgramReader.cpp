// Program recall, the read-back that follows it, the Dump and Resend commands and applying a
// program dump to the editor's state.

#include "editor/programs/ProgramReader.h"
#include "editor/EngineTiming.h"
#include "model/ModelCatalogue.h"
#include "model/PCM70Parameters.h"
#include "model/PCM90Parameters.h"

#include <set>

namespace zelvano
{
using namespace engineTiming;

namespace
{
// These delays are added to clock.nowMs() readings, so deadlines built from them are absolute
// times in milliseconds.
constexpr double firstReadBackDelayMs = 1200.0;
constexpr double pcm70FirstReadBackDelayMs = 750.0;
// Gap between the steps of stepReadBack. After a recall at 0 on a model other than the PCM 70, the
// reads fall due at about 1200, 7200, 13200 and 19200 ms, and the read-back times out at about
// 25200 ms.
constexpr double readBackRetryMs = 6000.0;
constexpr double resendPendingLifetimeMs = 6000.0;
constexpr double specLoadDelayMs = 300.0;
constexpr int currentProgramNumber = 50;

// Banks for which recallPreset takes machine 0, not the selected machine, when it picks the MIDI
// channel.
bool isSystemMidiBank (int number)
{
    return number == 76 || number == 77 || (number >= 108 && number <= 111);
}

// Both numbers are clamped to 0..127 because a SysEx data byte must keep its top bit clear. The
// pair 0x7F, 0x7F names the edit buffer.
std::array<juce::uint8, 5> programAddress (int first, int second)
{
    return { { (juce::uint8) juce::jlimit (0, 127, first), (juce::uint8) juce::jlimit (0, 127, second), 0, 0, 0 } };
}

// The bank combo's item text of a PCM 70 to PCM 91 bank.
juce::String bankText (int model, int bank, int factoryBanks)
{
    if (bank >= 0 && bank < factoryBanks)
        return "P" + juce::String (bank);
    // Tested before the general register case, which would otherwise claim the first of the two
    // register banks. With 4 factory banks, bank 4 gives "R0" and bank 5 gives "R1".
    if (model == modelPCM90 && (bank == factoryBanks || bank == factoryBanks + 1))
        return "R" + juce::String (bank - factoryBanks);
    if (bank == factoryBanks)
        return "REGISTER";
    return {};
}
} // namespace

//==============================================================================
ProgramReader::ProgramReader (SessionState& session, ActivityState& activityState, OutgoingQueue& queue,
                              RequestTracker& tracker, LocalEdits& edits, UnitPorts& ports, DisplayTexts& texts,
                              DatabaseSaves& databaseSaves, FactorySync& factorySync, pcmIo::Clock& clockToUse,
                              Root& rootToTell)
    : state (session), activity (activityState), outgoing (queue), requests (tracker), localEdits (edits),
      unitPorts (ports), displayTexts (texts), saves (databaseSaves), sync (factorySync), clock (clockToUse),
      root (rootToTell)
{
}

// Stops whatever depends on the previous selection, shows what is known locally, then queues the
// recall if an output is open. Except on the Soft Row models, it also arms the read-back that
// stepReadBack carries on. Without an output the new selection is still kept through
// settingsChanged().
void ProgramReader::recallPreset()
{
    const auto now = clock.nowMs();

    displayTexts.clear();
    root.setDisplayRefreshDue (false);
    root.endActivity (Activity::projectRestore, ActivityEnd::superseded);
    root.dropHeldHostValues();
    localEdits.clear();

    root.endActivity (Activity::factorySync, ActivityEnd::superseded);

    root.resetRequestTracker (false);

    if (state.isSoftRowModel())
    {
        // The result matters only for the offline status text; with an output open the recall goes
        // out whether or not a snapshot was found.
        const bool found = root.loadCurrentSoftPresetSnapshot();
        root.settingsChanged();
        if (!unitPorts.isOutputOpen())
        {
            root.updateStatus (found ? "Preset parameters restored from local recall memory"
                                     : "Preset selected locally - connect MIDI to receive its parameters");
            return;
        }

        // Messages still queued for the previous selection must go before the recall is appended,
        // or they would reach the unit ahead of it.
        outgoing.clear();
        const int number = state.currentMidiBankNumber();
        const int machine = isSystemMidiBank (number) ? 0 : state.selectedSoftMachine();
        root.raiseDuplexGuard (now + recallEchoWindowMs);
        const int channel = state.midiChannelForMachine (machine);
        // Controller 32 is the low byte of MIDI Bank Select. It has to precede the Program Change,
        // because a receiver applies the bank when the program number arrives.
        outgoing.append (OutgoingMessage::controller (channel, 32, juce::jlimit (0, 127, number)));
        outgoing.append (OutgoingMessage::programChange (channel, juce::jlimit (0, 127, state.preset)));
        root.updateStatus ("Preset recall sent: " + state.currentModelName() + " bank " + juce::String (number) + " / "
                           + juce::String (state.preset) + " / MIDI Ch " + juce::String (channel));
        // These models send no effect dump, so no read-back is started for them.
        return;
    }

    // Store keys give each bank 50 places: bank 2, preset 7 is key 107.
    if (const auto* stored = saves.store().find (state.bank * 50 + state.preset))
    {
        // A copy, because applyEffectData may call learn() on the same store while it is still
        // reading the dump.
        const auto dump = *stored;
        applyEffectData (dump);
        root.settingsChanged();
        if (!unitPorts.isOutputOpen())
        {
            root.updateStatus ("Preset loaded from local Device ID database");
            return;
        }
    }
    else
    {
        // With nothing stored, the values of the previous program stay in the state until a dump
        // replaces them.
        root.settingsChanged();
        if (!unitPorts.isOutputOpen())
        {
            root.updateStatus ("Preset data not synced - connect " + state.currentModelName()
                               + " and run Factory Sync");
            return;
        }
    }

    outgoing.clear();
    root.raiseDuplexGuard (now + (state.isPcm70() ? pcm70RecallEchoWindowMs : recallEchoWindowMs));
    // If the recalled program's algorithm has no learnt list, dumpReceived starts a new load once
    // the read-back is answered.
    root.endActivity (Activity::specLoad, ActivityEnd::superseded);

    if (state.isPcm70())
    {
        int program = 0;
        // Register programs are numbered 0..49 directly, so the preset is the program number.
        if (state.bank == pcm70RegisterBank && state.preset >= 0 && state.preset <= 49)
        {
            program = state.preset;
        }
        else
        {
            const auto& counts = pcm70::factoryCounts ((pcm70::Firmware) state.pcm70Firmware);
            // The bank is checked before it is used as an index into the counts; keep that order.
            // A factory bank may hold fewer programs than the combo offers, hence the test against
            // its own count.
            if (state.bank < 0 || state.bank > 6 || state.preset < 0 || state.preset >= counts[(size_t) state.bank])
            {
                // Nothing goes out, so a read-back of an earlier recall has nothing left to read.
                root.endActivity (Activity::readBack, ActivityEnd::superseded);
                root.updateStatus ("PCM70 preset address is invalid");
                return;
            }
            // Factory programs follow the 50 registers, ten numbers to a bank: bank 3, preset 4
            // gives 3 * 10 + 50 + 4 = 84. This is not the store key, which would be 154 for the
            // same program.
            program = state.bank * 10 + 50 + state.preset;
        }
        outgoing.append (OutgoingMessage::programChange (juce::jlimit (1, 16, state.deviceIdChoice), program));
        root.logMidiConnection ("PCM70 Program Change " + juce::String (program) + " on channel "
                                + juce::String (state.deviceIdChoice) + " (PCM70 PGM CHANGE must be FIX)");
    }
    else
    {
        outgoing.append (
            OutgoingMessage::presetRecall (state.currentProductCode(), state.deviceByte(), state.bank, state.preset));
    }

    root.updateStatus ("Preset recall sent: " + state.currentModelName() + " "
                       + bankText (state.model, state.bank, state.factoryBankCount()) + " / "
                       + ModelCatalogue::twoDigits (state.preset));

    // The PCM 70's first read is timed again when its program change actually leaves.
    activity.begin (Activity::readBack);
    // Step 1 means that the recall is queued but no read has been asked for yet; dumpReceived
    // relies on this to refuse early dumps.
    activity.readBack = { 1, now + (state.isPcm70() ? pcm70FirstReadBackDelayMs : firstReadBackDelayMs) };
}

// Moves the read-back on by at most one step per call. Steps 1 to 3 ask for the edit buffer, step
// 4 for the selected program by its address, and step 5 gives up. An accepted dump ends the
// sequence earlier, in dumpReceived.
void ProgramReader::stepReadBack (double now)
{
    auto& readBack = activity.readBack;
    // A deadline of zero or less means that no step is due.
    if (readBack.deadlineMs <= 0.0 || now < readBack.deadlineMs)
        return;

    switch (readBack.step)
    {
    case 1:
    case 2:
    case 3:
        requestCurrentEffect (true);
        // From step 2 on, dumpReceived accepts an answer, so the step rises with the first
        // request. It also rises when the output is closed and nothing was sent, so the sequence
        // still comes to an end.
        ++readBack.step;
        readBack.deadlineMs = now + readBackRetryMs;
        break;

    case 4:
        // The last try names the bank and preset instead of the edit buffer. On the PCM 70 the
        // argument makes no difference and the same request goes out again.
        requestCurrentEffect (false);
        readBack.step = 5;
        readBack.deadlineMs = now + readBackRetryMs;
        break;

    case 5:
        root.endActivity (Activity::readBack, ActivityEnd::timedOut);
        break;

    default:
        readBack.deadlineMs = 0.0;
        break;
    }
}

// Queues one request for a dump: the edit buffer when current is true, otherwise the selected bank
// and preset. It arms no retry; repeating is left to stepReadBack.
void ProgramReader::requestCurrentEffect (bool current)
{
    if (!unitPorts.isOutputOpen())
        return;

    // A tracker that has given up is reset first, so an earlier failure does not stand in the way
    // of this new request.
    if (requests.hasGivenUp())
        root.resetRequestTracker (true);

    if (state.isSoftRowModel())
    {
        root.updateStatus (juce::String (state.model == modelPCM96 ? "PCM96" : "PCM92")
                           + " Soft Row ready - hardware sends changes automatically");
        return;
    }

    if (state.isPcm70())
    {
        // The combo's choice 1..16 becomes the channel byte 0..15. A choice of 0 is clamped to 1
        // and so uses channel byte 0.
        const auto channel = (juce::uint8) (juce::jlimit (1, 16, state.deviceIdChoice) - 1);
        outgoing.append (OutgoingMessage::pcm70Request (channel, true, 50));
        root.updateStatus ("Reading current PCM70 program");
        return;
    }

    outgoing.append (
        OutgoingMessage::request (state.currentProductCode(), state.deviceByte(), pcm91::typeEffectDump,
                                  current ? programAddress (0x7F, 0x7F) : programAddress (state.bank, state.preset)));
    root.updateStatus (current ? "Reading current " + state.currentModelName() + " edit buffer"
                               : "Reading selected preset data from " + state.currentModelName());
}

// Drops all running work and local edits, then asks the unit for what it is playing now, so the
// unit's sound wins over the editor's.
void ProgramReader::readHardwareSound()
{
    if (state.isSoftRowModel())
    {
        root.updateStatus ("This model uses Soft Row feedback instead of an effect dump");
        return;
    }

    root.endActivity (Activity::projectRestore, ActivityEnd::userStop);
    root.dropHeldHostValues();
    unitPorts.cancelReconnect(); // the project's reconnect retry is cancelled
    localEdits.clear();
    root.setDisplayRefreshDue (false);
    root.endActivity (Activity::initialRead, ActivityEnd::userStop);
    root.endActivity (Activity::readBack, ActivityEnd::userStop);
    root.endActivity (Activity::specLoad, ActivityEnd::userStop);
    root.endActivity (Activity::factorySync, ActivityEnd::userStop);
    outgoing.clear();

    // Everything received before this point is stale.
    root.resetDuplexGuard();
    root.resetRequestTracker (true);

    // With either port closed no request is queued here; control passes to connectMidi().
    if (!unitPorts.isInputOpen() || !unitPorts.isOutputOpen())
    {
        root.connectMidi();
        root.settingsChanged();
        return;
    }

    root.readyDue();
    root.unitReadStarted();
    // No read-back is running at this point, so dumpReceived applies the answer to the state but
    // files it under no program.
    requestCurrentEffect (true);
}

// Sends the unit the known value of each parameter in the current definitions. Values go out in
// the order of the definitions, and parameters without a known value are left out.
void ProgramReader::resendCurrentState()
{
    if (!unitPorts.isOutputOpen())
    {
        root.updateStatus ("RESEND NOT SENT - select MIDI output in Setup");
        return;
    }

    const bool sysExModel = !state.isPcm70() && !state.isSoftRowModel();
    // Without the learnt list the definitions may be empty or belong to another algorithm, and a
    // resend would be incomplete. Algorithm 0 is let through without this check.
    if (sysExModel && state.algorithm != 0 && !saves.store().hasLearnt (state.algorithm))
    {
        root.updateStatus ("RESEND WAITING - current algorithm parameters are still loading");
        return;
    }

    outgoing.clear();
    root.beginLocalMidiEdit();

    const auto now = clock.nowMs();
    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    const bool keywordModel = state.model == modelPCM90 || state.model == modelPCM91;
    bool keywordsQueued = false;
    // Two rows can share one key; the set makes sure that its value is queued once.
    std::set<int> keysQueued;
    int count = 0;

    for (const auto& definition : state.definitions)
    {
        if (definition.kind == kindKeyword)
        {
            // One keyword dump carries all the keywords, so the first keyword row sends it and
            // later ones are skipped. It adds one to the count.
            if (keywordModel && !keywordsQueued)
            {
                outgoing.append (OutgoingMessage::keywordDump (product, device, state.keywords));
                keywordsQueued = true;
                ++count;
            }
            continue;
        }

        const int key = paramKey (definition);
        const auto value = state.values.find (key);
        // The key is inserted only if a value was found, because the first test ends the
        // condition.
        if (value == state.values.end() || !keysQueued.insert (key).second)
            continue;
        const int v = value->second;

        // The row's kind is tested before the model, so custom controls and Soft Row entries take
        // their own message form whatever the model.
        if (definition.kind == kindCustomControl)
        {
            outgoing.append (OutgoingMessage::customControl (product, device, definition.offset, v));
        }
        else if (definition.kind == kindSoftRow)
        {
            // In a Soft Row entry, type is the machine that selects the MIDI channel and offset is
            // the controller number.
            outgoing.append (OutgoingMessage::controller (state.midiChannelForMachine (definition.type),
                                                          juce::jlimit (0, 127, definition.offset),
                                                          juce::jlimit (0, 127, v)));
        }
        else if (state.isPcm70())
        {
            const auto channel = (juce::uint8) (juce::jlimit (1, 16, state.deviceIdChoice) - 1);
            outgoing.append (OutgoingMessage::pcm70Value (channel, definition.offset, v));
        }
        else
        {
            const auto tempo = state.tempoFlags.find (key);
            // Marks the value as in flight for 6 seconds. If the unit sends a dump of the same
            // algorithm within that time, dumpReceived puts this value over the dump's older one.
            localEdits.sent (key, v, now + resendPendingLifetimeMs);
            outgoing.append (OutgoingMessage::parameterValue (product, device, definition.type, definition.offset, v,
                                                              tempo != state.tempoFlags.end() && tempo->second));
        }
        ++count;
    }

    root.setDisplayRefreshDue (true);
    root.readyDue();
    root.updateStatus ("Resending current " + state.currentModelName() + " state: " + juce::String (count) + " values");
}

//==============================================================================
bool ProgramReader::applyStoredPreset (int bankNumber, int presetNumber)
{
    // Returns false with the state untouched when nothing is stored under the key. Nothing is sent
    // to the unit, and the selected bank and preset stay as they are.
    const auto* stored = saves.store().find (bankNumber * 50 + presetNumber);
    if (stored == nullptr)
        return false;
    const auto dump = *stored;
    applyEffectData (dump);
    return true;
}

// On the PCM 70 the program type serves as the algorithm number, and together with the firmware it
// decides the parameter list.
void ProgramReader::setPCM70ProgramType (int programType)
{
    state.installParameters (makePCM70Parameters (programType, state.pcm70Firmware));
    state.algorithm = programType;
}

// Makes a dump the editor's current sound: values first, then the parameter list for its
// algorithm, then the window and the host. It does not store the dump or change the selected
// program; callers do that.
void ProgramReader::applyEffectData (const pcm91::EffectDump& dump)
{
    displayTexts.clear();

    state.algorithm = dump.algorithm;
    if (state.isPcm70())
        setPCM70ProgramType (dump.programType);

    // Emptied first so that no value or tempo flag of the previous program survives under a key
    // this dump does not fill.
    state.values.clear();
    state.tempoFlags.clear();
    for (int i = 0; i < pcm91::type1Count; ++i)
    {
        // Type 1 values are kept from key 0x100 and type 2 values from 0x200, so type 2 parameter
        // 3 is key 0x203. dumpReceived decodes the same ranges.
        state.values[0x100 + i] = dump.type1[(size_t) i];
        if (!state.isPcm70())
            state.tempoFlags[0x100 + i] = dump.tempo[(size_t) i];
    }
    for (int j = 0; j < pcm91::type2Count; ++j)
        state.values[0x200 + j] = dump.type2[(size_t) j];
    state.keywords = dump.keywords;

    // A negative algorithm means that the load has not been given one yet, so there is nothing to
    // compare.
    if (activity.specLoad.algorithm >= 0 && activity.specLoad.algorithm != state.algorithm)
    {
        // A load for the algorithm this dump replaced: drop it whole, so nothing of it is left
        // to refuse or hold up the next load.
        root.endActivity (Activity::specLoad, ActivityEnd::superseded);
        outgoing.removeRequestsFor (pcm91::typeParameterSpec);
    }

    const bool pcm90Family = state.model == modelPCM90 || state.model == modelPCM91;
    // Last algorithm, inclusive, with a built-in list. Algorithm 5 is built in on the PCM 91, but
    // on the PCM 90 it must be learnt from the unit.
    const int builtInLast = state.model == modelPCM90 ? 4 : 14;
    const auto* learnt = saves.store().learnt (state.algorithm);

    if (pcm90Family && state.algorithm >= 0 && state.algorithm <= builtInLast)
    {
        state.installParameters (makePCM90AlgorithmParameters (state.algorithm));
        // Putting the built-in rows in the store makes hasLearnt() true for this algorithm, so
        // resendCurrentState does not wait and dumpReceived starts no load.
        saves.store().learn (state.algorithm, algorithmRowsOf (state.definitions));
        // Nothing is learnt for a built-in list; a load that is only due stays due.
        auto& load = activity.specLoad;
        load.received.clear();
        load.settleDeadlineMs = 0.0;
        if (load.dueMs <= 0.0 && load.algorithm < 0)
            root.endActivity (Activity::specLoad, ActivityEnd::superseded);
    }
    else if (learnt != nullptr)
    {
        // The model's general rows are appended to a copy, which keeps the stored list to the
        // algorithm's own rows.
        auto list = *learnt;
        for (auto& row : nonAlgorithmRowsForModel (state.model))
            list.push_back (row);
        // A PCM 70 keeps the pages of its program type; an empty list keeps the pages shown.
        if (state.isPcm70() || list.empty())
            state.definitions = std::move (list);
        else
            state.installParameters (std::move (list));
    }
    else if (pcm90Family)
    {
        // The list arrives with the specification load the dispatcher starts.
        state.definitions.clear();
        state.pages = juce::StringArray{ "Loading" };
        state.page = "Loading";
    }
    else if (!state.isPcm70() && !state.definitions.empty())
    {
        // The set shown stays: only its page is checked again.
        state.refreshPagesFromParameters();
    }

    // The window is told last, after values, definitions and pages agree with each other.
    root.algorithmTitleChanged (state.algorithmName (state.algorithm));
    root.refreshDisplayContexts(); // the rows the window rebuilds take them
    root.parameterSetChanged();

    if (!activity.isRunning (Activity::projectRestore))
    {
        for (const auto& definition : state.definitions)
        {
            // A parameter with no known value is published at the middle of its range, rounded
            // towards the minimum: 0..127 gives 63.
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
            root.publishAutomationValue (definition, v, false);
        }
    }

    // Skipped during a factory sync, which applies one dump after another, and during a project
    // restore.
    if (!activity.isRunning (Activity::factorySync) && !activity.isRunning (Activity::projectRestore))
        root.settingsChanged();
}

//==============================================================================
// What a program dump changes: a factory sync's or a read-back's step, or the program the unit
// shows. The PCM 70 names a dump's program only by its program number: 50 for the program it is
// playing, 0..49 for a register program.

void ProgramReader::dumpReceived (const pcm91::EffectDump& received, juce::uint8 channelByte, bool answered, double now)
{
    // Two copies are used from here on. This one keeps the unit's values and is what gets stored;
    // applied, further down, may also carry local edits and is only shown.
    auto dump = received;

    std::optional<pcm70::FactorySlot> pcm70Slot;

    // Read now because ending the read-back below may reset the step, while the later branches
    // still need to know whether one was running.
    const int readBackStep = activity.readBack.step;
    if (activity.isRunning (Activity::factorySync) && state.isPcm70())
    {
        // A PCM 70 dump says only "current program", so its address cannot prove which factory
        // slot it came from. The slot's accepted program types and the comparison with the
        // previous dump stand in for that check.
        pcm70Slot = pcm70::factorySlot (sync.walk().index(), state.firmware());
        if (!answered || !activity.sync.requestOutstanding || !pcm70Slot || dump.preset != 50 || channelByte > 0x0F
            || !pcm70Slot->acceptsType (dump.programType))
            return;

        // The same sound again means the unit did not change program.
        if (sync.walk().repeatsLastPcm70Dump (dump))
            return;
    }
    else if (activity.isRunning (Activity::factorySync))
    {
        // Here the dump carries its own address, which must be the one the walk is reading.
        if (!answered || !activity.sync.requestOutstanding || !sync.walk().reads (dump.bank, dump.preset))
            return;
    }
    else if (readBackStep > 0)
    {
        if (!state.isPcm70())
        {
            // In step 1 no request of this read-back has gone out, so the answer belongs to
            // something older.
            if (!answered || readBackStep == 1)
                return;
            const bool editBuffer = dump.bank == 0x7F && dump.preset == 0x7F;
            if (!editBuffer && !(dump.bank == state.bank && dump.preset == state.preset))
                return;
        }
    }
    else if (!answered && !state.isPcm70())
    {
        // Sent by the unit unasked: it shows its program, so select it first.
        if (dump.bank >= 0 && dump.bank <= state.factoryBankCount() && dump.preset >= 0 && dump.preset <= 49)
        {
            // Edits in flight belong to the program that was selected before; over the new one
            // they would change the wrong sound.
            if (dump.bank != state.bank || dump.preset != state.preset)
                localEdits.clear();
            state.bank = dump.bank;
            state.preset = dump.preset;
            root.programSelectionChanged();
        }
    }

    const int previousReadBackState = readBackStep;
    root.endActivity (Activity::readBack, ActivityEnd::completed);

    auto applied = dump;
    // Edits are laid over the dump only outside a sync or read-back, and only for the same
    // algorithm, since the same key can mean another parameter in a different one.
    if (previousReadBackState == 0 && !activity.isRunning (Activity::factorySync) && dump.algorithm == state.algorithm)
    {
        // An edit still in flight is not undone by an older dump.
        localEdits.forEachLive (now,
                                [&applied] (int key, int value)
                                {
                                    if (key >= 0x100 && key < 0x100 + pcm91::type1Count)
                                        applied.type1[(size_t) (key - 0x100)] = value;
                                    else if (key >= 0x200 && key < 0x200 + pcm91::type2Count)
                                        applied.type2[(size_t) (key - 0x200)] = value;
                                });
    }

    applyEffectData (applied);
    root.readyDue();

    if (activity.isRunning (Activity::factorySync) && activity.sync.requestOutstanding)
    {
        // On the other models the walk's index is already the store key. Key 107 splits into bank
        // 2 and preset 7.
        const int key = pcm70Slot ? pcm70Slot->bank * 50 + pcm70Slot->slot : sync.walk().index();
        if (state.isPcm70())
            sync.walk().keepPcm70Dump (dump);
        dump.bank = key / 50;
        dump.preset = key % 50;
        saves.store().put (key, dump);

        // Cleared before advance(), so that the state of a request it may start is not wiped here.
        activity.sync.requestOutstanding = false;
        activity.sync.deadlineMs = 0.0;
        sync.advance();
        return;
    }

    if (previousReadBackState > 0 && state.isPcm70())
    {
        storePCM70ReadBack (dump);
    }
    else if (previousReadBackState > 0 && dump.bank >= 0)
    {
        // The edit buffer (7F 7F; the PCM 70's current program 50) holds the program just
        // recalled: keep it under that program's key, not under the buffer's address.
        const bool editBuffer = state.isPcm70() ? dump.preset == 50 : (dump.bank == 0x7F && dump.preset == 0x7F);
        if (editBuffer)
        {
            dump.bank = state.bank;
            dump.preset = state.preset;
        }
        fileProgram (dump);
    }

    if (answered && !state.isPcm70())
    {
        // Algorithms with a built-in list count as learnt by now, because applyEffectData has just
        // put them in the store.
        if (saves.store().hasLearnt (dump.algorithm))
        {
            root.allDisplayTextsWanted();
            if (previousReadBackState > 0)
                root.updateStatus ("Preset parameters received from " + state.currentModelName());
        }
        else
        {
            // A load of this algorithm starts afresh a little later.
            root.endActivity (Activity::specLoad, ActivityEnd::superseded);
            activity.begin (Activity::specLoad);
            activity.specLoad.dueMs = now + specLoadDelayMs;
        }
    }
}

// A read-back's dump of the program playing (number 50) is the program just recalled and goes
// under the selected bank and program; 50 itself is no program's key (it would be P1.0's). A dump
// that names register program p is that register's, whatever was selected.
void ProgramReader::storePCM70ReadBack (pcm91::EffectDump dump)
{
    if (dump.preset == currentProgramNumber)
    {
        dump.bank = state.bank;
        dump.preset = state.preset;
    }
    else
    {
        dump.bank = pcm70RegisterBank;
    }

    // Checked after the address is settled, so it covers both a selected preset and a number sent
    // by the unit. Outside 0..49 the key would fall into another bank; nothing is stored and the
    // selection stays.
    if (dump.preset < 0 || dump.preset > 49)
        return;

    fileProgram (dump);
}

// Selects the program and stores the dump under it. The put must come before the post, because a
// posted save works from a snapshot of the maps and would miss a dump added later.
void ProgramReader::fileProgram (const pcm91::EffectDump& dump)
{
    state.bank = dump.bank;
    state.preset = dump.preset;
    saves.store().put (state.bank * 50 + state.preset, dump);
    saves.post (saves.currentTarget());
    root.programSelectionChanged();
}

} // namespace zelvano
