/*
 * Runs the parameter scan without MIDI hardware: requests land in a vector, replies come from
 * FakeUnit or are built by hand, and time moves only when a test advances the clock. A timerTick()
 * either sends the next request or gives up on the pending one, while handleIncoming() can finish
 * it in between. A scan starts with 387 requests: three system ones, then 128 specifications for
 * each of the types 0 to 2. Every parameter found adds one request for its display text, so the
 * total grows while the scan runs.
 */
#include <gtest/gtest.h>

#include "protocol/DiscoveryEngine.h"
#include "protocol/PCM91SysEx.h"
#include "ProtocolTestDumps.h"

using namespace zelvano;

using protocolTest::dataOf;
using protocolTest::sysEx;

namespace
{
// Reply fields have a fixed width, so text is cut or filled with spaces: "Decay" at width 12
// becomes five letters and seven spaces. head is a copy, so the caller's vector stays as it was.
std::vector<int> padded (std::vector<int> head, const juce::String& text, int width)
{
    for (int i = 0; i < width; ++i)
        head.push_back (i < text.length() ? (int) text[i] : ' ');
    return head;
}

// Builds a parameter specification as the unit would send it, with row and name in 12 characters
// each. The default 0x7F for both list numbers is what the CSV shows as -1.
juce::MidiMessage specReply (int type, int offset, const juce::String& row, const juce::String& name, int max,
                             int listId = 0x7F, int listIndex = 0x7F)
{
    auto d = padded (padded ({ 0x06, 0x11, 0x00, 0x16, type, offset, 0x01 }, row, 12), name, 12);
    // A MIDI data byte carries seven bits, so the maximum travels as four nibbles, lowest first:
    // 500 is 0x1F4 and goes out as 4, 15, 1, 0.
    for (int shift : { 0, 4, 8, 12 })
        d.push_back ((max >> shift) & 0x0F);
    d.push_back (listId);
    d.push_back (listIndex);
    return sysEx (d);
}

juce::MidiMessage displayReply (int type, int offset, const juce::String& text)
{
    return sysEx (padded ({ 0x06, 0x11, 0x00, 0x17, type, offset }, text, 20));
}

// A unit that knows a few parameters, answers their specifications and display texts, sends
// short replies for the system requests and nothing else.
struct FakeUnit
{
    struct Param
    {
        juce::String row, name, display;
        int max;
    };
    // Keyed by (type, offset), the same pair a request carries in its bytes 5 and 6.
    std::map<std::pair<int, int>, Param> params;
    bool answerSystemRequests = true;

    // A request is exactly 10 bytes with 0x7F at index 3 and the wanted type at index 4. An
    // unknown parameter gets no reply at all, not a failure reply, so the engine has to run into
    // its timeout.
    std::vector<juce::MidiMessage> answer (const juce::MidiMessage& request) const
    {
        const auto d = dataOf (request);
        if (d.size() != 10 || d[3] != 0x7F)
            return {};
        const int type = d[4], t = d[5], o = d[6];
        // Tested before the map lookup, because these requests name no parameter; the one for 0x24
        // even carries 0x7F where a parameter type would stand.
        if (type == 0x00 || type == 0x08 || type == 0x24)
            return answerSystemRequests ? std::vector<juce::MidiMessage>{ sysEx ({ 0x06, 0x11, d[2], type, 1, 2 }) }
                                        : std::vector<juce::MidiMessage>{};
        auto found = params.find ({ t, o });
        if (found == params.end())
            return {};
        if (type == 0x16)
            return { specReply (t, o, found->second.row, found->second.name, found->second.max) };
        if (type == 0x17)
            return { displayReply (t, o, found->second.display) };
        return {};
    }
};

struct DiscoveryTest : ::testing::Test
{
    void SetUp() override
    {
        engine.setCallbacks ([this] (const juce::MidiMessage& m) { sent.push_back (m); },
                             [this] (const juce::String& line) { logLines.push_back (line); },
                             [this]
                             {
                                 ++changes;
                                 // Checked at each change notice, so a count that overshoots for
                                 // just a moment in mid-scan is caught too.
                                 EXPECT_LE (engine.getFinished(), engine.getTotal());
                             });
    }

    // One 8 ms timer tick; the unit's replies to a request just sent arrive before the next tick.
    void tick (const FakeUnit* unit)
    {
        // The size before the tick tells whether this tick sent something. Without it the unit
        // would answer the last request again on every waiting tick.
        const auto before = sent.size();
        engine.timerTick();
        if (unit != nullptr && sent.size() > before)
            for (const auto& reply : unit->answer (sent.back()))
                engine.handleIncoming (reply);
        clock.advance (8.0);
    }

    void runToEnd (const FakeUnit* unit)
    {
        // The limit turns a stuck scan into a failed assertion instead of an endless loop. A
        // silent unit needs the most ticks: 23 steps of 8 ms make 184 ms, the first value over
        // 180, and the next tick sends again, so 387 requests take about 9300 ticks.
        for (int i = 0; i < 20000 && engine.isRunning(); ++i)
            tick (unit);
        ASSERT_FALSE (engine.isRunning());
    }

    // The (type wanted, a0, a1) of every request sent.
    std::vector<std::array<int, 3>> requestsSent() const
    {
        std::vector<std::array<int, 3>> out;
        for (const auto& m : sent)
        {
            const auto d = dataOf (m);
            out.push_back ({ d[4], d[5], d[6] });
        }
        return out;
    }

    int linesStartingWith (const juce::String& prefix) const
    {
        return (int) std::count_if (logLines.begin(), logLines.end(),
                                    [&prefix] (const juce::String& l) { return l.startsWith (prefix); });
    }

    pcmIo::ManualClock clock{ 10000.0 };
    DiscoveryEngine engine{ clock };
    std::vector<juce::MidiMessage> sent;
    std::vector<juce::String> logLines;
    int changes = 0;
};
} // namespace

TEST_F (DiscoveryTest, StartClampsDeviceAndSendsTheFixedRequestsFirst)
{
    engine.start (200);
    // 200 is above the highest ID and becomes 126, seen as 0x7E in the requests below; -3 becomes
    // 0 further down.
    EXPECT_EQ (engine.getDeviceId(), 126);
    EXPECT_EQ (engine.getTotal(), 387);
    ASSERT_FALSE (logLines.empty());
    EXPECT_EQ (logLines.front(), "SCAN START: one request at a time, Device ID 126");

    FakeUnit unit;
    for (int i = 0; i < 4; ++i)
        tick (&unit);
    ASSERT_EQ (sent.size(), 4u);
    EXPECT_EQ (dataOf (sent[0]), (std::vector<int>{ 0x06, 0x11, 0x7E, 0x7F, 0x00, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (dataOf (sent[1]), (std::vector<int>{ 0x06, 0x11, 0x7E, 0x7F, 0x08, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (dataOf (sent[2]), (std::vector<int>{ 0x06, 0x11, 0x7E, 0x7F, 0x24, 0x7F, 0, 0, 0, 0 }));
    EXPECT_EQ (dataOf (sent[3]), (std::vector<int>{ 0x06, 0x11, 0x7E, 0x7F, 0x16, 0, 0, 0, 0, 0 }));
    // Index 0 holds the SCAN START line, so the replies begin at 1.
    EXPECT_EQ (logLines[1], "RX documented response 0x0");
    EXPECT_EQ (logLines[2], "RX documented response 0x8");
    EXPECT_EQ (logLines[3], "RX documented response 0x24");

    // Restarts while the fourth request is still unanswered; the count of finished requests must
    // begin again at 0.
    engine.start (-3);
    EXPECT_EQ (engine.getDeviceId(), 0);
    EXPECT_EQ (engine.getFinished(), 0);
}

TEST_F (DiscoveryTest, SilentUnitTimesEveryRequestOut)
{
    engine.start (0);
    runToEnd (nullptr);
    EXPECT_EQ (sent.size(), 387u);
    EXPECT_EQ (linesStartingWith ("SKIP: "), 387);
    EXPECT_EQ (linesStartingWith ("SKIP: Parameter Specific T2 #127 (timeout)"), 1);
    EXPECT_EQ (logLines.back(), "SCAN COMPLETE. Parameters found: 0");
    // A timed-out request counts as finished, otherwise the progress could not reach 1.0 with a
    // silent unit.
    EXPECT_EQ (engine.getFinished(), 387);
    EXPECT_DOUBLE_EQ (engine.progress(), 1.0);
}

TEST_F (DiscoveryTest, TimeoutIsMoreThan180ms)
{
    engine.start (0);
    engine.timerTick();
    ASSERT_EQ (sent.size(), 1u);

    // Exactly 180 ms is still in time; the extra 0.001 ms below is what tips it over.
    clock.advance (180.0);
    engine.timerTick();
    EXPECT_EQ (linesStartingWith ("SKIP"), 0);
    EXPECT_EQ (engine.getFinished(), 0);

    clock.advance (0.001);
    engine.timerTick();
    EXPECT_EQ (logLines.back(), "SKIP: System Configuration (timeout)");
    EXPECT_EQ (sent.size(), 1u); // the next request leaves on the next tick
    engine.timerTick();
    EXPECT_EQ (sent.size(), 2u);
}

TEST_F (DiscoveryTest, FoundParameterIsFollowedByItsDisplayRequest)
{
    FakeUnit unit;
    unit.params[{ 1, 5 }] = { "Reverb", "Decay", "2.4 s", 255 };
    engine.start (0);
    runToEnd (&unit);

    const auto requests = requestsSent();
    const auto at = std::find (requests.begin(), requests.end(), std::array<int, 3>{ 0x16, 1, 5 });
    ASSERT_NE (at, requests.end());
    // Both entries after the match are read below, so they must exist first.
    ASSERT_LT (at + 2, requests.end());
    EXPECT_EQ (*(at + 1), (std::array<int, 3>{ 0x17, 1, 5 }));
    EXPECT_EQ (*(at + 2), (std::array<int, 3>{ 0x16, 1, 6 }));

    EXPECT_EQ (linesStartingWith ("FOUND T1 #5 [Reverb] Decay max=255"), 1);
    EXPECT_EQ (linesStartingWith ("DISPLAY T1 #5 = 2.4 s"), 1);
    EXPECT_EQ (linesStartingWith ("SKIP: Parameter Display"), 0);
    EXPECT_EQ (logLines.back(), "SCAN COMPLETE. Parameters found: 1");
    // Results are keyed by type times 256 plus offset, so T1 #5 is 261.
    ASSERT_EQ (engine.getResults().count (256 + 5), 1u);
    EXPECT_EQ (engine.getResults().at (256 + 5).current_display, "2.4 s");
}

TEST_F (DiscoveryTest, ProgressCountsAddedDisplayRequests)
{
    FakeUnit unit;
    for (int o = 0; o < 128; ++o)
        unit.params[{ 0, o }] = { "Row", "P" + juce::String (o), "v", 100 };
    engine.start (0);
    runToEnd (&unit);

    // All 128 parameters of type 0 are found and each adds a display request: 387 + 128 = 515.
    EXPECT_EQ (engine.getTotal(), 387 + 128);
    EXPECT_EQ (engine.getFinished(), engine.getTotal());
    EXPECT_DOUBLE_EQ (engine.progress(), 1.0);
    EXPECT_EQ (engine.getResults().size(), 128u);
    EXPECT_GT (changes, 0);
}

TEST_F (DiscoveryTest, FailureReplySkipsTheRequest)
{
    engine.start (0);
    engine.timerTick();
    engine.handleIncoming (sysEx ({ 0x06, 0x11, 0x00, 0x7C, 0x00 }));
    EXPECT_EQ (logLines.back(), "SKIP: System Configuration (device failure response 0x7C)");
    // A failure reply finishes the request at once, without waiting for the timeout.
    EXPECT_EQ (engine.getFinished(), 1);
}

TEST_F (DiscoveryTest, LateReplyDoesNotAnswerTheCurrentRequest)
{
    engine.start (0);
    // Skip ahead to the request for T1 #5 and let it time out.
    while (requestsSent().empty() || requestsSent().back() != std::array<int, 3>{ 0x16, 1, 5 })
    {
        // Each pass sends one request and then moves 181 ms on, past the 180 ms limit, so the
        // second tick drops it and the next pass can send again.
        engine.timerTick();
        clock.advance (181.0);
        engine.timerTick();
    }
    clock.advance (181.0);
    engine.timerTick();
    ASSERT_EQ (logLines.back(), "SKIP: Parameter Specific T1 #5 (timeout)");
    engine.timerTick();
    ASSERT_EQ (requestsSent().back(), (std::array<int, 3>{ 0x16, 1, 6 }));
    const int finishedBefore = engine.getFinished();

    // The answer to T1 #5 turns up now: it is kept, T1 #6 still waits for its own answer.
    engine.handleIncoming (specReply (1, 5, "Reverb", "Decay", 99));
    // A late specification is stored by the address it carries, but it must not finish the pending
    // request, or the scan would run one reply out of step from here on.
    EXPECT_EQ (engine.getResults().count (256 + 5), 1u);
    EXPECT_EQ (engine.getFinished(), finishedBefore);
    engine.handleIncoming (displayReply (1, 5, "late text"));
    EXPECT_EQ (engine.getFinished(), finishedBefore);
    EXPECT_EQ (engine.getResults().at (256 + 5).current_display, "late text");
    // The tick must send nothing, which shows that T1 #6 is still pending after both late replies.
    const auto sentBefore = sent.size();
    engine.timerTick();
    EXPECT_EQ (sent.size(), sentBefore);

    // T1 #6's own answer releases it; the display request for T1 #5 goes next.
    engine.handleIncoming (specReply (1, 6, "Reverb", "Size", 10));
    EXPECT_EQ (engine.getFinished(), finishedBefore + 1);
    // The display request for the parameter just found goes out before the one left over from the
    // late reply: first T1 #6, then T1 #5, although a text for #5 has already arrived.
    engine.timerTick();
    EXPECT_EQ (requestsSent().back(), (std::array<int, 3>{ 0x17, 1, 6 }));
    engine.handleIncoming (displayReply (1, 6, "10"));
    engine.timerTick();
    EXPECT_EQ (requestsSent().back(), (std::array<int, 3>{ 0x17, 1, 5 }));
    EXPECT_LE (engine.getFinished(), engine.getTotal());
}

TEST_F (DiscoveryTest, ShortReplyIsNotADocumentedResponse)
{
    engine.start (0);
    for (int i = 0; i < 3; ++i)
    {
        engine.timerTick();
        // Echoes the type just asked for but stops after four bytes, with no data behind it. Such
        // a reply still finishes the request, as the count of 4 at the end includes these three.
        engine.handleIncoming (sysEx ({ 0x06, 0x11, 0x00, dataOf (sent.back())[4] }));
    }
    engine.timerTick();
    ASSERT_EQ (requestsSent().back(), (std::array<int, 3>{ 0x16, 0, 0 }));
    // Right type and address, but only nine bytes, so row, name and maximum are cut off. Nothing
    // may be stored from it.
    engine.handleIncoming (sysEx ({ 0x06, 0x11, 0x00, 0x16, 0, 0, 1, 'A', 'B' }));

    EXPECT_EQ (logLines.back(), "SKIP: Parameter Specific T0 #0 (reply too short to parse)");
    EXPECT_EQ (linesStartingWith ("RX documented response 0x16"), 0);
    EXPECT_TRUE (engine.getResults().empty());
    EXPECT_EQ (engine.getFinished(), 4);
}

TEST_F (DiscoveryTest, UnrelatedMessagesAndStop)
{
    engine.start (0);
    engine.timerTick();
    engine.handleIncoming (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    engine.handleIncoming (sysEx ({ 0x06, 0x11, 0x00, 0x08 })); // not the type asked for
    // Neither a note nor a reply of another type touches the pending request.
    EXPECT_EQ (engine.getFinished(), 0);

    engine.stop();
    EXPECT_FALSE (engine.isRunning());
    // Stopping does not count the pending request as finished, and from here on both ticks and
    // replies have no effect.
    EXPECT_EQ (engine.getFinished(), 0);
    const auto sentBefore = sent.size();
    engine.timerTick();
    EXPECT_EQ (sent.size(), sentBefore);
    engine.handleIncoming (specReply (0, 1, "R", "N", 1));
    EXPECT_TRUE (engine.getResults().empty());
}

TEST_F (DiscoveryTest, CsvQuotesTextAndKeepsKeyOrder)
{
    FakeUnit unit;
    // The texts are chosen for the CSV rules. Quotes inside a field are doubled, and a text
    // starting with =, +, - or @ gets an apostrophe in front, since a spreadsheet would take it
    // for a formula.
    unit.params[{ 2, 0 }] = { "Delay", "Time", "-12 dB", 500 };
    unit.params[{ 0, 7 }] = { "Mix", "Say \"hi\"", "=1+2", 100 };
    unit.params[{ 1, 3 }] = { "@Row", "+Name", "a,b", 7 };
    engine.start (0);
    runToEnd (&unit);
    engine.handleIncoming (specReply (1, 4, "", "", 0, 3, 0)); // after the scan: ignored

    // Rows come sorted by type and then offset, and the reply for T1 #4 that came after the scan
    // has no row.
    EXPECT_EQ (engine.makeCSV(), "type,offset,row,name,max_value,flags,dest_list_id,dest_list_index,current_display\n"
                                 "0,7,\"Mix\",\"Say \"\"hi\"\"\",100,1,-1,-1,\"'=1+2\"\n"
                                 "1,3,\"'@Row\",\"'+Name\",7,1,-1,-1,\"a,b\"\n"
                                 "2,0,\"Delay\",\"Time\",500,1,-1,-1,\"'-12 dB\"\n");
}

TEST (DiscoveryCsv, EmptyResultsGiveTheHeaderOnly)
{
    pcmIo::ManualClock clock;
    DiscoveryEngine engine (clock);
    EXPECT_EQ (engine.makeCSV(), "type,offset,row,name,max_value,flags,dest_list_id,dest_list_index,current_display\n");
    engine.timerTick(); // idle and without callbacks: nothing happens
    EXPECT_FALSE (engine.isRunning());
}
