#include "UserPresetTestSupport.h"

#include <thread>

using namespace zelvano;

using namespace userPresetTest;
namespace ids = zelvano::ids;
namespace
{
// Three inputs: the editor's Direct MIDI In ("glob") and two more that routes may name.
struct UserPresetTrigger : ::testing::Test
{
    UserPresetTrigger()
    {
        ports.addDevice ("Direct In", "glob");
        ports.addDevice ("Keys", "keys-1");
        ports.addDevice ("Pads", "pads-1");
        library = std::make_unique<UserPresetManager> (temp.folder, ports);
        library->status = [this] (const juce::String& t) { statusTexts.add (t); };
        library->recall = [this] (const juce::ValueTree& sound) { recalled.add ((int) sound[ids::preset]); };
    }

    // A filled slot whose sound carries its own slot number as "preset".
    void fill (int slot, int note, int velocity)
    {
        auto& s = Access::slot (*library, slot);
        s.sound = makeSound (5, slot);
        s.note = note;
        s.velocity = velocity;
    }

    // Returns the recalled slot number, or -1 when nothing matched. "global" goes straight to
    // pushGlobal; any other name must be an input the library has already opened. Events still
    // queued from earlier steps would be drained here too.
    int recallFrom (const juce::String& input, const juce::MidiMessage& message)
    {
        recalled.clear();
        if (input == "global")
            library->pushGlobal (message);
        else
            EXPECT_TRUE (ports.deliver (input, message)) << input << " is not open";
        library->timerCallback();
        EXPECT_LE (recalled.size(), 1);
        return recalled.isEmpty() ? -1 : recalled[0];
    }

    // The order matters: members are destroyed in reverse, so temp and ports outlive library. An
    // open input erases itself from ports when it is destroyed.
    TempFolder temp;
    FakeInputs ports;
    std::unique_ptr<UserPresetManager> library;
    juce::StringArray statusTexts;
    juce::Array<int> recalled;
};
} // namespace

TEST_F (UserPresetTrigger, FirstMatchingSlotOnExactNoteVelocityChannelAndInput)
{
    fill (0, 60, 100); // bank 0: global input, channel 1
    fill (1, 60, 100); // same trigger: never reached
    Access::slot (*library, 2).note = 61;
    Access::slot (*library, 2).velocity = 100; // empty slot
    fill (3, 64, 0);                           // velocity 0 from a file: never triggers
    fill (5, 63, 1);
    Access::slot (*library, 5).override = true;
    Access::slot (*library, 5).route = { "pads-1", "Pads", 16 };
    Access::route (*library, 1) = { "keys-1", "Keys", 2 };
    fill (16, 62, 90);
    Access::route (*library, 2) = { "glob", "Direct In", 3 }; // names the Direct MIDI In's own device
    fill (32, 65, 10);
    fill (48, -1, -1);
    library->setGlobalInput ("glob");

    EXPECT_EQ (library->openInputIds(), (std::vector<juce::String>{ "keys-1", "pads-1" }))
        << "the Direct MIDI In's device is never opened a second time";

    struct Case
    {
        const char* input;
        int channel, note, velocity, expected;
    };
    const Case cases[] = {
        { "global", 1, 60, 100, 0 },  { "global", 1, 60, 99, -1 },  { "global", 2, 60, 100, -1 },
        { "keys-1", 1, 60, 100, -1 }, { "global", 1, 61, 100, -1 }, { "keys-1", 2, 62, 90, 16 },
        { "global", 2, 62, 90, -1 },  { "pads-1", 16, 63, 1, 5 },   { "pads-1", 1, 63, 1, -1 },
        { "global", 1, 63, 1, -1 },   { "global", 3, 65, 10, 32 },  { "global", 1, 0, 1, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " ch " + juce::String (c.channel) + " note " + juce::String (c.note)
                      + " vel " + juce::String (c.velocity));
        EXPECT_EQ (recallFrom (c.input, noteOn (c.channel, c.note, c.velocity)), c.expected);
        if (c.expected >= 0)
        {
            EXPECT_EQ (library->lastRecalledSlot(), c.expected);
        }
    }

    recallFrom ("global", noteOn (1, 64, 1));
    EXPECT_TRUE (recalled.isEmpty());
}

TEST_F (UserPresetTrigger, OnlyNoteOnsWithVelocityAreQueued)
{
    library->setGlobalInput ("glob");
    const juce::MidiMessage others[] = {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0),
        juce::MidiMessage::noteOff (1, 60),
        juce::MidiMessage::controllerEvent (1, 7, 100),
        juce::MidiMessage::programChange (1, 3),
        juce::MidiMessage::midiClock(),
        juce::MidiMessage::createSysExMessage ("\x06\x01", 2),
    };
    Access::route (*library, 0) = { "keys-1", "Keys", 1 };
    library->commit();
    for (const auto& m : others)
    {
        library->pushGlobal (m);
        library->push ("keys-1", m);
        ports.deliver ("keys-1", m);
    }
    EXPECT_EQ (library->queuedEventCount(), 0u);

    library->startLearn (4);
    library->pushGlobal (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0));
    library->timerCallback();
    EXPECT_EQ (library->learningSlot(), 4) << "velocity 0 does not complete a learn";
}

TEST_F (UserPresetTrigger, The4097thNoteOnDropsTheOldest)
{
    library->setGlobalInput ("glob");
    fill (0, 60, 100);
    for (int total : { 4096, 4097 })
    {
        SCOPED_TRACE (total);
        recalled.clear();
        library->pushGlobal (noteOn (1, 60, 100)); // the only one that matches
        // Fillers use notes 1 to 50 at velocity 5, so they can never match slot 0. With 4096
        // events the first one is still queued and recalls; one more pushes it out.
        for (int i = 1; i < total; ++i)
            library->pushGlobal (noteOn (1, 1 + i % 50, 5));
        EXPECT_EQ (library->queuedEventCount(), 4096u);
        library->timerCallback();
        EXPECT_EQ (library->queuedEventCount(), 0u);
        EXPECT_EQ (recalled.size(), total == 4096 ? 1 : 0);
    }
}

TEST_F (UserPresetTrigger, LearningTakesNoteVelocityChannelAndInput)
{
    library->setGlobalInput ("glob");
    Access::route (*library, 0) = { "keys-1", "Keys", 1 };
    library->commit();
    fill (10, -1, -1);

    library->startLearn (10);
    ports.deliver ("keys-1", noteOn (5, 70, 80));
    library->pushGlobal (noteOn (5, 70, 80)); // the same batch: matched as a trigger afterwards
    library->timerCallback();

    const auto& slot = library->slot (10);
    EXPECT_EQ (slot.note, 70);
    EXPECT_EQ (slot.velocity, 80);
    EXPECT_TRUE (slot.override);
    EXPECT_EQ (slot.route.inputId, "keys-1");
    EXPECT_EQ (slot.route.inputName, "Keys");
    EXPECT_EQ (slot.route.channel, 5);
    EXPECT_EQ (library->learningSlot(), -1);
    EXPECT_TRUE (statusTexts.contains ("User preset MIDI learned"));
    EXPECT_TRUE (recalled.isEmpty()) << "the global note-on is not on the learned input";
    UserPresetManager reloaded (temp.folder, ports);
    EXPECT_EQ (reloaded.slot (10).note, 70) << "a learn is saved";

    // From the Direct MIDI In: its identifier becomes the preset's own input.
    library->startLearn (10);
    library->pushGlobal (noteOn (2, 71, 81));
    library->pushGlobal (noteOn (2, 71, 81));
    library->timerCallback();
    EXPECT_EQ (library->slot (10).route.inputId, "glob");
    EXPECT_EQ (library->slot (10).route.inputName, "Direct In");
    EXPECT_EQ (recalled, juce::Array<int> (10)) << "the second note-on of the batch triggers the learned slot";
}

TEST_F (UserPresetTrigger, LearningFromAnUnlistedInputDropsTheOldName)
{
    auto& stored = Access::slot (*library, 7);
    stored.sound = makeSound (5, 7);
    stored.override = true;
    stored.route = { "pads-1", "Pads", 1 };
    const auto& slot = library->slot (7);
    library->setGlobalInput ("ghost"); // a Direct MIDI In the list does not show
    ASSERT_EQ (library->openInputIds(), std::vector<juce::String>{ "pads-1" });

    library->startLearn (7);
    library->pushGlobal (noteOn (1, 40, 40));
    library->timerCallback();
    EXPECT_EQ (slot.route.inputId, "ghost");
    EXPECT_EQ (slot.route.inputName, "") << "a name left from the old device would move the route back to it";
    EXPECT_TRUE (library->openInputIds().empty());

    library->refreshInputs();
    EXPECT_EQ (slot.route.inputId, "ghost");
    EXPECT_EQ (recallFrom ("global", noteOn (1, 40, 40)), 7);
}

TEST_F (UserPresetTrigger, RoutedInputsFollowTheRoutes)
{
    Access::route (*library, 1) = { "keys-1", "Keys", 1 };
    library->refreshInputs();
    EXPECT_TRUE (library->openInputIds().empty()) << "no routed input before the first setGlobalInput";

    library->setGlobalInput ("glob");
    EXPECT_TRUE (ports.isOpen ("keys-1"));

    // A bank route with an empty identifier follows whichever Direct MIDI In is selected.
    fill (0, 50, 50);
    EXPECT_EQ (recallFrom ("global", noteOn (1, 50, 50)), 0);
    library->setGlobalInput ("pads-1");
    EXPECT_EQ (recallFrom ("global", noteOn (1, 50, 50)), 0);
    EXPECT_EQ (ports.openCount["keys-1"], 1) << "an input still wanted stays open untouched";

    Access::route (*library, 1) = {};
    library->commit();
    EXPECT_FALSE (ports.isOpen ("keys-1"));
    EXPECT_TRUE (library->openInputIds().empty());
}

TEST_F (UserPresetTrigger, RebindingByIdentifierThenByUniqueName)
{
    Access::route (*library, 0) = { "old-keys", "Keys", 1 }; // the identifier changed, the name did not
    Access::route (*library, 1) = { "old-twin", "Twin", 1 }; // two devices of that name: stays
    Access::route (*library, 2) = { "gone", "", 1 };         // no name to go by: stays
    ports.addDevice ("Twin", "twin-a");
    ports.addDevice ("Twin", "twin-b");
    library->setGlobalInput ("glob");

    EXPECT_EQ (library->route (0).inputId, "keys-1");
    EXPECT_EQ (library->route (1).inputId, "old-twin");
    EXPECT_EQ (library->route (2).inputId, "gone");
    EXPECT_TRUE (ports.isOpen ("keys-1"));
    EXPECT_TRUE (statusTexts.contains ("User preset MIDI input unavailable: gone"));
    EXPECT_TRUE (statusTexts.contains ("User preset MIDI input unavailable: old-twin"));
}

TEST_F (UserPresetTrigger, InputThatCannotBeOpenedIsReportedAndDestructorClosesTheRest)
{
    ports.refused.insert ("pads-1");
    Access::route (*library, 0) = { "pads-1", "Pads", 1 };
    Access::route (*library, 1) = { "keys-1", "Keys", 1 };
    library->setGlobalInput ("glob");
    EXPECT_EQ (statusTexts, juce::StringArray ("User preset MIDI input unavailable: pads-1"));
    EXPECT_EQ (library->openInputIds(), std::vector<juce::String>{ "keys-1" });

    library = nullptr;
    EXPECT_FALSE (ports.isOpen ("keys-1")) << "the library stops its inputs when destroyed";
}

TEST_F (UserPresetTrigger, ConcurrentPushesWhileTheTimerDrains)
{
    library->setGlobalInput ("glob");
    fill (0, 60, 100);
    std::atomic<bool> go{ false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [this, t, &go]
            {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 5000; ++i)
                {
                    if (t % 2 == 0)
                        library->pushGlobal (noteOn (1, i % 128, 1 + i % 127));
                    else
                        library->push ("keys-1", noteOn (2, i % 128, 1 + i % 127));
                }
            });
    go = true;
    for (int i = 0; i < 200; ++i)
        library->timerCallback();
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE (library->queuedEventCount(), 4096u);
    library->timerCallback();
    EXPECT_EQ (library->queuedEventCount(), 0u);
}
