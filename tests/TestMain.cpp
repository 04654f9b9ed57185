#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "XErrors.h"

#include <cstdlib>

namespace
{
// JUCE must be started once for the whole binary: components, fonts and timers need it.
class JuceEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        zelvano::testSupport::ignoreXErrors();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce = nullptr; }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};
} // namespace

int main (int argc, char** argv)
{
    // Every test hands its folders in; a temporary home catches one that would not.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zelvano_tests_" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
