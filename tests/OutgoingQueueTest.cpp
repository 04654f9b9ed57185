// The outgoing queue on its own: what each built entry says it is must agree with its bytes, since
// the rules that replace stale entries read the fields alone.
#include "editor/link/OutgoingQueue.h"
#include "editor/link/RequestTracker.h"
#include "protocol/PCM91SysEx.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (g++ ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace zelvano;
using Kind = OutgoingMessage::Kind;

namespace
{
// Lists the kinds from front to back, so a comparison covers how many entries remain and in which
// order.
std::vector<Kind> kindsOf (const OutgoingQueue& queue)
{
    std::vector<Kind> kinds;
    for (const auto& entry : queue)
        kinds.push_back (entry.kind);
    return kinds;
}

// Fills the first two of the five address bytes and leaves the rest at 0. The casts keep values
// such as 0xC0 as they are, so that it is the message builder that has to deal with them.
std::array<juce::uint8, 5> address (int first, int second)
{
    return { { (juce::uint8) first, (juce::uint8) second, 0, 0, 0 } };
}

// Bytes the process holds on the heap right now (MidiMessage allocates with malloc, so counting
// operator new would not see its blocks).
size_t heapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer replaces malloc, so the C library's own statistics would not count its
    // blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}
} // namespace

// Compares the fields with the finished bytes, not with the arguments. If a builder clamped a
// number in the message but kept the raw one in its field, a later edit would look for the wrong
// parameter and leave a stale entry in the queue.
TEST (OutgoingMessage, FieldsSayWhatTheBytesSayEvenWhereTheBuilderClamps)
{
    struct Case
    {
        const char* what;
        OutgoingMessage entry;
    };
    // SysEx data bytes hold 0 to 127, so an offset of 400 or the bytes 0xFF, 0xC0 and 0x90 cannot
    // be sent as given. Those cases force the builder to change its input.
    const Case cases[] = {
        { "value", OutgoingMessage::parameterValue (0x11, 0, 1, 42, 300, false) },
        { "value, type and offset clamped", OutgoingMessage::parameterValue (0x11, 0, 9, 400, 1, true) },
        { "request", OutgoingMessage::request (0x11, 0, pcm91::typeParameterDisplay, address (2, 17)) },
        { "request, bytes clamped", OutgoingMessage::request (0x11, 0, 0xFF, address (0xC0, 0x90)) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto header = pcm91::parseHeader (c.entry.message);
        ASSERT_TRUE (header.has_value());
        if (c.entry.kind == Kind::request)
        {
            ASSERT_EQ (header->type, pcm91::typeRequest);
            // In a request, byte 4 names the type asked for and bytes 5 and 6 start its address.
            // In a parameter value, the same positions 4 and 5 hold the parameter's type and
            // offset.
            EXPECT_EQ (c.entry.what, header->data[4]);
            EXPECT_EQ (c.entry.first, header->data[5]);
            EXPECT_EQ (c.entry.second, header->data[6]);
        }
        else
        {
            ASSERT_EQ (header->type, pcm91::typeParameterValue);
            EXPECT_EQ (c.entry.what, header->data[4]);
            EXPECT_EQ (c.entry.first, header->data[5]);
        }
    }

    const auto cc = OutgoingMessage::controller (3, 50, 99);
    EXPECT_EQ (cc.first, cc.message.getChannel());
    EXPECT_EQ (cc.second, cc.message.getControllerNumber());

    // A PCM 70 value keeps its parameter number in byte 3, not in byte 5, but the same parser
    // reads it. The assertion comes first because the parsed header is dereferenced on the next
    // line.
    const auto pcm70 = OutgoingMessage::pcm70Value (2, 120, 5);
    ASSERT_TRUE (pcm91::parseHeader (pcm70.message).has_value());
    EXPECT_EQ (pcm70.first, pcm91::parseHeader (pcm70.message)->data[3]);
}

TEST (OutgoingMessage, RequestsAndRecallsAreKnownByKind)
{
    EXPECT_TRUE (OutgoingMessage::request (0x11, 0, 0x0B, address (1, 1)).isRequest());
    EXPECT_TRUE (OutgoingMessage::pcm70Request (0, true, 50).isRequest());
    EXPECT_EQ (OutgoingMessage::pcm70Request (0, true, 50).what, 0x60);
    EXPECT_EQ (OutgoingMessage::pcm70Request (0, false, 3).what, 0x61);
    EXPECT_FALSE (OutgoingMessage::parameterValue (0x11, 0, 1, 1, 1, false).isRequest());

    EXPECT_TRUE (OutgoingMessage::presetRecall (0x11, 0, 1, 7).isRecall());
    EXPECT_TRUE (OutgoingMessage::programChange (1, 7).isRecall());
    EXPECT_FALSE (OutgoingMessage::controller (1, 32, 2).isRecall()); // the bank select before it is not
}

// Six messages go in and five stay: the second request is dropped because everything in it equals
// the first. Another address or Device ID makes a request a different one. Two identical parameter
// values are both kept, since only requests are checked for duplicates.
TEST (OutgoingQueue, KeepsEachDataRequestOnceButEveryOtherMessage)
{
    OutgoingQueue queue;
    queue.append (OutgoingMessage::request (0x11, 0, 0x0B, address (1, 3)));
    queue.append (OutgoingMessage::request (0x11, 0, 0x0B, address (1, 3)));
    queue.append (OutgoingMessage::request (0x11, 0, 0x0B, address (1, 4)));
    queue.append (OutgoingMessage::request (0x11, 1, 0x0B, address (1, 3))); // another Device ID
    queue.append (OutgoingMessage::parameterValue (0x11, 0, 1, 3, 9, false));
    queue.append (OutgoingMessage::parameterValue (0x11, 0, 1, 3, 9, false));
    EXPECT_EQ (queue.size(), 5u);
    EXPECT_TRUE (queue.holdsRequest (0x0B, 1, 4));
    EXPECT_FALSE (queue.holdsRequest (0x0B, 1, 5));
    EXPECT_FALSE (queue.holdsRecall());
}

// Each case starts from a freshly filled queue and applies one removal rule. The filling holds
// near misses on purpose, such as the same address with another request type or the same
// controller on another channel, so a rule that matches too widely removes too much.
TEST (OutgoingQueue, AnEditRemovesOnlyWhatItMakesStale)
{
    const auto fill = []
    {
        OutgoingQueue queue;
        queue.append (OutgoingMessage::parameterValue (0x11, 0, 1, 5, 9, false));
        queue.append (OutgoingMessage::request (0x11, 0, pcm91::typeParameterValue, address (1, 5)));
        queue.append (OutgoingMessage::request (0x11, 0, pcm91::typeParameterDisplay, address (1, 5)));
        queue.append (OutgoingMessage::request (0x11, 0, pcm91::typeParameterDisplay, address (1, 6)));
        queue.append (OutgoingMessage::request (0x11, 0, pcm91::typeEffectDump, address (1, 5)));
        queue.append (OutgoingMessage::customControl (0x11, 0, 2, 40));
        queue.append (OutgoingMessage::customControl (0x11, 0, 3, 41));
        queue.append (OutgoingMessage::keywordDump (0x11, 0, { { 1, 2, 3, 4 } }));
        queue.append (OutgoingMessage::controller (2, 50, 1));
        queue.append (OutgoingMessage::controller (3, 50, 1));
        queue.append (OutgoingMessage::pcm70Value (0, 12, 100));
        queue.append (OutgoingMessage::programChange (1, 4));
        return queue;
    };
    const auto all = kindsOf (fill());

    struct Case
    {
        const char* rule;
        std::function<void (OutgoingQueue&)> apply;
        std::vector<size_t> removed; // positions in the filled queue
    };
    // For parameter 1/5 the value at 0 and its two requests at 1 and 2 go. The display request for
    // 1/6 at 3 stays, and so does the effect dump request at 4, although its address is also 1/5.
    // When the flag of removeCustomControlValues is true the number is ignored, so both custom
    // controls go.
    const Case cases[] = {
        { "parameter 1/5", [] (OutgoingQueue& q) { q.removeParameterTraffic (1, 5); }, { 0, 1, 2 } },
        { "parameter 1/7", [] (OutgoingQueue& q) { q.removeParameterTraffic (1, 7); }, {} },
        { "custom control 2", [] (OutgoingQueue& q) { q.removeCustomControlValues (2, false); }, { 5 } },
        { "the one custom control", [] (OutgoingQueue& q) { q.removeCustomControlValues (0, true); }, { 5, 6 } },
        { "keywords", [] (OutgoingQueue& q) { q.removeKeywordDumps(); }, { 7 } },
        { "controller 50 on channel 3", [] (OutgoingQueue& q) { q.removeControllers (3, 50); }, { 9 } },
        { "PCM 70 parameter 12", [] (OutgoingQueue& q) { q.removePcm70Values (12); }, { 10 } },
        { "every request", [] (OutgoingQueue& q) { q.removeRequests(); }, { 1, 2, 3, 4 } },
        { "display requests", [] (OutgoingQueue& q) { q.removeRequestsFor (pcm91::typeParameterDisplay); }, { 2, 3 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rule);
        auto queue = fill();
        c.apply (queue);
        std::vector<Kind> expected;
        // Builds the expected result by skipping the listed positions, so the entries that remain
        // must also keep their order.
        for (size_t i = 0; i < all.size(); ++i)
            if (std::find (c.removed.begin(), c.removed.end(), i) == c.removed.end())
                expected.push_back (all[i]);
        EXPECT_EQ (kindsOf (queue), expected);
    }

    auto queue = fill();
    EXPECT_TRUE (queue.holdsRecall());
    queue.prepend (OutgoingMessage::keywordDump (0x11, 0, { { 0, 0, 0, 0 } }));
    EXPECT_EQ (queue.front().kind, Kind::keywordDump);
}

// Edits of different parameters in turn: each new value goes to the front and removes the stale
// traffic of its parameter from the middle of the queue, which shifts the entries behind it. Every
// message here is a SysEx longer than MidiMessage's inline buffer, so a shift that forgot a block
// would leak it on every edit.
TEST (OutgoingQueue, RemovingFromTheMiddleFreesWhatItOverwrites)
{
    // Removal comes before prepending, or the new value would be thrown out together with the old
    // one. Each parameter is left with one value and one display request.
    const auto edit = [] (OutgoingQueue& queue, int i)
    {
        const int offset = i % 8;
        queue.removeParameterTraffic (1, offset);
        queue.prepend (OutgoingMessage::parameterValue (0x11, 0, 1, offset, i, false));
        queue.append (OutgoingMessage::request (0x11, 0, pcm91::typeParameterDisplay, address (1, offset)));
    };
    OutgoingQueue queue;
    // Eight parameters with two entries each fill the queue to 16 after eight edits, and the next
    // eight already replace entries. Measuring from then on leaves the queue's own growth out of
    // the comparison.
    for (int i = 0; i < 16; ++i) // the queue's own blocks reach their size
        edit (queue, i);
    const auto before = heapBytesInUse();
    for (int i = 16; i < 1016; ++i)
        edit (queue, i);
    const auto after = heapBytesInUse();

    EXPECT_EQ (queue.size(), 16u);
    // A leak of one 13-byte message per edit would be 13,000 bytes or more.
    EXPECT_LT (after, before + 1000) << "grew by " << (after - before) << " bytes over 1,000 edits";

    // Each entry still holds its own bytes.
    std::vector<const juce::uint8*> blocks;
    for (const auto& entry : queue)
    {
        ASSERT_TRUE (pcm91::parseHeader (entry.message).has_value());
        blocks.push_back (entry.message.getRawData());
    }
    // Sorting puts equal pointers side by side, so adjacent_find reaches the end only if no two
    // entries share a block. Sharing one would mean it gets freed twice.
    std::sort (blocks.begin(), blocks.end());
    EXPECT_EQ (std::adjacent_find (blocks.begin(), blocks.end()), blocks.end());
}

// Runs three requests into their deadlines at 1500, 3000 and 4500. The times are passed in, so the
// test needs no waiting and can check both sides of each limit.
TEST (RequestTracker, ThreeUnansweredRequestsInARowStopTheReadsOnce)
{
    RequestTracker tracker;
    EXPECT_TRUE (tracker.check (0.0, 250.0));

    double now = 0.0;
    for (int i = 1; i <= 3; ++i)
    {
        tracker.await (0x0B, 1, i, now + 1500.0);
        EXPECT_TRUE (tracker.awaits (0x0B, 1, i));
        EXPECT_FALSE (tracker.check (now + 1499.0, 250.0)) << "awaiting: nothing else may leave";
        EXPECT_EQ (tracker.unansweredCount(), i - 1);
        now += 1500.0;
        // This call itself does the counting: it sees the deadline reached, ends the wait and
        // raises the count, but still answers no. After the first time-out at 1500, sending is
        // allowed again at 1500 + 250 = 1750.
        EXPECT_FALSE (tracker.check (now, 250.0)) << "the deadline's own tick sends nothing";
        EXPECT_EQ (tracker.unansweredCount(), i);
        EXPECT_FALSE (tracker.isAwaiting());
        if (i < 3)
        {
            EXPECT_FALSE (tracker.check (now + 249.0, 250.0)) << "the back-off after a time-out";
            EXPECT_TRUE (tracker.check (now + 250.0, 250.0));
            EXPECT_FALSE (tracker.readsStopDue());
        }
    }
    // Stays true until the caller marks the stop as handled, so that the stop is acted on once.
    // Marking it does not lift the block on sending; only the reset below does that.
    EXPECT_TRUE (tracker.readsStopDue());
    tracker.markReadsStopped();
    EXPECT_FALSE (tracker.readsStopDue());
    EXPECT_FALSE (tracker.check (now + 10000.0, 250.0)) << "given up: nothing leaves until a reset";

    tracker.reset (now + 75.0);
    EXPECT_FALSE (tracker.hasGivenUp());
    EXPECT_FALSE (tracker.check (now + 74.0, 250.0));
    EXPECT_TRUE (tracker.check (now + 75.0, 250.0));
}

// One request times out and the next is answered, which sets the count back to 0, so only
// time-outs in a row add up to a stop.
TEST (RequestTracker, AnAnswerStartsTheCountAgain)
{
    RequestTracker tracker;
    tracker.await (0x0B, 1, 1, 1500.0);
    EXPECT_FALSE (tracker.check (1500.0, 250.0));
    tracker.await (0x0B, 1, 2, 3000.0);
    // The time given to release is when sending may resume, and it is inclusive: 2074 is still too
    // early and 2075 is allowed, well before the request's deadline of 3000.
    tracker.release (2075.0);
    EXPECT_EQ (tracker.unansweredCount(), 0);
    EXPECT_FALSE (tracker.awaits (0x0B));
    EXPECT_FALSE (tracker.check (2074.0, 250.0));
    EXPECT_TRUE (tracker.check (2075.0, 250.0));

    tracker.sent (2075.0);
    EXPECT_FALSE (tracker.gapElapsed (2124.0, 50.0));
    EXPECT_TRUE (tracker.gapElapsed (2125.0, 50.0));

    tracker.holdRequestsUntil (2700.0);
    EXPECT_TRUE (tracker.requestsHeld (2699.0));
    EXPECT_FALSE (tracker.requestsHeld (2700.0));
    // Asking about 2000, which lies before both 2700 and 5000, shows that releasing ends the hold
    // altogether and does not fall back to the earlier one.
    tracker.holdRequestsUntil (5000.0);
    tracker.releaseHold();
    EXPECT_FALSE (tracker.requestsHeld (2000.0));
}
