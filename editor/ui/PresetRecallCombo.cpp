#include "editor/ui/PresetRecallCombo.h"

namespace zelvano
{

PresetRecallCombo::~PresetRecallCombo() = default;

void PresetRecallCombo::showPopup()
{
    const int selected = getSelectedId();

    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu(), true); it.next();)
    {
        auto& item = it.getItem();
        if (selected == 0)
        {
            item.action = nullptr;
        }
        else if (item.itemID == selected)
        {
            // The action runs after the menu closed; the combo may be gone or changed by then.
            item.action = [weak = juce::Component::SafePointer<PresetRecallCombo> (this), selected]
            {
                if (auto* combo = weak.getComponent())
                    if (combo->getSelectedId() == selected && combo->onReselect)
                        combo->onReselect();
            };
        }
    }

    juce::ComboBox::showPopup();
}

} // namespace zelvano
