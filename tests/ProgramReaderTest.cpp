/*
 * Runs one table of cases against a reader wired to real session parts (state, activities, store,
 * factory sync) and a root that writes down what it is told. Each case builds a fresh World,
 * starts a read-back at a chosen step and hands the reader one dump through dumpReceived. The
 * outcome is then read from four places that must agree: the parameter values, the running
 * activity, the program store and the root's record.
 */
#include "editor/programs/ProgramReader.h"
#include "sim/SimulatedUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// The program reader alone: which program dumps a read-back takes, at which of its steps, and
// where it files them. The session around it is a recording root; the unit's bytes are not needed.

using namespace zelvano;

namespace
{

// One object plays the root of the reader, the factory sync and the saves, so whatever they report
// lands in the same list in call order. The calls with empty bodies leave no trace there.
struct RecordingRoot : ProgramReader::Root, FactorySync::Root, DatabaseSaves::Root
{
    void updateStatus (const juce::String& text) override { told.push_back ("status " + text.toStdString()); }
    void logMidiConnection (const juce::String&) const override {}
    bool endActivity (Activity which, ActivityEnd) override
    {
        told.push_back ("end " + std::to_string ((int) which));
        // The activity is really removed here, because the test asks ActivityState whether the
        // read-back still runs. The comma drops the result of remove, so the caller gets true
        // either way.
        return activities->remove (which), true;
    }
    void resetRequestTracker (bool) override {}
    void connectMidi() override {}
    void settingsChanged() override {}
    void raiseDuplexGuard (double) override {}
    void resetDuplexGuard() override {}
    void refreshDisplayContexts() override {}
    void setDisplayRefreshDue (bool) override {}
    void readyDue() override {}
    bool loadCurrentSoftPresetSnapshot() override { return false; }
    void beginLocalMidiEdit() override {}
    void publishAutomationValue (const ParamDef&, int, bool) override {}
    void unitReadStarted() override {}
    void algorithmTitleChanged (const juce::String&) override {}
    void parameterSetChanged() override {}
    void dropHeldHostValues() override {}
    void programSelectionChanged() override { told.push_back ("selection"); }
    void allDisplayTextsWanted() override { told.push_back ("texts wanted"); }
    // The factory sync and the saves are not under test: they only have to exist.
    void showSyncProgress (const juce::String&, double) override {}
    void syncRunningChanged (bool) override {}
    void pcm70SyncStarting() override {}
    void recallPreset() override {}
    void programNamesChanged() override {}

    // Must be set before endActivity can be called, which uses it unchecked; World does so first
    // in its constructor.
    ActivityState* activities = nullptr;
    std::vector<std::string> told;
};

// firstValue marks the dump twice, in its name and in its first type1 value: 55 gives "Read 55"
// and a 55 that the test finds again in the session's values.
pcm91::EffectDump dumpOf (int bank, int preset, int algorithm, int firstValue)
{
    pcm91::EffectDump d;
    d.bank = bank;
    d.preset = preset;
    d.algorithm = algorithm;
    d.name = "Read " + juce::String (firstValue);
    d.type1[0] = firstValue;
    return d;
}

// The reader with what it works on, a fresh one for each case.
struct World
{
    World()
    {
        root.activities = &activity;
        state.model = modelPCM91;
        state.bank = 2;
        state.preset = 7;
        state.algorithm = 3;
        // Gives the session a known sound first: a dump that is turned down must leave this 10 in
        // place.
        reader.applyEffectData (dumpOf (2, 7, 3, 10));
        // Forgets what applying the starting dump reported, so a "selection" found later comes
        // from the dump under test.
        root.told.clear();
    }
    ~World() { scratch.deleteRecursively(); }

    // A read-back at this step, as the recall and the tick leave it.
    void readBackAt (int step)
    {
        activity.begin (Activity::readBack);
        activity.readBack.step = step;
    }

    // Members are built in the order they are declared, and the later ones are handed the earlier
    // ones: scratch comes before the ports and saves that take folders in it, and reader comes
    // last. The Uuid keeps the database of one case out of the next.
    const juce::File scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("zelvano_reader_" + juce::Uuid().toString());
    pcmIo::ManualClock clock{ 5000.0 };
    sim::SimulatedUnit unit{ clock };
    SessionState state;
    ActivityState activity;
    OutgoingQueue outgoing;
    RequestTracker requests;
    LocalEdits localEdits;
    UnitPorts ports{ unit, scratch.getChildFile ("log") };
    DisplayTexts texts;
    RecordingRoot root;
    DatabaseSaves saves{ state, clock, scratch.getChildFile ("db"), root };
    FactorySync sync{ state, activity, outgoing, ports, saves, clock, root };
    ProgramReader reader{ state, activity, outgoing, requests, localEdits, ports, texts, saves, sync, clock, root };
};

} // namespace

// The second case is the plain success. The first, fourth and fifth each change one thing about it
// (the step, the answered flag, the program), so a wrong result points at a single condition.
TEST (ProgramReader, AReadBackTakesOnlyTheAnsweredDumpOfTheProgramItRecalledAfterItsFirstStep)
{
    struct Case
    {
        const char* what;
        int step;
        bool answered;
        // 0x7F in both stands for the edit buffer, which does not say which program it holds.
        int bank, preset;
        bool taken;
    };
    const Case cases[] = {
        { "the recall has only just left (step 1)", 1, true, 0x7F, 0x7F, false },
        { "the edit buffer, answered", 2, true, 0x7F, 0x7F, true },
        { "the recalled program itself, answered", 5, true, 2, 7, true },
        { "the edit buffer, sent unasked", 2, false, 0x7F, 0x7F, false },
        { "another program, answered", 2, true, 2, 8, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        World w;
        w.readBackAt (c.step);

        w.reader.dumpReceived (dumpOf (c.bank, c.preset, 3, 55), 0, c.answered, w.clock.nowMs());

        EXPECT_EQ (w.state.values[0x100], c.taken ? 55 : 10);
        EXPECT_EQ (w.activity.isRunning (Activity::readBack), !c.taken) << "a dump not taken leaves the read-back on";
        // The key is bank * 50 + preset, here 107, taken from the session and not from the dump.
        const auto* stored = w.saves.store().find (2 * 50 + 7);
        EXPECT_EQ (stored != nullptr, c.taken) << "a taken dump is filed under the recalled program's key";
        if (stored != nullptr)
        {
            // For the edit buffer case the dump came in with 0x7F for both, so the reader has to
            // put in the recalled program's own numbers before filing it.
            EXPECT_EQ (stored->bank, 2);
            EXPECT_EQ (stored->preset, 7);
        }
        const bool toldSelection = std::find (w.root.told.begin(), w.root.told.end(), "selection") != w.root.told.end();
        EXPECT_EQ (toldSelection, c.taken);
    }
}
