/*
 * Applies the shared palette to labels, combos and the popup menus that combos open.
 */
#include "editor/ui/EditorStyle.h"

namespace editorStyle
{
void styleLabel (juce::Label &label, float height, juce::Colour colour, bool bold)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
}

ComboLookAndFeel::ComboLookAndFeel ()
{
    // These colours live in the look-and-feel, so changing one affects the menus of all combos
    // that share this object.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::textColourId, juce::Colours::black);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (accent));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
}

void styleCombo (juce::ComboBox &combo, ComboLookAndFeel &lookAndFeel)
{
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (comboBackground));
    combo.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colour (comboOutline));
    combo.setColour (juce::ComboBox::arrowColourId, juce::Colour (accent));
    // The combo stores only a pointer and takes no ownership; MainComponent's destructor resets it
    // to null for this reason.
    combo.setLookAndFeel (&lookAndFeel);
}
} // namespace editorStyle
