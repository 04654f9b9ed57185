// A second editor for the library tests: another process that stores sounds into the same library
// folder while the test's own process (or another copy of this one) does the same.
// Usage: zelvano_library_writer <folder> <first slot> <slot count> <rounds> <tag>
// Each round stores a sound tagged "<tag>-<round>" into every slot of its range, one save each; at
// the end every edit is on disk. Exits 0 when it is, 1 on bad arguments or a failed save.
#include <juce_events/juce_events.h>

#include "presets/Identifiers.h"
#include "presets/UserPresetManager.h"
#include "tests/NoMidiPorts.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 6)
        return 1;
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const int first = juce::String (argv[2]).getIntValue();
    const int count = juce::String (argv[3]).getIntValue();
    const int rounds = juce::String (argv[4]).getIntValue();
    const auto tag = juce::String::fromUTF8 (argv[5]);

    zelvano::testSupport::NoPorts ports;
    int failures = 0;
    {
        zelvano::UserPresetManager library (folder, ports);
        juce::String current;
        library.capture = [&current]
        {
            juce::ValueTree sound (zelvano::ids::userSound);
            sound.setProperty (zelvano::ids::model, 5, nullptr);
            sound.setProperty ("tag", current, nullptr);
            return sound;
        };
        library.status = [&failures] (const juce::String& text)
        {
            // A busy lock keeps the edit for the next save, which this program makes; anything else
            // is a failure.
            if (!text.startsWith ("Local user presets are being saved by another editor"))
            {
                ++failures;
                std::cerr << text << std::endl;
            }
        };

        for (int round = 0; round < rounds; ++round)
            for (int s = first; s < first + count; ++s)
            {
                current = tag + "-" + juce::String (round);
                library.storeCurrentSound (s);
            }
        while (library.hasUnsavedEdits() && failures == 0)
            library.commit();
    }
    return failures == 0 ? 0 : 1;
}
