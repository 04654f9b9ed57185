// Behaviour seen from the outside: the session is driven through its commands and a simulated
// unit, and only what the unit, the window or the files show is checked.
#include "ProgramsFixture.h"

using namespace zelvano;
using namespace programstest;

namespace
{
// An engine that starts as the shells start it: its first tick publishes and restores its
// settings, which connects to the simulated unit's ports, and the first read runs to its end.
class FrontDoor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = uniqueTempFolder();
        engine = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"));
        engine->setUi (&ui);
        unit.setTicker ([this] { engine->tick(); });
        unit.current = makeProgram (2, "Start", 1);
        engine->refreshMidiDevices();
        unit.step (8);
        ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
        ASSERT_TRUE (
            unit.stepUntil ([&] { return !engine->isReadingHardware() && !engine->isRequestAwaited(); }, 30000.0));
        unit.step (20000); // the first connect re-sends what the session holds
        unit.received.clear();
    }

    void TearDown() override
    {
        engine.reset();
        folder.deleteRecursively();
    }

    // Lets everything the session queued reach the unit and be answered.
    void settle() { unit.step (3000); }

    const ParamDef& definitionAt (int type, int offset) const
    {
        for (const auto& d : engine->getDefinitions())
            if (d.kind == kindSysEx && d.type == type && d.offset == offset)
                return d;
        ADD_FAILURE() << "no definition " << type << "/" << offset;
        return engine->getDefinitions().front();
    }

    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit{ clock, zelvano::modelPCM91, 0 };
    RecordingUi ui;
    juce::File folder;
    std::unique_ptr<EditorEngine> engine;
};
} // namespace

TEST_F (FrontDoor, UnaskedDumpSelectsItsProgramUpToPreset49OfTheBankAfterTheFactoryBanks)
{
    const int lastBank = engine->factoryBankCount(); // the bank after the factory banks counts too
    const int lastPreset = engine->catalogue().presetCountForCurrentBank() - 1;
    ASSERT_GT (lastBank, 0);
    ASSERT_GT (lastPreset, 0);

    struct Case
    {
        int bank, preset;
    };
    for (const auto c : { Case{ 0, lastPreset }, Case{ lastBank, 0 }, Case{ lastBank, lastPreset }, Case{ 1, 2 } })
    {
        unit.currentBank = c.bank;
        unit.currentPreset = c.preset;
        unit.current = makeProgram (2, "Front " + juce::String (c.bank), c.preset + 3);
        unit.sendDumpUnasked();
        settle();
        EXPECT_EQ (engine->getBank(), c.bank) << c.bank << "/" << c.preset;
        EXPECT_EQ (engine->getPreset(), c.preset) << c.bank << "/" << c.preset;
        EXPECT_EQ (engine->getValues().at (0x100), unit.current.values.at (0x100)) << c.bank << "/" << c.preset;
    }
}

TEST_F (FrontDoor, ProgramWhoseOnlyChangeIsATempoFlagIsStoredAgain)
{
    const int key = 1 * 50 + 4;
    unit.storedPrograms[key] = makeProgram (2, "Tempo", 5);
    unit.storedPrograms[key].tempo.erase (0x102);
    engine->selectBank (1);
    engine->selectProgram (4);
    settle();
    ASSERT_EQ (presetsOnDisk (*engine).count (key), 1u);
    ASSERT_FALSE (presetsOnDisk (*engine).at (key).tempo[2]);

    unit.storedPrograms[key].tempo[0x102] = true; // the same values, one flag switched on the unit
    engine->selectProgram (4);
    settle();
    EXPECT_TRUE (engine->getTempoFlags().at (0x102));
    EXPECT_TRUE (presetsOnDisk (*engine).at (key).tempo[2]);
}

TEST_F (FrontDoor, DisplayTextThatAnswersNoRequestNeverReachesARow)
{
    const auto& decay = definitionAt (1, 2);
    const auto before = engine->cachedDisplayText (decay);
    ui.displayTexts.clear();

    unit.sendToEditor (sim::SysExResponder::makeDisplayText (unit.product, 0, 1, 2, "Unasked"));
    settle();

    EXPECT_EQ (engine->cachedDisplayText (decay), before);
    for (const auto& shown : ui.displayTexts)
        EXPECT_NE (shown.text, "Unasked");
}

TEST_F (FrontDoor, ProjectRestoreResendsNoEarlierThan1500MsAfterItsRecallLeaves)
{
    auto settings = engine->getMidiSettings().createCopy();
    settings.setProperty (ids::bankNumber, 2, nullptr);
    settings.setProperty (ids::preset, 9, nullptr);
    auto snapshot = engine->captureParameterSnapshot();
    settings.removeChild (settings.getChildWithName (ids::parameterState), nullptr);
    settings.appendChild (snapshot, nullptr);
    unit.storedPrograms[2 * 50 + 9] = makeProgram (2, "Restored", 8);

    engine->restoreMidiSettings (settings);
    unit.step (20000);

    double recallAt = -1.0, firstResendAt = -1.0;
    for (const auto& a : unit.received)
    {
        if (recallAt < 0 && isRecall (a.message, 2, 9))
            recallAt = a.timeMs;
        else if (recallAt >= 0 && firstResendAt < 0 && headerType (a.message) == pcm91::typeParameterValue)
            firstResendAt = a.timeMs;
    }
    ASSERT_GE (recallAt, 0.0);
    ASSERT_GE (firstResendAt, 0.0) << "the restore re-sent nothing";
    // The recall reaches the unit one tick after it left the queue; so does the re-send.
    EXPECT_GE (firstResendAt - recallAt, 1500.0);
}

TEST_F (FrontDoor, EditRemovesOnlyItsOwnStaleValueAndEveryQueuedRequest)
{
    const auto& a = definitionAt (1, 2);
    const auto& b = definitionAt (1, 3);
    // Three edits within one tick: A's first value is stale, B's is not. Each edit makes room for
    // itself by dropping every request queued before it, B's read-backs included.
    engine->sendParameter (a, 10);
    engine->sendParameter (b, 20);
    engine->sendParameter (a, 11);
    settle();

    auto count = [&] (const std::function<bool (const juce::MidiMessage&)>& pred) { return unit.countReceived (pred); };
    auto valueOf = [] (int offset, int raw)
    {
        return [=] (const juce::MidiMessage& m)
        {
            if (headerType (m) != pcm91::typeParameterValue)
                return false;
            auto parsed = pcm91::parseParameterValue (m);
            return parsed && parsed->type == 1 && parsed->offset == offset && parsed->value == raw;
        };
    };
    auto requestsOf = [] (int offset)
    {
        return [=] (const juce::MidiMessage& m)
        {
            return isRequestFor (m, pcm91::typeParameterValue, 1, offset)
                   || isRequestFor (m, pcm91::typeParameterDisplay, 1, offset);
        };
    };
    EXPECT_EQ (count (valueOf (2, 10)), 0) << "the stale value of A left";
    EXPECT_EQ (count (valueOf (2, 11)), 1);
    EXPECT_EQ (count (valueOf (3, 20)), 1);
    EXPECT_EQ (count (requestsOf (2)), 2) << "A's last read-backs (value and text) should reach the unit once";
    EXPECT_EQ (count (requestsOf (3)), 0);
    EXPECT_EQ (unit.valueOf (1, 2), 11);
    EXPECT_EQ (unit.valueOf (1, 3), 20);
}
