#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvano
{

// The large value field of a parameter row: drag up/down, wheel, or double-click to type.
// Holds a raw value that always stays within min..max. Message thread only.
class ValueLabel : public juce::Label
{
public:
    ValueLabel();
    ~ValueLabel() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void textWasEdited() override;

    // max becomes at least min + 1; the value is shown again without notification.
    void setRange (int newMin, int newMax, int newValue);
    // A call with notify false is ignored while the user is typing, so the typed text decides.
    void setRawValue (int newValue, bool notify);
    void setFormatter (std::function<juce::String (int)> newFormatter);

    int getMinimum() const noexcept { return min; }
    int getMaximum() const noexcept { return max; }
    int getRawValue() const noexcept { return value; }
    // The text this label writes for a raw value (formatter, or the plain number).
    juce::String textFor (int raw) const;

    // Called with the new raw value when the user changed it.
    std::function<void (int)> onValueChanged;

private:
    // A drag or wheel step: reported only when it changes the value.
    void stepTo (int target);

    int min = 0;
    int max = 100;
    int value = 0;
    int dragStartValue = 0;
    int dragStartY = 0;
    std::function<juce::String (int)> formatter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueLabel)
};

} // namespace zelvano
