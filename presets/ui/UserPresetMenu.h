#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/UserPresetManager.h"

namespace zelvano::pcmPresets
{
// Ids of the library menu's items; s is a slot 0..63 (bank x 16 + preset), b a bank 0..3.
enum MenuIds
{
    recallId = 1000,        // + s
    saveId = 2000,          // + s
    renamePresetId = 3000,  // + s
    noteDialogId = 4000,    // + s
    learnId = 5000,         // + s
    clearTriggerId = 6000,  // + s
    presetRoutingId = 7000, // + s
    cleanId = 8000,         // + s
    bankRoutingId = 9000,   // + b
    exportPresetId = 10000, // + s
    importPresetId = 11000, // + s
    exportBankId = 12000,   // + b
    importBankId = 13000,   // + b
    renameBankId = 14000,   // + b
    // The disabled information lines need ids of their own; perform ignores them.
    bankInputLineId = 15000, // + b
    triggerLineId = 16000,   // + s
    inputLineId = 17000      // + s
};

// The whole nested menu as the library stands now.
juce::PopupMenu buildUserPresetMenu (const zelvano::UserPresetManager& library);

// The texts of the menu that depend on the library.
juce::String presetMenuTitle (const zelvano::UserPresetManager& library, int slot);
juce::String bankInputLine (const zelvano::UserPresetManager::Route& route);
juce::String triggerLine (const zelvano::UserPresetManager::Slot& slot);
juce::String inputLine (const zelvano::UserPresetManager::Slot& slot);
} // namespace zelvano::pcmPresets

namespace zelvano
{
// The library's menu and dialogs, over a library that outlives it (the window owns the menu, the
// session the library). Everything is asynchronous and runs on the message thread; a menu, dialog
// or file chooser still open when this goes does nothing afterwards.
class UserPresetMenu
{
public:
    explicit UserPresetMenu (UserPresetManager& libraryToShow) : library (libraryToShow) {}

    void show (juce::Component& target);
    void perform (int id);
    void renameDialog (int index, bool bank);
    void routingDialog (int index, bool bank);
    void noteDialog (int slot);
    void transferFile (int index, bool bank, bool import);
    // What the file chooser does with its result (an empty file: cancelled).
    void finishTransfer (int index, bool bank, bool import, const juce::File& chosen);
    // Shows the menu again at the component it was last shown at, while that still exists.
    void reopenMenu();

private:
    UserPresetManager& library;
    juce::Component::SafePointer<juce::Component> menuTarget;
    std::unique_ptr<juce::FileChooser> chooser; // the running one goes with the menu

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserPresetMenu)
    JUCE_DECLARE_NON_COPYABLE (UserPresetMenu)
};
} // namespace zelvano
