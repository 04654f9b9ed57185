#include "presets/ui/UserPresetMenu.h"

namespace zelvano::pcmPresets
{
using zelvano::UserPresetManager;

juce::String presetMenuTitle (const UserPresetManager& library, int slot)
{
    const auto& s = library.slot (slot);
    juce::String title;
    if (slot == library.lastRecalledSlot())
        title << juce::String (juce::CharPointer_UTF8 ("\xe2\x9c\x93 "));
    title << s.name;
    if (s.isFilled())
        title << " *";
    return title;
}

juce::String bankInputLine (const UserPresetManager::Route& route)
{
    const auto device = route.inputName.isEmpty() ? juce::String ("Global Direct MIDI In") : route.inputName;
    return "Bank Input: " + device + " / Ch " + juce::String (route.channel);
}

juce::String triggerLine (const UserPresetManager::Slot& slot)
{
    // A negative note is the unassigned state, the same value that Clear MIDI Trigger writes.
    if (slot.note < 0)
        return "MIDI: Unassigned";
    return "MIDI: Note " + juce::String (slot.note) + " / Vel " + juce::String (slot.velocity);
}

juce::String inputLine (const UserPresetManager::Slot& slot)
{
    if (!slot.override)
        return "Input: Use Bank Setting";
    return "Input: " + slot.route.inputName + " / Ch " + juce::String (slot.route.channel);
}

juce::PopupMenu buildUserPresetMenu (const UserPresetManager& library)
{
    juce::PopupMenu root;
    for (int b = 0; b < UserPresetManager::bankCount; ++b)
    {
        juce::PopupMenu bankMenu;
        for (int p = 0; p < UserPresetManager::slotsPerBank; ++p)
        {
            const int s = b * UserPresetManager::slotsPerBank + p;
            const auto& slot = library.slot (s);
            const bool filled = slot.isFilled();

            juce::PopupMenu presetMenu;
            presetMenu.addItem (recallId + s, "Recall", filled);
            presetMenu.addItem (saveId + s, filled ? "Overwrite Current" : "Save Current");
            presetMenu.addItem (renamePresetId + s, "Rename Preset...");
            presetMenu.addSeparator();
            presetMenu.addItem (triggerLineId + s, triggerLine (slot), false);
            presetMenu.addItem (noteDialogId + s, "Set MIDI Note/Velocity...");
            presetMenu.addItem (learnId + s, s == library.learningSlot() ? "Learning... press Note/Velocity"
                                                                         : "Learn MIDI Note/Velocity");
            presetMenu.addItem (clearTriggerId + s, "Clear MIDI Trigger", slot.note >= 0);
            presetMenu.addSeparator();
            presetMenu.addItem (inputLineId + s, inputLine (slot), false);
            presetMenu.addItem (presetRoutingId + s, "Hardware MIDI In Routing...");
            presetMenu.addSeparator();
            presetMenu.addItem (exportPresetId + s, "Export Preset...", filled);
            presetMenu.addItem (importPresetId + s, "Import Preset...");
            presetMenu.addSeparator();
            presetMenu.addItem (cleanId + s, "Clean Preset", filled);

            bankMenu.addSubMenu (presetMenuTitle (library, s), presetMenu);
        }
        bankMenu.addSeparator();
        bankMenu.addItem (bankInputLineId + b, bankInputLine (library.route (b)), false);
        bankMenu.addItem (bankRoutingId + b, "Hardware MIDI In Routing...");
        bankMenu.addSeparator();
        bankMenu.addItem (exportBankId + b, "Export Bank...");
        bankMenu.addItem (importBankId + b, "Import Bank...");
        bankMenu.addItem (renameBankId + b, "Rename Bank...");

        root.addSubMenu (library.bankName (b), bankMenu);
    }
    return root;
}
} // namespace zelvano::pcmPresets

namespace zelvano
{
void UserPresetMenu::show (juce::Component& target)
{
    menuTarget = &target;
    const juce::Component::SafePointer<juce::Component> safeTarget (&target);

    juce::WeakReference<UserPresetMenu> weak (this);
    pcmPresets::buildUserPresetMenu (library).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                                                             [weak, safeTarget] (int id)
                                                             {
                                                                 auto* self = weak.get();
                                                                 if (id == 0 || self == nullptr
                                                                     || safeTarget.getComponent() == nullptr)
                                                                     return;
                                                                 self->perform (id);
                                                             });
}

void UserPresetMenu::reopenMenu()
{
    if (auto* component = menuTarget.getComponent())
        show (*component);
}

void UserPresetMenu::perform (int id)
{
    using namespace pcmPresets;
    constexpr int bankCount = UserPresetManager::bankCount;
    constexpr int slotCount = UserPresetManager::slotCount;
    const int b = id % 1000;

    if (id >= renameBankId && id < renameBankId + 1000 && b < bankCount)
        return renameDialog (b, true);
    if (id >= bankRoutingId && id < bankRoutingId + 1000 && b < bankCount)
        return routingDialog (b, true);
    if (id >= exportBankId && id < importBankId + 1000 && b < bankCount)
        return transferFile (b, true, id >= importBankId);

    if (b >= slotCount)
        return;
    const int s = b;

    if (id >= exportPresetId && id < importPresetId + 1000)
        return transferFile (s, false, id >= importPresetId);

    switch (id / 1000)
    {
    case recallId / 1000:
        library.recallSlot (s);
        reopenMenu();
        return;

    case saveId / 1000:
        library.storeCurrentSound (s);
        reopenMenu();
        return;

    case renamePresetId / 1000:
        return renameDialog (s, false);

    case noteDialogId / 1000:
        return noteDialog (s);

    case learnId / 1000:
        library.startLearn (s);
        reopenMenu();
        return;

    case clearTriggerId / 1000:
        library.clearTrigger (s);
        reopenMenu();
        return;

    case presetRoutingId / 1000:
        return routingDialog (s, false);

    case cleanId / 1000:
        library.cleanSlot (s);
        reopenMenu();
        return;

    default:
        return;
    }
}
} // namespace zelvano
