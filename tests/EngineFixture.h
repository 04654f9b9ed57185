#pragma once

#include <gtest/gtest.h>

#include "editor/EditorEngine.h"
#include "tests/sim/SendTraceChecker.h"
#include "tests/sim/SimulatedUnit.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace enginetest
{

using zelvano::Activity;
using zelvano::ActivityEnd;
using zelvano::EditorEngine;
using zelvano::ParamDef;

// Records what the engine tells the window.
struct RecordingUi : EditorEngine::Ui
{
    // Records pile up in call order and nothing here empties them, so a test that counts over
    // several rounds has to clear them itself.
    juce::StringArray statuses;
    juce::StringArray stateTexts;
    juce::StringArray progressTexts;
    struct Shown
    {
        int kind, type, offset, value;
    };
    std::vector<Shown> shownValues;
    struct Text
    {
        int type, offset;
        juce::String text;
    };
    std::vector<Text> displayTexts;
    std::vector<std::pair<int, juce::String>> names;
    int programSelections = 0;
    int contextRefreshes = 0;
    // Counts the calls that enable the button; a call that disables it adds nothing.
    int syncButtonEnables = 0;

    void showStatus (const juce::String& text) override { statuses.add (text); }
    void setStateText (const juce::String& text) override { stateTexts.add (text); }
    void setProgress (const juce::String& text, double) override { progressTexts.add (text); }
    void setSyncButtonEnabled (bool enabled) override { syncButtonEnables += enabled ? 1 : 0; }
    void valueChanged (int kind, int type, int offset, int value) override
    {
        shownValues.push_back ({ kind, type, offset, value });
    }
    void displayTextChanged (int type, int offset, const juce::String& text) override
    {
        displayTexts.push_back ({ type, offset, text });
    }
    void controlNameChanged (int offset, const juce::String& name) override { names.emplace_back (offset, name); }
    void programSelectionChanged() override { ++programSelections; }
    void displayContextsChanged (const PageContexts&) override { ++contextRefreshes; }

    // Counts exact matches, so a status that merely begins with the text is not included.
    int count (const juce::String& status) const
    {
        int n = 0;
        for (auto& s : statuses)
            n += s == status ? 1 : 0;
        return n;
    }
    bool sawStatusStartingWith (const juce::String& start) const
    {
        for (auto& s : statuses)
            if (s.startsWith (start))
                return true;
        return false;
    }
};

// The defaults describe a plain System Exclusive parameter with a maximum of 100. A caller that
// needs another kind has to pass the maximum as well, since it comes first.
inline ParamDef makeDef (const juce::String& page, const juce::String& name, int type, int offset, int max = 100,
                         int kind = zelvano::kindSysEx)
{
    ParamDef d;
    d.page = page;
    d.name = name;
    d.type = type;
    d.offset = offset;
    d.max = max;
    d.kind = kind;
    return d;
}

// Header type of a System Exclusive message, or -1; for requests the wanted type with wantedOut.
inline int headerType (const juce::MidiMessage& m, int* wantedOut = nullptr)
{
    if (!m.isSysEx())
        return -1;
    auto header = pcm91::parseHeader (m);
    if (!header)
        return -1;
    if (wantedOut != nullptr)
        *wantedOut = header->type == 0x7F && header->size > 4 ? header->data[4] : -1;
    return header->type;
}

inline bool isRequestFor (const juce::MidiMessage& m, int wanted, int a0 = -1, int a1 = -1)
{
    if (!m.isSysEx() || m.getSysExDataSize() < 7)
        return false;
    const auto* d = m.getSysExData();
    return d[3] == 0x7F && d[4] == wanted && (a0 < 0 || d[5] == a0) && (a1 < 0 || d[6] == a1);
}

// Tests run in parallel processes: a fresh name each, created at once.
// Marks an activity running or not, without the clean-up of its end: a test's precondition.
inline void setRunning (EditorEngine& engine, Activity activity, bool on)
{
    if (on)
        zelvano::EngineTestAccess::activityState (engine).begin (activity);
    else
        zelvano::EngineTestAccess::activityState (engine).remove (activity);
}

// Tests run in parallel processes: a fresh name each, created at once.
inline juce::File uniqueTempFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zelvano_engine_" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}

// A simulated unit on a stepped clock, the window's record and a temporary folder for the files
// of the engine a fixture below makes.
class EngineParts : public ::testing::Test
{
protected:
    explicit EngineParts (int model) : unit (clock, model, 0), trace (unit, model == zelvano::modelPCM70) {}

    void TearDown() override
    {
        // The engine goes before its folder is deleted and while the unit and clock it was given
        // still exist.
        engine.reset();
        folder.deleteRecursively();
    }

    double now() const { return clock.nowMs(); }

    // Lets every read the session started run to its end (within limitMs), then steps after more
    // so what it queued reaches the unit. False when the session was still busy at the limit.
    bool settle (double limitMs, double after)
    {
        const bool settled = unit.stepUntil (
            [&] {
                return !engine->isReadingHardware() && !engine->isRequestAwaited()
                       && !engine->isRunning (Activity::specLoad);
            },
            limitMs);
        unit.step (after);
        return settled;
    }

    // What waits in the queue, front first.
    std::vector<juce::MidiMessage> queued() const { return zelvano::EngineTestAccess::outgoingMessages (*engine); }

    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addTokens (engine->connectionLogFile().loadFileAsString(), "\n", "");
        lines.removeEmptyStrings();
        return lines;
    }

    pcmIo::ManualClock clock{ 10000.0 };
    sim::SimulatedUnit unit;
    // Every send of the test against the pacing rules: EXPECT_TRUE (trace.check()).
    sim::SendTraceChecker trace;
    RecordingUi ui;
    juce::File folder;
    std::unique_ptr<EditorEngine> engine;
};

// An engine wired to a simulated unit on a stepped clock, with its files in a temporary folder.
// The one-time start-up counts as done, so tests start from a plain, disconnected editor.
class EngineTest : public EngineParts
{
protected:
    explicit EngineTest (int model = zelvano::modelPCM91) : EngineParts (model) {}

    // What the engine tells its host; a fixture sets it before SetUp makes the engine.
    zelvano::AutomationCallbacks hostCallbacks;

    void SetUp() override
    {
        folder = uniqueTempFolder();
        engine = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"),
                                                 hostCallbacks);
        engine->setUi (&ui);
        zelvano::EngineTestAccess::firstTickDone (*engine) = true;
        zelvano::EngineTestAccess::model (*engine) = unit.model;
        unit.setTicker ([this] { engine->tick(); });
    }

    // Connects and lets the first read pass without a program dump arriving.
    void connectQuietly()
    {
        engine->refreshMidiDevices();
        engine->connect();
        ASSERT_TRUE (engine->isInputOpen() && engine->isOutputOpen());
        zelvano::EngineTestAccess::activityState (*engine).remove (Activity::initialRead);
        unit.step (16);
        unit.received.clear();
    }
};

// An engine started as the shells start it: its first tick restores the saved settings, which
// connects to the simulated unit, and the first read runs to its end; another model is chosen
// with the model command. Everything after goes through commands and the unit.
class SessionTest : public EngineParts
{
protected:
    // connected false: the unit's ports are not there at the start, so the session stays closed.
    explicit SessionTest (int model = zelvano::modelPCM91, bool connected = true)
        : EngineParts (model), startConnected (connected)
    {
    }

    void SetUp() override
    {
        folder = uniqueTempFolder();
        engine = std::make_unique<EditorEngine> (unit, clock, folder.getChildFile ("db"), folder.getChildFile ("log"),
                                                 callbacks);
        engine->setUi (&ui);
        unit.setTicker ([this] { engine->tick(); });
        unit.setPortsPresent (startConnected);
        engine->refreshMidiDevices();
        unit.step (8);
        if (engine->getModel() != unit.model)
            engine->selectModel (unit.model);
        ASSERT_EQ (engine->isInputOpen() && engine->isOutputOpen(), startConnected);
        settle();
        unit.received.clear();
    }

    using EngineParts::settle;

    // Lets every read the session started run to its end, and what it queued reach the unit.
    void settle() { settle (30000.0, 3000.0); }

    // Learns the list of this algorithm from the unit's specifications as they are now, through a
    // read of the unit's program.
    void learnAlgorithm (int algorithm)
    {
        unit.current.algorithm = algorithm;
        engine->readHardwareSound();
        ASSERT_TRUE (unit.stepUntil ([&] { return engine->isRunning (Activity::specLoad); }, 3000));
        ASSERT_TRUE (unit.stepUntil ([&] { return !engine->isRunning (Activity::specLoad); }, 30000));
        settle();
    }

    // Puts a message on the unit's output and lets the editor take it.
    void fromUnit (const juce::MidiMessage& m)
    {
        unit.sendToEditor (m);
        unit.step (16);
    }

    const ParamDef* findDefinition (int type, int offset, int kind = zelvano::kindSysEx) const
    {
        for (const auto& d : engine->getDefinitions())
            if (d.kind == kind && d.type == type && d.offset == offset)
                return &d;
        return nullptr;
    }
    const ParamDef& definitionAt (int type, int offset, int kind = zelvano::kindSysEx) const
    {
        if (const auto* d = findDefinition (type, offset, kind))
            return *d;
        ADD_FAILURE() << "no definition " << kind << ":" << type << "/" << offset;
        return engine->getDefinitions().front();
    }

    const bool startConnected;
    // The host's side, handed to the engine when it is made (set them in a constructor).
    EditorEngine::AutomationCallbacks callbacks;
};

// A PCM 91 whose program runs an algorithm without a built-in list: the session learns Decay,
// Size and Sizer (T1 #5..7) from the unit's specifications at its first read, and shows their page.
class LearntListTest : public SessionTest
{
protected:
    static constexpr int learntAlgorithm = 20;

    void SetUp() override
    {
        unit.current.algorithm = learntAlgorithm;
        unit.current.values[0x105] = 1;
        unit.current.values[0x106] = 40;
        unit.current.values[0x107] = 2;
        unit.specs[0x105] = { "Reverb", "Decay", 100 };
        unit.specs[0x106] = { "Reverb", "Size", 144 };
        unit.specs[0x107] = { "Reverb", "Sizer", 100 };
        SessionTest::SetUp();
        ASSERT_NE (findDefinition (1, 7), nullptr) << "the list was not learnt";
        engine->selectPage (definitionAt (1, 5).page);
        settle();
        unit.received.clear();
        ui.statuses.clear();
        ui.displayTexts.clear();
        ui.shownValues.clear();
    }

    const ParamDef& decay() const { return definitionAt (1, 5); }

    // Requests of this wanted type and address that reached the unit.
    int requestsReceived (int wanted, int type, int offset) const
    {
        return unit.countReceived ([=] (const juce::MidiMessage& m) { return isRequestFor (m, wanted, type, offset); });
    }
};

// A unit that answers as usual but takes no parameter value it is sent: the editor's edit stays
// unconfirmed, since the unit reports its own value back.
struct IgnoresParameterValues : sim::UnitResponder
{
    void respond (const juce::MidiMessage& message, sim::SimulatedUnit& unit) override
    {
        if (headerType (message) != pcm91::typeParameterValue)
            usual.respond (message, unit);
    }
    sim::SysExResponder usual;
};

} // namespace enginetest
