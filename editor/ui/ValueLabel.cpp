/*
 * Keeps an integer inside a range and shows it as text through an optional formatter. Drag and
 * wheel input turn into a target for stepTo, which drops targets that change nothing; typed text
 * is parsed in textWasEdited. Both paths end in setRawValue, which clamps, rewrites the text and
 * then reports, so a listener gets the clamped number once the label already shows it. Painting
 * lays the text over a dark gradient with a glow.
 */
#include "editor/ui/ValueLabel.h"

#include "editor/ui/EditorStyle.h"
#include "model/PCMInput.h"

#include <cmath>

namespace zelvano
{

ValueLabel::ValueLabel() = default;
ValueLabel::~ValueLabel() = default;

juce::String ValueLabel::textFor (int raw) const
{
    return formatter ? formatter (raw) : juce::String (raw);
}

void ValueLabel::setRange (int newMin, int newMax, int newValue)
{
    min = newMin;
    // An empty or reversed range is widened so the limits stay ordered for the clamp: 5..5 becomes
    // 5..6.
    max = juce::jmax (newMax, newMin + 1);
    setRawValue (newValue, false);
}

void ValueLabel::setRawValue (int newValue, bool notify)
{
    if (isBeingEdited() && !notify)
        return;

    value = juce::jlimit (min, max, newValue);
    setText (textFor (value), juce::dontSendNotification);

    if (notify && onValueChanged)
        onValueChanged (value);
}

void ValueLabel::setFormatter (std::function<juce::String (int)> newFormatter)
{
    formatter = std::move (newFormatter);
    setText (textFor (value), juce::dontSendNotification);
}

void ValueLabel::mouseDown (const juce::MouseEvent& e)
{
    // The drag is measured from the press, not from the last event, so rounding never adds up over
    // many small moves.
    dragStartValue = value;
    dragStartY = e.getScreenY();
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void ValueLabel::mouseDrag (const juce::MouseEvent& e)
{
    if (isBeingEdited())
        return;

    const double moved = double (dragStartY - e.getScreenY());
    // 180 pixels of travel cover the whole range. With 0..127, 45 pixels up give 127 * 45 / 180 =
    // 31.75, so 32 steps above the start value.
    const int delta = (int) std::lround (double (max - min) * moved / 180.0);
    stepTo (dragStartValue + delta);
}

void ValueLabel::mouseDoubleClick (const juce::MouseEvent&)
{
    showEditor();
}

void ValueLabel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isBeingEdited() || wheel.deltaY == 0.0f)
        return;

    // About a hundredth of the range per wheel event, by integer division: 0..1000 steps by 10,
    // 0..127 by 1. Shift forces single steps.
    const int step = e.mods.isShiftDown() ? 1 : juce::jmax (1, (max - min) / 100);
    stepTo (wheel.deltaY > 0.0f ? value + step : value - step);
}

void ValueLabel::stepTo (int target)
{
    // Every mouse move and wheel click lands here; one that leaves the value (or its clamp) where
    // it is must not send or publish anything.
    if (juce::jlimit (min, max, target) == value)
        return;
    setRawValue (target, true);
}

// Text that can't be read puts the current value's text back without a report. That needs the
// editor closed by now, since setRawValue ignores silent calls during typing.
void ValueLabel::textWasEdited()
{
    // Typed text is read back through the same words this label writes.
    const pcmInput::Formatter format = [this] (int raw) { return textFor (raw); };
    if (const auto raw = pcmInput::rawForText (getText(), min, max, value, format))
        setRawValue (*raw, true);
    else
        setRawValue (value, false);
}

void ValueLabel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto top = area.getY();
    const auto bottom = area.getBottom();

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff343439), 0.0f, top, juce::Colour (0xff070709), 0.0f, bottom, false));
    g.fillRoundedRectangle (area, 2.5f);

    const auto sheen = area.reduced (1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.075f), 0.0f, sheen.getY(),
                                             juce::Colours::white.withAlpha (0.0f), 0.0f,
                                             sheen.getY() + sheen.getHeight() * 0.55f, false));
    g.fillRoundedRectangle (sheen, 2.0f);

    juce::Label::paint (g);

    if (isBeingEdited())
        return;

    // Soft glow: the text repeated around its place, fainter the further out.
    const auto text = getText();
    const auto bounds = getLocalBounds();
    const auto placement = getJustificationType();
    g.setFont (getFont());

    struct Ring
    {
        int k;
        float alpha;
    };
    static constexpr Ring rings[] = { { 4, 0.025f }, { 3, 0.05f }, { 2, 0.075f }, { 1, 0.1f } };
    for (const auto& ring : rings)
    {
        g.setColour (juce::Colour (editorStyle::accent).withAlpha (ring.alpha));
        // The offsets are -k, 0 and k, so each ring draws eight copies around the skipped centre.
        // k must stay above zero or the loops never end.
        for (int dx = -ring.k; dx <= ring.k; dx += ring.k)
            for (int dy = -ring.k; dy <= ring.k; dy += ring.k)
                if (dx != 0 || dy != 0)
                    g.drawFittedText (text, bounds.translated (dx, dy), placement, 1, 0.55f);
    }

    g.setColour (findColour (juce::Label::textColourId));
    // Drawn last so the sharp text covers the glow, with the same fitting arguments so both line
    // up.
    g.drawFittedText (text, bounds, placement, 1, 0.55f);
}

} // namespace zelvano
