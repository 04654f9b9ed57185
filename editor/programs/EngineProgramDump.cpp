// What a program dump changes: a factory sync's or a read-back's step, or the program the unit
// shows. The PCM 70 names a dump's program only by its program number: 50 for the program it is
// playing, 0..49 for a register program.

#include "editor/EditorEngine.h"

#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
constexpr double specLoadDelayMs = 300.0;
constexpr int currentProgramNumber = 50;
} // namespace

void EditorEngine::programDumpReceived (const pcm91::EffectDump& received, juce::uint8 channelByte, bool answered,
                                        double now)
{
    auto dump = received;

    std::optional<pcm70::FactorySlot> pcm70Slot;

    const int readBackStep = activityState.readBack.step;
    if (isSyncing() && state.isPcm70())
    {
        pcm70Slot = pcm70::factorySlot (syncWalk.index(), state.firmware());
        if (!answered || !activityState.sync.requestOutstanding || !pcm70Slot || dump.preset != 50 || channelByte > 0x0F
            || !pcm70Slot->acceptsType (dump.programType))
            return;

        // The same sound again means the unit did not change program.
        if (syncWalk.repeatsLastPcm70Dump (dump))
            return;
    }
    else if (isSyncing())
    {
        if (!answered || !activityState.sync.requestOutstanding || !syncWalk.reads (dump.bank, dump.preset))
            return;
    }
    else if (readBackStep > 0)
    {
        if (!state.isPcm70())
        {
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
            if (dump.bank != state.bank || dump.preset != state.preset)
                localEdits.clear();
            state.bank = dump.bank;
            state.preset = dump.preset;
            showProgramSelection();
        }
    }

    const int previousReadBackState = readBackStep;
    endActivity (Activity::readBack, ActivityEnd::completed);

    auto applied = dump;
    if (previousReadBackState == 0 && !isSyncing() && dump.algorithm == state.algorithm)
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
    readyPending = true;

    if (isSyncing() && activityState.sync.requestOutstanding)
    {
        const int key = pcm70Slot ? pcm70Slot->bank * 50 + pcm70Slot->slot : syncWalk.index();
        if (state.isPcm70())
            syncWalk.keepPcm70Dump (dump);
        dump.bank = key / 50;
        dump.preset = key % 50;
        programStore.put (key, dump);

        activityState.sync.requestOutstanding = false;
        activityState.sync.deadlineMs = 0.0;
        advanceFactorySync();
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
        state.bank = dump.bank;
        state.preset = dump.preset;
        programStore.put (state.bank * 50 + state.preset, dump);
        postFactoryDatabaseSave (currentDatabaseTarget());
        showProgramSelection();
    }

    if (answered && !state.isPcm70())
    {
        if (programStore.hasLearnt (dump.algorithm))
        {
            requestAllParameterDisplays (true);
            if (previousReadBackState > 0)
                updateStatus ("Preset parameters received from " + state.currentModelName());
        }
        else
        {
            // A load of this algorithm starts afresh a little later.
            endActivity (Activity::specLoad, ActivityEnd::superseded);
            activityState.begin (Activity::specLoad);
            activityState.specLoad.dueMs = now + specLoadDelayMs;
        }
    }
}

// A read-back's dump of the program playing (number 50) is the program just recalled and goes
// under the selected bank and program; 50 itself is no program's key (it would be P1.0's). A dump
// that names register program p is that register's, whatever was selected.
void EditorEngine::storePCM70ReadBack (pcm91::EffectDump dump)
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

    if (dump.preset < 0 || dump.preset > 49)
        return;

    state.bank = dump.bank;
    state.preset = dump.preset;
    programStore.put (state.bank * 50 + state.preset, dump);
    postFactoryDatabaseSave (currentDatabaseTarget());
    showProgramSelection();
}

} // namespace zelvano
