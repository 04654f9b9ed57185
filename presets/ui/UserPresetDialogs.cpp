/*
 * Shows the menu's modal dialogs and its import and export chooser, and passes confirmed values to
 * the library. Each entry point checks its index, fills a window from the library's present values
 * and hands it to runModal, or launches the chooser, and returns at once; the work happens later
 * in a callback. In the dialogs result 1 means go ahead, and any other result leaves the library
 * alone. Either way the dialog callbacks reopen the menu, so the user comes back to it.
 */
#include "presets/PresetFiles.h"
#include "presets/ui/UserPresetMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The rename, routing and trigger dialogs and the exchange file chooser. Each callback holds a weak
// reference to the menu and does nothing once it is gone.
namespace zelvano
{
namespace
{
// A dialog whose first text field holds the keyboard once it shows. The window opens focused on
// itself (or, under a window manager, gets the focus only after it is mapped), and typed text would go
// nowhere: the field takes it when the window is shown and again when it is mapped, unless something
// in the dialog already has it.
class FieldFirstDialog final : public juce::AlertWindow
{
public:
    FieldFirstDialog (const juce::String& title, const juce::String& message)
        : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon)
    {
    }

    // alsoFromOthers: even when another of the dialog's components holds the keyboard.
    void focusFirstField (bool alsoFromOthers)
    {
        // The true argument counts child components too, so a field or button the user has already
        // moved to keeps the keyboard.
        if (!alsoFromOthers && hasKeyboardFocus (true))
            return;
        // Only the first text editor among the direct children is used. A dialog without one, such
        // as the routing dialog, is left as it is.
        for (auto* child : getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            {
                field->setExplicitFocusOrder (1); // also the one JUCE picks when the window gets the focus
                field->grabKeyboardFocus();
                return;
            }
    }

    void broughtToFront() override
    {
        // The base class handles the event first, so the field takes the focus after it.
        juce::AlertWindow::broughtToFront();
        focusFirstField (false);
    }
};

// Returns a raw pointer that nobody owns yet; runModal must receive it, because that is where its
// deletion is arranged.
juce::AlertWindow* makeDialog (const juce::String& title, const juce::String& message)
{
    return new FieldFirstDialog (title, message);
}

// The numbers are the modal results the callbacks test: 1 applies the values, 0 does not.
void addOkCancel (juce::AlertWindow& window)
{
    window.addButton ("OK", 1);
    window.addButton ("Cancel", 0);
}

// The window is deleted after the callback has run, so the callback may still read its fields.
void runModal (juce::AlertWindow* window, std::function<void (int)> onResult)
{
    // The last argument makes JUCE delete the window on dismissal, so the caller must not delete
    // it or keep the pointer beyond the callback.
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
    if (auto* dialog = dynamic_cast<FieldFirstDialog*> (window))
        dialog->focusFirstField (true);
}
} // namespace

void UserPresetMenu::renameDialog (int index, bool bank)
{
    // The same index counts banks or slots depending on the flag, so the limit has to follow it.
    if (!juce::isPositiveAndBelow (index, bank ? UserPresetManager::bankCount : UserPresetManager::slotCount))
        return;

    auto* window = makeDialog (bank ? "Rename User Bank" : "Rename User Preset", bank ? "Bank name" : "Preset name");
    window->addTextEditor ("name", bank ? library.bankName (index) : library.slot (index).name, "Name");
    // Limits typing in the field to the library's maximum name length.
    window->getTextEditor ("name")->setInputRestrictions (UserPresetManager::maxNameLength);
    addOkCancel (*window);

    juce::WeakReference<UserPresetMenu> weak (this);
    runModal (window,
              [weak, window, index, bank] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                  {
                      // Read through the raw window pointer, which is still valid at this point.
                      // The library gets the text as typed.
                      const auto name = window->getTextEditorContents ("name");
                      if (bank)
                          self->library.renameBank (index, name);
                      else
                          self->library.renameSlot (index, name);
                  }
                  self->reopenMenu();
              });
}

void UserPresetMenu::routingDialog (int index, bool bank)
{
    if (!juce::isPositiveAndBelow (index, bank ? UserPresetManager::bankCount : UserPresetManager::slotCount))
        return;

    // This list is copied into the callback, so the chosen number still refers to the same device
    // if hardware is plugged in or removed while the dialog is open.
    const auto devices = library.availableInputs();
    const auto& route = bank ? library.route (index) : library.slot (index).route;
    // A bank's route is its own, but a slot's counts only when it overrides the bank; otherwise
    // the first item stays selected whatever device the slot has stored.
    const bool ownRoute = bank || library.slot (index).override;

    auto* window =
        makeDialog (bank ? "User Bank MIDI Routing" : "User Preset MIDI Routing", "Hardware MIDI input and channel");

    // Combo box item ids start at 1, and item 1 stands for no particular device. The device at
    // position i therefore has id i + 2: the third one, i = 2, is id 4.
    juce::StringArray deviceItems (bank ? "Global Direct MIDI In" : "Use Bank Setting");
    int deviceChoice = 1;
    for (int i = 0; i < devices.size(); ++i)
    {
        deviceItems.add (devices.getReference (i).name);
        if (ownRoute && devices.getReference (i).identifier == route.inputId)
            deviceChoice = i + 2;
    }
    window->addComboBox ("device", deviceItems, "MIDI Device");
    window->getComboBoxComponent ("device")->setSelectedId (deviceChoice, juce::dontSendNotification);

    juce::StringArray channelItems;
    for (int n = 1; n <= 16; ++n)
        channelItems.add ("Channel " + juce::String (n));
    window->addComboBox ("channel", channelItems, "MIDI Channel");
    // The clamp makes sure an item is selected even if the stored channel is out of range: 0 shows
    // as Channel 1.
    window->getComboBoxComponent ("channel")->setSelectedId (juce::jlimit (1, 16, route.channel),
                                                             juce::dontSendNotification);
    addOkCancel (*window);

    juce::WeakReference<UserPresetMenu> weak (this);
    runModal (window,
              [weak, window, index, bank, devices] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                  {
                      const int channel = window->getComboBoxComponent ("channel")->getSelectedId();
                      const int d = window->getComboBoxComponent ("device")->getSelectedId();
                      // Stays empty when the first item is chosen: id 1 gives -1, which the range
                      // test rejects. Id 4 gives 2, the third device.
                      std::optional<juce::MidiDeviceInfo> device;
                      if (juce::isPositiveAndBelow (d - 2, devices.size()))
                          device = devices.getReference (d - 2);
                      if (bank)
                          self->library.setBankRoute (index, device, channel);
                      else
                          self->library.setSlotRoute (index, device, channel);
                  }
                  self->reopenMenu();
              });
}

void UserPresetMenu::noteDialog (int slot)
{
    if (!juce::isPositiveAndBelow (slot, UserPresetManager::slotCount))
        return;

    const auto& s = library.slot (slot);
    // The literal is split after each dash because a hex escape takes in every hex digit that
    // follows; the digits of 127 would otherwise become part of the escape.
    auto* window = makeDialog ("User Preset MIDI Trigger",
                               juce::String (juce::CharPointer_UTF8 ("Exact Note and Velocity (0\xe2\x80\x93"
                                                                     "127 / 1\xe2\x80\x93"
                                                                     "127)")));
    // Stored values below the usable range are shown as its lowest value: a note of -1 appears as
    // 0, and a velocity of 0 as 1. Velocity starts at 1 because note-ons of velocity 0 are never
    // queued.
    window->addTextEditor ("note", juce::String (s.note < 1 ? 0 : s.note), "Note");
    window->addTextEditor ("velocity", juce::String (s.velocity < 2 ? 1 : s.velocity), "Velocity");
    addOkCancel (*window);

    juce::WeakReference<UserPresetMenu> weak (this);
    runModal (window,
              [weak, window, slot] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                  {
                      // Reads both fields by name through one helper, so note and velocity are
                      // parsed the same way before setTrigger gets them.
                      const auto typed = [window] (const char* name)
                      { return pcmPresets::readInt (window->getTextEditorContents (name), 0); };
                      self->library.setTrigger (slot, typed ("note"), typed ("velocity"));
                  }
                  self->reopenMenu();
              });
}

//==============================================================================
void UserPresetMenu::transferFile (int index, bool bank, bool import)
{
    if (!juce::isPositiveAndBelow (index, bank ? UserPresetManager::bankCount : UserPresetManager::slotCount))
        return;

    // The previous chooser, if any, goes now.
    chooser =
        std::make_unique<juce::FileChooser> (import ? "Import PCM User Preset/Bank" : "Export PCM User Preset/Bank",
                                             library.file().getParentDirectory(), "*.pcmuser.xml", true);

    // Only an export asks about overwriting; an import just opens an existing file.
    const int flags = import ? (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles)
                             : (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting);

    juce::WeakReference<UserPresetMenu> weak (this);
    // launchAsync returns while the chooser is still showing, so the chooser is held in a member;
    // a local one would be destroyed here.
    chooser->launchAsync (flags,
                          [weak, index, bank, import] (const juce::FileChooser& finished)
                          {
                              if (auto* self = weak.get())
                                  self->finishTransfer (index, bank, import, finished.getResult());
                          });
}

void UserPresetMenu::finishTransfer (int index, bool bank, bool import, const juce::File& chosen)
{
    // A cancelled chooser gives an empty File; nothing is transferred and the menu stays closed.
    if (chosen == juce::File())
        return;

    if (import)
    {
        // The menu comes back only after a successful import.
        if (library.importFile (index, bank, chosen))
            reopenMenu();
        return;
    }

    const auto target = pcmPresets::exportTargetFor (chosen);
    // No second question is needed when the target is the very file the chooser returned, when
    // nothing exists there to replace, or when the library gives a reason to refuse it. Those
    // cases go straight to writeExport. The question remains for an existing, unrefused file whose
    // name differs from the chosen one.
    if (target == chosen || !target.exists() || library.exportRefusal (target).isNotEmpty())
    {
        library.writeExport (index, bank, target);
        reopenMenu();
        return;
    }

    // The chooser asked about the name typed, not about this one: ask again before replacing it.
    auto* window = makeDialog ("Replace File", "\"" + target.getFileName() + "\" already exists. Replace it?");
    window->addButton ("Replace", 1);
    window->addButton ("Cancel", 0);
    juce::WeakReference<UserPresetMenu> weak (this);
    // The target is captured by value, so the file confirmed here is the one written, even though
    // this function has long returned.
    runModal (window,
              [weak, index, bank, target] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                      self->library.writeExport (index, bank, target);
                  self->reopenMenu();
              });
}
} // namespace zelvano
