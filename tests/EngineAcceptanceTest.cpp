// Which System Exclusive messages the dispatcher takes: product byte by model, and device byte
// (the chosen one, another, 0x7F) by message type.
#include "ProgramsFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
constexpr juce::uint8 pcm91Product = 0x11;

// Builds a copy with another device byte, as the data of a MidiMessage is read-only. getSysExData
// leaves out the leading F0, so index 2 is the third byte after it, and createSysExMessage puts F0
// and F7 back around the copy. The message must be a System Exclusive one with at least three data
// bytes.
juce::MidiMessage withDevice (const juce::MidiMessage& message, juce::uint8 device)
{
    std::vector<juce::uint8> bytes (message.getSysExData(), message.getSysExData() + message.getSysExDataSize());
    bytes[2] = device;
    return juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size());
}

class EngineAcceptance : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        connectQuietly();
        unit.setSilent (true);
    }

    // Hands a message to the input and lets the session take it.
    void take (const juce::MidiMessage& m)
    {
        engine->handleIncomingMidiMessage (nullptr, m);
        engine->tick();
    }

    bool awaits (int wanted, int first, int second) const
    {
        return engine->unitLink().tracker().awaits (wanted, first, second);
    }

    // Lets the answering unit settle whatever the session still reads.
    void settle()
    {
        unit.setSilent (false);
        ASSERT_TRUE (EngineParts::settle (60000.0, 1000.0));
    }

    // Rows for the requests below: Decay (T1 #5) on its page, two custom controls on Custom.
    void holdRows()
    {
        programstest::HeldSet set;
        set.algorithm = 2;
        set.definitions = { makeDef ("P", "Decay", 1, 5), makeDef ("Custom", "Control 1", 0, 0, 127, kindCustomControl),
                            makeDef ("Custom", "Control 2", 0, 1, 127, kindCustomControl) };
        engine->restoreParameterSnapshot (programstest::snapshotOf (set));
        ASSERT_EQ (engine->getDefinitions().size(), 3u);
    }

    // Steps an answering unit until the session awaits this reply, then silences the unit, so
    // the reply the test hands over is the one the session waits for.
    void awaitThrough (int wanted, int first, int second)
    {
        unit.setSilent (false);
        ASSERT_TRUE (unit.stepUntil ([&] { return awaits (wanted, first, second); }, 20000.0))
            << wanted << " " << first << "/" << second;
        unit.setSilent (true);
    }
};
} // namespace

TEST_F (EngineAcceptance, ProductByteByModel)
{
    // Accepted product bytes per model, row by row.
    const std::map<int, std::set<int>> accepted{
        { zelvano::modelPCM70, { 0x00 } },       { zelvano::modelPCM80, { 0x07 } },
        { zelvano::modelPCM81, { 0x07, 0x10 } }, { zelvano::modelPCM90, { 0x08 } },
        { zelvano::modelPCM91, { 0x08, 0x11 } },
    };

    int value = 600; // a value of its own each time: none is left from an earlier message
    for (const auto& [model, products] : accepted)
        for (const int product : { 0x00, 0x07, 0x08, 0x10, 0x11 })
        {
            SCOPED_TRACE (juce::String (model) + " / product " + juce::String::toHexString (product));
            engine->selectModel (model);
            ASSERT_EQ (engine->getModel(), model);
            ++value;

            // The PCM 70 speaks its own parameter message; product 0 in the other layout is no message at all.
            const bool pcm70Form = product == 0x00;
            take (pcm70Form ? pcm91::makePCM70ParameterValue (0, 12, value)
                            : pcm91::makeParameterValue ((juce::uint8) product, 0, 1, 12, value, false));

            const bool expected = products.count (product) > 0;
            EXPECT_EQ (engine->getValues().count (0x10C) == 1 && engine->getValues().at (0x10C) == value, expected);
        }
}

TEST_F (EngineAcceptance, DeviceByteByMessageType)
{
    // Each case makes the session send the request its reply answers (none for the unasked ones);
    // a reply is taken when the session stops awaiting it or shows what it carries.
    struct Case
    {
        int type;
        std::function<void()> prepare;
        std::function<juce::MidiMessage()> make; // with device 0
        int wanted, first, second;               // the reply awaited; wanted -1: unasked
        std::function<bool()> shown;             // for the unasked ones
        bool fromAnyDevice;                      // accepted with device 0x7F
    };
    int round = 0;
    const std::vector<Case> cases{
        { 0x02,
          [this] { engine->readHardwareSound(); },
          [this] { return withDevice (unit.makeDump (0x7F, 0x7F), 0); },
          0x02,
          0x7F,
          0x7F,
          {},
          true },
        { 0x0B,
          [this]
          {
              holdRows();
              engine->selectPage ("P");
          },
          [] { return pcm91::makeParameterValue (pcm91Product, 0, 1, 5, 9, false); },
          0x0B,
          1,
          5,
          {},
          true },
        { 0x15,
          {},
          [&round] { return sim::SysExResponder::makeProgramChanged (pcm91Product, 0, 2, 3 + round); },
          -1,
          0,
          0,
          [this, &round] { return engine->getBank() == 2 && engine->getPreset() == 3 + round; },
          true },
        { 0x16,
          [this, &round]
          {
              // No list for it (each round's own: a round may learn one): its specifications are asked for.
              unit.current.algorithm = 20 + round;
              engine->readHardwareSound();
          },
          [] { return sim::SysExResponder::makeSpec (pcm91Product, 0, 1, 5, 0, "Reverb", "Decay", 200); },
          0x16,
          1,
          5,
          {},
          false },
        { 0x17,
          [this]
          {
              holdRows();
              engine->selectPage ("P");
          },
          [] { return sim::SysExResponder::makeDisplayText (pcm91Product, 0, 1, 5, "1.0 s"); },
          0x17,
          1,
          5,
          {},
          true },
        { 0x1C,
          [this]
          {
              holdRows();
              engine->selectPage ("Custom");
          },
          [] { return sim::SysExResponder::makeCustomControlName (pcm91Product, 0, 0, "Warmth"); },
          0x1C,
          0,
          0,
          {},
          true },
        { 0x1D,
          [this]
          {
              holdRows();
              engine->selectPage ("Custom");
          },
          [] {
              return pcm91::makeKeywordDump (pcm91Product, 0, { { 1, 2, 3, 4 } });
          },
          0x1D,
          0,
          0,
          {},
          true },
        { 0x23,
          {},
          [&round] { return pcm91::makeCustomControlValue (pcm91Product, 0, 1, 90 + round); },
          -1,
          0,
          0,
          [this, &round]
          {
              const auto held = engine->getValues().find (zelvano::paramKey (0, 1));
              return held != engine->getValues().end() && held->second == 90 + round;
          },
          true },
        { 0x7C,
          [this]
          {
              holdRows();
              engine->selectPage ("P");
          },
          [] { return sim::SysExResponder::makeFailure (pcm91Product, 0); },
          0x0B,
          1,
          5,
          {},
          false },
    };

    struct Device
    {
        const char* what;
        juce::uint8 byte;
    };
    const std::vector<Device> devices{ { "chosen device", 0 }, { "other device", 5 }, { "any device", 0x7F } };
    for (const auto& device : devices)
    {
        ++round;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (device.what) + ", type " + juce::String::toHexString (c.type));
            settle();
            unit.current.algorithm = 2;
            if (c.prepare)
                c.prepare();
            if (c.wanted >= 0)
                awaitThrough (c.wanted, c.first, c.second);
            else
                unit.setSilent (true);

            take (withDevice (c.make(), device.byte));

            const bool expected = device.byte == 0 || (device.byte == 0x7F && c.fromAnyDevice);
            const bool taken = c.wanted >= 0 ? !awaits (c.wanted, c.first, c.second) : c.shown();
            EXPECT_EQ (taken, expected);
            if (!taken && c.wanted >= 0)
                take (c.make()); // the chosen device's reply ends the wait
        }
    }
    settle();
}

// While the editor reads a sync, a read-back or a specification list, only its own device answers
// what it waits for.
TEST_F (EngineAcceptance, AnyDeviceIsIgnoredDuringActivities)
{
    struct Case
    {
        const char* what;
        Activity activity;
        std::function<void()> start;
        std::function<juce::MidiMessage()> reply; // with device 0
        int wanted, first, second;                // the reply awaited
    };
    int round = 0;
    const std::vector<Case> activities{
        { "factory sync", Activity::factorySync, [this] { engine->startFactoryPresetSync(); },
          [this] { return withDevice (unit.makeDump (0, 0), 0); }, 0x02, 0, 0 },
        { "read-back", Activity::readBack, [this] { engine->recallPreset(); },
          [this] { return withDevice (unit.makeDump (0x7F, 0x7F), 0); }, 0x02, 0x7F, 0x7F },
        { "specification load", Activity::specLoad,
          [this, &round]
          {
              // A list is learnt (each round's own algorithm, as a round may learn one); the page's
              // values are asked for behind its requests.
              unit.current.algorithm = 30 + round;
              engine->readHardwareSound();
              ASSERT_TRUE (unit.stepUntil ([&] { return engine->activityData().specLoad.algorithm >= 0; }, 3000.0));
              holdRows();
              engine->selectPage ("P");
          },
          [] { return pcm91::makeParameterValue (pcm91Product, 0, 1, 5, 9, false); }, 0x0B, 1, 5 },
    };

    for (const auto& a : activities)
        for (const juce::uint8 device : { (juce::uint8) 0, (juce::uint8) 0x7F })
        {
            SCOPED_TRACE (juce::String (a.what) + ", device " + juce::String::toHexString (device));
            ++round;
            settle();
            unit.current.algorithm = 2;
            a.start();
            awaitThrough (a.wanted, a.first, a.second);
            ASSERT_TRUE (engine->isRunning (a.activity));
            if (a.activity == Activity::specLoad)
            {
                ASSERT_GE (engine->activityData().specLoad.algorithm, 0); // its requests left
            }

            take (withDevice (a.reply(), device));
            EXPECT_EQ (!awaits (a.wanted, a.first, a.second), device == 0);

            // The Dump button ends what runs (a dump of a listed algorithm drops a load).
            unit.current.algorithm = 2;
            engine->readHardwareSound();
        }
    settle();
}
