#include <gtest/gtest.h>

#include "UserPresetTestSupport.h"
#include "WindowTestAccess.h"
#include "WindowTestShell.h"
#include "presets/ui/UserPresetMenu.h"

// The keyboard as a person meets it, driven through the native window's own entry points (what JUCE
// calls when the display reports a key, a click or the focus): typed text reaches the dialog's field,
// Tab starts at the first control, a click on the background hands the keyboard to no control, and
// the control that holds it carries a mark.

using namespace zelvano;

namespace
{
void press (juce::Component& onWindow, const juce::KeyPress& key)
{
    auto* peer = onWindow.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (key);
}

void type (juce::Component& onWindow, const juce::String& text)
{
    for (auto c : text)
        press (onWindow, juce::KeyPress ((int) c, {}, c));
}

// Press and release of the left button at a point of the window, as the display reports them.
void click (juce::Component& window, juce::Point<int> at)
{
    static juce::int64 time = 1000000; // far apart: no double clicks
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto position = at.toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent (mouse, position, {}, 0.0f, 0.0f, time += 10000);
    peer->handleMouseEvent (mouse, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, time += 10);
    peer->handleMouseEvent (mouse, position, {}, 0.0f, 0.0f, time += 100);
}

// White pixels along the left edge of a control, where only the focus mark is drawn.
int markPixels (juce::Component& control)
{
    const auto image = control.createComponentSnapshot ({ 0, 4, 3, control.getHeight() - 8 }, true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;
    return count;
}

bool isControl (juce::Component* c)
{
    return dynamic_cast<juce::ComboBox*> (c) != nullptr || dynamic_cast<juce::Button*> (c) != nullptr
           || dynamic_cast<juce::TextEditor*> (c) != nullptr;
}

struct WindowKeyboardShell : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (window->getPeer(), nullptr);
    }

    windowTest::ShellWindow shell;
    std::unique_ptr<App::Window>& window = shell.window;
    MainComponent* editor = shell.editor;
};
} // namespace

TEST_F (WindowKeyboardShell, TabInAFreshWindowStartsAtTheBankComboWhichShowsTheMark)
{
    WindowTestAccess a{ *editor };
    auto& bank = a.bankCombo();
    window->getPeer()->handleFocusGain(); // what the window manager's focus does
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor) << "the editor holds the keyboard";
    EXPECT_EQ (markPixels (bank), 0);

    press (*window, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &bank);
    EXPECT_GT (markPixels (bank), 5) << "the focused combo shows it";

    press (*window, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), static_cast<juce::ComboBox*> (&a.presetCombo()));
    EXPECT_EQ (markPixels (bank), 0) << "the mark goes with the keyboard";
    press (*window, juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &a.userPresetsButton());
    EXPECT_GT (markPixels (a.userPresetsButton()), 5) << "a focused button shows it";
}

TEST_F (WindowKeyboardShell, AClickOnTheBackgroundHandsTheKeyboardToNoControl)
{
    WindowTestAccess a{ *editor };
    auto& bank = a.bankCombo();
    window->getPeer()->handleFocusGain();
    ASSERT_EQ (bank.getSelectedItemIndex(), 0);

    // The window is at the design size: window points are design points.
    struct Case
    {
        const char* what;
        juce::Point<int> at;
    };
    const Case cases[] = {
        { "the bare background", { 380, 30 } },
        { "the product name", { 40, 20 } },
        { "a combo's caption", { 50, 55 } },
        { "the graph", { 300, 200 } },
        { "a parameter row", { 100, 400 } },
        { "the version line", { 100, 690 } },
        { "the gap between page buttons", { 174, 280 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bank.grabKeyboardFocus(); // as after a click on the combo
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &bank);
        click (*window, c.at);
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_FALSE (isControl (focused)) << (focused != nullptr ? focused->getName() : juce::String());
        EXPECT_EQ (markPixels (bank), 0);
        press (*window, juce::KeyPress (juce::KeyPress::downKey));
        EXPECT_EQ (bank.getSelectedItemIndex(), 0) << "Down changed the bank";
    }

    // A click on a page button leaves the keyboard with the current page's button, though the buttons
    // are made anew.
    auto* secondPage = a.tabs()[1];
    const auto secondPageName = secondPage->getButtonText();
    click (*window, secondPage->getBounds().getCentre() + a.tabBar().getPosition());
    auto* focusedTab = dynamic_cast<juce::TextButton*> (juce::Component::getCurrentlyFocusedComponent());
    ASSERT_NE (focusedTab, nullptr);
    EXPECT_EQ (focusedTab->getButtonText(), secondPageName);
    EXPECT_TRUE (focusedTab->getToggleState());
    press (*window, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (bank.getSelectedItemIndex(), 0) << "Down changed the bank";

    // A click on a control leaves it the keyboard.
    click (*window,
           a.userPresetsButton().getBounds().getCentre() + a.userPresetsButton().getParentComponent()->getPosition());
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &a.userPresetsButton());

    // The setup panel's background too: its combos change the MIDI ports.
    a.setupButton().triggerClick();
    a.setupButton().setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (a.setupPanel().isVisible());
    a.midiInCombo().grabKeyboardFocus();
    click (*window, a.setupPanel().getBounds().getTopLeft() + juce::Point<int> (300, 40));
    EXPECT_FALSE (isControl (juce::Component::getCurrentlyFocusedComponent()));
}

TEST (WindowKeyboard, DialogsOpenWithTheirFirstFieldHoldingTheKeyboard)
{
    windowTest::prepareDesktop();
    userPresetTest::TempFolder temp;
    userPresetTest::FakeInputs ports;
    auto library = std::make_unique<UserPresetManager> (temp.folder, ports);
    auto menu = std::make_unique<UserPresetMenu> (*library);

    struct Case
    {
        const char* what;
        std::function<void()> open;
        const char* firstField;
        const char* typed;
        std::function<juce::String()> stored;
    };
    const Case cases[] = {
        { "Rename Preset...", [&] { menu->renameDialog (3, false); }, "name", "Quiet Hall",
          [&] { return library->slot (3).name; } },
        { "Rename Bank...", [&] { menu->renameDialog (1, true); }, "name", "Drums",
          [&] { return library->bankName (1); } },
        { "Set MIDI Note/Velocity...", [&] { menu->noteDialog (5); }, "note", "64",
          [&] { return juce::String (library->slot (5).note); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.open();
        auto* dialog = userPresetTest::topDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), dialog->getTextEditor (c.firstField));
        type (*dialog, c.typed); // the proposed text is selected: typing replaces it
        userPresetTest::dismissTopDialog (1);
        EXPECT_EQ (c.stored(), c.typed);
    }
    juce::PopupMenu::dismissAllActiveMenus();
    menu = nullptr;

    // Stored in the library file.
    const UserPresetManager reloaded (temp.folder, ports);
    EXPECT_EQ (reloaded.slot (3).name, "Quiet Hall");
    EXPECT_EQ (reloaded.bankName (1), "Drums");
}
