// A whole scan against the simulated PCM 91: the scanner's requests leave through the unit's output
// port, the unit's replies come back through its input port, and time moves only by stepping.

#include <gtest/gtest.h>

#include "protocol/DiscoveryEngine.h"
#include "protocol/PCM91SysEx.h"
#include "tests/sim/SimulatedUnit.h"

using namespace zelvano;

namespace
{
// Hands what the input port delivers to the scanner. The simulated unit delivers on the thread that
// steps it, which here is the scanner's thread too.
struct ScannerInput : juce::MidiInputCallback
{
    explicit ScannerInput (DiscoveryEngine& s) : scanner (s) {}
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        scanner.handleIncoming (message);
    }
    DiscoveryEngine& scanner;
};

struct DiscoveryScanSim : ::testing::Test
{
    static constexpr int device = 5;

    pcmIo::ManualClock clock{ 1000.0 };
    sim::SimulatedUnit unit{ clock, zelvano::modelPCM91, device };
    DiscoveryEngine scanner{ clock };
    ScannerInput callback{ scanner };
    std::unique_ptr<pcmIo::InputPort> input;
    std::unique_ptr<pcmIo::OutputPort> output;
    std::vector<juce::String> logLines;

    void SetUp() override
    {
        input = unit.openInput (sim::SimulatedUnit::inputId, &callback);
        output = unit.openOutput (sim::SimulatedUnit::outputId);
        ASSERT_NE (input, nullptr);
        ASSERT_NE (output, nullptr);
        input->start();
        output->startBackgroundThread();

        scanner.setCallbacks ([this] (const juce::MidiMessage& m) { output->sendSoon (m, 1.0); },
                              [this] (const juce::String& line) { logLines.push_back (line); }, {});
        unit.setTicker ([this] { scanner.timerTick(); });
    }

    void TearDown() override
    {
        output->stopBackgroundThread();
        input->stop();
    }

    int countLog (const juce::String& start) const
    {
        return (int) std::count_if (logLines.begin(), logLines.end(),
                                    [&] (const juce::String& l) { return l.startsWith (start); });
    }

    // The (wanted type, a0, a1) of every data request that reached the unit, in order.
    std::vector<std::array<int, 3>> requestsReceived() const
    {
        std::vector<std::array<int, 3>> out;
        for (const auto& arrival : unit.received)
        {
            const auto header = pcm91::parseHeader (arrival.message);
            if (header && header->type == 0x7F && header->size >= 7)
                out.push_back ({ header->data[4], header->data[5], header->data[6] });
        }
        return out;
    }
};

TEST_F (DiscoveryScanSim, ScanOfTheSimulatedUnitGivesItsCsv)
{
    // Three parameters, one per type, out of key order in the unit's own map; the unit fails every
    // other request (system configuration, display, soft row and the unknown specifications).
    unit.specs[zelvano::paramKey (2, 127)] = { "Levels", "Out Level", 80 };
    unit.specs[zelvano::paramKey (0, 3)] = { "Reverb", "Mix", 100 };
    unit.specs[zelvano::paramKey (1, 5)] = { "Delay", "Dly \"L\"", 975 };
    unit.current.values[zelvano::paramKey (0, 3)] = 40;
    unit.current.values[zelvano::paramKey (1, 5)] = 250;
    unit.current.values[zelvano::paramKey (2, 127)] = 68;
    unit.displayText = [] (int type, int, int raw, bool)
    {
        if (type == 0)
            return juce::String (raw) + "%";
        if (type == 1)
            return juce::String (raw) + " ms \"fast\"";
        return juce::String (raw - 80) + " dB";
    };

    scanner.start (device);
    ASSERT_TRUE (unit.stepUntil ([this] { return !scanner.isRunning(); }, 60000.0));

    EXPECT_EQ (scanner.makeCSV(), "type,offset,row,name,max_value,flags,dest_list_id,dest_list_index,current_display\n"
                                  "0,3,\"Reverb\",\"Mix\",100,0,-1,-1,\"40%\"\n"
                                  "1,5,\"Delay\",\"Dly \"\"L\"\"\",975,0,-1,-1,\"250 ms \"\"fast\"\"\"\n"
                                  "2,127,\"Levels\",\"Out Level\",80,0,-1,-1,\"'-12 dB\"\n");

    // Every request was answered in time: 384 failures skip, nothing times out.
    EXPECT_EQ (countLog ("SKIP: "), 387 - 3);
    EXPECT_EQ (countLog ("SKIP: System Configuration (device failure response 0x7C)"), 1);
    EXPECT_EQ (countLog ("SKIP: Parameter Specific T1 #6 (device failure response 0x7C)"), 1);
    EXPECT_EQ (countLog ("SKIP: Parameter Display"), 0);
    for (const auto& line : logLines)
        EXPECT_FALSE (line.contains ("(timeout)")) << line;
    EXPECT_EQ (countLog ("FOUND T1 #5 [Delay] Dly \"L\" max=975"), 1);
    EXPECT_EQ (countLog ("DISPLAY T2 #127 = -12 dB"), 1);
    EXPECT_EQ (logLines.front(), "SCAN START: one request at a time, Device ID 5");
    EXPECT_EQ (logLines.back(), "SCAN COMPLETE. Parameters found: 3");
    EXPECT_EQ (scanner.getFinished(), scanner.getTotal());
    EXPECT_EQ (scanner.getTotal(), 387 + 3);

    // What reached the unit: the fixed requests, then every specification in order, each found one
    // followed at once by the request for its display text.
    const auto requests = requestsReceived();
    ASSERT_EQ (requests.size(), (size_t) (387 + 3));
    EXPECT_EQ (requests[0], (std::array<int, 3>{ 0x00, 0, 0 }));
    EXPECT_EQ (requests[1], (std::array<int, 3>{ 0x08, 0, 0 }));
    EXPECT_EQ (requests[2], (std::array<int, 3>{ 0x24, 0x7F, 0 }));
    const auto at = [&] (std::array<int, 3> r)
    { return std::find (requests.begin(), requests.end(), r) - requests.begin(); };
    const auto spec15 = at ({ 0x16, 1, 5 });
    EXPECT_EQ (at ({ 0x17, 1, 5 }), spec15 + 1);
    EXPECT_EQ (at ({ 0x16, 1, 6 }), spec15 + 2);
    EXPECT_EQ (requests.back(), (std::array<int, 3>{ 0x17, 2, 127 }));
}

} // namespace
