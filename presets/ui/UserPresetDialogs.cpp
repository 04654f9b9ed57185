#include "presets/PresetFiles.h"
#include "presets/UserPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The rename, routing and trigger dialogs and the exchange file chooser. Each callback holds a weak
// reference to the library and does nothing once it is gone.
namespace zelvano
{
namespace
{
juce::AlertWindow* makeDialog (const juce::String& title, const juce::String& message)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    return window;
}

void addOkCancel (juce::AlertWindow& window)
{
    window.addButton ("OK", 1);
    window.addButton ("Cancel", 0);
}

// The window is deleted after the callback has run, so the callback may still read its fields.
void runModal (juce::AlertWindow* window, std::function<void (int)> onResult)
{
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
}
} // namespace

void UserPresetManager::renameDialog (int index, bool bank)
{
    if (! juce::isPositiveAndBelow (index, bank ? bankCount : slotCount))
        return;

    auto* window = makeDialog (bank ? "Rename User Bank" : "Rename User Preset", bank ? "Bank name" : "Preset name");
    window->addTextEditor ("name", bank ? bankNames[(size_t) index] : slots[(size_t) index].name, "Name");
    addOkCancel (*window);

    juce::WeakReference<UserPresetManager> weak (this);
    runModal (window,
              [weak, window, index, bank] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                  {
                      const auto name = window->getTextEditorContents ("name").trim();
                      if (name.isNotEmpty())
                      {
                          (bank ? self->bankNames[(size_t) index] : self->slots[(size_t) index].name) = name;
                          self->commit();
                      }
                  }
                  self->reopenMenu();
              });
}

void UserPresetManager::routingDialog (int index, bool bank)
{
    if (! juce::isPositiveAndBelow (index, bank ? bankCount : slotCount))
        return;

    const auto devices = ports.availableInputs();
    const auto& route = bank ? routes[(size_t) index] : slots[(size_t) index].route;
    const bool ownRoute = bank || slots[(size_t) index].override;

    auto* window = makeDialog (bank ? "User Bank MIDI Routing" : "User Preset MIDI Routing",
                               "Hardware MIDI input and channel");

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
    window->getComboBoxComponent ("channel")->setSelectedId (juce::jlimit (1, 16, route.channel),
                                                             juce::dontSendNotification);
    addOkCancel (*window);

    juce::WeakReference<UserPresetManager> weak (this);
    runModal (window,
              [weak, window, index, bank, devices] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                  {
                      Route chosen;
                      chosen.channel = juce::jlimit (1, 16, window->getComboBoxComponent ("channel")->getSelectedId());
                      const int d = window->getComboBoxComponent ("device")->getSelectedId();
                      if (juce::isPositiveAndBelow (d - 2, devices.size()))
                      {
                          chosen.inputId = devices.getReference (d - 2).identifier;
                          chosen.inputName = devices.getReference (d - 2).name;
                      }
                      if (bank)
                      {
                          self->routes[(size_t) index] = chosen;
                      }
                      else
                      {
                          self->slots[(size_t) index].route = chosen;
                          self->slots[(size_t) index].override = d >= 2;
                      }
                      self->commit();
                  }
                  self->reopenMenu();
              });
}

void UserPresetManager::noteDialog (int slot)
{
    if (! juce::isPositiveAndBelow (slot, slotCount))
        return;

    const auto& s = slots[(size_t) slot];
    auto* window = makeDialog ("User Preset MIDI Trigger",
                               juce::String (juce::CharPointer_UTF8 ("Exact Note and Velocity (0\xe2\x80\x93"
                                                                     "127 / 1\xe2\x80\x93"
                                                                     "127)")));
    window->addTextEditor ("note", juce::String (s.note < 1 ? 0 : s.note), "Note");
    window->addTextEditor ("velocity", juce::String (s.velocity < 2 ? 1 : s.velocity), "Velocity");
    addOkCancel (*window);

    juce::WeakReference<UserPresetManager> weak (this);
    runModal (window,
              [weak, window, slot] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                  {
                      auto& target = self->slots[(size_t) slot];
                      const auto typed = [window] (const char* name)
                      { return pcmPresets::readInt (window->getTextEditorContents (name), 0); };
                      target.note = juce::jlimit (0, 127, typed ("note"));
                      target.velocity = juce::jlimit (1, 127, typed ("velocity"));
                      self->commit();
                  }
                  self->reopenMenu();
              });
}

//==============================================================================
void UserPresetManager::transferFile (int index, bool bank, bool import)
{
    if (! juce::isPositiveAndBelow (index, bank ? bankCount : slotCount))
        return;

    auto fileChooser = std::make_shared<juce::FileChooser> (
        import ? "Import PCM User Preset/Bank" : "Export PCM User Preset/Bank", file().getParentDirectory(),
        "*.pcmuser.xml", true);
    chooser = fileChooser; // the previous chooser, if any, goes now

    const int flags = import ? (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles)
                             : (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting);

    juce::WeakReference<UserPresetManager> weak (this);
    fileChooser->launchAsync (flags,
                              [weak, index, bank, import] (const juce::FileChooser& finished)
                              {
                                  if (auto* self = weak.get())
                                      self->finishTransfer (index, bank, import, finished.getResult());
                              });
}

void UserPresetManager::finishTransfer (int index, bool bank, bool import, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    if (import)
    {
        if (importFile (index, bank, chosen))
            reopenMenu();
        return;
    }

    const auto target = pcmPresets::exportTargetFor (chosen);
    if (target == chosen || ! target.exists() || exportRefusal (target).isNotEmpty())
    {
        writeExport (index, bank, target);
        reopenMenu();
        return;
    }

    // The chooser asked about the name typed, not about this one: ask again before replacing it.
    auto* window = makeDialog ("Replace File", "\"" + target.getFileName() + "\" already exists. Replace it?");
    window->addButton ("Replace", 1);
    window->addButton ("Cancel", 0);
    juce::WeakReference<UserPresetManager> weak (this);
    runModal (window,
              [weak, index, bank, target] (int result)
              {
                  auto* self = weak.get();
                  if (self == nullptr)
                      return;
                  if (result == 1)
                      self->writeExport (index, bank, target);
                  self->reopenMenu();
              });
}
} // namespace zelvano
