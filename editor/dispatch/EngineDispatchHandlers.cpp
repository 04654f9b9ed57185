#include "editor/EditorEngine.h"
#include "editor/dispatch/UnitDecoder.h"

// What each parsed reply of the PCM 70 to PCM 91 changes. A reply answers the
// awaited request only when its type and address match; display texts and
// specifications are taken only as such answers.

namespace zelvano
{

namespace
{
constexpr double confirmedLocalLifetimeMs = 6000.0;
constexpr double specLoadDelayMs = 300.0;
} // namespace

void EditorEngine::handleParameterValue (const pcm91::ParameterValue& received, double now)
{
    const int key = paramKey (received.type, received.offset);

    const bool answered = link.tracker().awaits (pcm91::typeParameterValue, received.type, received.offset);
    if (answered)
        releaseRequestTracker();

    if (link.localEdits().overtakes (key, received.value, answered, now, confirmedLocalLifetimeMs))
        return; // an older reply overtaken by the local edit

    if (isSyncing() || isReadingBack())
        return;

    auto oldValue = state.values.find (key);
    const bool changed = oldValue == state.values.end() || oldValue->second != received.value;
    state.values[key] = received.value;

    bool tempoChanged = false;
    if (!state.isPcm70())
    {
        auto oldTempo = state.tempoFlags.find (key);
        tempoChanged = oldTempo == state.tempoFlags.end() || oldTempo->second != received.tempo;
        state.tempoFlags[key] = received.tempo;
    }

    if (!changed && !tempoChanged)
        return;

    if (!state.isPcm70())
        ui->rowsSetTempoMode (received.type, received.offset, received.tempo);
    ui->rowsShowValue (kindSysEx, received.type, received.offset, received.value);

    for (const auto& definition : state.definitions)
        if (addresses (definition, kindSysEx, received.type, received.offset))
            publishAutomationValue (definition, received.value, false);

    displayTexts.erase (key);

    if (!answered)
    {
        // Changed on the unit itself: its text is asked for, or all texts when it changes how others read.
        // Copies of the matching definitions only: the requests below must not see the list change under them.
        std::vector<ParamDef> matching;
        for (const auto& definition : state.definitions)
            if (addresses (definition, kindSysEx, received.type, received.offset))
                matching.push_back (definition);

        for (const auto& definition : matching)
        {
            if (changesOtherDisplays (definition.name))
            {
                clearDisplayCache();
                displayRefreshPending = true;
            }
            else
            {
                requestParameterDisplay (definition);
            }
        }
    }

    refreshDisplayContexts();
    settingsChanged();

    updateStatus (state.currentModelName() + " parameter received: T" + juce::String (received.type) + " #"
                  + juce::String (received.offset) + " = " + juce::String (received.value));
}

void EditorEngine::handleCustomControl (const unitEvents::CustomControl& received)
{
    const int control = received.control;
    const int value = received.value;

    if (isSyncing() || isReadingBack())
        return;

    ui->rowsShowValue (kindCustomControl, 0, control, value);
    for (const auto& definition : state.definitions)
    {
        if (addresses (definition, kindCustomControl, 0, control))
        {
            state.values[paramKey (definition)] = value;
            publishAutomationValue (definition, value, false);
        }
    }

    settingsChanged();
    updateStatus (state.currentModelName() + " Custom control received");
}

void EditorEngine::handleParameterDisplay (const pcm91::ParameterDisplay& display)
{
    const int key = paramKey (display.type, display.offset);

    const bool answered = link.tracker().awaits (pcm91::typeParameterDisplay, display.type, display.offset);
    if (answered)
        releaseRequestTracker();

    if (isSyncing() || isReadingBack() || !answered)
        return;

    // A text asked for before the value, its tempo mode or the cache changed describes another value.
    auto value = state.values.find (key);
    auto tempo = state.tempoFlags.find (key);
    const bool currentTempo = tempo != state.tempoFlags.end() && tempo->second;
    if (key != link.pendingDisplayRequest().key || value == state.values.end()
        || value->second != link.pendingDisplayRequest().raw
        || link.pendingDisplayRequest().generation != displayTexts.generation()
        || currentTempo != link.pendingDisplayRequest().tempo)
        return;

    link.pendingDisplayRequest().key = -1;

    if (link.localEdits().holdsTextOf (key, clock.nowMs()))
        return;

    displayTexts.store (key, value->second, link.pendingDisplayRequest().tempo, display.text.toStdString());

    logMidiConnection ("DISPLAY T" + juce::String (display.type) + " #" + juce::String (display.offset)
                       + " raw=" + juce::String (value->second) + " text=" + display.text);

    settingsChanged();
    ui->rowsSetDisplayText (display.type, display.offset, display.text);
}

void EditorEngine::handleProgramDump (const pcm91::EffectDump& received, juce::uint8 channelByte, double now)
{
    auto dump = received;

    const bool answered = link.tracker().awaits (pcm91::typeEffectDump, dump.bank, dump.preset);
    if (answered)
        releaseRequestTracker();

    std::optional<pcm70::FactorySlot> pcm70Slot;

    const int readBackStep = activityState.readBack.step;
    if (isSyncing() && state.isPcm70())
    {
        pcm70Slot = pcm70::factorySlot (factorySync.walk().index(), state.firmware());
        if (!answered || !activityState.sync.requestOutstanding || !pcm70Slot || dump.preset != 50 || channelByte > 0x0F
            || !pcm70Slot->acceptsType (dump.programType))
            return;

        // The same sound again means the unit did not change program.
        if (factorySync.walk().repeatsLastPcm70Dump (dump))
            return;
    }
    else if (isSyncing())
    {
        if (!answered || !activityState.sync.requestOutstanding || !factorySync.walk().reads (dump.bank, dump.preset))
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
                link.localEdits().clear();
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
        link.localEdits().forEachLive (now,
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
        const int key = pcm70Slot ? pcm70Slot->bank * 50 + pcm70Slot->slot : factorySync.walk().index();
        if (state.isPcm70())
            factorySync.walk().keepPcm70Dump (dump);
        dump.bank = key / 50;
        dump.preset = key % 50;
        databaseSaves.store().put (key, dump);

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
        databaseSaves.store().put (state.bank * 50 + state.preset, dump);
        postFactoryDatabaseSave (currentDatabaseTarget());
        showProgramSelection();
    }

    if (answered && !state.isPcm70())
    {
        if (databaseSaves.store().hasLearnt (dump.algorithm))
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

void EditorEngine::handleKeywordDump (const pcm91::KeywordDump& dump)
{
    if (link.tracker().awaits (pcm91::typeKeywordDump))
        releaseRequestTracker();

    state.keywords = dump.keywords;
    for (int slot = 0; slot < 4; ++slot)
        ui->rowsShowValue (kindKeyword, 0, slot, state.keywords[(size_t) slot]);

    settingsChanged();
    updateStatus (state.currentModelName() + " Custom KeyWords received");
}

void EditorEngine::handleCustomControlName (const pcm91::CustomControlName& controlName)
{
    if (link.tracker().awaits (pcm91::typeCustomControlName, controlName.index))
        releaseRequestTracker();

    ui->rowsSetName (controlName.index, controlName.name);
    updateStatus (state.currentModelName() + " Custom Control name received");
}

} // namespace zelvano
