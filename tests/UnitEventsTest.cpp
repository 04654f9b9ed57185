/*
 * Runs UnitEvents against a real session state, request tracker, guard, activity state and text
 * store, with a hand-moved clock and a root that writes down its callbacks. A test seeds the state
 * or awaits a request, passes in a message through receive, then compares the state and the
 * recorded lines with what it expects. Since the lines keep call order, most checks fix the
 * sequence of effects as well as their content. Taking the lines empties the record, so each check
 * covers what happened since the one before.
 */
#include <gtest/gtest.h>

#include "editor/EngineActivity.h"
#include "editor/SessionState.h"
#include "editor/dispatch/UnitEvents.h"
#include "editor/link/LocalEdits.h"
#include "editor/link/RequestTracker.h"
#include "editor/soft/SoftRows.h"
#include "protocol/Clock.h"
#include "protocol/MidiReceiveQueue.h"
#include "protocol/PCM91SysEx.h"
#include "tests/sim/SimulatedUnit.h"

#include <algorithm>
#include <utility>
#include <vector>

// The received events on a PCM 91 session of their own: the gate, what each event changes and
// what the session hears of it, in order.

using namespace zelvano;

namespace
{
constexpr juce::uint8 product = 0x11; // PCM 91, device 0

// SoftRows needs a root of its own. Its callbacks do nothing, so whatever soft rows report stays
// out of the recorded sequence.
struct QuietSoftRoot : SoftRows::Root
{
    void softProfileChanged (const juce::String&) override {}
    void softRowSiblingFollows (const ParamDef&, int) override {}
    void settingsChanged() override {}
};

// Writes one line of text per callback, in the order of the calls, so a whole reaction can be
// compared with a list. Changing the wording of a line here means changing the expected lists
// below.
struct RecordingRoot : UnitEvents::Root
{
    std::vector<juce::String> told;
    // The text request the session says left last: key, raw, generation, tempo.
    bool programStored = true;

    void updateStatus (const juce::String& text) override { told.push_back ("status " + text); }
    void settingsChanged() override { told.push_back ("settings"); }
    void requestAnswered() override { told.push_back ("answered"); }
    void forgetQueuedTraffic() override { told.push_back ("forget traffic"); }
    // Activity and reason are written as their enum numbers, as in "end 1/2", so expected lines
    // have to be built from the same casts. The return value is false whatever is ended.
    bool endActivity (Activity which, ActivityEnd reason) override
    {
        told.push_back ("end " + juce::String ((int) which) + "/" + juce::String ((int) reason));
        return false;
    }
    // The answer comes from programStored; setting it to false leads UnitEvents down the path for
    // a program whose parameters are not held.
    bool showStoredProgram (int bank, int preset) override
    {
        told.push_back ("stored " + juce::String (bank) + "." + juce::String (preset));
        return programStored;
    }
    void programSelectionChanged() override { told.push_back ("selection"); }
    void valueReachesHost (const ParamDef& definition, int value) override
    {
        told.push_back ("host " + definition.name + " = " + juce::String (value));
    }
    void showReceivedValue (int kind, int type, int offset, int value) override
    {
        told.push_back ("show " + juce::String (kind) + " T" + juce::String (type) + " #" + juce::String (offset)
                        + " = " + juce::String (value));
    }
    void showReceivedTempoMode (int type, int offset, bool tempo) override
    {
        told.push_back ("tempo T" + juce::String (type) + " #" + juce::String (offset) + (tempo ? " on" : " off"));
    }
    void showReceivedText (int type, int offset, const juce::String& text) override
    {
        told.push_back ("text T" + juce::String (type) + " #" + juce::String (offset) + " " + text);
    }
    void showReceivedControlName (int offset, const juce::String& name) override
    {
        told.push_back ("name #" + juce::String (offset) + " " + name);
    }
    void displayContextsChanged (const PageContexts&) override { told.push_back ("contexts"); }
    void displayTextWanted (const ParamDef& definition) override { told.push_back ("want text " + definition.name); }
    void logConnection (const juce::String& text) override { told.push_back ("log " + text); }
    // The device byte and the time are left out of the line, so a test cannot check them through
    // it.
    void programDumpReceived (const pcm91::EffectDump& dump, juce::uint8, bool answered, double) override
    {
        told.push_back ("dump " + juce::String (dump.bank) + "." + juce::String (dump.preset)
                        + (answered ? " answered" : ""));
    }
    void parameterSpecReceived (const pcm91::ParameterSpec& spec, double) override
    {
        told.push_back ("spec " + spec.name);
    }

    // Hands over the lines and leaves the list empty. A second call straight after returns
    // nothing, so a test needing two checks on one reaction must keep the result.
    std::vector<juce::String> take() { return std::exchange (told, {}); }
};

// The rows share type 1 and a maximum of 99, so name and offset tell them apart, and their value
// is found under paramKey (1, offset).
ParamDef sysExRow (const char* name, int offset)
{
    ParamDef d;
    d.page = "Reverb";
    d.name = name;
    d.type = 1;
    d.offset = offset;
    d.max = 99;
    return d;
}

using Told = std::vector<juce::String>;

// GoogleTest builds a new fixture for each test, so values, requests and recorded lines do not
// carry over from one to the next.
class UnitEventsTest : public ::testing::Test
{
protected:
    // This body runs after the members are built, so events already exists when the model, the
    // rows and the values are filled in. The tests count on the starting values: Decay 10 and Size
    // 20, with no tempo flag for either.
    UnitEventsTest()
    {
        state.model = modelPCM91;
        state.deviceIdChoice = 1;
        state.definitions = std::vector<ParamDef>{ sysExRow ("Decay", 5), sysExRow ("Size", 6) };
        state.values[paramKey (1, 5)] = 10;
        state.values[paramKey (1, 6)] = 20;
    }

    // Stamps the message with the guard's present generation, so it counts as arriving after the
    // last send. A test of the generation check has to call process itself.
    void receive (const juce::MidiMessage& message) { events.process (message, guard.generation.load()); }
    juce::String status (const juce::String& text) const { return "status " + state.currentModelName() + text; }

    // Members are built in the order they are declared. state and softRoot must come before
    // softRows, and events must stay last because it is given all the others it works with.
    SessionState state;
    QuietSoftRoot softRoot;
    SoftRows softRows{ state, softRoot };
    RequestTracker requests;
    LocalEdits localEdits;
    pcm91::MidiDuplexGuard guard;
    ActivityState activity;
    DisplayTexts texts;
    // Time moves when a test advances it, so deadlines can be compared exactly.
    pcmIo::ManualClock clock;
    RecordingRoot root;
    UnitEvents events{ state, softRows, requests, localEdits, guard, activity, texts, clock, root };
};
} // namespace

TEST_F (UnitEventsTest, AMessageFromBeforeTheLastSendOrInsideTheEchoWindowChangesNothing)
{
    // One message serves all three attempts, so its final acceptance shows that the gate, not the
    // content, held it back before.
    const auto value = pcm91::makeParameterValue (product, 0, 1, 5, 40, false);

    events.process (value, guard.generation.load() + 1); // arrived before a send moved the generation on
    // The window is given by its end time, 100 ms from now. receive reads the generation after
    // this, so the window alone can stop the message.
    guard.raise (clock.nowMs() + 100.0);
    receive (value); // inside the echo window
    EXPECT_EQ (state.values[paramKey (1, 5)], 10);
    EXPECT_TRUE (root.take().empty());

    // This lands exactly on the end time, which shows that the window is already over at that
    // moment.
    clock.advance (100.0);
    receive (value);
    EXPECT_EQ (state.values[paramKey (1, 5)], 40);
    EXPECT_FALSE (root.take().empty());
}

TEST_F (UnitEventsTest, AValueChangedOnTheUnitIsShownHeardAndItsTextAskedFor)
{
    // Kept to tell whether the stored texts were dropped: clearing them moves this number on.
    const int generation = texts.generation();
    receive (pcm91::makeParameterValue (product, 0, 1, 5, 40, true));
    // The order is part of the check: tempo mode, value, host, text request, contexts, settings,
    // and the status line last.
    EXPECT_EQ (root.take(), (Told{ "tempo T1 #5 on", "show 0 T1 #5 = 40", "host Decay = 40", "want text Decay",
                                   "contexts", "settings", status (" parameter received: T1 #5 = 40") }));
    EXPECT_TRUE (state.tempoFlags[paramKey (1, 5)]);
    // Decay going from 10 to 40 leaves the other texts valid, so its own text is asked for and
    // nothing is put off.
    EXPECT_FALSE (events.isDisplayRefreshPending());
    EXPECT_EQ (texts.generation(), generation);

    // The same value and tempo mode again: nothing to tell.
    receive (pcm91::makeParameterValue (product, 0, 1, 5, 40, true));
    EXPECT_TRUE (root.take().empty());

    // A value that changes how the others read drops every text and asks for them all later.
    receive (pcm91::makeParameterValue (product, 0, 1, 6, 21, false));
    // There is no "want text Size" here, unlike for Decay: the pending refresh checked below
    // covers it.
    EXPECT_EQ (root.take(), (Told{ "tempo T1 #6 off", "show 0 T1 #6 = 21", "host Size = 21", "contexts", "settings",
                                   status (" parameter received: T1 #6 = 21") }));
    EXPECT_TRUE (events.isDisplayRefreshPending());
    EXPECT_NE (texts.generation(), generation);

    // An answer to the value asked for releases the request and asks no text.
    requests.await (pcm91::typeParameterValue, 1, 5, clock.nowMs() + 500.0);
    receive (pcm91::makeParameterValue (product, 0, 1, 5, 41, true));
    const auto told = root.take();
    // ASSERT stops the test here if nothing was told, because front() on an empty vector is
    // undefined.
    ASSERT_FALSE (told.empty());
    EXPECT_EQ (told.front(), "answered");
    EXPECT_EQ (std::count (told.begin(), told.end(), "want text Decay"), 0);

    // While a program is read, values are not taken.
    activity.begin (Activity::readBack);
    // The stored value stays at 41, from the reply before, instead of becoming 42.
    receive (pcm91::makeParameterValue (product, 0, 1, 5, 42, true));
    EXPECT_EQ (state.values[paramKey (1, 5)], 41);
}

TEST_F (UnitEventsTest, ATextIsTakenOnlyAsTheAnswerToTheRequestThatLeftLast)
{
    // The message is built from type, offset and text, without a raw value. Which value the text
    // belongs to must therefore be known from the moment the request was sent.
    const auto text = sim::SysExResponder::makeDisplayText (product, 0, 1, 5, "1.2 s");
    ParamDef decay = sysExRow ("Decay", 5);

    receive (text); // nobody asked
    EXPECT_TRUE (root.take().empty());

    // Asked for another value of it: released, but not kept.
    state.values[paramKey (1, 5)] = 11;
    requests.await (pcm91::typeParameterDisplay, 1, 5, clock.nowMs() + 500.0);
    events.displayRequestSent (paramKey (1, 5));
    state.values[paramKey (1, 5)] = 10;
    receive (text);
    EXPECT_EQ (root.take(), (Told{ "answered" }));
    EXPECT_FALSE (events.cachedDisplayText (decay).has_value());

    // Asked before the texts were cleared, or in another tempo mode: released, but not kept.
    requests.await (pcm91::typeParameterDisplay, 1, 5, clock.nowMs() + 500.0);
    events.displayRequestSent (paramKey (1, 5));
    // Clearing has to come between the request and the reply; the value is 10 throughout, so the
    // clearing is the one thing that makes the text stale.
    texts.clear();
    receive (text);
    EXPECT_EQ (root.take(), (Told{ "answered" }));
    requests.await (pcm91::typeParameterDisplay, 1, 5, clock.nowMs() + 500.0);
    events.displayRequestSent (paramKey (1, 5));
    // Set after the request was noted, so value and texts still match and the tempo mode alone
    // differs.
    state.tempoFlags[paramKey (1, 5)] = true;
    receive (text);
    EXPECT_EQ (root.take(), (Told{ "answered" }));
    state.tempoFlags.erase (paramKey (1, 5));

    // Asked for this value: kept, and the request is taken once.
    requests.await (pcm91::typeParameterDisplay, 1, 5, clock.nowMs() + 500.0);
    // Nothing changes between this call and the reply, so value 10, the tempo mode and the texts
    // are as they were when asked.
    events.displayRequestSent (paramKey (1, 5));
    receive (text);
    EXPECT_EQ (root.take(),
               (Told{ "answered", "log DISPLAY T1 #5 raw=10 text=1.2 s", "settings", "text T1 #5 1.2 s" }));
    EXPECT_EQ (events.cachedDisplayText (decay), std::optional<juce::String> ("1.2 s"));
    // A key of -1 means no text request is outstanding.
    EXPECT_EQ (events.pendingDisplayRequest().key, -1);

    // Held for the value it was read for only.
    state.values[paramKey (1, 5)] = 12;
    // The text was read for 10 and the row now holds 12, so the lookup gives nothing rather than
    // an outdated text.
    EXPECT_FALSE (events.cachedDisplayText (decay).has_value());
}

TEST_F (UnitEventsTest, AProgramChangedOnTheUnitDropsWhatWasUnderWayBeforeShowingIt)
{
    // A local edit with a second left to run, so that its absence at the end is due to the program
    // change and not to time.
    localEdits.sent (paramKey (1, 5), 33, clock.nowMs() + 1000.0);
    // The recorder writes activities and reasons as numbers, so the expected lines need the same
    // casts.
    const int specLoad = (int) Activity::specLoad, readBack = (int) Activity::readBack;
    const int superseded = (int) ActivityEnd::superseded;

    root.programStored = false;
    receive (sim::SysExResponder::makeProgramChanged (product, 0, 2, 7));
    // Queued traffic and the specification load go before the selection is announced. The
    // read-back ends after showStoredProgram has returned false, followed by the request for a
    // dump.
    EXPECT_EQ (
        root.take(),
        (Told{ "forget traffic", "end " + juce::String (specLoad) + "/" + juce::String (superseded), "selection",
               "stored 2.7", "settings", "end " + juce::String (readBack) + "/" + juce::String (superseded),
               "status Hardware preset received - send its current-effect dump to receive uncached parameters" }));
    EXPECT_EQ (state.bank, 2);
    EXPECT_EQ (state.preset, 7);
    EXPECT_TRUE (localEdits.empty());

    // The program already selected, or a sync in progress: nothing happens.
    receive (sim::SysExResponder::makeProgramChanged (product, 0, 2, 7));
    // Program 1.3 differs from the selected 2.7, so the running sync is what keeps it out. One
    // empty record then covers both messages.
    activity.begin (Activity::factorySync);
    receive (sim::SysExResponder::makeProgramChanged (product, 0, 1, 3));
    EXPECT_TRUE (root.take().empty());
    EXPECT_EQ (state.bank, 2);
}

TEST_F (UnitEventsTest, AFailureReplyToASpecificationRequestLetsTheLoadSettle)
{
    // The reply names a product and a device but no parameter, so its meaning depends on which
    // request is awaited.
    const auto failure = sim::SysExResponder::makeFailure (product, 0);

    receive (failure); // nothing awaited
    EXPECT_TRUE (root.take().empty());

    requests.await (pcm91::typeParameterSpec, 1, 5, clock.nowMs() + 500.0);
    receive (failure);
    EXPECT_EQ (root.take(), (Told{ "answered" }));
    // The test does not start this activity itself; handling the failure leaves it running, due to
    // settle 350 ms later.
    EXPECT_TRUE (activity.isRunning (Activity::specLoad));
    EXPECT_EQ (activity.specLoad.settleDeadlineMs, clock.nowMs() + 350.0);
}

TEST_F (UnitEventsTest, SpecificationsAndNamesGoWhereTheyBelong)
{
    // No request is awaited for the specification, so it is passed on without an "answered" line.
    // The name reply has one waiting for control 2, which is released before the name is shown.
    receive (sim::SysExResponder::makeSpec (product, 0, 1, 5, 0, "Row", "Decay", 99));
    requests.await (pcm91::typeCustomControlName, 2, 0, clock.nowMs() + 500.0);
    receive (sim::SysExResponder::makeCustomControlName (product, 0, 2, "Mix"));
    EXPECT_EQ (root.take(),
               (Told{ "spec Decay", "answered", "name #2 Mix", status (" Custom Control name received") }));
}
