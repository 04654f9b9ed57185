// The start-up floor: a bare JUCE window that draws one line of text, built with the application's
// JUCE modules and flags and opened at the application's size, so the start-up benchmark can say
// what the application adds to JUCE's own start (the font scan is most of both). Like the
// application, it lists the fonts on a thread while its bare window is made.
#include "app/FirstPaintMark.h"
#include "app/FontListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace zelvano;

namespace
{
class Line final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour::fromRGB (7, 11, 15));
        g.setColour (juce::Colours::white);
        g.setFont (14.0f);
        g.drawText ("Start-up floor", getLocalBounds(), juce::Justification::centred);
    }
};

class Window final : public juce::DocumentWindow
{
public:
    explicit Window (FontListing& fonts)
        : juce::DocumentWindow ("Start-up floor", juce::Colour::fromRGB (7, 11, 15), juce::DocumentWindow::allButtons,
                                true)
    {
        fonts.wait();
        setUsingNativeTitleBar (true);
        setContentOwned (new Line(), false);
        centreWithSize (688, 720);
        setVisible (true);
    }

    void paintOverChildren (juce::Graphics&) override { firstPaintMark::noteFrame(); }
    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
};
} // namespace

class FloorApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Start-up floor"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String&) override
    {
        FontListing fonts;
        window = std::make_unique<Window> (fonts);
    }
    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<Window> window;
};

START_JUCE_APPLICATION (FloorApp)
