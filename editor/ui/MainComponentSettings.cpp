#include "editor/ui/MainComponent.h"

// The window's part of restoring saved settings: the engine decides the values, the
// window selects them (never notifying its own handlers) and rebuilds.

bool MainComponent::switchModel (int newModel)
{
    firmwareCombo.setSelectedId (engine.pcm70Firmware, juce::dontSendNotification);
    modelCombo.setSelectedId (newModel, juce::dontSendNotification);

    // The model command keeps the Device ID combo's item index, clamped to the new list.
    const int items = deviceIdCombo.getNumItems();
    if (items > 0)
        deviceIdCombo.setSelectedItemIndex (juce::jlimit (0, items - 1, engine.deviceIdChoice - 1),
                                            juce::dontSendNotification);

    configureModel (newModel);
    return true;
}

void MainComponent::machineSelectionChanged()
{
    machineCombo.setSelectedId (engine.machineChoice, juce::dontSendNotification);
    algorithmCombo.setSelectedId (engine.softAlgorithmChoice, juce::dontSendNotification);
}
