#include "editor/ui/EditorStyle.h"

#include <optional>
#include <vector>

namespace zelvano::editorStyle
{
void styleLabel (juce::Label& label, float height, juce::Colour colour, bool bold)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
}

namespace
{
// The siblings without the text itself (once: a list may hold the same text twice).
juce::StringArray othersThan (const juce::String& text, const juce::StringArray& siblings)
{
    auto others = siblings;
    if (const auto i = others.indexOf (text); i >= 0)
        others.remove (i);
    return others;
}

// Where the text first differs from the sibling most like it; 0 without siblings.
int firstDifference (const juce::String& text, const juce::StringArray& siblings)
{
    int from = 0;
    for (const auto& other : othersThan (text, siblings))
    {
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

juce::StringArray wordsOf (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");
    words.removeEmptyStrings();
    return words;
}

// The words appear in that order (not necessarily next to each other) in the other text.
bool isWordSubsequence (const juce::StringArray& words, const juce::StringArray& other)
{
    int at = 0;
    for (const auto& word : other)
        if (at < words.size() && word == words[at])
            ++at;
    return at == words.size();
}

// The text without the words its siblings share most, one word at a time (the earliest of equally
// shared words first: leading words name a group, the rest tell its members apart), as long as no
// sibling holds all the words left. Steps from the whole text to the shortest such text.
juce::StringArray withoutSharedWords (const juce::String& text, const juce::StringArray& siblings)
{
    juce::StringArray steps;
    auto words = wordsOf (text);
    std::vector<juce::StringArray> others;
    for (const auto& other : othersThan (text, siblings))
        others.push_back (wordsOf (other));
    // How many siblings hold that word.
    auto sharedBy = [&others] (const juce::String& word)
    {
        int count = 0;
        for (const auto& other : others)
            count += other.contains (word) ? 1 : 0;
        return count;
    };

    while (words.size() > 1)
    {
        int drop = -1, dropShares = 0;
        for (int i = 0; i < words.size(); ++i)
        {
            auto rest = words;
            rest.remove (i);
            bool unique = true;
            for (const auto& other : others)
                unique = unique && !isWordSubsequence (rest, other);
            const int shares = sharedBy (words[i]);
            if (unique && shares > dropShares)
            {
                drop = i;
                dropShares = shares;
            }
        }
        if (drop < 0)
            break;
        words.remove (drop);
        steps.add (words.joinIntoString (" "));
    }
    return steps;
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
    auto wholeFit = [&] (const juce::String& shown, bool cut) -> std::optional<FittedComboText>
    {
        for (float height = font.getHeight(); height >= smallest - 0.01f; height -= 0.5f)
        {
            const auto f = font.withHeight (height);
            if (fitsAt (f, shown))
                return result (shown, f, cut);
        }
        return std::nullopt;
    };
    if (auto whole = wholeFit (text, false))
        return *whole;

    // Then without the words its siblings share ("CARD STEREO 1 [104]" as "STEREO 1 [104]"): what
    // tells it apart stays whole.
    for (const auto& shorter : withoutSharedWords (text, siblings))
        if (auto fitted = wholeFit (shorter, true))
            return *fitted;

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

// A few pixels more for the text than JUCE leaves: the arrow starts 3 px into its zone.
void ComboLookAndFeel::positionComboBoxText (juce::ComboBox& combo, juce::Label& label)
{
    juce::LookAndFeel_V4::positionComboBoxText (combo, label);
    label.setBorderSize ({ 1, 5, 1, 2 });
}

void ComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                     int buttonY, int buttonW, int buttonH, juce::ComboBox& combo)
{
    juce::LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, combo);
    if (combo.hasKeyboardFocus (true))
        drawFocusMark (g, { width, height });
}

void ComboLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                             const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                             bool shouldDrawButtonAsDown)
{
    juce::LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted,
                                                shouldDrawButtonAsDown);
    if (button.hasKeyboardFocus (false))
        drawFocusMark (g, button.getLocalBounds());
}

void drawFocusMark (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    // White: it shows on the accent fill of a page button that is on as well.
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (bounds.toFloat().reduced (1.0f), 3.0f, 2.0f);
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

void styleButton (juce::Button& button, ComboLookAndFeel& lookAndFeel)
{
    button.setLookAndFeel (&lookAndFeel);
}
} // namespace zelvano::editorStyle
