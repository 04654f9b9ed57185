/*
 * Drives ListLearner through parameter-list loads with a hand-moved clock, a simulated unit and a
 * root that records its calls as strings. The fixture's learner, parameter reads and tests share
 * one set of state, activity, queue and request tracker, so a test prepares a load, feeds answers
 * in and reads the outcome from the same objects. A full load runs from begin, through a step that
 * queues the requests and handleParameterSpec for the answers, to a step after the settling time.
 * Some tests enter midway by setting the load's algorithm themselves or calling finishLoad
 * directly.
 */
#include "editor/specload/ListLearner.h"
#include "model/PCM90Parameters.h"
#include "sim/SimulatedUnit.h"

#include <gtest/gtest.h>

using namespace zelvano;

namespace
{
struct NoInput : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};

// What the parts told the root, in order. An ended load leaves the activity, as the engine's
// endActivity does.
struct RecordingRoot : ListLearner::Root, ParameterReads::Root
{
    explicit RecordingRoot (ActivityState& a) : activity (a) {}

    void updateStatus (const juce::String& text) override { calls.add ("status: " + text); }
    void endListLoad (ActivityEnd reason) override
    {
        // Any reason other than completed is recorded as superseded.
        calls.add (reason == ActivityEnd::completed ? "end: completed" : "end: superseded");
        // The tests' isRunning checks after a load rely on this removal, since the recorder stands
        // in for the engine here.
        activity.remove (Activity::specLoad);
    }
    void saveLearntList() override { calls.add ("save"); }
    void parameterListReplaced() override { calls.add ("list replaced"); }
    void readCurrentProgram() override { calls.add ("read program"); }
    void wholeReadStarted() override { calls.add ("whole read"); }

    ActivityState& activity;
    juce::StringArray calls;
};

// A PCM 91 on algorithm 15, which it has no table for, with both ports open.
class ListLearnerTest : public ::testing::Test
{
protected:
    ListLearnerTest()
    {
        ports.refresh ({}, {});
        // The ports are refreshed before opening, and a failure here is recorded without stopping
        // the constructor.
        EXPECT_EQ (ports.open (input), UnitPorts::Opened::both);
        state.algorithm = 15;
    }
    ~ListLearnerTest() override { folder.deleteRecursively(); }

    // The tick sends a load that has come due.
    void startLoad()
    {
        // The due time equals the present, so the single step below already finds the load due
        // without the clock moving.
        activity.begin (Activity::specLoad);
        activity.specLoad.dueMs = clock.nowMs();
        learner.step (clock.nowMs());
    }

    // The unit answers one specification; awaited says whether it was the request awaited.
    void answer (int type, int offset, const juce::String& name, int max, bool awaited = true)
    {
        // Registers the matching request just before its answer, with a timeout one second ahead.
        // With awaited false the tracker is left as the test set it.
        if (awaited)
            requests.await (pcm91::typeParameterSpec, type, offset, clock.nowMs() + 1000.0);
        pcm91::ParameterSpec spec;
        spec.type = type;
        spec.offset = offset;
        spec.row = "Reverb";
        spec.name = name;
        spec.max_value = max;
        learner.handleParameterSpec (spec, clock.nowMs());
    }

    // The queued specification requests as type x 256 + offset, front first.
    std::vector<int> queuedSpecRequests() const
    {
        std::vector<int> keys;
        // Other kinds of message in the queue are skipped, so the result keeps only the order of
        // the specification requests. Type 2 offset 3, for example, becomes 2 x 256 + 3 = 0x203.
        for (const auto& entry : outgoing)
            if (entry.kind == OutgoingMessage::Kind::request && entry.what == pcm91::typeParameterSpec)
                keys.push_back (paramKey (entry.first, entry.second));
        return keys;
    }

    // Members are built in declaration order, and later ones take references to earlier ones: the
    // unit needs the clock, the ports need the unit and folder, the reads need the root, and the
    // learner needs the reads. Reordering them would hand out references to objects not yet built.
    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit{ clock };
    // A fresh identifier in the name keeps runs from sharing logs or learnt lists. The destructor
    // deletes the folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zelvano-learner-" + juce::Uuid().toString());
    UnitPorts ports{ unit, folder.getChildFile ("log") };
    NoInput input;
    SessionState state;
    ActivityState activity;
    OutgoingQueue outgoing;
    RequestTracker requests;
    ProgramStore programs{ folder.getChildFile ("database") };
    RecordingRoot root{ activity };
    ParameterReads reads{ state, activity, ports, outgoing, requests, clock, root };
    ListLearner learner{ state, activity, ports, outgoing, requests, programs, reads, clock, root };
};
} // namespace

TEST_F (ListLearnerTest, SettledAnswersBecomeTheLearntListAndTheRootHearsItInOrder)
{
    startLoad();
    const auto asked = queuedSpecRequests();
    // Type 1 is asked for at offsets 0 to 85, which gives 86 requests ending at 0x155, then type 2
    // from offset 0. The assertion stops the test before a shorter vector is indexed.
    ASSERT_EQ (asked.size(), 86u + (size_t) pcm91::type2Count);
    EXPECT_EQ (asked.front(), 0x100);
    EXPECT_EQ (asked[85], 0x155);
    EXPECT_EQ (asked.back(), 0x200 + pcm91::type2Count - 1);
    EXPECT_EQ (activity.specLoad.algorithm, 15);

    outgoing.clear(); // the send loop handed them to the unit
    // The type 2 answer arrives first on purpose: key 0x203 must still end up behind 0x100 in the
    // finished list.
    answer (2, 3, "Delay Time", 500);
    answer (1, 0, "Decay", 255);

    // Not before the answers have settled, nor while a specification is still awaited.
    clock.advance (349.0);
    // Both answers came at 10000 ms, so they settle at 10350. This step runs at 10349 and must do
    // nothing; the next runs at 10350 and is held back only by the awaited request.
    learner.step (clock.nowMs());
    clock.advance (1.0);
    requests.await (pcm91::typeParameterSpec, 1, 9, clock.nowMs() + 1000.0);
    learner.step (clock.nowMs());
    EXPECT_TRUE (root.calls.isEmpty());
    EXPECT_TRUE (activity.isRunning (Activity::specLoad));

    requests.release (clock.nowMs());
    learner.step (clock.nowMs());

    // Joining the calls checks their order and also that nothing else, such as a program read, was
    // reported.
    EXPECT_EQ (root.calls.joinIntoString (" | "),
               "end: completed | save | list replaced | whole read | status: Preset parameters loaded from PCM91");
    EXPECT_FALSE (activity.isRunning (Activity::specLoad));
    EXPECT_EQ (activity.specLoad.algorithm, -1);

    // Key order, then the rows every program of the model has.
    const auto& definitions = state.definitions.all();
    const auto others = nonAlgorithmRowsForModel (modelPCM91);
    ASSERT_EQ (definitions.size(), 2u + others.size());
    EXPECT_EQ (definitions[0].name, "Decay");
    EXPECT_EQ (definitions[1].name, "Delay Time");
    EXPECT_EQ (definitions[1].type, 2);
    EXPECT_EQ (definitions[1].offset, 3);
    EXPECT_EQ (definitions[1].max, 500);
    EXPECT_EQ (definitions.back().name, others.back().name);
    ASSERT_NE (programs.learnt (15), nullptr);
    // The store keeps just the two learnt rows, while the definitions in use also carry the
    // model's common rows.
    EXPECT_EQ (programs.learnt (15)->size(), 2u);

    // The texts of the learnt rows are asked for.
    int displayRequests = 0;
    for (const auto& entry : outgoing)
        displayRequests += entry.kind == OutgoingMessage::Kind::request && entry.what == pcm91::typeParameterDisplay;
    EXPECT_EQ (displayRequests, 2);
}

TEST_F (ListLearnerTest, OnlyAnAwaitedUsableSpecificationOfTheAlgorithmBeingLearntIsKept)
{
    struct Case
    {
        const char* what;
        bool awaited;
        int loadAlgorithm;
        const char* name;
        int max;
        bool kept;
    };
    const Case cases[] = {
        { "awaited, usable", true, 15, "Decay", 255, true },
        { "not the request awaited", false, 15, "Decay", 255, false },
        { "for another algorithm", true, 16, "Decay", 255, false },
        { "hidden name", true, 15, "?Decay", 255, false },
        { "no name", true, 15, "", 255, false },
        { "no range", true, 15, "Decay", 0, false },
    };
    for (const auto& c : cases)
    {
        // Assigning in place clears the answers and deadline of the previous case while the root's
        // reference to this object stays valid.
        activity = {};
        activity.begin (Activity::specLoad);
        activity.specLoad.algorithm = c.loadAlgorithm;
        // Leaves nothing awaited, which is what the case with awaited false depends on.
        requests.release (0.0);

        answer (1, 7, c.name, c.max, c.awaited);

        // An awaited answer frees the tracker whatever it holds.
        EXPECT_EQ (requests.isAwaiting(), false) << c.what;
        // Type 1 offset 7 has the key 256 + 7 = 0x107.
        EXPECT_EQ (activity.specLoad.received.count (0x107), c.kept ? 1u : 0u) << c.what;
        // Only a kept answer moves the settling deadline, to 350 ms from now; a rejected one
        // leaves it at zero.
        EXPECT_DOUBLE_EQ (activity.specLoad.settleDeadlineMs, c.kept ? clock.nowMs() + 350.0 : 0.0) << c.what;
        if (c.kept)
        {
            const auto& kept = activity.specLoad.received.at (0x107);
            EXPECT_EQ (kept.name, c.name);
            EXPECT_EQ (kept.max, c.max);
            EXPECT_EQ (kept.page, state.pageForParameter ("Reverb", c.name));
        }
    }
}

// Such a load queues no request and reports only its completed end, with no save and no list
// replacement.
TEST_F (ListLearnerTest, ALoadThatComesDueForAListItNeedNotLearnEndsAtOnce)
{
    struct Case
    {
        const char* what;
        int model;
        int algorithm;
    };
    const Case cases[] = {
        { "PCM 91 built-in", modelPCM91, 14 },
        { "PCM 90 built-in", modelPCM90, 4 },
        { "unknown algorithm", modelPCM91, -1 },
        { "PCM 70", modelPCM70, 20 },
    };
    for (const auto& c : cases)
    {
        activity = {};
        root.calls.clear();
        state.model = c.model;
        state.algorithm = c.algorithm;

        startLoad();

        EXPECT_TRUE (outgoing.empty()) << c.what;
        EXPECT_EQ (root.calls.joinIntoString (" | "), "end: completed") << c.what;
        EXPECT_FALSE (activity.isRunning (Activity::specLoad)) << c.what;
    }
}

// The load is for algorithm 16 while the fixture's state stays on 15, so the end is superseded,
// the list in use is untouched, nothing is stored for 16 and the received answers are dropped.
TEST_F (ListLearnerTest, FinishingTakesNothingThatArrivedForAnotherAlgorithm)
{
    activity.begin (Activity::specLoad);
    activity.specLoad.algorithm = 16;
    activity.specLoad.received[0x100] = ParamDef();
    state.definitions = { ParamDef() };

    learner.finishLoad();

    EXPECT_EQ (root.calls.joinIntoString (" | "), "end: superseded");
    EXPECT_EQ (state.definitions.size(), 1u);
    EXPECT_EQ (programs.learnt (16), nullptr);
    EXPECT_TRUE (activity.specLoad.received.empty());
}

// No answers are needed here: the list comes from the built-in table and is put in the program
// store, yet the root is not asked to save.
TEST_F (ListLearnerTest, APcm90FinishingOnAlgorithmZeroTakesItsBuiltInListAndSavesNothing)
{
    state.model = modelPCM90;
    state.algorithm = 0;
    activity.begin (Activity::specLoad);
    activity.specLoad.algorithm = 0;

    learner.finishLoad();

    EXPECT_EQ (root.calls.joinIntoString (" | "), "end: completed | list replaced | whole read");
    EXPECT_EQ (state.definitions.size(), makeRandomHallParameters().size());
    ASSERT_NE (programs.learnt (0), nullptr);
    EXPECT_FALSE (state.pages.isEmpty());
}
