// Value and display-text requests, and learning the parameter list of an algorithm that has no
// built-in table from the unit's parameter specifications.

#include "editor/EditorEngine.h"
#include "model/PCM90Parameters.h"

#include <set>

namespace zelvano
{

namespace
{
// The shortest time a specification load runs after its requests are queued; stepSpecLoad waits
// longer while requests are still open.
constexpr double specLoadSettleMs = 3500.0;

// Both numbers are clamped to 0..127 because a MIDI SysEx data byte has seven bits; 130 would be
// sent as 127.
std::array<juce::uint8, 5> parameterAddress (int type, int offset)
{
    return { { (juce::uint8) juce::jlimit (0, 127, type), (juce::uint8) juce::jlimit (0, 127, offset), 0, 0, 0 } };
}

} // namespace

// Asks for the value and the display text of each SysEx row on the current page. Nothing is queued
// while a sync or a read-back is running, or for Soft Row models, whose unit cannot be asked.
void EditorEngine::requestVisibleValues()
{
    if (!isOutputOpen() || isSyncing() || isReadingBack() || state.isSoftRowModel())
        return;

    // A tracker that has given up is reset first, so that this new round starts afresh.
    if (requests.hasGivenUp())
        resetRequestTracker (true);

    // A PCM 70 is asked for its current effect in one request instead of row by row.
    if (state.isPcm70())
    {
        requestCurrentEffect (true);
        return;
    }

    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    for (const auto& definition : state.currentPageDefinitions())
    {
        if (definition.kind != kindSysEx)
            continue;
        queueMessage (OutgoingMessage::request (product, device, pcm91::typeParameterValue,
                                                parameterAddress (definition.type, definition.offset)));
        requestParameterDisplay (definition);
    }

    if (state.page == "Custom" && (state.model == modelPCM90 || state.model == modelPCM91))
    {
        queueMessage (
            OutgoingMessage::request (product, device, pcm91::typeCustomControlName, parameterAddress (0, 0)));
        queueMessage (OutgoingMessage::request (product, device, pcm91::typeKeywordDump, parameterAddress (0, 0)));
    }
}

// Repeats the port, model and activity checks, so it can be called for a single row without the
// caller making them.
void EditorEngine::requestParameterDisplay (const ParamDef& definition)
{
    if (!isOutputOpen() || state.isPcm70() || state.isSoftRowModel() || isSyncing() || isReadingBack()
        || definition.kind != kindSysEx)
        return;

    // A request for this type and offset that still waits in the outgoing queue will do for this
    // one too.
    if (outgoing.holdsRequest (pcm91::typeParameterDisplay, definition.type, definition.offset))
        return;

    queueMessage (OutgoingMessage::request (state.currentProductCode(), state.deviceByte(), pcm91::typeParameterDisplay,
                                            parameterAddress (definition.type, definition.offset)));
}

// Covers the whole definition list instead of one page and also requires an open input, as the
// replies arrive there. With displaysOnly the values are not asked for.
void EditorEngine::requestAllParameterDisplays (bool displaysOnly)
{
    if (!isInputOpen() || !isOutputOpen() || state.isPcm70() || state.isSoftRowModel() || isSyncing()
        || isReadingBack())
        return;

    if (requests.hasGivenUp())
        resetRequestTracker (true);

    readyPending = true;
    ui->setStateText ("READING");

    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    std::set<int> asked;
    for (const auto& definition : state.definitions)
    {
        // A row whose min equals its max has a single possible value, so there is nothing to ask.
        if (definition.kind != kindSysEx || definition.min >= definition.max)
            continue;
        // Definitions may share a type and offset under different pages or names; each key is
        // asked once.
        if (!asked.insert (paramKey (definition)).second)
            continue;
        if (!displaysOnly)
            queueMessage (OutgoingMessage::request (product, device, pcm91::typeParameterValue,
                                                    parameterAddress (definition.type, definition.offset)));
        requestParameterDisplay (definition);
    }
}

//==============================================================================
void EditorEngine::requestCurrentParameterSpecs()
{
    // Starts a load by queueing one specification request per offset of types 1 and 2. A load
    // already running for this algorithm is left alone, so repeated calls do not queue the
    // requests twice.
    auto& load = activityState.specLoad;
    if (!isOutputOpen() || state.isPcm70() || state.isSoftRowModel() || state.algorithm < 0
        || load.algorithm == state.algorithm)
        return;

    // These algorithms have built-in tables: 0 to 4 on the PCM 90 and 0 to 14 on the PCM 91.
    if ((state.model == modelPCM90 && state.algorithm <= 4) || (state.model == modelPCM91 && state.algorithm <= 14))
        return;

    activityState.begin (Activity::specLoad);
    // Emptied before the new requests go out, so rows of an earlier load cannot mix with this
    // algorithm's.
    load.received.clear();
    load.algorithm = state.algorithm;

    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    const int type1Offsets = (state.model == modelPCM80 || state.model == modelPCM81) ? 110 : 86;
    for (int offset = 0; offset < type1Offsets; ++offset)
        queueMessage (
            OutgoingMessage::request (product, device, pcm91::typeParameterSpec, parameterAddress (1, offset)));
    for (int offset = 0; offset < pcm91::type2Count; ++offset)
        queueMessage (
            OutgoingMessage::request (product, device, pcm91::typeParameterSpec, parameterAddress (2, offset)));

    // Counted from the end of queueing: at 10000 ms the load may finish from 13500 ms on.
    load.settleDeadlineMs = clock.nowMs() + specLoadSettleMs;
}

// Drives the load with two times, where 0 means not set: dueMs starts it and settleDeadlineMs
// allows it to finish. Has to be called repeatedly, since each call checks the times just once.
void EditorEngine::stepSpecLoad (double now)
{
    auto& load = activityState.specLoad;
    if (load.dueMs > 0.0 && now >= load.dueMs)
    {
        // Cleared before the request so that the next step does not start the load again.
        load.dueMs = 0.0;
        requestCurrentParameterSpecs();
        // Refused (no output, a built-in or unknown algorithm): nothing is left of the load.
        if (load.algorithm < 0 && load.settleDeadlineMs <= 0.0)
            endActivity (Activity::specLoad, ActivityEnd::completed);
    }

    // Time alone is not enough: while a specification request is unanswered or still queued,
    // finishing would build a list with rows missing.
    if (load.settleDeadlineMs <= 0.0 || now < load.settleDeadlineMs || requests.awaits (pcm91::typeParameterSpec)
        || outgoing.holdsRequest (pcm91::typeParameterSpec))
        return;

    // Cleared first, so one load is finished once.
    load.settleDeadlineMs = 0.0;
    finishDynamicParameterLoad();
}

void EditorEngine::finishDynamicParameterLoad()
{
    const bool pcm90Family = state.model == modelPCM90 || state.model == modelPCM91;

    // Tested before the load's algorithm is compared, so algorithm 0 gets its rows from
    // makeRandomHallParameters whichever algorithm was being loaded; the received specifications
    // are not used.
    if (pcm90Family && state.algorithm == 0)
    {
        // Leaving the load marked as running would keep ignoring the unit's 0x7F replies.
        endActivity (Activity::specLoad, ActivityEnd::completed);
        state.definitions = makeRandomHallParameters();
        databaseSaves.store().learn (0, algorithmRowsOf (state.definitions));
        state.refreshPagesFromParameters();
        refreshDisplayContexts();
        ui->parameterSetChanged();
        settingsChanged();
        requestAllParameterDisplays (true);
        return;
    }

    // For example, a load begun for algorithm 20 is dropped when 21 is current by now; its rows
    // would otherwise be learnt under 21.
    if (activityState.specLoad.algorithm != state.algorithm)
    {
        // The program changed while loading: what arrived belongs to another algorithm.
        endActivity (Activity::specLoad, ActivityEnd::superseded);
        return;
    }

    // Taken out before the activity ends, so the list built below no longer depends on the load's
    // state.
    const auto received = std::move (activityState.specLoad.received);
    endActivity (Activity::specLoad, ActivityEnd::completed);
    // Without any reply the current definitions stay, and nothing is learnt or saved.
    if (received.empty())
        return; // a PCM 90/91 keeps its "Loading" page

    std::vector<ParamDef> list;
    list.reserve (received.size() + 9);
    for (const auto& [key, definition] : received)
        list.push_back (definition);
    // The unit's specifications cover the algorithm; the model's remaining rows are added after
    // them, or they would vanish when the list is replaced.
    for (auto& row : nonAlgorithmRowsForModel (state.model))
        list.push_back (row);
    state.definitions = std::move (list);
    state.refreshPagesFromParameters();

    if (state.algorithm >= 0)
    {
        // The learnt rows are stored before the save is posted, so that the save can include them.
        databaseSaves.store().learn (state.algorithm, algorithmRowsOf (state.definitions));
        postFactoryDatabaseSave (currentDatabaseTarget());
    }

    refreshDisplayContexts();
    ui->parameterSetChanged();
    settingsChanged();
    // Asks for display texts without values, now that the new definitions are in place to supply
    // the addresses.
    requestAllParameterDisplays (true);
    updateStatus ("Preset parameters loaded from " + state.currentModelName());
}

} // namespace zelvano
