#include <gtest/gtest.h>

#include "WindowTestSupport.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

// The plug-in writes its preset database and connection log under the user's folders: point them at
// a temporary home so a test run touches nothing of the machine's own.
int main (int argc, char** argv)
{
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zelvano_host_" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    testing::InitGoogleTest (&argc, argv);
    windowTest::prepareDesktop();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
