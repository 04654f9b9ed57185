/*
 * Queues a specification request for each address of an algorithm, gathers the answers in
 * activity.specLoad, and turns them into an installed parameter list. Control starts in step,
 * called with the current time: it fires a due load, then waits until the deadline has passed and
 * neither the queue nor the tracker holds a specification request. handleParameterSpec fills the
 * received collection in between and moves the deadline. finishLoad then ends the activity through
 * the root before it installs, stores and announces the list, and has ParameterReads fetch the
 * texts.
 */
#include "editor/specload/ListLearner.h"

#include "editor/EngineTiming.h"
#include "editor/specload/ParameterAddress.h"
#include "model/PCM90Parameters.h"

namespace zelvano
{

namespace
{
// A load finishes once no request of it is left and its answers have settled: specLoadSettleMs
// after its requests were queued, specSettleMs after the latest answer.
constexpr double specLoadSettleMs = 3500.0;
constexpr double specSettleMs = 350.0;
} // namespace

ListLearner::ListLearner (SessionState& sessionState, ActivityState& activityState, const UnitPorts& unitPorts,
                          OutgoingQueue& queue, RequestTracker& tracker, ProgramStore& programStore,
                          ParameterReads& parameterReads, pcmIo::Clock& clockToUse, Root& rootToTell)
    : state (sessionState), activity (activityState), ports (unitPorts), outgoing (queue), requests (tracker),
      programs (programStore), reads (parameterReads), clock (clockToUse), root (rootToTell)
{
}

void ListLearner::requestCurrentParameterSpecs()
{
    // A load already marked with this algorithm makes a repeated call return, so the same
    // addresses aren't queued twice.
    auto& load = activity.specLoad;
    if (!ports.isOutputOpen() || state.isPcm70() || state.isSoftRowModel() || state.algorithm < 0
        || load.algorithm == state.algorithm)
        return;

    // The limit depends on the model: algorithm 5 is requested on a PCM 90 but returns here on a
    // PCM 91, where 14 is the last one skipped.
    if ((state.model == modelPCM90 && state.algorithm <= 4) || (state.model == modelPCM91 && state.algorithm <= 14))
        return;

    activity.begin (Activity::specLoad);
    load.received.clear();
    load.algorithm = state.algorithm;

    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();
    const int type1Offsets = (state.model == modelPCM80 || state.model == modelPCM81) ? 110 : 86;
    // Offsets run to 109 or 85, both below the 127 at which parameterAddress clamps, so each
    // request keeps its own address.
    for (int offset = 0; offset < type1Offsets; ++offset)
        outgoing.append (
            OutgoingMessage::request (product, device, pcm91::typeParameterSpec, parameterAddress (1, offset)));
    for (int offset = 0; offset < pcm91::type2Count; ++offset)
        outgoing.append (
            OutgoingMessage::request (product, device, pcm91::typeParameterSpec, parameterAddress (2, offset)));

    // Set even if no answer ever comes, so step can still end the load. Queued at 1000 ms, the
    // deadline is 4500.
    load.settleDeadlineMs = clock.nowMs() + specLoadSettleMs;
}

void ListLearner::step (double now)
{
    auto& load = activity.specLoad;
    if (load.dueMs > 0.0 && now >= load.dueMs)
    {
        // Cleared first, so one due time triggers one attempt, even a refused one.
        load.dueMs = 0.0;
        requestCurrentParameterSpecs();
        // Refused (no output, a built-in or unknown algorithm): nothing is left of the load.
        if (load.algorithm < 0 && load.settleDeadlineMs <= 0.0)
            root.endListLoad (ActivityEnd::completed);
    }

    // A deadline of zero means no load is waiting to finish. Passing the deadline isn't enough:
    // requests still queued or awaiting an answer hold the load open.
    if (load.settleDeadlineMs <= 0.0 || now < load.settleDeadlineMs || requests.awaits (pcm91::typeParameterSpec)
        || outgoing.holdsRequest (pcm91::typeParameterSpec))
        return;

    load.settleDeadlineMs = 0.0;
    finishLoad();
}

void ListLearner::finishLoad()
{
    const bool pcm90Family = state.model == modelPCM90 || state.model == modelPCM91;

    if (pcm90Family && state.algorithm == 0)
    {
        // Leaving the load marked as running would keep ignoring the unit's 0x7F replies.
        root.endListLoad (ActivityEnd::completed);
        state.installParameters (makeRandomHallParameters());
        programs.learn (0, algorithmRowsOf (state.definitions));
        root.parameterListReplaced();
        reads.requestAllParameterDisplays (true);
        return;
    }

    if (activity.specLoad.algorithm != state.algorithm)
    {
        // The program changed while loading: what arrived belongs to another algorithm.
        root.endListLoad (ActivityEnd::superseded);
        return;
    }

    // Moved out before endListLoad, because the root clears this share of the activity when the
    // load ends.
    const auto received = std::move (activity.specLoad.received);
    root.endListLoad (ActivityEnd::completed);
    if (received.empty())
        return; // a PCM 90/91 keeps its "Loading" page

    std::vector<ParamDef> list;
    list.reserve (received.size() + 9);
    for (const auto& [key, definition] : received)
        list.push_back (definition);
    for (auto& row : nonAlgorithmRowsForModel (state.model))
        list.push_back (row);
    // Installed before learn, which takes its rows from state.definitions.
    state.installParameters (std::move (list));

    if (state.algorithm >= 0)
    {
        programs.learn (state.algorithm, algorithmRowsOf (state.definitions));
        root.saveLearntList();
    }

    root.parameterListReplaced();
    reads.requestAllParameterDisplays (true);
    root.updateStatus ("Preset parameters loaded from " + state.currentModelName());
}

void ListLearner::handleParameterSpec (const pcm91::ParameterSpec& spec, double now)
{
    if (!requests.awaits (pcm91::typeParameterSpec, spec.type, spec.offset))
        return;
    // Released before the checks below, so an answer that gets dropped still frees the tracker for
    // the next request.
    requests.release (clock.nowMs() + engineTiming::afterAnswerMs);

    if (activity.specLoad.algorithm != state.algorithm)
        return;
    if ((state.model == modelPCM90 || state.model == modelPCM91) && state.algorithm == 0)
        return; // built in
    // Entries without a range or a usable name don't become rows, and they leave the deadline as
    // it was.
    if (spec.max_value <= 0 || spec.name.isEmpty() || spec.name.startsWith ("?"))
        return;

    ParamDef definition;
    definition.page = state.pageForParameter (spec.row, spec.name);
    definition.name = spec.name;
    definition.type = spec.type;
    definition.offset = spec.offset;
    definition.max = spec.max_value;

    // Keyed by type and offset, so a second answer for one address replaces the first.
    activity.specLoad.received[paramKey (spec.type, spec.offset)] = definition;
    // This can also bring the deadline forward: an answer at 1200 ms turns 4500 into 1550, while
    // outstanding requests still keep step from finishing.
    activity.specLoad.settleDeadlineMs = now + specSettleMs;
}

} // namespace zelvano
