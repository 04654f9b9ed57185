/*
 * Checks how the engine opens, closes and retries its MIDI ports, judged by its connection log,
 * its status texts and the state left behind. The fixture starts a session without ports, then
 * makes them present, so a test decides itself when to refresh the device lists and connect. An
 * attempt closes the old pair, opens the output, then the input, and schedules a first read half a
 * second later. Saved project settings take another path: a missing port starts timed retries,
 * which end in a connection or in a stop text. Time is simulated, which lets the tests compare due
 * times to the tick.
 */
#include "EngineFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
// The unit's ports were not there when the session started; they are now, and nothing is open yet.
class EngineConnection : public SessionTest
{
protected:
    EngineConnection() : SessionTest (zelvano::modelPCM91, false) {}

    void SetUp() override
    {
        SessionTest::SetUp();
        unit.setPortsPresent (true);
        // Three seconds with the ports present show that the engine does not open them by itself
        // here. Log and statuses are then emptied, so a test sees just the entries it caused.
        unit.step (3000);
        ASSERT_FALSE (engine->isInputOpen() || engine->isOutputOpen());
        engine->connectionLogFile().deleteFile();
        ui.statuses.clear();
    }

    // Leaves a connected engine with its first read over. The record of received messages is
    // cleared last, so what a test finds there was sent after this call.
    void connectAndSettle()
    {
        engine->refreshMidiDevices();
        engine->connect();
        ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
        settle();
        unit.received.clear();
    }

    // The log's entry texts, without their time stamps.
    juce::StringArray logTexts() const
    {
        juce::StringArray texts;
        // The time stamp holds no space, so the text after the first space is the whole entry;
        // trimming the end drops the carriage return.
        for (auto& line : logLines())
            texts.add (line.fromFirstOccurrenceOf (" ", false, false).trimEnd());
        return texts;
    }

    // The settings as a project would hold them, with identifier and name of both ports, so either
    // one can be used to find a port again.
    juce::ValueTree savedPorts() const
    {
        juce::ValueTree tree ("MIDI_SETTINGS");
        tree.setProperty ("inputId", sim::SimulatedUnit::inputId, nullptr);
        tree.setProperty ("inputName", sim::SimulatedUnit::inputName, nullptr);
        tree.setProperty ("outputId", sim::SimulatedUnit::outputId, nullptr);
        tree.setProperty ("outputName", sim::SimulatedUnit::outputName, nullptr);
        return tree;
    }
};
} // namespace

TEST_F (EngineConnection, ConnectOpensOutputThenInputAndLogsEachStep)
{
    engine->refreshMidiDevices();
    engine->connect();

    ASSERT_TRUE (engine->isInputOpen());
    ASSERT_TRUE (engine->isOutputOpen());
    // The clock does not move during the connect call, so the due time can be compared exactly.
    EXPECT_DOUBLE_EQ (engine->activityData().initialRead.dueMs, now() + 500.0);
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "DIRECT MIDI IN / OUT: OPEN - INITIALIZING");

    // The order matters: the output and its sender thread are ready before the input starts to
    // deliver. These eight entries are a full successful attempt, a number other tests here count
    // on.
    const juce::StringArray expected{ "CONNECT begin",
                                      "Opening OUT: Simulated PCM Out",
                                      "OUT opened; opening IN: Simulated PCM In",
                                      "Opening JUCE/CoreMIDI input",
                                      "IN opened",
                                      "Starting output thread",
                                      "Starting input",
                                      "Input started; delayed initial read scheduled" };
    EXPECT_EQ (logTexts(), expected);

    // 500 ms later the current program is asked for.
    unit.step (520);
    EXPECT_EQ (logTexts()[logTexts().size() - 1], "Queuing initial hardware read");
    EXPECT_TRUE (ui.statuses.contains ("DIRECT MIDI IN / OUT: OPEN - READING HARDWARE"));
    // Exactly one request: the first read must not be sent twice.
    EXPECT_EQ (unit.countReceived ([] (const juce::MidiMessage& m) { return isRequestFor (m, 0x02, 0x7F, 0x7F); }), 1);
}

TEST_F (EngineConnection, LogLinesCarryATimeStampAndEndInCrLf)
{
    engine->refreshMidiDevices();
    engine->connect();
    engine->connect(); // a second attempt appends

    juce::MemoryBlock raw;
    ASSERT_TRUE (engine->connectionLogFile().loadFileAsData (raw));
    // Makes sure that the three bytes examined next exist.
    ASSERT_GT (raw.getSize(), 3u);
    const auto* bytes = static_cast<const unsigned char*> (raw.getData());
    EXPECT_FALSE (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) << "no byte-order mark";

    const auto text = raw.toString();
    EXPECT_TRUE (text.endsWith ("\r\n"));
    // Equal counts together with the CR LF at the end catch a bare LF, which would make the second
    // number larger.
    EXPECT_EQ (text.retainCharacters ("\r").length(), text.retainCharacters ("\n").length()) << "every LF has its CR";

    const auto lines = logLines();
    // Two successful attempts of eight entries each; 8 would mean that the second had overwritten
    // the first.
    EXPECT_EQ (lines.size(), 16);
    int connects = 0;
    for (auto& line : lines)
    {
        const auto stamp = line.upToFirstOccurrenceOf (" ", false, false);
        // 2026-12-18T07:33:20.123+01:00 (or Z at zero offset)
        EXPECT_EQ (stamp[4], '-');
        EXPECT_EQ (stamp[10], 'T');
        EXPECT_EQ (stamp[19], '.');
        // Date and time take 19 characters and the milliseconds with their point 4, which makes
        // 23; a Z gives 24 and an offset such as +01:00 gives 29.
        EXPECT_TRUE (stamp.length() == 24 || stamp.length() == 29) << stamp;
        connects += line.endsWith ("CONNECT begin\r") || line.endsWith ("CONNECT begin") ? 1 : 0;
    }
    EXPECT_EQ (connects, 2);
}

TEST_F (EngineConnection, MissingSelectionFailsAndClosesWhatWasOpen)
{
    engine->refreshMidiDevices();
    engine->connect();
    ASSERT_TRUE (engine->isOutputOpen());

    // Index -1 stands for no selection. The pair opened above must be closed although the new
    // attempt never gets as far as opening a port.
    engine->selectOutputPort (-1);
    engine->connect();

    EXPECT_FALSE (engine->isInputOpen());
    EXPECT_FALSE (engine->isOutputOpen());
    const auto texts = logTexts();
    EXPECT_EQ (texts[texts.size() - 2], "CONNECT begin");
    EXPECT_EQ (texts[texts.size() - 1], "FAILED: select both input and output");
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "MIDI CONNECTION FAILED - select MIDI IN and OUT");
}

TEST_F (EngineConnection, BusyPortsLeaveNothingOpen)
{
    struct Case
    {
        bool inputBusy, outputBusy;
        const char* log;
        const char* status;
    };
    // The output is opened first, so with a busy input there is already an open output that the
    // failure has to close again. With a busy output the input is not tried.
    for (const auto& c : { Case{ true, false, "FAILED: input open returned null",
                                 "MIDI IN unavailable - free this port in Nuendo / other apps; see connection log" },
                           Case{ false, true, "FAILED: output open returned null",
                                 "MIDI OUT could not be opened - check whether another application owns the port" } })
    {
        SCOPED_TRACE (c.log);
        unit.setInputBusy (c.inputBusy);
        unit.setOutputBusy (c.outputBusy);
        engine->refreshMidiDevices();
        engine->connect();
        EXPECT_FALSE (engine->isInputOpen());
        EXPECT_FALSE (engine->isOutputOpen());
        EXPECT_EQ (logTexts()[logTexts().size() - 1], c.log);
        EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], c.status);
    }
}

// Each turn connects, brings the engine into one of the states, leaves a message in the receive
// queue and connects again. Everything tied to the old connection must be gone afterwards; the
// user's unconfirmed edit is the exception.
TEST_F (EngineConnection, ConnectStartsAfreshButKeepsPendingEdits)
{
    // What a connect finds: reads stopped by three time-outs, a sync, a read-back or a
    // specification load running, or an edit waiting for its read-backs in an echo window with a
    // refresh of every text due.
    enum class Before
    {
        readsStopped,
        factorySync,
        readBack,
        specLoad,
        edit
    };
    // Held by reference, so the wait conditions below see the values change as the unit steps.
    const auto& activity = engine->activityData();
    for (const auto before :
         { Before::readsStopped, Before::factorySync, Before::readBack, Before::specLoad, Before::edit })
    {
        SCOPED_TRACE ((int) before);
        // The turn before left the unit silent. It must answer again, or the first read of this
        // turn would not be completed.
        unit.setSilent (false);
        connectAndSettle();
        switch (before)
        {
        case Before::readsStopped:
            unit.setSilent (true);
            // Choosing the page already shown asks for it once more; on the silent unit the
            // requests run out until the tracker stops reading.
            engine->selectPage (engine->getPage());
            ASSERT_TRUE (unit.stepUntil ([&] { return engine->unitLink().tracker().haveReadsStopped(); }, 30000));
            break;
        case Before::factorySync:
            unit.setSilent (true);
            engine->startFactoryPresetSync();
            ASSERT_TRUE (unit.stepUntil ([&] { return engine->isRequestAwaited(); }, 5000));
            break;
        case Before::readBack:
            unit.setSilent (true);
            // Picks a program other than the current one, so 3 becomes 4 and any other number
            // becomes 3.
            engine->selectProgram (engine->getPreset() == 3 ? 4 : 3);
            // Waits until the read-back is past its first step with a request out, so the connect
            // interrupts it half way and a zero step afterwards proves a reset.
            ASSERT_TRUE (
                unit.stepUntil ([&] { return activity.readBack.step >= 2 && engine->isRequestAwaited(); }, 5000));
            break;
        case Before::specLoad:
            // The unit has to answer until the load has begun, because its reply is what names the
            // algorithm. Silencing it earlier would leave nothing to load, so silence comes after
            // the first wait.
            unit.current.algorithm = 21;
            engine->readHardwareSound();
            ASSERT_TRUE (unit.stepUntil ([&] { return activity.specLoad.algorithm == 21; }, 5000));
            unit.setSilent (true);
            ASSERT_TRUE (unit.stepUntil ([&] { return engine->isRequestAwaited(); }, 1000));
            break;
        case Before::edit:
            unit.setSilent (true);
            // With a silent unit the edit stays unconfirmed. The three assertions make sure that
            // the edit, its echo window and the due refresh really exist before the connect, so
            // the checks below cannot pass on an empty state.
            engine->sendParameter (makeDef ("Time A", "Size", 1, 1), 7);
            ASSERT_FALSE (engine->unitLink().localEdits().empty());
            ASSERT_GT (engine->getDuplexGuard().ignoreUntilMs.load(), now());
            ASSERT_TRUE (zelvano::EngineTestAccess::isDisplayRefreshPending (*engine));
            break;
        }
        zelvano::EngineTestAccess::queueMessage (*engine, pcm91::makeKeywordDump (0x11, 0, { { 1, 1, 1, 1 } }));
        // Read after the state has been set up, so a higher number later is the work of the
        // connect alone.
        const auto generation = engine->getDuplexGuard().generation.load();
        const bool editPending = !engine->unitLink().localEdits().empty();
        ASSERT_EQ (editPending, before == Before::edit);

        engine->connect();

        // An empty queue shows that the message put in above was dropped and not handled late.
        EXPECT_TRUE (queued().empty());
        EXPECT_EQ (engine->unitLink().tracker().unansweredCount(), 0);
        EXPECT_FALSE (engine->unitLink().tracker().haveReadsStopped());
        EXPECT_FALSE (engine->isRequestAwaited());
        EXPECT_FALSE (engine->isSyncing());
        EXPECT_EQ (activity.readBack.step, 0);
        EXPECT_EQ (activity.specLoad.algorithm, -1);
        EXPECT_FALSE (zelvano::EngineTestAccess::isDisplayRefreshPending (*engine));
        // Zero means that no echo window is open, so replies to the new first read are not held
        // back.
        EXPECT_EQ (engine->getDuplexGuard().ignoreUntilMs.load(), 0.0);
        EXPECT_GT (engine->getDuplexGuard().generation.load(), generation);
        // Compared with the state before, which checks both directions: the edit survives in its
        // own case, and no edit appears in the others.
        EXPECT_EQ (!engine->unitLink().localEdits().empty(), editPending) << "an edit is kept";
    }
}

TEST_F (EngineConnection, ReceivedMessagesFromBeforeTheConnectionAreGone)
{
    connectAndSettle();
    unit.sendToEditor (pcm91::makeParameterValue (0x11, 0, 1, 5, 77, false));
    // Delivery puts the value in the queue, but no engine tick has handled it yet. The connect
    // comes in between, and the 16 ms step after it would show the value if it were still there.
    unit.deliver(); // in the receive queue, not yet drained
    engine->connect();
    unit.step (16);
    // The key is the type in the high byte and the number in the low one: type 1, number 5 gives
    // 0x105.
    EXPECT_NE (engine->getValues().at (0x105), 77);
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM91 parameter received: T1 #5 = 77"));
}

TEST_F (EngineConnection, SavedPortMatching)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MidiDeviceInfo> extra;
        juce::String savedId, savedName;
        int expected; // index into the listed inputs, -1 none
    };
    // Shares its name with the unit's port but not its identifier, so the name alone cannot tell
    // them apart.
    const juce::MidiDeviceInfo twin ("Simulated PCM In", "twin-id");
    // Extra inputs are listed ahead of the unit's port. With the twin present the unit is
    // therefore index 1, and alone it is index 0. Two ports of the saved name with no matching
    // identifier give -1: no port is chosen rather than a doubtful one.
    const std::vector<Case> cases{
        { "identifier wins over a port of the same name",
          { twin },
          sim::SimulatedUnit::inputId,
          "Simulated PCM In",
          1 },
        { "gone identifier, one port of that name", {}, "old-id", "Simulated PCM In", 0 },
        { "gone identifier, two ports of that name", { twin }, "old-id", "Simulated PCM In", -1 },
        { "nothing saved selects the first", { juce::MidiDeviceInfo ("Other", "other") }, "", "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        unit.extraInputs = c.extra;
        // Clears the selection of the case before, which a refresh would otherwise carry over by
        // its name.
        engine->selectInputPort (-1);
        juce::ValueTree saved ("MIDI_SETTINGS");
        // A case without an identifier leaves the property out altogether, as in settings in which
        // no port was saved.
        if (c.savedId.isNotEmpty())
            saved.setProperty ("inputId", c.savedId, nullptr);
        if (c.savedName.isNotEmpty())
            saved.setProperty ("inputName", c.savedName, nullptr);
        engine->restoreMidiSettings (saved);
        engine->refreshMidiDevices();
        EXPECT_EQ (engine->getSelectedInputIndex(), c.expected);
    }
    EXPECT_EQ (ui.statuses[ui.statuses.size() - 1], "MIDI devices refreshed");
}

TEST_F (EngineConnection, RefreshKeepsTheShownPortByName)
{
    unit.extraInputs = { juce::MidiDeviceInfo ("Other", "other") };
    engine->refreshMidiDevices();
    // The extra port is at index 0, so the unit's is at 1. Once the extra one is gone the unit
    // moves to 0, and the selection must follow the port and not stay at the number.
    engine->selectInputPort (1); // the unit's port
    unit.extraInputs.clear();    // the list moves
    engine->refreshMidiDevices();
    EXPECT_EQ (engine->getSelectedInputIndex(), 0);
    EXPECT_EQ (engine->getInputDevices()[0].identifier, sim::SimulatedUnit::inputId);
}

TEST_F (EngineConnection, MissingProjectPortIsRetriedTwelveTimesASecondApart)
{
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedPorts());
    EXPECT_TRUE (ui.statuses.contains ("Saved MIDI port is unavailable - automatic reconnect pending"));

    // Twelve tries a second apart take about 12 seconds; the remaining 8 would show a thirteenth.
    unit.step (20000);

    juce::StringArray retries;
    for (auto& line : logLines())
        if (line.contains ("PROJECT auto-connect retry "))
            retries.add (line.fromFirstOccurrenceOf ("retry ", false, false).trim());
    juce::StringArray expected;
    for (int i = 1; i <= 12; ++i)
        expected.add (juce::String (i));
    EXPECT_EQ (retries, expected);
    EXPECT_EQ (ui.count ("Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry"),
               1);
    // A due time of zero means that no further try is planned.
    EXPECT_EQ (engine->unitLink().ports().reconnectDueAt(), 0.0);
}

TEST_F (EngineConnection, RetryIntervalIsOneSecond)
{
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedPorts());
    const double start = now();
    // Restoring the settings plans the first try one second ahead instead of trying again at once.
    EXPECT_DOUBLE_EQ (engine->unitLink().ports().reconnectDueAt(), start + 1000.0);
    unit.step (1000);
    EXPECT_EQ (engine->unitLink().ports().reconnectAttemptsMade(), 1);
    // A try runs on the first tick at or after its due time and the next is counted from there, so
    // the second may be planned up to one 8 ms tick late.
    EXPECT_NEAR (engine->unitLink().ports().reconnectDueAt(), start + 2000.0, 8.0);
}

TEST_F (EngineConnection, PortPluggedInBeforeTheLastRetryConnects)
{
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedPorts());
    // Tries fall near 1, 2, 3 and 4 seconds; the last may slip past the end of the step by its
    // tick delays, so at least three are asked for.
    unit.step (4000);
    EXPECT_GE (engine->unitLink().ports().reconnectAttemptsMade(), 3);

    unit.setPortsPresent (true);
    unit.step (1000);
    EXPECT_TRUE (engine->isInputOpen());
    EXPECT_TRUE (engine->isOutputOpen());
    // Success sets the count back, so a later loss of the port would have its full number of tries
    // again.
    EXPECT_EQ (engine->unitLink().ports().reconnectAttemptsMade(), 0);
    EXPECT_EQ (engine->unitLink().ports().reconnectDueAt(), 0.0);
}

TEST_F (EngineConnection, UnwritableLogFolderDropsEntriesSilently)
{
    const auto blocker = folder.getChildFile ("blocked");
    folder.createDirectory();
    blocker.replaceWithText ("a file where the folder should be");
    // The log folder would lie beneath a plain file, so it cannot be created. The engine gets a
    // usable data folder, which leaves the log as the one thing that fails; the connection must
    // open all the same.
    zelvano::EditorEngine blocked (unit, clock, folder.getChildFile ("db"), blocker.getChildFile ("logs"));
    blocked.refreshMidiDevices();
    blocked.connect();
    EXPECT_TRUE (blocked.isOutputOpen());
    EXPECT_FALSE (blocked.connectionLogFile().exists());
}

TEST_F (EngineConnection, InputCallbackFeedsTheLibraryEvenInsideTheEchoWindow)
{
    connectAndSettle();
    juce::Array<juce::MidiMessage> library;
    // The first hook gets the incoming messages; the other three are not needed here.
    engine->setUserLibraryHooks ({ [&] (const juce::MidiMessage& m) { library.add (m); }, nullptr, nullptr, nullptr });
    engine->sendParameter (makeDef ("Time A", "Decay", 1, 5), 3); // opens its echo window
    ASSERT_GT (engine->getDuplexGuard().ignoreUntilMs.load(), now());

    // Active sensing and clock are filtered out before the library sees them, so of the three
    // messages just the note arrives.
    engine->handleIncomingMidiMessage (nullptr, juce::MidiMessage (0xFE)); // active sensing
    engine->handleIncomingMidiMessage (nullptr, juce::MidiMessage::midiClock());
    engine->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

    ASSERT_EQ (library.size(), 1);
    EXPECT_TRUE (library[0].isNoteOn());
    // Two paths part in the callback: the library gets the note at once, while the echo window
    // keeps it from the engine's own handling.
    EXPECT_EQ (engine->getReceiveQueue().size(), 0u) << "the guard keeps it out of the receive queue";

    engine->readHardwareSound(); // starts afresh: the window closes
    engine->handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
    // One entry, and not two: the note held back earlier was dropped and is not delivered when the
    // window closes.
    EXPECT_EQ (engine->getReceiveQueue().size(), 1u);
}

// Every step of an attempt in the log, and after a failure no port object nor sender thread left.
TEST_F (EngineConnection, ExactLogSequencesAndWhatStaysOpen)
{
    struct Case
    {
        const char* what;
        bool inputBusy, outputBusy;
        juce::StringArray log;
        // One number serves for all three counts because an attempt leaves either a complete
        // connection or nothing.
        int open; // inputs, outputs and running sender threads left
    };
    const std::vector<Case> cases{
        { "success",
          false,
          false,
          { "CONNECT begin", "Opening OUT: Simulated PCM Out", "OUT opened; opening IN: Simulated PCM In",
            "Opening JUCE/CoreMIDI input", "IN opened", "Starting output thread", "Starting input",
            "Input started; delayed initial read scheduled" },
          1 },
        { "output busy",
          false,
          true,
          { "CONNECT begin", "Opening OUT: Simulated PCM Out", "FAILED: output open returned null" },
          0 },
        { "input busy",
          true,
          false,
          { "CONNECT begin", "Opening OUT: Simulated PCM Out", "OUT opened; opening IN: Simulated PCM In",
            "Opening JUCE/CoreMIDI input", "FAILED: input open returned null" },
          0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The flags of the case before must be lifted, or the pair that this case needs first
        // could not be opened.
        unit.setInputBusy (false);
        unit.setOutputBusy (false);
        engine->refreshMidiDevices();
        engine->connect(); // an open pair first: the attempt must close it
        ASSERT_EQ (unit.openOutputCount(), 1);

        unit.setInputBusy (c.inputBusy);
        unit.setOutputBusy (c.outputBusy);
        // Removes the entries of the preparing connect, so the log holds this attempt alone. The
        // deletion must succeed, as a leftover would spoil the exact comparison.
        ASSERT_TRUE (engine->connectionLogFile().deleteFile());
        engine->connect();

        EXPECT_EQ (logTexts(), c.log);
        EXPECT_EQ (unit.openInputCount(), c.open);
        EXPECT_EQ (unit.openOutputCount(), c.open);
        // Catches a sender thread that outlives its port, which the engine's own open flags would
        // not show.
        EXPECT_EQ (unit.runningSenderThreads(), c.open);
        EXPECT_EQ (engine->isInputOpen() && engine->isOutputOpen(), c.open == 1);
    }
}

// A device names itself: line breaks and control characters in its name cannot start a log line.
TEST_F (EngineConnection, PortNamesCannotForgeLogLines)
{
    // Text in the shape of a real entry. If the line break before it reached the log, a reader
    // could not tell it from a failure the engine had reported.
    const auto forged = juce::String ("2026-01-01T00:00:00.000Z FAILED: input open returned null");
    unit.extraOutputs = { juce::MidiDeviceInfo ("Evil\r\n" + forged, "evil-out") };
    // Line separators outside ASCII, which some viewers also treat as a line break; a filter for
    // CR and LF alone would let them through.
    const auto separators = juce::String::fromUTF8 ("\xe2\x80\xa8\xc2\x85"); // U+2028, NEL
    unit.extraInputs = { juce::MidiDeviceInfo ("Bad\tIn\x1b[2J" + separators + "Port\n", "evil-in") };
    engine->refreshMidiDevices();
    ASSERT_EQ (engine->getSelectedOutputIndex(), 0);
    ASSERT_EQ (engine->getSelectedInputIndex(), 0);
    engine->connect();
    ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());

    const auto texts = logTexts();
    // The usual eight entries of a successful attempt; a ninth would mean that a name had split
    // its line.
    ASSERT_EQ (texts.size(), 8) << texts.joinIntoString ("|");
    EXPECT_EQ (texts[1], "Opening OUT: Evil" + forged);
    // Tab, escape, both separators and the final line feed are taken out, while the printable rest
    // of the escape sequence, [2J, stays as harmless text.
    EXPECT_EQ (texts[2], "OUT opened; opening IN: BadIn[2JPort");
    for (auto& line : logLines())
        EXPECT_FALSE (line.trimEnd().containsAnyOf ("\t\x1b")) << line;
}

TEST_F (EngineConnection, RetriesLeaveOneSecondApartThenStopWithItsText)
{
    const juce::String stopText =
        "Project MIDI reconnect stopped - saved port unavailable or in use; press Connect to retry";
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedPorts());
    const double start = now();

    std::vector<double> attempts;
    double stoppedAt = -1.0;
    // Goes on in single 8 ms ticks, 2500 of them for 20 seconds, so that a try can be timed to its
    // tick by comparing the count before and after.
    for (int tick = 0; tick < 20000 / 8; ++tick)
    {
        const int before = engine->unitLink().ports().reconnectAttemptsMade();
        unit.step (8);
        if (engine->unitLink().ports().reconnectAttemptsMade() > before)
            attempts.push_back (now());
        // Notes just the first tick on which the text is there.
        if (stoppedAt < 0.0 && ui.count (stopText) > 0)
            stoppedAt = now();
    }

    ASSERT_EQ (attempts.size(), 12u);
    EXPECT_GE (attempts[0] - start, 1000.0);
    // The try may come up to one tick after its due time but not before it, hence the range from
    // 1000 to below 1008 ms. The same range holds between tries, because the next due time is
    // counted from the try itself.
    EXPECT_LT (attempts[0] - start, 1008.0);
    for (size_t i = 1; i < attempts.size(); ++i)
    {
        EXPECT_GE (attempts[i] - attempts[i - 1], 1000.0) << "attempt " << i + 1;
        EXPECT_LT (attempts[i] - attempts[i - 1], 1008.0) << "attempt " << i + 1;
    }
    // There is no extra second of waiting after the last failure: the same tick that makes the
    // twelfth try gives up.
    EXPECT_DOUBLE_EQ (stoppedAt, attempts.back()) << "the stop text comes with the 12th attempt";
    EXPECT_EQ (ui.count (stopText), 1);
}

// The port appears just before try k: that try connects, the count starts again, no stop text.
class EngineReconnectOnTry : public EngineConnection, public ::testing::WithParamInterface<int>
{
};

TEST_P (EngineReconnectOnTry, PortThatAppearsConnects)
{
    const int k = GetParam();
    unit.setPortsPresent (false);
    engine->restoreMidiSettings (savedPorts());
    // Stops right after try k - 1 has failed, so the port appears with a single interval left. For
    // k = 12 that is eleven tries, about 11 seconds, which fits in the 15 allowed.
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->unitLink().ports().reconnectAttemptsMade() == k - 1; }, 15000));

    unit.setPortsPresent (true);
    // One interval of 1000 ms plus two ticks of 8 ms: long enough for try k, too short for the one
    // after it.
    ASSERT_TRUE (unit.stepUntil ([&] { return engine->isInputOpen() && engine->isOutputOpen(); }, 1016));

    juce::StringArray retries;
    for (auto& text : logTexts())
        if (text.startsWith ("PROJECT auto-connect retry "))
            retries.add (text.fromLastOccurrenceOf (" ", false, false));
    juce::StringArray expected;
    for (int i = 1; i <= k; ++i)
        expected.add (juce::String (i));
    // The log must number the tries from 1 to k without a gap or a repeat, try k being the one
    // that connects.
    EXPECT_EQ (retries, expected);
    EXPECT_EQ (logTexts()[logTexts().size() - 1], "Input started; delayed initial read scheduled");

    // Two more seconds would show a retry that was still planned after the connection opened.
    unit.step (2000);
    EXPECT_EQ (engine->unitLink().ports().reconnectAttemptsMade(), 0);
    EXPECT_EQ (engine->unitLink().ports().reconnectDueAt(), 0.0);
    EXPECT_FALSE (ui.sawStatusStartingWith ("Project MIDI reconnect stopped"));
}

// The first two tries, one in the middle, and the twelfth, which is the last before the engine
// gives up and so the one where an error of one in the count would show.
INSTANTIATE_TEST_SUITE_P (Tries, EngineReconnectOnTry, ::testing::Values (1, 2, 6, 12));
