#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvano
{

// The program list. Choosing the program that is already selected fires onReselect, so the
// user can recall the same program again; other choices go through the ordinary change handler.
class PresetRecallCombo : public juce::ComboBox
{
public:
    PresetRecallCombo() = default;
    ~PresetRecallCombo() override;

    void showPopup() override;

    std::function<void()> onReselect;
};

} // namespace zelvano
