// Which System Exclusive messages the dispatcher takes: product byte by model, and device byte
// (the chosen one, another, 0x7F) by message type.
#include "EngineFixture.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

using namespace enginetest;

namespace
{
constexpr juce::uint8 pcm91Product = 0x11;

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

    void take (const juce::MidiMessage& m)
    {
        engine->handleIncomingMidiMessage (nullptr, m);
        zelvano::EngineTestAccess::drainIncomingMidi (*engine);
    }

    void await (int wanted, int first, int second)
    {
        zelvano::EngineTestAccess::awaitedType (*engine) = wanted;
        zelvano::EngineTestAccess::awaitedFirst (*engine) = first;
        zelvano::EngineTestAccess::awaitedSecond (*engine) = second;
        zelvano::EngineTestAccess::requestDeadlineMs (*engine) = now() + 1500.0;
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

    for (const auto& [model, products] : accepted)
        for (const int product : { 0x00, 0x07, 0x08, 0x10, 0x11 })
        {
            SCOPED_TRACE (juce::String (model) + " / product " + juce::String::toHexString (product));
            zelvano::EngineTestAccess::model (*engine) = model;
            zelvano::EngineTestAccess::values (*engine).clear();
            zelvano::EngineTestAccess::tempoFlags (*engine).clear();

            // The PCM 70 speaks its own parameter message; product 0 in the other layout is no message at all.
            const bool pcm70Form = product == 0x00;
            take (pcm70Form ? pcm91::makePCM70ParameterValue (0, 12, 700)
                            : pcm91::makeParameterValue ((juce::uint8) product, 0, 1, 12, 700, false));

            const bool expected = products.count (product) > 0;
            EXPECT_EQ (engine->getValues().count (0x10C) == 1 && engine->getValues().at (0x10C) == 700, expected);
        }
}

TEST_F (EngineAcceptance, DeviceByteByMessageType)
{
    struct Case
    {
        int type;
        std::function<void()> prepare;
        std::function<juce::MidiMessage()> make; // with device 0
        std::function<bool()> taken;
        bool fromAnyDevice; // accepted with device 0x7F
    };
    auto released = [this] { return !engine->isRequestAwaited(); };
    const std::vector<Case> cases{
        { 0x02, [this] { await (0x02, 0x7F, 0x7F); }, [this] { return withDevice (unit.makeDump (0x7F, 0x7F), 0); },
          released, true },
        { 0x0B, [this] { await (0x0B, 1, 5); },
          [] { return pcm91::makeParameterValue (pcm91Product, 0, 1, 5, 9, false); }, released, true },
        { 0x15,
          {},
          [] { return sim::SysExResponder::makeProgramChanged (pcm91Product, 0, 2, 3); },
          [this] { return engine->getBank() == 2 && engine->getPreset() == 3; },
          true },
        { 0x16, [this] { await (0x16, 1, 5); },
          [] { return sim::SysExResponder::makeSpec (pcm91Product, 0, 1, 5, 0, "Reverb", "Decay", 200); }, released,
          false },
        { 0x17, [this] { await (0x17, 1, 5); },
          [] { return sim::SysExResponder::makeDisplayText (pcm91Product, 0, 1, 5, "1.0 s"); }, released, true },
        { 0x1C, [this] { await (0x1C, 0, 0); },
          [] { return sim::SysExResponder::makeCustomControlName (pcm91Product, 0, 0, "Warmth"); }, released, true },
        { 0x1D, [this] { await (0x1D, 0, 0); },
          [] {
              return pcm91::makeKeywordDump (pcm91Product, 0, { { 1, 2, 3, 4 } });
          },
          released, true },
        { 0x23,
          {},
          [] { return pcm91::makeCustomControlValue (pcm91Product, 0, 1, 90); },
          [this] { return engine->getValues().count (zelvano::paramKey (0, 1)) == 1; },
          true },
        { 0x7C, [this] { await (0x0B, 1, 5); }, [] { return sim::SysExResponder::makeFailure (pcm91Product, 0); },
          released, false },
    };

    struct Device
    {
        const char* what;
        juce::uint8 byte;
    };
    const std::vector<Device> devices{ { "chosen device", 0 }, { "other device", 5 }, { "any device", 0x7F } };
    for (const auto& device : devices)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (device.what) + ", type " + juce::String::toHexString (c.type));
            zelvano::EngineTestAccess::resetRequestTracker (*engine);
            zelvano::EngineTestAccess::bank (*engine) = zelvano::EngineTestAccess::preset (*engine) = 0;
            zelvano::EngineTestAccess::values (*engine).clear();
            if (c.prepare)
                c.prepare();

            take (withDevice (c.make(), device.byte));

            const bool expected = device.byte == 0 || (device.byte == 0x7F && c.fromAnyDevice);
            EXPECT_EQ (c.taken(), expected);
        }
}

// While the editor reads a sync, a read-back or a specification list, only its own device answers.
TEST_F (EngineAcceptance, AnyDeviceIsIgnoredDuringActivities)
{
    struct Case
    {
        const char* what;
        std::function<void (EditorEngine&, bool)> set;
    };
    const std::vector<Case> activities{
        { "factory sync", [] (EditorEngine& e, bool on) { setRunning (e, Activity::factorySync, on); } },
        { "read-back",
          [] (EditorEngine& e, bool on)
          {
              setRunning (e, Activity::readBack, on);
              zelvano::EngineTestAccess::activityState (e).readBack.step = on ? 2 : 0;
          } },
        { "specification load",
          [] (EditorEngine& e, bool on)
          {
              setRunning (e, Activity::specLoad, on);
              zelvano::EngineTestAccess::activityState (e).specLoad.algorithm = on ? 20 : -1;
          } },
    };

    for (const auto& a : activities)
        for (const juce::uint8 device : { (juce::uint8) 0, (juce::uint8) 0x7F })
        {
            SCOPED_TRACE (juce::String (a.what) + ", device " + juce::String::toHexString (device));
            zelvano::EngineTestAccess::resetRequestTracker (*engine);
            a.set (*engine, true);
            await (0x0B, 1, 5);
            take (pcm91::makeParameterValue (pcm91Product, device, 1, 5, 9, false));
            EXPECT_EQ (!engine->isRequestAwaited(), device == 0);
            a.set (*engine, false);
        }
}
