/*
 * Feeds built MIDI messages to events::decode and checks which alternative of the event variant
 * comes back for units of several models. unitOf sets up the unit, while kindOf and kind turn the
 * result and the expected type into variant indexes, so a plain 0 means the message was ignored.
 * Where the contents matter, a test takes the event out with std::get, which throws and so fails
 * the test if another alternative came back. The tests share no state.
 */
#include "editor/dispatch/UnitDecoder.h"
#include "tests/sim/SimulatedUnit.h"

#include <gtest/gtest.h>

using namespace zelvano;
namespace events = zelvano::unitEvents;

namespace
{
// The choice counts from 1 and the device byte in a message from 0: choice 1 goes with device 0
// here, and choice 3 with channel byte 2.
ModelCatalogue unitOf (int model, int deviceIdChoice = 1)
{
    ModelCatalogue unit;
    unit.model = model;
    unit.deviceIdChoice = deviceIdChoice;
    return unit;
}

// Takes the bytes between the SysEx start and end markers, since createSysExMessage adds F0 and F7
// itself.
juce::MidiMessage sysEx (std::initializer_list<int> bytes)
{
    std::vector<juce::uint8> data;
    for (auto b : bytes)
        data.push_back ((juce::uint8) b);
    return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
}

// The index of the event's alternative: 0 is nothing for this unit.
size_t kindOf (const juce::MidiMessage& message, const ModelCatalogue& unit)
{
    return events::decode (message, unit).event.index();
}

// Gets the index from a default-constructed E, so alternatives can be reordered without touching
// the expected values. The "nothing" alternative has to stay first, because the tests compare with
// a literal 0.
template <typename E> constexpr size_t kind()
{
    return events::Event (E{}).index();
}
} // namespace

TEST (UnitDecoder, EachReplyOfAPcm91IsReadAsItsEvent)
{
    const auto pcm91 = unitOf (modelPCM91, 1); // device 0
    using Display = pcm91::ParameterDisplay;
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        size_t expected;
    };
    // Each refused case differs from an accepted one in a single respect where it can. The short
    // custom control is the full one without its last byte 0x40, and the short program change
    // stops after the bank. The other product and the other device keep type 1, offset 5 and value
    // 300.
    const Case cases[] = {
        { "value", pcm91::makeParameterValue (0x11, 0, 1, 5, 300, true), kind<pcm91::ParameterValue>() },
        { "failure", sim::SysExResponder::makeFailure (0x11, 0), kind<events::Failure>() },
        { "program changed", sim::SysExResponder::makeProgramChanged (0x11, 0, 2, 49), kind<events::ProgramChanged>() },
        { "program changed cut short", sysEx ({ 0x06, 0x11, 0x00, 0x15, 0x02 }), 0 },
        { "custom control", sysEx ({ 0x06, 0x11, 0x00, 0x23, 0x02, 0x40 }), kind<events::CustomControl>() },
        { "custom control cut short", sysEx ({ 0x06, 0x11, 0x00, 0x23, 0x02 }), 0 },
        { "display text", sim::SysExResponder::makeDisplayText (0x11, 0, 1, 5, "0.5 s"), kind<Display>() },
        { "spec", sim::SysExResponder::makeSpec (0x11, 0, 1, 5, 0, "Row", "Decay", 99), kind<pcm91::ParameterSpec>() },
        { "control name", sim::SysExResponder::makeCustomControlName (0x11, 0, 2, "Mix"),
          kind<pcm91::CustomControlName>() },
        { "keyword dump", pcm91::makeKeywordDump (0x11, 0, { 1, 2, 3, 4 }), kind<pcm91::KeywordDump>() },
        { "another model's product", pcm91::makeParameterValue (0x07, 0, 1, 5, 300, false), 0 },
        { "another device", pcm91::makeParameterValue (0x11, 3, 1, 5, 300, false), 0 },
        { "a request of the editor's", pcm91::makeDataRequest (0x11, 0, 0x0B, { 1, 5, 0, 0, 0 }), 0 },
        { "a controller", juce::MidiMessage::controllerEvent (1, 48, 10), 0 },
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the streamed
    // name tells which one failed.
    for (const auto& c : cases)
        EXPECT_EQ (kindOf (c.message, pcm91), c.expected) << c.what;

    // The table proves the kind alone, so the fields are checked here. 300 is above 127, the most
    // one MIDI data byte holds, so the value has to be put together from several bytes.
    const auto value = std::get<pcm91::ParameterValue> (
        events::decode (pcm91::makeParameterValue (0x11, 0, 1, 5, 300, true), pcm91).event);
    EXPECT_EQ (value.type, 1);
    EXPECT_EQ (value.offset, 5);
    EXPECT_EQ (value.value, 300);
    EXPECT_TRUE (value.tempo);
    // Bank and preset differ, so swapping them would show.
    const auto changed = std::get<events::ProgramChanged> (
        events::decode (sim::SysExResponder::makeProgramChanged (0x11, 0, 2, 49), pcm91).event);
    EXPECT_EQ (changed.bank, 2);
    EXPECT_EQ (changed.preset, 49);
}

TEST (UnitDecoder, OnlySomeRepliesMayComeFromAnyDevice)
{
    const auto pcm91 = unitOf (modelPCM91, 1);
    // Device byte 0x7F is accepted for a parameter value although the unit is device 0, and the
    // result is flagged so that a caller can tell it from an exact match.
    const auto value = events::decode (pcm91::makeParameterValue (0x11, 0x7F, 1, 5, 3, false), pcm91);
    EXPECT_EQ (value.event.index(), kind<pcm91::ParameterValue>());
    EXPECT_TRUE (value.fromAnyDevice);

    EXPECT_FALSE (events::decode (pcm91::makeParameterValue (0x11, 0, 1, 5, 3, false), pcm91).fromAnyDevice);
    // With the same 0x7F, a specification and a failure are ignored.
    EXPECT_EQ (kindOf (sim::SysExResponder::makeSpec (0x11, 0x7F, 1, 5, 0, "Row", "Decay", 99), pcm91), 0u);
    EXPECT_EQ (kindOf (sim::SysExResponder::makeFailure (0x11, 0x7F), pcm91), 0u);
}

TEST (UnitDecoder, CustomControlsOfThePcm80AndPcm81CarryTheValueAlone)
{
    // Control 3 goes into the message, but the event reports control 0 for this model; the value
    // 99 still comes through.
    const auto single = std::get<events::CustomControl> (
        events::decode (pcm91::makeCustomControlValue (0x07, 0, 3, 99), unitOf (modelPCM80)).event);
    EXPECT_EQ (single.control, 0);
    EXPECT_EQ (single.value, 99);

    // The same control and value for the other product keep their control number.
    const auto pair = std::get<events::CustomControl> (
        events::decode (pcm91::makeCustomControlValue (0x08, 0, 3, 99), unitOf (modelPCM90)).event);
    EXPECT_EQ (pair.control, 3);
    EXPECT_EQ (pair.value, 99);
}

TEST (UnitDecoder, APcm70IsHeardOnItsOwnChannelAndOnlyForValuesAndDumps)
{
    const auto pcm70 = unitOf (modelPCM70, 3); // channel byte 2
    // This message and the next differ in the channel byte alone: 2 matches choice 3, 1 does not.
    EXPECT_EQ (kindOf (pcm91::makePCM70ParameterValue (2, 10, 500), pcm70), kind<pcm91::ParameterValue>());
    EXPECT_EQ (kindOf (pcm91::makePCM70ParameterValue (1, 10, 500), pcm70), 0u);
    EXPECT_EQ (kindOf (pcm91::makePCM70EffectRequest (2, true, 0), pcm70), 0u) << "the editor's own request";
    EXPECT_EQ (kindOf (sim::SysExResponder::makeFailure (0x00, 2), pcm70), 0u);
}

TEST (UnitDecoder, APcm92OrPcm96HearsChannelMessagesAlone)
{
    for (const int model : { modelPCM92, modelPCM96 })
    {
        // Choice 4 matches neither channel 5 nor channel 6 used below, and both messages are still
        // decoded: the device choice does not filter channel messages for these models.
        const auto unit = unitOf (model, 4);
        const auto controller =
            std::get<events::Controller> (events::decode (juce::MidiMessage::controllerEvent (5, 48, 10), unit).event);
        EXPECT_EQ (controller.channel, 5);
        EXPECT_EQ (controller.number, 48);
        EXPECT_EQ (controller.value, 10);
        const auto program =
            std::get<events::ProgramChange> (events::decode (juce::MidiMessage::programChange (6, 17), unit).event);
        EXPECT_EQ (program.channel, 6);
        EXPECT_EQ (program.program, 17);
        // SysEx that a PCM 91 would accept means nothing here, and neither does a note.
        EXPECT_EQ (kindOf (pcm91::makeParameterValue (0x11, 0, 1, 5, 3, false), unit), 0u);
        EXPECT_EQ (kindOf (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), unit), 0u);
    }
    // With no model selected, even a controller is ignored.
    EXPECT_EQ (kindOf (juce::MidiMessage::controllerEvent (1, 48, 10), unitOf (modelNone)), 0u);
}
