// What the unit sends, on its way in: the input thread's callback puts it in the receive queue
// behind the duplex guard, and each tick drains the queue within its budget into the dispatch.

#include "editor/EditorEngine.h"

namespace zelvano
{

namespace
{
// Each tick's drain stops at a quarter of the 8 ms tick. The work budget is an estimate (about
// microseconds on a desktop machine: a parameter value a few, a PCM 91 program dump close to a
// hundred), so a flood drains the same way whatever the clock does; the clock's own reading stops a
// tick whose messages cost more than estimated. What is left waits in the queue for the next tick.
constexpr double drainBudgetMs = 2.0;
constexpr double drainWorkBudget = 2000.0;
double estimatedWork (const juce::MidiMessage& message)
{
    return 4.0 + message.getRawDataSize() / 25.0;
}
} // namespace

void EditorEngine::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (message.isActiveSense() || message.isMidiClock())
        return;

    // The library sees every message, whatever the echo window says.
    if (userLibrary.input)
        userLibrary.input (message);

    receiveQueue.push (message, clock.nowMs(), duplexGuard);
    if (receivedHook)
        receivedHook();
}

void EditorEngine::drainIncomingMidi()
{
    if (receiveQueue.size() == 0)
        return;

    savedSettings.holdForDrain();
    events.displayTexts().holdForDrain();
    const double startMs = clock.nowMs();
    double work = 0.0;
    bool first = true;
    // The first packet always moves, however large; the others while the estimate fits.
    while (auto packet = receiveQueue.takeFrontIf ([&] (const juce::MidiMessage& m)
                                                   { return first || work + estimatedWork (m) <= drainWorkBudget; }))
    {
        first = false;
        work += estimatedWork (packet->message);
        processIncomingMidi (packet->message, packet->generation);
        if (clock.nowMs() - startMs >= drainBudgetMs)
            break;
    }

    if (events.displayTexts().releaseAfterDrain())
        refreshDisplayContexts();
    if (savedSettings.releaseAfterDrain())
        settingsChanged();
}

} // namespace zelvano
