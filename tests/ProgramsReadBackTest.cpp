/*
 * Drives the editor engine against a simulated unit and checks what recalling, dumping and
 * resending a program send, show and store. The usual path is setup of the database and the unit,
 * connection, a command on the engine, a look at its queue, then time stepped until the read-back
 * ends. A recall shows a stored copy at once where there is one, and a dump read back later
 * replaces it in the values, in memory and on disk. Database setup comes before the selection
 * because it reloads the model and resets selection and values. Times are compared in milliseconds
 * of the fixture's clock.
 */
#include "ProgramsFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace programstest;

namespace
{
// Expected once a unit that answers with refusals has been asked four times without a dump coming
// back. A unit that answers nothing at all leads to the next text instead, so the tests can tell
// the two endings apart.
const juce::String readBackFailure = "Preset recalled, but no parameter dump was received - check MIDI OUT from PCM91 "
                                     "and SysEx receive/transmit settings";
const juce::String readsStopped = "MIDI reads stopped after three unanswered requests - check PCM MIDI OUT, then "
                                  "Connect or Resend";

// Keeps EngineTest's default model, which the expected texts show to be the PCM91. The aliases
// below choose another model through ModelTest's constructor.
class ProgramsRecall : public EngineTest
{
};

using ProgramsRecallPcm70 = ModelTest<zelvano::modelPCM70>;
using ProgramsResendPcm90 = ModelTest<zelvano::modelPCM90>;
} // namespace

// Follows one recall from the stored copy to the program read back. The two sources differ on
// purpose: the stored copy holds 199 at 0x100, while seed 3 gives 3 * 7 + 0 = 21, so each check
// shows which one is in the rows.
TEST_F (ProgramsRecall, ShowsTheStoredCopyThenReadsTheProgramBackAndStoresIt)
{
    // Must precede the selection, since it reloads the model and would undo it. Key 57 stands for
    // bank 1, preset 7: 1 * 50 + 7.
    storeInDatabase (*engine, { { 57, makeStoredDump (2, "Stale", 199) } });
    connectQuietly();
    unit.storedPrograms[1 * 50 + 7] = makeProgram (2, "Gold Plate", 3);
    engine->selectBank (1);

    const double start = now();
    engine->selectProgram (7);

    // The stored copy is shown at once, and the recall is the one thing queued.
    EXPECT_EQ (engine->getValues().at (0x100), 199);
    // The dump request must not be queued yet: it is due only after the wait that is checked
    // below.
    ASSERT_EQ (queued().size(), 1u);
    EXPECT_TRUE (isRecall (queued().front(), 1, 7));
    EXPECT_EQ (ui.statuses.strings.getLast(), "Preset recall sent: PCM91 P1 / 07");
    // Step 1 is the state after the recall and before the first request. It becomes 2 when that
    // request is refused, as the PCM90 resend test shows.
    EXPECT_EQ (engine->activityData().readBack.step, 1);

    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 20000.0));
    const auto requests = requestsFor (unit, 0x02);
    ASSERT_EQ (requests.size(), 1u);
    // 0x7F, 0x7F in place of a bank and preset asks for the edit buffer, where the recalled
    // program now sits.
    EXPECT_TRUE (isRequestFor (requests[0].message, 0x02, 0x7F, 0x7F));
    EXPECT_GE (requests[0].timeMs, start + 1200.0);

    const auto& program = unit.storedPrograms[57];
    // With seed 3 the twenty values run from 21 at 0x100 to 40 at 0x113, so the 199 of the stored
    // copy has to be gone.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (engine->getValues().at (0x100 + i), program.values.at (0x100 + i)) << i;
    EXPECT_EQ (engine->getValues().at (0x203), program.values.at (0x203));
    EXPECT_TRUE (engine->getTempoFlags().at (0x102));
    EXPECT_EQ (engine->getAlgorithm(), 2);
    EXPECT_FALSE (engine->getDefinitions().empty());

    // The request named the edit buffer, not an address, yet the dump has to be filed under the
    // recalled bank and preset.
    ASSERT_EQ (engine->getPresetDatabase().count (57), 1u);
    EXPECT_EQ (engine->getPresetDatabase().at (57).name, "Gold Plate");
    EXPECT_EQ (engine->getPresetDatabase().at (57).bank, 1);
    EXPECT_EQ (engine->getPresetDatabase().at (57).preset, 7);
    // presetsOnDisk first waits for the writer thread, so this sees the finished save and not the
    // older "Stale" entry.
    EXPECT_EQ (presetsOnDisk (*engine).at (57).name, "Gold Plate");
    EXPECT_EQ (ui.count ("Preset parameters received from PCM91"), 1);
}

// A refusal counts as an answer, so the engine goes on to a fourth request. Requests fall at about
// 1200, 7200, 13200 and 19200 ms after the recall, and the failure is reported at about 25200 ms.
TEST_F (ProgramsRecall, FailureRepliesGetThreeEditBufferRequestsAndOneForTheStoredProgram)
{
    connectQuietly();
    unit.setFailureReplies (true);
    engine->selectBank (0);
    const double start = now();
    engine->selectProgram (3);

    ASSERT_TRUE (unit.stepUntil ([&] { return ui.count (readBackFailure) > 0; }, 40000.0));
    const double failedAt = now();
    // Runs on well past another 6000 ms wait, so that a fifth request or a second report would
    // show in the counts below.
    unit.step (20000.0);

    const auto requests = requestsFor (unit, 0x02);
    ASSERT_EQ (requests.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (isRequestFor (requests[(size_t) i].message, 0x02, 0x7F, 0x7F)) << i;
    // The last attempt asks for bank 0, preset 3 by address, a different route to the program
    // after three refusals for the edit buffer.
    EXPECT_TRUE (isRequestFor (requests[3].message, 0x02, 0, 3));

    EXPECT_NEAR (requests[0].timeMs - start, 1200.0, 30.0);
    // The refusals arrive long before this, but they do not shorten the wait: the full 6000 ms
    // pass between requests.
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR (requests[(size_t) i].timeMs - requests[(size_t) i - 1].timeMs, 6000.0, 30.0) << i;
    EXPECT_NEAR (failedAt - requests[3].timeMs, 6000.0, 30.0);
    EXPECT_EQ (ui.count (readBackFailure), 1);
    EXPECT_FALSE (engine->isReadingBack());
    // Without a dump nothing may be filed, not even an empty entry for the recalled address.
    EXPECT_TRUE (engine->getPresetDatabase().empty());
}

// Silence ends the sequence earlier than refusals do: after three unanswered requests all reads
// stop, so the fourth request, by address, is not sent and the read-back's own failure text does
// not appear.
TEST_F (ProgramsRecall, SilentUnitStopsAllReadsAtTheThirdUnansweredRequest)
{
    connectQuietly();
    unit.setSilent (true);
    engine->recallPreset();

    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 40000.0));
    // The extra time shows that the stop lasts and no request follows later.
    unit.step (20000.0);

    EXPECT_EQ (requestsFor (unit, 0x02).size(), 3u);
    EXPECT_EQ (ui.count (readsStopped), 1);
    EXPECT_EQ (ui.count (readBackFailure), 0);
}

// With no output there is nothing to recall on the unit and nothing to wait for, so the database
// is the only source and no read-back starts.
TEST_F (ProgramsRecall, WithoutOutputOnlyTheStoredCopyIsShown)
{
    storeInDatabase (*engine, { { 57, makeStoredDump (3, "Stored", 42) } });
    engine->selectBank (1);
    engine->selectProgram (7);
    EXPECT_EQ (engine->getValues().at (0x100), 42);
    EXPECT_EQ (engine->getAlgorithm(), 3);
    EXPECT_EQ (ui.statuses.strings.getLast(), "Preset loaded from local Device ID database");
    EXPECT_TRUE (queued().empty());
    EXPECT_FALSE (engine->isReadingBack());

    // Bank 2 covers keys 100 to 149 and only 57 is stored. The recall then reports the missing
    // data and leaves the rows at 42 instead of clearing them.
    engine->selectBank (2);
    engine->recallPreset();
    EXPECT_EQ (ui.statuses.strings.getLast(), "Preset data not synced - connect PCM91 and run Factory Sync");
    EXPECT_EQ (engine->getValues().at (0x100), 42);
    EXPECT_TRUE (queued().empty());
}

// Applying a dump replaces the value map and does not merge into it, so values that belong to the
// earlier sound cannot linger.
TEST_F (ProgramsRecall, AppliedDumpReplacesTheWholeValueMap)
{
    pcm91::EffectDump dump = makeStoredDump (1, "Any", 7);
    dump.keywords = { { 1, 2, 3, 4 } };
    // Key 0 is bank 0, preset 0, the selection after the reload, so recallPreset below finds it
    // without selecting anything.
    storeInDatabase (*engine, { { 0, dump } });
    // A custom control learnt earlier, and a value no dump carries.
    engine->sendParameter (makeDef ("Custom", "Control 1", 0, 0, 127, zelvano::kindCustomControl), 5);
    // Group 1, number 0x80 gives key 0x180, just as group 0, number 0 gave 0x000 for the control
    // above.
    engine->sendParameter (makeDef ("Reverb", "Far", 1, 0x80), 9);
    ASSERT_EQ (engine->getValues().at (0x000), 5);
    ASSERT_EQ (engine->getValues().at (0x180), 9);
    engine->recallPreset(); // without an output the stored copy is applied at once

    // Two blocks of 110 and 32 values, 142 keys in all. The exact count leaves no room for the
    // leftover 0x180, and the lowest key being 0x100 shows that the control at 0x000 is gone too.
    EXPECT_EQ (engine->getValues().size(), 110u + 32u);
    EXPECT_EQ (engine->getValues().begin()->first, 0x100);
    EXPECT_EQ (engine->getValues().rbegin()->first, 0x21F);
    EXPECT_EQ (engine->getKeywords(), dump.keywords);
    EXPECT_EQ (engine->getAlgorithmDefinitions().count (1), 1u);
}

// Algorithm 15 has no list until one is learnt. Until then the rows stay empty and "Loading" is
// the only page, so the rows of another algorithm are not shown for it.
TEST_F (ProgramsRecall, UnknownAlgorithmEmptiesTheListUntilItIsLearnt)
{
    storeInDatabase (*engine, { { 0, makeStoredDump (15, "New", 1) } });
    engine->recallPreset();
    EXPECT_TRUE (engine->getDefinitions().empty());
    EXPECT_EQ (engine->getPages(), juce::StringArray ("Loading"));
    EXPECT_EQ (engine->getPage(), "Loading");

    // The same program again, now with a list for algorithm 15. Storing reloads the model, which
    // makes the engine read the new list from the file.
    storeInDatabase (*engine, { { 0, makeStoredDump (15, "New", 1) } },
                     { { 15, { makeDef ("Reverb", "Decay", 1, 0, 255) } } });
    engine->recallPreset();
    // One learnt row gives more than one definition, because the rows of the Custom page are added
    // after the algorithm's own.
    ASSERT_GT (engine->getDefinitions().size(), 1u);
    EXPECT_EQ (engine->getDefinitions()[0].name, "Decay");
    EXPECT_EQ (engine->getDefinitions().back().page, "Custom");
}

// A dump on request shows the edit buffer but belongs to no stored program, so neither the memory
// nor the file may gain an entry.
TEST_F (ProgramsRecall, DumpButtonReadsTheEditBufferWithoutStoringIt)
{
    connectQuietly();
    // A read-back in progress is cancelled: one whose second edit-buffer request was refused.
    unit.setFailureReplies (true);
    engine->recallPreset();
    ASSERT_TRUE (unit.stepUntil ([&] { return requestsFor (unit, 0x02).size() == 2; }, 20000.0));
    unit.step (16); // the refusal reaches the editor
    ASSERT_TRUE (engine->isReadingBack());
    // Refusals are switched off only after the second one has arrived; otherwise the dump
    // requested below would be refused as well.
    unit.setFailureReplies (false);
    unit.current = makeProgram (4, "Edit Buffer", 11);
    engine->readHardwareSound();

    // The cancellation takes effect within the call, before any time is stepped, so the coming
    // dump cannot be taken for the recalled program.
    EXPECT_FALSE (engine->isReadingBack());
    EXPECT_EQ (ui.stateTexts.strings.getLast(), "READING");
    ASSERT_EQ (queued().size(), 1u);
    EXPECT_TRUE (isRequestFor (queued().front(), 0x02, 0x7F, 0x7F));

    ASSERT_TRUE (unit.stepUntil ([&] { return engine->getAlgorithm() == 4; }, 5000.0));
    // Seed 11 puts 11 * 7 + 5 = 82 at 0x105.
    EXPECT_EQ (engine->getValues().at (0x105), unit.current.values.at (0x105));
    // An entry here would mean that the cancelled read-back had filed the edit buffer under the
    // selected address.
    EXPECT_TRUE (engine->getPresetDatabase().empty());
    EXPECT_FALSE (engine->factoryDatabaseFile().existsAsFile());

    // The answered dump leads to the display texts of every parameter.
    unit.step (500.0);
    EXPECT_GT (requestsFor (unit, 0x17).size(), 0u);
}

// The refusal depends on the model and comes before any message about the output, which is not
// connected here either.
TEST_F (ProgramsRecall, DumpOnAPcm96SendsNothing)
{
    engine->selectModel (zelvano::modelPCM96);
    engine->readHardwareSound();
    EXPECT_EQ (ui.statuses.strings.getLast(), "This model uses Soft Row feedback instead of an effect dump");
    EXPECT_TRUE (queued().empty());
}

// The channel depends on the bank. Bank 16 uses the base channel itself: base 5 with machine 3
// stays on 5. The other two cases add the machine and wrap after 16: 16 + 2 = 18 becomes 2, and 1
// + 1 = 2.
TEST_F (ProgramsRecall, Pcm96SystemBankGoesOutOnTheBaseChannel)
{
    unit.model = zelvano::modelPCM96;
    engine->selectModel (zelvano::modelPCM96);
    connectQuietly();
    struct Case
    {
        int bank, machine, base, channel, midiBank;
    };
    const Case cases[] = { { 16, 3, 5, 5, 110 }, { 6, 2, 16, 2, 100 }, { 0, 1, 1, 2, 72 } };
    for (const auto& c : cases)
    {
        engine->selectDeviceId (c.base);
        engine->selectSoftMachine (c.machine);
        engine->selectBank (c.bank);
        // Checks that none of the three selections changed another before the channel is worked
        // out from them.
        ASSERT_EQ (engine->getBank(), c.bank);
        ASSERT_EQ (engine->getMachineChoice(), c.machine);
        ASSERT_EQ (engine->getDeviceIdChoice(), c.base);
        engine->selectProgram (9);
        auto q = queued();
        // Controller 32 is the low byte of the MIDI bank select. It has to come first, because the
        // program change picks from the bank chosen before it.
        ASSERT_EQ (q.size(), 2u);
        EXPECT_TRUE (q[0].isController() && q[0].getControllerNumber() == 32 && q[0].getControllerValue() == c.midiBank
                     && q[0].getChannel() == c.channel)
            << "bank " << c.bank;
        EXPECT_TRUE (q[1].isProgramChange() && q[1].getProgramChangeNumber() == 9 && q[1].getChannel() == c.channel);
        EXPECT_EQ (ui.statuses.strings.getLast(), "Preset recall sent: PCM96 bank " + juce::String (c.midiBank)
                                                      + " / 9 / MIDI Ch " + juce::String (c.channel));
        // This model has no effect dump to read, so the recall ends with the two messages.
        EXPECT_FALSE (engine->isReadingBack());
    }
}

//==============================================================================
TEST_F (ProgramsRecallPcm70, ProgramChangeThenFourUntrackedRequests)
{
    connectQuietly();
    // On the PCM91 silence stops the reads after three requests. Here all four go out, since these
    // requests are not counted as unanswered.
    unit.setSilent (true);
    engine->selectBank (2);
    engine->selectProgram (1);
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 40000.0));

    ASSERT_FALSE (unit.received.empty());
    const auto& first = unit.received.front();
    EXPECT_TRUE (first.message.isProgramChange());
    // Bank 2, preset 1 gives 50 + 2 * 10 + 1 = 71.
    EXPECT_EQ (first.message.getProgramChangeNumber(), 71);
    EXPECT_EQ (first.message.getChannel(), 1);

    std::vector<double> requestTimes;
    for (const auto& a : unit.received)
        if (isPcm70CurrentRequest (a.message))
            requestTimes.push_back (a.timeMs);
    ASSERT_EQ (requestTimes.size(), 4u);
    // The first request follows the program change after 750 ms, sooner than the 1200 ms of the
    // SysEx models.
    EXPECT_NEAR (requestTimes[0] - first.timeMs, 750.0, 30.0);
    EXPECT_EQ (ui.count ("Preset recalled, but no parameter dump was received - check MIDI OUT from PCM70 and SysEx "
                         "receive/transmit settings"),
               1);
    EXPECT_TRUE (logLines().joinIntoString ("\n").contains (
        "PCM70 Program Change 71 on channel 1 (PCM70 PGM CHANGE must be FIX)"));
}

// The limit of a bank depends on the firmware: bank 6, preset 6 is 50 + 60 + 6 = 116 on firmware 2
// but is refused on firmware 3. A refused address must send nothing, rather than a neighbouring
// program.
TEST_F (ProgramsRecallPcm70, AddressesOutsideTheFirmwaresBanksAreRefused)
{
    connectQuietly();
    struct Case
    {
        int firmware, bank, preset, program; // -1: refused
    };
    const Case cases[] = {
        { 3, 7, 12, 12 }, // register bank: the program number itself
        { 3, 6, 5, 115 }, // last factory program on firmware 3
        { 3, 6, 6, -1 },  // firmware 3 has six programs in P6
        { 2, 6, 6, 116 }, // firmware 2 has seven
        { 3, 7, 50, -1 }, { 3, 8, 0, -1 }, { 3, 0, -1, -1 },
    };
    for (const auto& c : cases)
    {
        if (engine->getPcm70Firmware() != c.firmware)
            engine->selectFirmware (c.firmware);
        ASSERT_EQ (engine->getPcm70Firmware(), c.firmware);
        if (c.program >= 0)
        {
            engine->selectBank (c.bank);
            engine->selectProgram (c.preset);
            ASSERT_EQ (engine->getBank(), c.bank);
            ASSERT_EQ (engine->getPreset(), c.preset);
        }
        else
        {
            // The lists hold no such address, so no command selects it: set it directly.
            zelvano::EngineTestAccess::bank (*engine) = c.bank;
            zelvano::EngineTestAccess::preset (*engine) = c.preset;
            engine->recallPreset();
        }
        auto q = queued();
        if (c.program < 0)
        {
            EXPECT_TRUE (q.empty()) << c.bank << "/" << c.preset;
            EXPECT_EQ (ui.statuses.strings.getLast(), "PCM70 preset address is invalid");
            // The accepted case before the first refusal left a read-back at step 1 and no time
            // has passed since, so a refused recall must end it and not merely start none.
            EXPECT_FALSE (engine->isReadingBack());
        }
        else
        {
            ASSERT_EQ (q.size(), 1u);
            EXPECT_TRUE (q[0].isProgramChange());
            EXPECT_EQ (q[0].getProgramChangeNumber(), c.program);
            EXPECT_EQ (engine->activityData().readBack.step, 1);
        }
    }
}

//==============================================================================
TEST_F (ProgramsResendPcm90, QueuesOneKeywordDumpAndOneMessagePerKnownKey)
{
    connectQuietly();
    // A read-back in progress is ended: one whose first edit-buffer request was refused.
    unit.setFailureReplies (true);
    engine->recallPreset();
    // Stops right at the first request; the short step after it lets the refusal reach the engine,
    // which moves the read-back to step 2.
    ASSERT_TRUE (unit.stepUntil ([&] { return requestsFor (unit, 0x02).size() == 1; }, 20000.0));
    unit.step (16);
    ASSERT_EQ (engine->activityData().readBack.step, 2);

    HeldSet held;
    held.algorithm = 1; // a list of its own, learnt with the snapshot
    // Eight rows lead to four messages: one for 0x105, one for 0x203, one for Control 1 at 0x000,
    // and one dump for both keyword rows. Control 2, at 0x001, has no value and is skipped like
    // "Unknown".
    held.definitions = {
        makeDef ("A", "Decay", 1, 5),
        makeDef ("A", "Decay again", 1, 5), // same key: once
        makeDef ("A", "Unknown", 1, 6),     // no value: skipped
        makeDef ("B", "Delay", 2, 3),
        makeDef ("Custom", "Control 1", 0, 0, 127, zelvano::kindCustomControl),
        makeDef ("Custom", "Control 2", 0, 1, 127, zelvano::kindCustomControl),
        makeDef ("Custom", "KeyWord 1", 0, 0, 49, zelvano::kindKeyword),
        makeDef ("Custom", "KeyWord 2", 0, 1, 49, zelvano::kindKeyword),
    };
    held.values = { { 0x105, 40 }, { 0x203, 7 }, { 0x000, 64 } };
    held.tempo[0x105] = true;
    held.keywords = { { 3, 4, 5, 6 } };
    engine->restoreParameterSnapshot (snapshotOf (held));
    // Rows without a value must stay without one after the restore; a default filled in here would
    // be sent to the unit as if it were held.
    ASSERT_EQ (engine->getValues(), held.values);
    ASSERT_EQ (engine->getAlgorithm(), 1);

    engine->resendCurrentState();

    // A read-back left running could deliver a dump that replaces the values being resent.
    EXPECT_FALSE (engine->isReadingBack());
    EXPECT_TRUE (zelvano::EngineTestAccess::isDisplayRefreshPending (*engine));
    EXPECT_TRUE (zelvano::EngineTestAccess::readyPending (*engine));
    // The 4 matches the queued messages, with the keyword dump counted as one beside the three
    // parameter values.
    EXPECT_EQ (ui.statuses.strings.getLast(), "Resending current PCM90 state: 4 values");

    auto q = queued();
    ASSERT_EQ (q.size(), 4u);
    int keywordDumps = 0, values = 0, controls = 0;
    for (const auto& m : q)
    {
        const int type = headerType (m);
        keywordDumps += type == 0x1D ? 1 : 0;
        values += type == 0x0B ? 1 : 0;
        controls += type == 0x23 ? 1 : 0;
    }
    EXPECT_EQ (keywordDumps, 1);
    EXPECT_EQ (values, 2);
    EXPECT_EQ (controls, 1);
    const auto* first = q[0].getSysExData();
    // getSysExData leaves out the leading 0xF0, so index 1 is the product byte, 0x08 for the
    // PCM90.
    EXPECT_EQ (first[1], 0x08);
    EXPECT_EQ (first[6], 1); // the key's tempo flag goes with it
    const auto edit = engine->unitLink().localEdits().find (0x105);
    ASSERT_TRUE (edit.has_value());
    // A resent value is recorded as a local edit for 6000 ms. The exact comparison works because
    // no time is stepped after the resend.
    EXPECT_DOUBLE_EQ (edit->expiresMs, now() + 6000.0);
}

// Two refusals in the order they are met: first the missing output, then, once connected, the
// missing list. The second applies even though one row has a value, so no partial state goes out.
TEST_F (ProgramsResendPcm90, RefusedWithoutOutputOrWhileTheListIsLoading)
{
    engine->resendCurrentState();
    EXPECT_EQ (ui.statuses.strings.getLast(), "RESEND NOT SENT - select MIDI output in Setup");

    connectQuietly();
    // Algorithm 15 with no list learnt yet: a row with a value, but none of the algorithm's own.
    HeldSet held;
    held.algorithm = 15;
    held.definitions = { makeDef ("Custom", "Control 1", 0, 0, 127, zelvano::kindCustomControl) };
    held.values = { { 0x000, 1 } };
    engine->restoreParameterSnapshot (snapshotOf (held));
    ASSERT_EQ (engine->getAlgorithm(), 15);
    ASSERT_EQ (engine->getValues(), held.values);
    engine->resendCurrentState();
    EXPECT_EQ (ui.statuses.strings.getLast(), "RESEND WAITING - current algorithm parameters are still loading");
    EXPECT_TRUE (queued().empty());
}

//==============================================================================
TEST_F (ProgramsRecall, EditThatEndsTheReadBackSaysTheProgramWasNotRead)
{
    // Only 0/01 is stored, so the later recall of 0/02 has no copy to show.
    storeInDatabase (*engine, { { 1, makeStoredDump (3, "Shown Before", 77) } });
    connectQuietly();
    unit.storedPrograms[2] = makeProgram (3, "Never Read", 5);
    engine->selectBank (0);
    engine->selectProgram (1); // shows the stored copy of 0/01

    engine->selectProgram (2); // nothing stored for 0/02: the rows keep 0/01's values
    ASSERT_EQ (engine->activityData().readBack.step, 1);
    // 400 ms is well before the first request at 1200 ms, so the edit arrives while nothing has
    // been asked of the unit.
    unit.step (400.0);

    ASSERT_FALSE (engine->getDefinitions().empty());
    const auto edited = engine->getDefinitions().front();
    auto before = engine->getValues();
    // The expected map is the old one with this single key changed, built before the edit is sent.
    before[zelvano::paramKey (edited)] = 9;
    engine->sendParameter (edited, 9);

    const juce::String notRead =
        "Edit stopped the read-back - program not read, the rows show the values held before (Dump reads it)";
    EXPECT_FALSE (engine->isReadingBack());
    EXPECT_EQ (ui.count (notRead), 1);
    // Long enough for the request due at 1200 ms and a repeat 6000 ms later, had the edit not
    // cancelled them.
    unit.step (8000.0);
    EXPECT_EQ (engine->getValues(), before); // still the previous program's, as the status line says
    EXPECT_EQ (requestsFor (unit, 0x02).size(), 0u);
    EXPECT_EQ (engine->getPresetDatabase().count (2), 0u);

    // An edit with no read-back running says nothing of the kind.
    engine->sendParameter (engine->getDefinitions().front(), 10);
    EXPECT_EQ (ui.count (notRead), 1);
}

// A failed save must not cost the program that was read: it stays in memory, and the failure is
// reported.
TEST_F (ProgramsRecall, StoredDumpThatCannotBeWrittenIsReported)
{
    connectQuietly();
    unit.storedPrograms[3] = makeProgram (2, "Unwritable", 8);
    const auto databaseFolder = folder.getChildFile ("db"); // the engine's database folder
    // A plain file at the folder's path keeps the database folder from being created, so the save
    // has to fail.
    ASSERT_TRUE (databaseFolder.replaceWithText ("a file where the folder should be"));
    engine->selectBank (0);
    engine->selectProgram (3);
    ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 20000.0));
    // The failure is known only once the writer thread has run, so the checks below depend on this
    // wait.
    engine->finishPendingSaves(); // written off the message thread

    // Kept in memory, and the status line and the log say the file was not written.
    EXPECT_EQ (engine->getPresetDatabase().at (3).name, "Unwritable");
    EXPECT_TRUE (ui.sawStatusStartingWith ("Preset database PCM91_Device_ID_0_Presets.json not saved"));
    EXPECT_TRUE (logLines().joinIntoString ("\n").contains ("PCM91_Device_ID_0_Presets.json not saved"));
    // The failed save must leave what stands in its way untouched.
    EXPECT_EQ (databaseFolder.loadFileAsString(), "a file where the folder should be");
}

// Out-of-range numbers in the file are limited, and the program is still shown. Each field has its
// own range, and the checks after the recall cover both ends.
TEST_F (ProgramsRecall, ProgramsFromABrokenDatabaseFileReachNothingOutOfRange)
{
    const auto file = engine->factoryDatabaseFile();
    ASSERT_TRUE (file.replaceWithText (
        R"({"format": 5, "presets": [{"key": 0, "algorithm": 9999, "name": "Wild", "keywords": [400, -3, 49, 7],)"
        R"( "type1": [1e9, -5, 70000], "type2": [-1]}], "algorithms": []})"));
    // Reloading the model makes the engine read the file just written.
    engine->resetForModel (zelvano::modelPCM91);
    ASSERT_EQ (engine->getPresetDatabase().count (0), 1u);

    engine->recallPreset(); // shown at once without a MIDI output
    EXPECT_EQ (engine->getAlgorithm(), 255);
    // 400 is cut to 49 and -3 is raised to 0, while 49 and 7 lie within the range and pass
    // unchanged.
    EXPECT_EQ (engine->getKeywords(), (std::array<int, 4>{ { 49, 0, 49, 7 } }));
    // 1e9 and 70000 both end at 65535, the largest 16-bit value, and -5 and -1 end at 0.
    EXPECT_EQ (engine->getValues().at (0x100), 65535);
    EXPECT_EQ (engine->getValues().at (0x101), 0);
    EXPECT_EQ (engine->getValues().at (0x102), 65535);
    EXPECT_EQ (engine->getValues().at (0x200), 0);
    EXPECT_EQ (engine->getPage(), "Loading"); // no list for algorithm 255 yet
}

// The models share the message layout and the timing and differ in the product byte, so whole
// messages are compared byte by byte.
TEST_F (ProgramsRecall, EverySysExModelRecallsAndReadsBackWithItsOwnBytes)
{
    struct Case
    {
        int model;
        juce::uint8 product;
        int bank, preset;
        const char* status;
    };
    const Case cases[] = {
        { zelvano::modelPCM80, 0x07, 1, 7, "Preset recall sent: PCM80 P1 / 07" },
        { zelvano::modelPCM81, 0x10, 5, 0, "Preset recall sent: PCM81 P5 / 00" },
        { zelvano::modelPCM90, 0x08, 5, 3, "Preset recall sent: PCM90 R0 / 03" },
        { zelvano::modelPCM91, 0x11, 8, 49, "Preset recall sent: PCM91 P8 / 49" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        unit.model = c.model;
        unit.product = c.product;
        // The largest key used here is 8 * 50 + 49 = 449.
        const int key = c.bank * 50 + c.preset;
        unit.storedPrograms[key] = makeProgram (3, "Read " + juce::String (key), key);
        engine->resetForModel (c.model);
        connectQuietly();
        engine->selectBank (c.bank);
        ASSERT_EQ (engine->getBank(), c.bank);

        const double start = now();
        engine->selectProgram (c.preset);
        EXPECT_EQ (ui.statuses.strings.getLast(), c.status);
        ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isReadingBack(); }, 20000.0));

        ASSERT_GE (unit.received.size(), 2u);
        const auto& recall = unit.received[0].message;
        const juce::uint8 recallBytes[] = {
            0xF0, 0x06, c.product, 0x00, 0x15, (juce::uint8) c.bank, (juce::uint8) c.preset, 0xF7
        };
        // The size is asserted first because memcmp would otherwise read past the end of a shorter
        // message. Raw data includes the 0xF0 and 0xF7 that getSysExData leaves out.
        ASSERT_EQ (recall.getRawDataSize(), (int) sizeof (recallBytes));
        EXPECT_EQ (std::memcmp (recall.getRawData(), recallBytes, sizeof (recallBytes)), 0);

        const auto& request = unit.received[1].message;
        const juce::uint8 requestBytes[] = { 0xF0, 0x06, c.product, 0x00, 0x7F, 0x02, 0x7F, 0x7F, 0, 0, 0, 0xF7 };
        ASSERT_EQ (request.getRawDataSize(), (int) sizeof (requestBytes));
        EXPECT_EQ (std::memcmp (request.getRawData(), requestBytes, sizeof (requestBytes)), 0);
        EXPECT_NEAR (unit.received[1].timeMs - start, 1200.0, 30.0);

        ASSERT_EQ (engine->getPresetDatabase().count (key), 1u);
        EXPECT_EQ (engine->getPresetDatabase().at (key).name, "Read " + juce::String (key));
        EXPECT_EQ (presetsOnDisk (*engine).at (key).name, "Read " + juce::String (key));
        // The PCM 90/91 know algorithm 3's list; the PCM 80/81 learn it from the unit next.
        const bool builtIn = c.model == zelvano::modelPCM90 || c.model == zelvano::modelPCM91;
        // With a known list the receipt is reported at once. Without one the values are stored all
        // the same, but the report is held back and a load of the list is scheduled, seen in its
        // due time.
        EXPECT_EQ (ui.statuses.contains ("Preset parameters received from " + engine->currentModelName()), builtIn);
        EXPECT_EQ (engine->activityData().specLoad.dueMs > 0.0, !builtIn);
    }
}
