#pragma once

#include "EngineFixture.h"

#include "editor/programs/PresetDatabase.h"
#include "model/ModelCatalogue.h"
#include "model/PCM70Parameters.h"
#include "tests/sim/SimulatedPCM70.h"

using namespace zelvano;

namespace pcm70EngineTest
{

using enginetest::EngineTest;
using sim::PCM70Responder;
using zelvano::EditorEngine;

// An engine switched to the PCM 70 (what the model switch leaves behind: program type 7, the
// firmware's database loaded) on MIDI channel 1, facing a simulated PCM 70 of the same firmware
// that plays its first factory program.
class PCM70EngineTest : public EngineTest
{
protected:
    PCM70EngineTest() : EngineTest (zelvano::modelPCM70) {}

    void SetUp() override
    {
        EngineTest::SetUp();
        usePcm70 (3);
    }

    void usePcm70 (int firmware, int channel = 1)
    {
        engine->selectModel (zelvano::modelPCM70);
        engine->selectFirmware (firmware);
        engine->selectDeviceId (channel);
        pcm70 = &PCM70Responder::install (unit, firmware, channel - 1);
    }

    // Connects and lets the first read (a current-program request) pass and be answered.
    void connectAndRead()
    {
        ui.statuses.clear();
        engine->refreshMidiDevices();
        engine->connect();
        ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
        ASSERT_TRUE (unit.stepUntil ([this] { return ui.count ("READY") > 0; }, 3000));
        unit.received.clear();
    }

    // Every type-1 value of the engine against the sound the unit plays.
    void expectValuesOf (const PCM70Responder::Sound& sound, const juce::String& where) const
    {
        SCOPED_TRACE (where.toStdString());
        EXPECT_EQ (engine->getAlgorithm(), sound.programType);
        for (int parameter = 0; parameter < 90; ++parameter)
        {
            auto value = engine->getValues().find (0x100 + parameter);
            ASSERT_NE (value, engine->getValues().end()) << parameter;
            EXPECT_EQ (value->second, sound.values[(size_t) parameter]) << "parameter " << parameter;
        }
    }

    static bool isCurrentProgramRequest (const juce::MidiMessage& m, int channel = 0)
    {
        if (!m.isSysEx() || m.getSysExDataSize() != 5)
            return false;
        const auto* d = m.getSysExData();
        return d[0] == 0x06 && d[1] == 0x00 && d[2] == 0x30 + channel && d[3] == 0x60 && d[4] == 0x32;
    }

    int countCurrentProgramRequests() const
    {
        return unit.countReceived ([] (const juce::MidiMessage& m) { return isCurrentProgramRequest (m); });
    }

    std::vector<int> programChangesReceived() const
    {
        std::vector<int> numbers;
        for (const auto& arrival : unit.received)
            if (arrival.message.isProgramChange())
                numbers.push_back (arrival.message.getProgramChangeNumber());
        return numbers;
    }

    juce::File databaseFile (int firmware, int channel = 1) const
    {
        return folder.getChildFile ("db").getChildFile ("PCM70_FW" + juce::String (firmware) + "_Device_ID_"
                                                        + juce::String (channel - 1) + "_Presets.json");
    }

    // Programs an earlier session stored in the file of this firmware and channel (read when the
    // model is chosen next).
    void storeInDatabase (int firmware, int channel, const PresetDatabase::Presets& presets) const
    {
        ASSERT_TRUE (PresetDatabase (folder.getChildFile ("db"))
                         .save ({ zelvano::modelPCM70, channel, firmware }, presets, {})
                         .written);
    }

    // What a fresh engine of this firmware on channel 1 loads from the database folder, once the
    // saves the engine posted to its writer thread are written.
    std::map<int, pcm91::EffectDump> databaseOnDisk (int firmware)
    {
        engine->finishPendingSaves();
        EditorEngine reader (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log2"));
        reader.selectModel (zelvano::modelPCM70); // Device ID choice 1, as a fresh engine has
        reader.selectFirmware (firmware);
        return reader.getPresetDatabase();
    }

    PCM70Responder* pcm70 = nullptr;
};

} // namespace pcm70EngineTest
