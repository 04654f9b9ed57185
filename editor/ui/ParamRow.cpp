#include "editor/ui/ParamRow.h"

#include "editor/ui/EditorStyle.h"
#include "editor/ui/RowFormatters.h"

namespace zelvano
{
ParamRow::ParamRow()
{
    editorStyle::styleLabel (caption, 11.5f, juce::Colours::white, true);
    editorStyle::styleLabel (rangeLabel, 10.0f, juce::Colour (editorStyle::rangeGrey), false);
    editorStyle::styleLabel (valueLabel, 17.0f, juce::Colour (editorStyle::accent), true);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::Label::outlineColourId, juce::Colour (editorStyle::valueOutline));
    valueLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (editorStyle::accent));
    valueLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (editorStyle::comboBackground));
    valueLabel.setMinimumHorizontalScale (0.55f);
    valueLabel.setTooltip ("Drag or wheel to adjust; Shift + wheel: one step; double-click to type a value");

    for (auto* label : { &caption, &rangeLabel, static_cast<juce::Label*> (&valueLabel) })
    {
        addAndMakeVisible (*label);
        label->addMouseListener (this, false);
    }
}

ParamRow::~ParamRow()
{
    for (auto* label : { &caption, &rangeLabel, static_cast<juce::Label*> (&valueLabel) })
        label->removeMouseListener (this);
}

juce::String ParamRow::captionText() const
{
    return pcmDisplay::label (model, def.name, def.page, def.max, plainKind(), def.tempo);
}

void ParamRow::installFormatter()
{
    auto chosen = rowFormat::choose (def, model);
    if (!plainKind())
    {
        valueLabel.setFormatter (std::move (chosen));
        return;
    }

    // Kinds 0 and 3: the unit's own text first, then the known rules, then the unit word.
    valueLabel.setFormatter (
        [this, chosen] (int r) -> juce::String
        {
            if (auto it = hardwareTexts.find (r); it != hardwareTexts.end())
                return it->second;
            return rowFormat::plainValueText (def, model, context, chosen, r);
        });
}

void ParamRow::setDefinition (const ParamDef& definition, int value, int deviceModel, EditHandler onEdited)
{
    def = definition;
    model = deviceModel;
    hardwareTexts.clear();
    edited = std::move (onEdited);
    caption.setText (captionText(), juce::dontSendNotification);
    refreshRangeText();
    installFormatter();
    valueLabel.setRange (def.min, juce::jmax (def.max, def.min + 1), value);

    // The label has taken the value and shows it before it tells the row.
    valueLabel.onValueChanged = [this] (int newValue)
    {
        // The owner may rebuild the page (and so delete this row) while handling the edit.
        juce::Component::SafePointer<ParamRow> alive (this);
        if (edited)
            edited (def, newValue);
        if (alive != nullptr)
            changed (true);
    };
}

void ParamRow::changed (bool user)
{
    if (onRowChanged)
        onRowChanged (*this, user);
}

void ParamRow::setRawValue (int value)
{
    valueLabel.setRawValue (value, false);
    changed (false);
}

void ParamRow::setDisplayText (const juce::String& text)
{
    const auto shown = rowFormat::displayTextToShow (text, def, model);
    if (shown.isEmpty())
        return;

    hardwareTexts[valueLabel.getRawValue()] = shown;
    if (!valueLabel.isBeingEdited())
        valueLabel.setText (shown, juce::dontSendNotification);
    changed (false);
}

void ParamRow::setDisplayContext (const pcmDisplay::Context& newContext)
{
    if (newContext == context)
        return;

    context = newContext;
    if (model == modelPCM70 || pcmDisplay::compact (def.name) == "midrt" || pcmDisplay::compact (def.name) == "spread")
    {
        hardwareTexts.clear();
        valueLabel.setRawValue (valueLabel.getRawValue(), false);
        changed (false);
    }
    refreshRangeText();
}

void ParamRow::setTempoMode (bool tempo)
{
    if (tempo == def.tempo)
        return;
    def.tempo = tempo;
    hardwareTexts.clear();
    setName (def.name);
}

void ParamRow::setName (const juce::String& newName)
{
    if (newName.isEmpty())
        return;

    def.name = newName;
    caption.setText (captionText(), juce::dontSendNotification);
    valueLabel.setRawValue (valueLabel.getRawValue(), false);
    refreshRangeText();
    changed (false);
}

void ParamRow::refreshRangeText()
{
    rangeLabel.setText (rowFormat::rangeText (def, model, context), juce::dontSendNotification);
}

void ParamRow::mouseDown (const juce::MouseEvent&)
{
    changed (true);
}

void ParamRow::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (editorStyle::rowLine));
    g.drawHorizontalLine (getHeight() - 1, 3.0f, (float) getWidth() - 3.0f);
}

void ParamRow::resized()
{
    auto area = getLocalBounds().reduced (6, 5);
    caption.setBounds (area.removeFromTop (18));
    rangeLabel.setBounds (area.removeFromTop (16));
    area.removeFromTop (2);
    valueLabel.setBounds (area.removeFromTop (28));
}

} // namespace zelvano
