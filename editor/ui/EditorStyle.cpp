#include "editor/ui/EditorStyle.h"

namespace zelvano::editorStyle
{
void styleLabel (juce::Label& label, float height, juce::Colour colour, bool bold)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
}

namespace
{
// Where the text first differs from the sibling most like it; 0 without siblings.
int firstDifference (const juce::String& text, const juce::StringArray& siblings)
{
    int from = 0;
    bool skippedSelf = false;
    for (const auto& other : siblings)
    {
        if (other == text && !skippedSelf)
        {
            skippedSelf = true;
            continue;
        }
        int common = 0;
        while (common < text.length() && common < other.length() && text[common] == other[common])
            ++common;
        from = juce::jmax (from, common);
    }
    return juce::jmin (from, juce::jmax (0, text.length() - 1));
}

// The first n characters without what a cut leaves dangling at the end (spaces, an opening bracket).
juce::String headOf (const juce::String& text, int n)
{
    auto head = text.substring (0, n).trimEnd();
    while (head.isNotEmpty() && juce::String ("[(-:/").containsChar (head.getLastCharacter()))
        head = head.dropLastCharacters (1).trimEnd();
    return head;
}

juce::Rectangle<int> comboTextArea (juce::LookAndFeel& lookAndFeel, juce::Label& label)
{
    return lookAndFeel.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
}

juce::StringArray itemTexts (const juce::ComboBox& combo)
{
    juce::StringArray items;
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (combo.getItemText (i));
    return items;
}

// The box's text label; its tooltip is the full text whenever the box shows it cut.
class ComboTextLabel final : public juce::Label
{
public:
    explicit ComboTextLabel (juce::ComboBox& owner) : combo (owner) {}

    juce::String getTooltip() override
    {
        const auto own = juce::Label::getTooltip();
        if (own.isNotEmpty() || getText().isEmpty())
            return own;
        const auto area = comboTextArea (getLookAndFeel(), *this);
        const auto fitted =
            fitComboText (getText(), getLookAndFeel().getLabelFont (*this), (float) area.getWidth(), itemTexts (combo));
        return fitted.cut ? getText() : juce::String();
    }

private:
    juce::ComboBox& combo;
};
} // namespace

FittedComboText fitComboText (const juce::String& text, const juce::Font& font, float width,
                              const juce::StringArray& siblings)
{
    // A pixel of slack: the glyph layout that draws it may measure a little wider than this.
    const float room = juce::jmax (1.0f, width - 1.0f);
    auto result = [room] (const juce::String& shown, const juce::Font& f, bool cut)
    {
        const float natural = f.getStringWidthFloat (shown);
        return FittedComboText{ shown, f, natural > room ? room / natural : 1.0f, cut };
    };
    auto fitsAt = [room] (const juce::Font& f, const juce::String& shown)
    { return f.getStringWidthFloat (shown) * comboMinimumHorizontalScale <= room; };

    // First squeeze, then a smaller font, down to a size that still reads well.
    const float smallest = juce::jmin (font.getHeight(), comboSmallestFontHeight);
    for (float height = font.getHeight(); height >= smallest - 0.01f; height -= 0.5f)
    {
        const auto f = font.withHeight (height);
        if (fitsAt (f, text))
            return result (text, f, false);
    }

    const auto f = font.withHeight (smallest);
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const int keep = firstDifference (text, siblings);

    // Cut at the end when what tells the text apart still shows.
    for (int n = text.length() - 1; n > keep; --n)
    {
        const auto head = headOf (text, n);
        if (head.length() <= keep)
            continue;
        const auto shown = head + ellipsis;
        if (fitsAt (f, shown))
            return result (shown, f, true);
    }

    // Else cut in the middle: the word where it differs and all after it stay, with as much of the start as fits.
    int tailStart = keep;
    while (tailStart > 0 && text[tailStart - 1] != ' ')
        --tailStart;
    const auto tail = text.substring (tailStart);
    if (fitsAt (f, ellipsis + tail))
    {
        for (int n = tailStart - 1; n > 0; --n)
        {
            const auto shown = headOf (text, n) + ellipsis + tail;
            if (fitsAt (f, shown))
                return result (shown, f, true);
        }
        return result (ellipsis + tail, f, true);
    }

    // Not even that: from the first difference on, cut at the end too.
    const auto rest = text.substring (keep);
    for (int n = rest.length() - 1; n > 0; --n)
    {
        const auto shown = ellipsis + rest.substring (0, n).trimEnd() + ellipsis;
        if (fitsAt (f, shown))
            return result (shown, f, true);
    }
    return result (ellipsis, f, true);
}

ComboLookAndFeel::ComboLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::textColourId, juce::Colours::black);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (accent));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
}

juce::Label* ComboLookAndFeel::createComboBoxTextBox (juce::ComboBox& combo)
{
    return new ComboTextLabel (combo);
}

void ComboLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* combo = dynamic_cast<juce::ComboBox*> (label.getParentComponent());
    if (combo == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto area = comboTextArea (*this, label);
    const auto fitted =
        fitComboText (label.getText(), getLabelFont (label), (float) area.getWidth(), itemTexts (*combo));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (fitted.font);
    g.drawFittedText (fitted.text, area, label.getJustificationType(), 1, fitted.horizontalScale);
}

void styleCombo (juce::ComboBox& combo, ComboLookAndFeel& lookAndFeel)
{
    combo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (comboBackground));
    combo.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    combo.setColour (juce::ComboBox::outlineColourId, juce::Colour (comboOutline));
    combo.setColour (juce::ComboBox::arrowColourId, juce::Colour (accent));
    combo.setLookAndFeel (&lookAndFeel);
}
} // namespace zelvano::editorStyle
