#include <juce_gui_basics/juce_gui_basics.h>

class App final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Zelvano"; }
    const juce::String getApplicationVersion() override { return "0.11.68"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Zelvano 0.11.68", juce::Colour (0xff222225),
                                                         juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setSize (688, 720);
        window->centreWithSize (688, 720);
        window->setVisible (true);
    }

    void shutdown() override { window = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (App)
