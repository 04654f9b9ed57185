#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's palette and the two small styling helpers every widget goes through.
namespace zelvano::editorStyle
{
constexpr juce::uint32 accent = 0xff26d8ff;
constexpr juce::uint32 captionGrey = 0xffbbbbc0;
constexpr juce::uint32 comboBackground = 0xff111113;
constexpr juce::uint32 comboOutline = 0xff66666b;
constexpr juce::uint32 setupPanel = 0xff303035;
constexpr juce::uint32 contentBackground = 0xff222225;
constexpr juce::uint32 graphPanel = 0xff09090b;
constexpr juce::uint32 graphOutline = 0xff48484d;
constexpr juce::uint32 rowLine = 0xff48484d;
constexpr juce::uint32 headerValueBackground = 0xff08080a;
constexpr juce::uint32 versionGrey = 0xffaaaaaf;
constexpr juce::uint32 rangeGrey = 0xff99999f;
constexpr juce::uint32 valueOutline = 0xff55555a;

// Font of that height, bold or plain, and that text colour.
void styleLabel (juce::Label& label, float height, juce::Colour colour, bool bold);

// A combo's text as drawn in its box: the whole text when it fits at the smallest font and the
// narrowest squeeze below, else cut so that the part telling it apart from its siblings stays.
struct FittedComboText
{
    juce::String text;
    juce::Font font;
    float horizontalScale = 1.0f;
    bool cut = false;
};

constexpr float comboMinimumHorizontalScale = 0.85f;
constexpr float comboSmallestFontHeight = 12.0f;

// width in pixels of the text area; siblings = the combo's item texts (the text itself may be among them).
FittedComboText fitComboText (const juce::String& text, const juce::Font& font, float width,
                              const juce::StringArray& siblings);

// Popup menus of a combo read their colours from the look-and-feel, not from the combo,
// so combos get this one. White menu, black text, accent highlight. The box's text is fitted
// (fitComboText), with the full text as its tooltip when it had to be cut. Combos and buttons
// under it show a focus mark while they hold the keyboard.
class ComboLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    ComboLookAndFeel();

    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// The mark a control holding the keyboard carries: a white outline inside its bounds.
void drawFocusMark (juce::Graphics& g, juce::Rectangle<int> bounds);

// Combo colours plus the shared menu look-and-feel (which must outlive the combo).
void styleCombo (juce::ComboBox& combo, ComboLookAndFeel& lookAndFeel);
// A button under the same look-and-feel, for its focus mark.
void styleButton (juce::Button& button, ComboLookAndFeel& lookAndFeel);
} // namespace zelvano::editorStyle
