/*
 * Turns parameter rows into value and text requests on the outgoing queue, for the current page or
 * the whole list. Both bulk methods check ports, model and running activities first, then revive
 * reads that were given up, then queue; the text requests go through requestParameterDisplay,
 * which repeats the checks because it can be called alone. The answers are handled elsewhere.
 */
#include "editor/specload/ParameterReads.h"

#include "editor/EngineTiming.h"
#include "editor/specload/ParameterAddress.h"

#include <set>

namespace zelvano
{

ParameterReads::ParameterReads (const SessionState& sessionState, const ActivityState& activityState,
                                const UnitPorts& unitPorts, OutgoingQueue& queue, RequestTracker& tracker,
                                pcmIo::Clock& clockToUse, Root& rootToTell)
    : state (sessionState), activity (activityState), ports (unitPorts), outgoing (queue), requests (tracker),
      clock (clockToUse), root (rootToTell)
{
}

bool ParameterReads::wholeProgramBeingRead() const noexcept
{
    return activity.isRunning (Activity::factorySync) || activity.isRunning (Activity::readBack);
}

void ParameterReads::restartGivenUpReads()
{
    // Reset only after giving up, so a tracker still working normally keeps its state.
    if (requests.hasGivenUp())
        requests.reset (clock.nowMs() + engineTiming::afterAnswerMs);
}

void ParameterReads::requestVisibleValues()
{
    if (!ports.isOutputOpen() || wholeProgramBeingRead() || state.isSoftRowModel())
        return;

    // Comes after the guards, so a refused call leaves the tracker untouched.
    restartGivenUpReads();

    if (state.isPcm70())
    {
        root.readCurrentProgram();
        return;
    }

    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    for (const auto& definition : state.currentPageDefinitions())
    {
        // Other kinds of row are not requested by type and offset.
        if (definition.kind != kindSysEx)
            continue;
        // Queued without looking for a duplicate, unlike the text request that follows.
        outgoing.append (OutgoingMessage::request (product, device, pcm91::typeParameterValue,
                                                   parameterAddress (definition.type, definition.offset)));
        requestParameterDisplay (definition);
    }

    if (state.page == "Custom" && (state.model == modelPCM90 || state.model == modelPCM91))
    {
        outgoing.append (
            OutgoingMessage::request (product, device, pcm91::typeCustomControlName, parameterAddress (0, 0)));
        outgoing.append (OutgoingMessage::request (product, device, pcm91::typeKeywordDump, parameterAddress (0, 0)));
    }
}

void ParameterReads::requestParameterDisplay (const ParamDef& definition)
{
    if (!ports.isOutputOpen() || state.isPcm70() || state.isSoftRowModel() || wholeProgramBeingRead()
        || definition.kind != kindSysEx)
        return;

    // Looks at the queue alone, not the tracker: a request already sent doesn't prevent another,
    // so a text can be read again after a later change.
    if (outgoing.holdsRequest (pcm91::typeParameterDisplay, definition.type, definition.offset))
        return;

    outgoing.append (OutgoingMessage::request (state.currentProductCode(), state.deviceByte(),
                                               pcm91::typeParameterDisplay,
                                               parameterAddress (definition.type, definition.offset)));
}

void ParameterReads::requestAllParameterDisplays (bool displaysOnly)
{
    // Unlike the visible page's read, this also needs an open input.
    if (!ports.isInputOpen() || !ports.isOutputOpen() || state.isPcm70() || state.isSoftRowModel()
        || wholeProgramBeingRead())
        return;

    restartGivenUpReads();
    root.wholeReadStarted();

    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    std::set<int> asked;
    for (const auto& definition : state.definitions)
    {
        // A row whose range holds a single value or none, such as 0 to 0, is skipped.
        if (definition.kind != kindSysEx || definition.min >= definition.max)
            continue;
        // insert reports false for a key already present, so two rows sharing a key lead to one
        // value request and one text request at most. The queue check in requestParameterDisplay
        // covers texts alone, hence this set for the values.
        if (!asked.insert (paramKey (definition)).second)
            continue;
        if (!displaysOnly)
            outgoing.append (OutgoingMessage::request (product, device, pcm91::typeParameterValue,
                                                       parameterAddress (definition.type, definition.offset)));
        requestParameterDisplay (definition);
    }
}

} // namespace zelvano
