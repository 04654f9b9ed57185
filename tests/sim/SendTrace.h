#pragma once

#include "protocol/PCM91SysEx.h"
#include "tests/sim/SimulatedUnit.h"

#include <optional>
#include <vector>

using namespace zelvano;

namespace sim
{

// Records every message that leaves the editor's output seam, with the time it was handed over,
// and checks the pacing rules against that trace with a model of its own:
//   - consecutive messages at least 50 ms apart;
//   - no request inside the echo window of an earlier change (250 ms; 1200 ms after a program
//     change or recall, 300 ms on the PCM 70) nor inside a local edit's 600 ms hold;
//   - never two data requests outstanding: nothing at all leaves while one is awaited, until its
//     answer arrives (then not before the answer + 75 ms) or its deadline passes (1500 ms,
//     5000 ms for a program dump; then not before the deadline + 250 ms);
//   - nothing after three unanswered requests in a row, until a fresh start.
// The checker sees only the two seams, so it must be told what they cannot show: a local edit
// (noteLocalEdit) and a command that resets the tracker (noteTrackerReset). Opening an output is a
// connect, which resets guard and tracker. It flags only sends that break a rule for certain:
// replies count as answers a little more readily than the editor takes them, and the PCM 70's
// program requests, tracked by the editor only during a factory sync, are checked for the window alone.
//
// With Rules::spacingAndAwaited only the first rule and "nothing leaves while a request is awaited"
// are checked: those hold whatever resets the editor makes on its own (a fuzzer's sessions end
// activities in ways no caller could tell the checker about), as long as every command that resets
// the tracker is noted.
class SendTrace : public SeamObserver
{
public:
    struct Sent
    {
        double timeMs = 0.0;
        juce::MidiMessage message;
    };

    enum class Rules
    {
        all,
        spacingAndAwaited
    };

    explicit SendTrace (SimulatedUnit& unitToWatch, bool pcm70Rules = false, Rules rulesToCheck = Rules::all)
        : unit (unitToWatch), pcm70 (pcm70Rules), rules (rulesToCheck)
    {
        unit.setSeamObserver (this);
    }

    ~SendTrace() override { unit.setSeamObserver (nullptr); }

    // A local edit at nowMs: echo window to now + 250, requests held until now + 600, tracker reset.
    void noteLocalEdit (double nowMs)
    {
        guardUntilMs = juce::jmax (guardUntilMs, nowMs + 250.0);
        holdUntilMs = juce::jmax (holdUntilMs, nowMs + 600.0);
        noteTrackerReset (nowMs);
    }

    // A command that starts afresh (read, recall, 0x15 from the unit, model change): nothing awaited,
    // next send at once.
    void noteTrackerReset (double nowMs)
    {
        juce::ignoreUnused (nowMs);
        awaited.reset();
        unansweredInARow = 0;
        notBeforeMs = 0.0;
    }

    const std::vector<Sent>& trace() const { return sentMessages; }
    const juce::StringArray& violations() const { return found; }

    //==============================================================================
    void outputOpened (double nowMs) override
    {
        guardUntilMs = 0.0; // a connect resets the guard and the tracker; a local edit's hold stays
        noteTrackerReset (nowMs);
    }

    void sent (double nowMs, const juce::MidiMessage& message) override
    {
        const auto what = describe (message);

        if (!sentMessages.empty() && nowMs - sentMessages.back().timeMs < 50.0)
            fail (nowMs, what, "less than 50 ms after the previous message");

        if (awaited && nowMs >= awaited->deadlineMs)
            timeOut();
        if (awaited)
            fail (nowMs, what, "sent while the request of " + juce::String (awaited->sentMs) + " ms is awaited");
        const bool allRules = rules == Rules::all;
        if (allRules && unansweredInARow >= 3)
            fail (nowMs, what, "sent after three unanswered requests in a row");
        if (allRules && nowMs < notBeforeMs)
            fail (nowMs, what, "sent before " + juce::String (notBeforeMs) + " ms (answer + 75 / time-out + 250)");

        const auto header = pcm91::parseHeader (message);
        const bool dataRequest = header && header->type == 0x7F && header->size >= 7;
        const bool request = dataRequest || (pcm70 && header && (header->type == 0x60 || header->type == 0x61));

        if (request)
        {
            if (allRules && nowMs < guardUntilMs)
                fail (nowMs, what, "request inside the echo window (open until " + juce::String (guardUntilMs) + ")");
            if (allRules && nowMs < holdUntilMs)
                fail (nowMs, what, "request inside a local edit's hold (until " + juce::String (holdUntilMs) + ")");
        }
        else
        {
            const bool recall = message.isProgramChange() || (header && header->type == 0x15);
            const double window = recall ? (pcm70 ? 300.0 : 1200.0) : 250.0;
            guardUntilMs = juce::jmax (guardUntilMs, nowMs + window);
        }

        if (dataRequest)
        {
            const int wanted = header->data[4];
            awaited =
                Awaited{ wanted, header->data[5], header->data[6], nowMs, nowMs + (wanted == 0x02 ? 5000.0 : 1500.0) };
        }

        sentMessages.push_back ({ nowMs, message });
    }

    void delivered (double nowMs, const juce::MidiMessage& message) override
    {
        if (!awaited)
            return;
        // The editor reads a reply in the tick it arrives, before it looks at the deadline.
        if (nowMs >= awaited->deadlineMs + 8.0)
        {
            timeOut();
            return;
        }
        if (answers (message, *awaited))
        {
            awaited.reset();
            unansweredInARow = 0;
            notBeforeMs = juce::jmax (notBeforeMs, nowMs + 75.0);
        }
    }

    static juce::String describe (const juce::MidiMessage& message)
    {
        const auto* bytes = message.getRawData();
        const int shown = juce::jmin (9, message.getRawDataSize());
        return juce::String::toHexString (bytes, shown) + (message.getRawDataSize() > shown ? " ..." : "");
    }

private:
    struct Awaited
    {
        int wanted, first, second;
        double sentMs, deadlineMs;
    };

    static bool answers (const juce::MidiMessage& reply, const Awaited& request)
    {
        const auto header = pcm91::parseHeader (reply);
        if (!header)
            return false;
        const auto* d = header->data;
        const int size = header->size;
        if (header->type == 0x7C)
            return true;
        if (header->type != request.wanted)
            return false;
        switch (request.wanted)
        {
        case 0x0B:
        case 0x16:
        case 0x17:
        case 0x02:
            return size >= 6 && d[4] == request.first && d[5] == request.second;
        case 0x1C:
            return size >= 5 && d[4] == request.first;
        case 0x1D:
            return true;
        default:
            return false;
        }
    }

    void timeOut()
    {
        notBeforeMs = juce::jmax (notBeforeMs, awaited->deadlineMs + 250.0);
        awaited.reset();
        ++unansweredInARow;
    }

    void fail (double nowMs, const juce::String& what, const juce::String& rule)
    {
        found.add ("at " + juce::String (nowMs, 1) + " ms: " + what + ": " + rule);
    }

    SimulatedUnit& unit;
    const bool pcm70;
    const Rules rules;
    std::vector<Sent> sentMessages;
    juce::StringArray found;
    double guardUntilMs = 0.0, holdUntilMs = 0.0, notBeforeMs = 0.0;
    std::optional<Awaited> awaited;
    int unansweredInARow = 0;
};

} // namespace sim
