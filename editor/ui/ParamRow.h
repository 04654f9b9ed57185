#pragma once

#include "editor/ui/ValueLabel.h"
#include "model/PCMDisplay.h"
#include "model/ParamDef.h"

#include <functional>
#include <map>

namespace zelvano
{

// One parameter of the shown page: caption, range line and value field. Decides once per
// definition how raw values are written and keeps the display texts the unit sent for
// particular raw values. Message thread only.
class ParamRow : public juce::Component
{
public:
    ParamRow();
    ~ParamRow() override;

    void mouseDown (const juce::MouseEvent& e) override;
    // The component's name means the parameter name here; an empty name is ignored.
    void setName (const juce::String& newName) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    using EditHandler = std::function<void (const ParamDef&, int)>;
    // Shows a definition; onEdited is called with the definition and raw value after a user edit.
    void setDefinition (const ParamDef& definition, int value, int deviceModel, EditHandler onEdited);
    // A value from outside (unit, host); no edit is reported.
    void setRawValue (int value);
    // A display text from the unit for the current raw value.
    void setDisplayText (const juce::String& text);
    void setDisplayContext (const pcmDisplay::Context& newContext);
    void setTempoMode (bool tempo);
    void refreshRangeText();

    const ParamDef& getDefinition() const noexcept { return def; }
    int getModel() const noexcept { return model; }
    const pcmDisplay::Context& getContext() const noexcept { return context; }
    int getKey() const noexcept { return paramKey (def); }
    int getRawValue() const noexcept { return valueLabel.getRawValue(); }
    juce::String getValueText() const { return valueLabel.getText(); }
    ValueLabel& getValueLabel() noexcept { return valueLabel; }
    const juce::Label& getCaption() const noexcept { return caption; }
    const juce::Label& getRangeLabel() const noexcept { return rangeLabel; }

    // (row, user): user is true after a click or a user edit, false when changed from outside.
    std::function<void (ParamRow&, bool)> onRowChanged;

private:
    bool plainKind() const noexcept { return def.kind == kindSysEx || def.kind == kindSoftRow; }
    juce::String captionText() const;
    void installFormatter();
    void changed (bool user);

    ParamDef def;
    int model = modelPCM91;
    pcmDisplay::Context context;
    std::map<int, juce::String> hardwareTexts;
    juce::Label caption;
    juce::Label rangeLabel;
    ValueLabel valueLabel;
    EditHandler edited;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamRow)
};

} // namespace zelvano
