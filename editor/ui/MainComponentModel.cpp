#include "editor/ui/MainComponent.h"

#include "graph/ParameterGraph.h"
#include "model/ProgramLists.h"

namespace zelvano
{

// The model-dependent widgets, the bank and program lists, tabs and rows: all filled from the
// engine's state, selected without notification.

void MainComponent::fillDeviceIdCombo()
{
    // The engine has clamped its choice into the model's list; the combo shows that position.
    const auto items = programLists::deviceIdItems (engine.getModel());
    deviceIdCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size(); ++i)
        deviceIdCombo.addItem (items[i], i + 1);
    deviceIdCombo.setSelectedItemIndex (juce::jlimit (0, items.size() - 1, engine.getDeviceIdChoice() - 1),
                                        juce::dontSendNotification);
}

void MainComponent::showModelWidgets()
{
    const int model = engine.getModel();
    const bool soft = isSoftRowModel();

    deviceIdCaption.setText (programLists::deviceIdCaption (model), juce::dontSendNotification);
    for (auto* c :
         std::initializer_list<juce::Component*>{ &machineCaption, &algorithmCaption, &machineCombo, &algorithmCombo })
        c->setVisible (soft);
    versionLabel.setText (programLists::versionText (engine.currentModelName()), juce::dontSendNotification);
    firmwareCaption.setVisible (model == modelPCM70);
    firmwareCombo.setVisible (model == modelPCM70);

    syncButton.setButtonText (programLists::syncButtonText (model, engine.factoryPresetCount()));
    syncButton.setEnabled (!soft);
    progressBar.setVisible (!soft);
}

void MainComponent::mirrorEngineSelection()
{
    // The engine changes its selection on its own when settings are restored or the unit reports a
    // program; the widgets follow without running their handlers.
    const int model = engine.getModel();
    if (modelCombo.getSelectedId() != model)
    {
        modelCombo.setSelectedId (model, juce::dontSendNotification);
        const auto items = programLists::deviceIdItems (model);
        deviceIdCombo.clear (juce::dontSendNotification);
        for (int i = 0; i < items.size(); ++i)
            deviceIdCombo.addItem (items[i], i + 1);
        showModelWidgets();
        const auto banks = programLists::bankItems (model);
        bankCombo.clear (juce::dontSendNotification);
        for (int i = 0; i < banks.size(); ++i)
            bankCombo.addItem (banks[i], i + 1);
        resized();
    }

    auto follow = [] (juce::ComboBox& combo, int id)
    {
        if (id > 0 && combo.getSelectedId() != id && combo.indexOfItemId (id) >= 0)
            combo.setSelectedId (id, juce::dontSendNotification);
    };
    follow (firmwareCombo, engine.getPcm70Firmware() == 2 ? 2 : 3);
    follow (deviceIdCombo, engine.getDeviceIdChoice());
    follow (machineCombo, engine.getMachineChoice());
    follow (algorithmCombo, engine.getSoftAlgorithmChoice());
    follow (bankCombo, engine.getBank() + 1);
}

void MainComponent::writeHeaderValues()
{
    bankValue.setText (engine.bankHeaderText(), juce::dontSendNotification);
    programValue.setText (engine.programHeaderText(), juce::dontSendNotification);
}

void MainComponent::populateBankCombo()
{
    const auto items = programLists::bankItems (engine.getModel());
    bankCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size(); ++i)
        bankCombo.addItem (items[i], i + 1);
    bankCombo.setSelectedId (engine.getBank() + 1, juce::dontSendNotification);
}

void MainComponent::populatePresetCombo()
{
    // The engine has clamped its program into this list.
    const auto items = engine.programListItems();
    presetCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size(); ++i)
        presetCombo.addItem (items[i], i + 1);
    presetCombo.setSelectedId (engine.getPreset() + 1, juce::dontSendNotification);
}

void MainComponent::rebuildTabs()
{
    // A page button that goes while it holds the keyboard would pass it to the first control (the bank
    // combo, which the next arrow key changes): the new button of the current page takes it instead.
    bool tabHeldKeyboard = false;
    for (auto* button : tabButtons)
        tabHeldKeyboard = tabHeldKeyboard || button->hasKeyboardFocus (false);
    if (tabHeldKeyboard)
        grabKeyboardFocus();
    tabButtons.clear();
    for (const auto& name : engine.getPages())
    {
        auto* button = tabButtons.add (new juce::TextButton (name.toUpperCase()));
        button->setToggleState (name == engine.getPage(), juce::dontSendNotification);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (editorStyle::accent));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button->onClick = [this, name] { commands.selectPage (name); };
        editorStyle::styleButton (*button, comboLookAndFeel);
        tabBar.addAndMakeVisible (button);
    }
    resized();
    if (tabHeldKeyboard)
        for (auto* button : tabButtons)
            if (button->getToggleState())
                button->grabKeyboardFocus();
}

void MainComponent::rebuildParameters()
{
    rows.clear();

    const auto& tempoFlags = engine.getTempoFlags();
    for (auto def : programLists::rowsOfPage (engine.getDefinitions(), engine.getPage()))
    {
        if (auto tempo = tempoFlags.find (paramKey (def)); tempo != tempoFlags.end())
            def.tempo = tempo->second;

        auto* row = rows.add (new ParamRow());
        rowArea.addAndMakeVisible (row);
        row->setDefinition (def, engine.rowValueFor (def), engine.getModel(),
                            [this] (const ParamDef& edited, int value) { commands.sendParameter (edited, value); });
        row->onRowChanged = [this] (ParamRow& r, bool user) { updateParameterGraph (r, user); };
    }

    // The engine's contexts and texts are current: it works them out before it asks for a rebuild.
    displayContextsChanged (engine.displayContexts());
    for (auto* row : rows)
        if (auto text = engine.cachedDisplayText (row->getDefinition()))
            row->setDisplayText (*text);
    resized();

    std::vector<ParamDef> shownDefinitions;
    for (auto* row : rows)
        shownDefinitions.push_back (row->getDefinition());
    const int chosen =
        pcmGraph::rowAfterRebuild ({ graphKey, graphKind, graphPage }, shownDefinitions, engine.getPage());
    if (chosen < 0)
        graph.clear();
    else
        updateParameterGraph (*rows[chosen], true);
}

} // namespace zelvano
