// The PCM 70 through the engine and a simulated unit: reading its program, edits, changes made on
// the unit, recall with its read-back, and what reaches the preset database.

#include "PCM70EngineFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace pcm70EngineTest
{

namespace
{
juce::MidiMessage pcm70Message (std::initializer_list<int> bytes)
{
    std::vector<juce::uint8> data;
    for (int b : bytes)
        data.push_back ((juce::uint8) b);
    return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
}

bool isParameterMessage (const juce::MidiMessage& m, int channel, int parameter, int value)
{
    if (!m.isSysEx() || m.getSysExDataSize() != 6)
        return false;
    const auto* d = m.getSysExData();
    return d[0] == 0x06 && d[1] == 0x00 && d[2] == 0x20 + channel && d[3] == parameter && d[4] == (value >> 7)
           && d[5] == (value & 0x7F);
}

} // namespace

//==============================================================================
TEST_F (PCM70EngineTest, ConnectingReadsTheCurrentProgram)
{
    connectAndRead();

    EXPECT_TRUE (ui.statuses.contains ("Reading current PCM70 program"));
    EXPECT_TRUE (ui.statuses.contains ("DIRECT MIDI IN / OUT: OPEN - READING HARDWARE"));
    EXPECT_EQ (pcm70->currentRequests, 1);
    expectValuesOf (pcm70->current, "first read");

    // The rows are the program type's.
    const auto expected = zelvano::makePCM70Parameters (pcm70->current.programType, 3);
    ASSERT_EQ (engine->getDefinitions().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (engine->getDefinitions()[i].name, expected[i].name);

    // An answer to an untracked request is shown, not filed.
    EXPECT_TRUE (engine->getPresetDatabase().empty());
    EXPECT_FALSE (databaseFile (3).exists());
}

// Every factory sound of both firmwares, read through the Dump command, lands in the engine as
// the unit holds it: program type, parameter set and every value.
TEST_F (PCM70EngineTest, DumpCommandReadsEveryProgramTypeOnBothFirmwares)
{
    for (int firmware : { 2, 3 })
    {
        usePcm70 (firmware);
        connectAndRead();
        std::set<int> typesSeen;

        for (const auto& [number, sound] : pcm70->programs)
        {
            pcm70->current = sound;
            ui.statuses.clear();
            engine->readHardwareSound();
            ASSERT_TRUE (unit.stepUntil ([this] { return ui.count ("READY") > 0; }, 2000)) << number;
            expectValuesOf (sound, "firmware " + juce::String (firmware) + " program " + juce::String (number));
            EXPECT_EQ (engine->getDefinitions().size(),
                       zelvano::makePCM70Parameters (sound.programType, firmware).size());
            typesSeen.insert (sound.programType);
        }

        EXPECT_EQ (typesSeen.size(), firmware == 2 ? 10u : 11u);
        EXPECT_TRUE (engine->getPresetDatabase().empty());
    }
}

//==============================================================================
TEST_F (PCM70EngineTest, EditGoesOutAsOneParameterMessageOnTheUnitsChannel)
{
    usePcm70 (3, 5);
    connectAndRead();

    const zelvano::ParamDef* definition = nullptr; // a row whose range needs both value bytes
    for (const auto& d : engine->getDefinitions())
        if (definition == nullptr && d.max >= 200 && d.min <= 150)
            definition = &d;
    ASSERT_NE (definition, nullptr);
    const int value = juce::jmax (definition->min, 150) + 3;
    const int key = 0x100 + definition->offset;

    engine->sendParameter (*definition, value);
    ASSERT_TRUE (engine->unitLink().localEdits().find (key).has_value());
    unit.step (400);

    ASSERT_EQ (unit.received.size(), 1u) << "only the parameter message, no read of it";
    EXPECT_TRUE (isParameterMessage (unit.received[0].message, 4, definition->offset, value));
    EXPECT_EQ (pcm70->current.values[(size_t) definition->offset], value);

    // The unit's echo fell inside the echo window: nothing was taken as a change on the unit.
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM70 parameter received"));
    EXPECT_EQ (engine->getValues().at (key), value);

    // Three quick edits of one parameter leave one message, the last.
    for (int v : { value - 3, value - 2, value - 1 })
        engine->sendParameter (*definition, v);
    unit.received.clear();
    unit.step (400);
    ASSERT_EQ (unit.received.size(), 1u);
    EXPECT_TRUE (isParameterMessage (unit.received[0].message, 4, definition->offset, value - 1));
}

TEST_F (PCM70EngineTest, ChangesOnTheUnitAreTakenOnlyFromItsOwnChannel)
{
    connectAndRead();
    const int size = pcm70->current.values[3];
    const int newSize = size == 0 ? 1 : size - 1;

    // Another channel: a value and a whole dump of another sound are not this unit's.
    pcm70->frontPanelValue (unit, 3, newSize, 5);
    auto otherSound = pcm70->programs.at (PCM70Responder::factoryProgramNumber (2, 0));
    unit.sendToEditor (pcm70->makeDump (otherSound, 50, false, 5));
    unit.step (100);
    EXPECT_NE (engine->getValues().at (0x103), newSize);
    EXPECT_NE (engine->getAlgorithm(), otherSound.programType);
    EXPECT_FALSE (ui.sawStatusStartingWith ("PCM70 parameter received"));

    // Its own channel: taken, shown, and the size reaches the rows' context; no text is asked for.
    ui.shownValues.clear();
    pcm70->frontPanelValue (unit, 3, newSize);
    unit.step (100);
    EXPECT_EQ (engine->getValues().at (0x103), newSize);
    EXPECT_TRUE (ui.statuses.contains ("PCM70 parameter received: T1 #3 = " + juce::String (newSize)));
    ASSERT_FALSE (ui.shownValues.empty());
    EXPECT_EQ (ui.shownValues.back().offset, 3);
    EXPECT_EQ (engine->displayContextForPage (engine->getPage()).size, std::optional<int> (newSize));
    EXPECT_TRUE (unit.received.empty());

    // A dump sent unasked on its channel is applied as it is.
    unit.sendToEditor (pcm70->makeDump (otherSound, 50, false, 0));
    unit.step (100);
    expectValuesOf (otherSound, "unasked dump");
    EXPECT_TRUE (engine->getPresetDatabase().empty());
}

// The unit's message set has no failure reply, keyword dump or control name; a 0x3n message (the
// editor's own request command) is never read as one.
TEST_F (PCM70EngineTest, RequestCommandsFromTheUnitAreNotReadAsReplies)
{
    connectAndRead();
    // No PCM 70 command leaves a request awaited (its requests are untracked): the door sets one,
    // so a reply read as a failure would release it.
    zelvano::EngineTestAccess::awaitRequest (*engine, 0x02, 0, 50, now() + 5000.0);

    ui.statuses.clear();
    unit.sendToEditor (pcm70Message ({ 0x06, 0x00, 0x30, 0x7C, 0x00 }));
    unit.sendToEditor (pcm70Message ({ 0x06, 0x00, 0x30, 0x1D, 9, 9, 9, 9 }));
    std::vector<juce::uint8> name{ 0x06, 0x00, 0x30, 0x1C, 0x00 };
    for (char c : juce::String ("NAME").paddedRight (' ', 20))
        name.push_back ((juce::uint8) c);
    name.push_back (0);
    unit.sendToEditor (juce::MidiMessage::createSysExMessage (name.data(), (int) name.size()));
    unit.step (40);

    EXPECT_TRUE (engine->unitLink().tracker().awaits (0x02, 0, 50));
    EXPECT_EQ (engine->getKeywords(), (std::array<int, 4>{ { 0, 0, 0, 0 } })); // not the 9s of a keyword dump
    EXPECT_TRUE (ui.names.empty());
    EXPECT_TRUE (ui.statuses.isEmpty());
}

//==============================================================================
struct RecallCase
{
    int firmware;
    int bank, preset;
    int programChange; // -1: refused
    int key;
};

TEST_F (PCM70EngineTest, RecallSendsTheProgramChangeAndFilesTheReadBackUnderTheSelection)
{
    const RecallCase cases[] = {
        { 3, 2, 1, 71, 101 },                         // the dump says program 50; 50 is P1.0's key, not this one's
        { 2, 6, 6, 116, 306 },                        // firmware 2's seventh program of bank 6
        { 3, 0, 0, 50, 0 },    { 3, 7, 12, 12, 362 }, // the register bank recalls its program number directly
        { 3, 6, 6, -1, -1 },                          // bank 6 has six programs on firmware 3
        { 2, 3, 3, -1, -1 },                          // bank 3 has three on firmware 2
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("firmware " + std::to_string (c.firmware) + " bank " + std::to_string (c.bank) + " preset "
                      + std::to_string (c.preset));
        usePcm70 (c.firmware);
        if (c.bank == 7)
            pcm70->programs[c.programChange] = PCM70Responder::factorySound (c.firmware, 4, 1);
        connectAndRead();
        ui.statuses.clear();

        if (c.programChange < 0)
        {
            // The program combo clamps into the bank's list: only the door sets a program past it.
            zelvano::EngineTestAccess::bank (*engine) = c.bank;
            zelvano::EngineTestAccess::preset (*engine) = c.preset;
            engine->recallPreset();
            EXPECT_TRUE (ui.statuses.contains ("PCM70 preset address is invalid"));
            EXPECT_TRUE (zelvano::EngineTestAccess::outgoingMessages (*engine).empty());
            EXPECT_FALSE (engine->isReadingBack());
            unit.step (2000);
            EXPECT_TRUE (unit.received.empty());
            continue;
        }

        engine->selectBank (c.bank);
        engine->selectProgram (c.preset);
        ASSERT_EQ (engine->getPreset(), c.preset);

        const juce::String bankText = c.bank == 7 ? "REGISTER" : "P" + juce::String (c.bank);
        EXPECT_TRUE (ui.statuses.contains ("Preset recall sent: PCM70 " + bankText + " / "
                                           + juce::String (c.preset).paddedLeft ('0', 2)));
        EXPECT_TRUE (logLines().joinIntoString ("\n").contains ("PCM70 Program Change " + juce::String (c.programChange)
                                                                + " on channel 1 (PCM70 PGM CHANGE must be FIX)"));

        ASSERT_TRUE (unit.stepUntil ([this] { return ui.count ("READY") > 0; }, 3000));
        ASSERT_EQ (programChangesReceived(), std::vector<int>{ c.programChange });
        EXPECT_EQ (unit.received[0].message.getChannel(), 1);

        // The request follows the program change's departure by 750 ms (the unit settles first).
        ASSERT_GE (unit.received.size(), 2u);
        EXPECT_TRUE (isCurrentProgramRequest (unit.received[1].message));
        EXPECT_NEAR (unit.received[1].timeMs - unit.received[0].timeMs, 750.0, 8.0);

        const auto& sound = pcm70->programs.at (c.programChange);
        expectValuesOf (sound, "after the read-back");
        EXPECT_EQ (engine->getBank(), c.bank);
        EXPECT_EQ (engine->getPreset(), c.preset);
        ASSERT_EQ (engine->getPresetDatabase().size(), 1u);
        ASSERT_EQ (engine->getPresetDatabase().count (c.key), 1u);
        const auto& stored = engine->getPresetDatabase().at (c.key);
        EXPECT_EQ (stored.bank, c.key / 50);
        EXPECT_EQ (stored.preset, c.key % 50);
        EXPECT_EQ (stored.name, sound.name);

        // Written by the writer thread; a fresh engine of the same firmware and channel reads it back.
        const auto onDisk = databaseOnDisk (c.firmware);
        ASSERT_EQ (onDisk.count (c.key), 1u);
        EXPECT_EQ (onDisk.at (c.key).type1, stored.type1);
        EXPECT_EQ (onDisk.at (c.key).programType, sound.programType);
        databaseFile (c.firmware).deleteFile();
    }
}

TEST_F (PCM70EngineTest, StoredProgramIsShownAtOnceAndReadBackReplacesIt)
{
    // A stale copy of P1.2 in the database (another sound), stored by an earlier session.
    const auto staleSound = PCM70Responder::factorySound (3, 4, 0);
    auto stale = *pcm91::parsePCM70EffectDump (pcm70->makeDump (staleSound, 50, false, 0), pcm70::firmware3);
    stale.bank = 1;
    stale.preset = 2;
    storeInDatabase (3, 1, { { 52, stale } });
    usePcm70 (3);
    ASSERT_EQ (engine->getPresetDatabase().count (52), 1u);
    connectAndRead();

    ui.statuses.clear();
    engine->selectBank (1);
    engine->selectProgram (2);
    expectValuesOf (staleSound, "shown from the database before any reply");

    ASSERT_TRUE (unit.stepUntil ([this] { return ui.count ("READY") > 0; }, 3000));
    const auto& sound = pcm70->programs.at (62);
    expectValuesOf (sound, "after the read-back");
    EXPECT_EQ (engine->getPresetDatabase().at (52).name, sound.name);
}

TEST_F (PCM70EngineTest, ReadBackWithoutADumpAsksFourTimesThenSaysSo)
{
    connectAndRead();
    pcm70->answersRequests = false;
    ui.statuses.clear();

    engine->selectBank (4);
    engine->selectProgram (2);
    ASSERT_TRUE (engine->isReadingBack());
    ASSERT_TRUE (unit.stepUntil ([this] { return !engine->isReadingBack(); }, 30000));

    EXPECT_EQ (countCurrentProgramRequests(), 4);
    EXPECT_TRUE (ui.statuses.contains ("Preset recalled, but no parameter dump was received - check MIDI OUT from "
                                       "PCM70 and SysEx receive/transmit settings"));
    // Untracked requests never count as unanswered.
    EXPECT_FALSE (engine->unitLink().tracker().haveReadsStopped());
    EXPECT_EQ (engine->unitLink().tracker().unansweredCount(), 0);
    EXPECT_TRUE (engine->getPresetDatabase().empty());
}

// A dump that names a register program is that program's, even when it arrives during the
// read-back of another one: it never takes the key of a factory program.
TEST_F (PCM70EngineTest, RegisterDumpDuringAReadBackIsFiledUnderItsRegister)
{
    connectAndRead();
    pcm70->answersRequests = false;

    engine->selectBank (2);
    engine->selectProgram (1);
    unit.step (1000);
    ASSERT_GT (engine->activityData().readBack.step, 1);

    const auto registerSound = PCM70Responder::factorySound (3, 5, 2);
    unit.sendToEditor (pcm70->makeDump (registerSound, 12, true, 0));
    unit.step (100);

    EXPECT_EQ (engine->activityData().readBack.step, 0);
    EXPECT_FALSE (engine->isReadingBack());
    expectValuesOf (registerSound, "register dump");
    ASSERT_EQ (engine->getPresetDatabase().size(), 1u);
    EXPECT_EQ (engine->getPresetDatabase().count (7 * 50 + 12), 1u);
    EXPECT_EQ (engine->getBank(), 7);
    EXPECT_EQ (engine->getPreset(), 12);
}

TEST_F (PCM70EngineTest, ResendQueuesOneParameterMessagePerKnownRow)
{
    connectAndRead();
    engine->resendCurrentState();

    const auto count = (int) engine->getDefinitions().size();
    EXPECT_TRUE (ui.statuses.contains ("Resending current PCM70 state: " + juce::String (count) + " values"));
    unit.step ((double) count * 60.0 + 500.0);

    int parameterMessages = 0;
    for (const auto& arrival : unit.received)
        parameterMessages += arrival.message.isSysEx() && arrival.message.getSysExDataSize() == 6 ? 1 : 0;
    EXPECT_EQ (parameterMessages, count);
    EXPECT_EQ (countCurrentProgramRequests(), 0);
}

// The host's side: values from the unit are published under the program type's ids, and a host
// value for the shown program type goes out as the unit's parameter message.
TEST_F (PCM70EngineTest, HostAutomationMeetsTheUnitUnderTheProgramTypesIds)
{
    std::vector<std::pair<juce::String, int>> published;
    zelvano::AutomationCallbacks callbacks;
    callbacks.parameterEdited = [&published] (const juce::String& id, int value, bool gesture)
    {
        if (!gesture)
            published.emplace_back (id, value);
    };
    engine = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"),
                                             callbacks);
    engine->setUi (&ui);
    engine->tick(); // the first tick's start-up, with no saved state
    usePcm70 (3);
    connectAndRead();

    const int type = pcm70->current.programType;
    const auto prefix = "m1_a" + juce::String (type) + "_k0_t1_o";
    ASSERT_FALSE (published.empty());
    for (const auto& [id, value] : published)
        EXPECT_TRUE (id.startsWith (prefix)) << id;

    // A knob turned on the unit.
    const auto def = engine->getDefinitions().front();
    const int turned = def.min == pcm70->current.values[(size_t) def.offset] ? def.min + 1 : def.min;
    published.clear();
    pcm70->frontPanelValue (unit, def.offset, turned);
    unit.step (100);
    ASSERT_EQ (published.size(), 1u);
    EXPECT_EQ (published[0].first, engine->automationIdFor (def));
    EXPECT_EQ (published[0].second, turned);

    // The host moves it back.
    const int back = pcm70->current.values[(size_t) def.offset] == def.max ? def.max - 1 : def.max;
    unit.received.clear();
    engine->applyAutomationValue (engine->automationIdFor (def), back);
    unit.step (200);
    ASSERT_EQ (unit.received.size(), 1u);
    EXPECT_EQ (pcm70->current.values[(size_t) def.offset], back);

    // An id of another program type is not this program's parameter.
    unit.received.clear();
    engine->applyAutomationValue ("m1_a" + juce::String (type == 4 ? 5 : 4) + "_k0_t1_o0_controls_0_0_mix", 500);
    unit.step (200);
    EXPECT_TRUE (unit.received.empty());
}

// A file of an older PCM 70 parameter map is not read (its values would land on other
// parameters) and is replaced by the next save; the channel names the file.
TEST_F (PCM70EngineTest, DatabaseOfAnOlderParameterMapIsIgnoredAndReplaced)
{
    const auto file = databaseFile (3, 6);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithText (R"({"format": 5, "deviceId": 5, "presets": [{"key": 0, "name": "Old map",)"
                                       R"( "algorithm": 9, "type1": [1, 2, 3]}], "algorithms": []})"));

    usePcm70 (3, 6);
    EXPECT_TRUE (engine->getPresetDatabase().empty());
    EXPECT_EQ (engine->getAlgorithm(), 7);

    connectAndRead();
    engine->recallPreset();
    ASSERT_TRUE (unit.stepUntil ([this] { return !engine->getPresetDatabase().empty(); }, 3000));
    engine->finishPendingSaves(); // written off the message thread

    const auto saved = juce::JSON::parse (file.loadFileAsString());
    EXPECT_EQ ((int) saved.getProperty ("pcm70ParameterMap", 0), 2);
    EXPECT_EQ ((int) saved.getProperty ("deviceId", -1), 5);
    ASSERT_EQ (databaseOnDisk (3).size(), 0u) << "channel 1 has a file of its own";
    const auto* presets = saved.getProperty ("presets", {}).getArray();
    ASSERT_NE (presets, nullptr);
    ASSERT_EQ (presets->size(), 1);
    EXPECT_EQ (presets->getReference (0).getProperty ("name", {}).toString(), pcm70->current.name);
}

} // namespace pcm70EngineTest
