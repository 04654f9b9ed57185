#include "editor/ui/MainComponent.h"

#include "graph/ParameterGraph.h"
#include "model/PCM92Parameters.h"
#include "model/ProgramLists.h"

// Model switching and the bank, program, page and row lists.

using namespace zelvano;

ModelCatalogue MainComponent::catalogue () const
{
    ModelCatalogue c;
    c.model = engine.model;
    c.bank = engine.bank;
    c.pcm70Firmware = engine.pcm70Firmware;
    c.machineId = machineCombo.getSelectedId ();
    c.deviceIdChoice = deviceIdCombo.getSelectedId ();
    return c;
}

void MainComponent::fillDeviceIdCombo ()
{
    // The engine has clamped its choice into the model's list; the combo shows that position.
    const auto items = programLists::deviceIdItems (engine.model);
    deviceIdCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size (); ++i)
        deviceIdCombo.addItem (items[i], i + 1);
    deviceIdCombo.setSelectedItemIndex (juce::jlimit (0, items.size () - 1, engine.deviceIdChoice - 1),
                                        juce::dontSendNotification);
    engine.deviceIdChoice = deviceIdCombo.getSelectedId ();
}

void MainComponent::configureModel (DeviceModel newModel)
{
    // The engine ends the previous model's exchange, builds the new parameter set and loads its
    // database; what is left here is to show it.
    engine.resetForModel (newModel);
    syncProgress = engine.syncProgress;

    machineSelectionChanged ();
    fillDeviceIdCombo ();
    showModelWidgets ();
    populateBankCombo ();
    populatePresetCombo ();
    writeHeaderValues ();
    rebuildTabs ();
    rebuildParameters ();

    if (engine.isInputOpen () && engine.isOutputOpen ())
        engine.requestCurrentEffect (true);

    updateStatus (engine.currentModelName () + " selected");
}

void MainComponent::showModelWidgets ()
{
    const int model = engine.model;
    const bool soft = isSoftRowModel ();

    deviceIdCaption.setText (programLists::deviceIdCaption (model), juce::dontSendNotification);
    for (auto *c :
         std::initializer_list<juce::Component *>{&machineCaption, &algorithmCaption, &machineCombo, &algorithmCombo})
        c->setVisible (soft);
    versionLabel.setText (programLists::versionText (engine.currentModelName ()), juce::dontSendNotification);
    firmwareCaption.setVisible (model == modelPCM70);
    firmwareCombo.setVisible (model == modelPCM70);

    const int factoryCount = engine.factoryPresetCount ();
    syncButton.setButtonText (programLists::syncButtonText (model, factoryCount));
    syncButton.setEnabled (!soft);
    progressBar.setVisible (!soft);
    progressText = programLists::idleProgressText (factoryCount);
    progressBar.setTextToDisplay (progressText);
}

void MainComponent::mirrorEngineSelection ()
{
    // The engine changes its selection on its own when settings are restored or the unit reports a
    // program; the widgets follow without running their handlers.
    if (modelCombo.getSelectedId () != engine.model)
    {
        modelCombo.setSelectedId (engine.model, juce::dontSendNotification);
        const auto items = programLists::deviceIdItems (engine.model);
        deviceIdCombo.clear (juce::dontSendNotification);
        for (int i = 0; i < items.size (); ++i)
            deviceIdCombo.addItem (items[i], i + 1);
        showModelWidgets ();
        const auto banks = programLists::bankItems (engine.model);
        bankCombo.clear (juce::dontSendNotification);
        for (int i = 0; i < banks.size (); ++i)
            bankCombo.addItem (banks[i], i + 1);
        resized ();
    }

    auto follow = [] (juce::ComboBox &combo, int id)
    {
        if (id > 0 && combo.getSelectedId () != id && combo.indexOfItemId (id) >= 0)
            combo.setSelectedId (id, juce::dontSendNotification);
    };
    follow (firmwareCombo, engine.pcm70Firmware == 2 ? 2 : 3);
    follow (deviceIdCombo, engine.deviceIdChoice);
    follow (machineCombo, engine.machineChoice);
    follow (algorithmCombo, engine.softAlgorithmChoice);
    follow (bankCombo, engine.bank + 1);
}

void MainComponent::writeHeaderValues ()
{
    const bool soft = isSoftRowModel ();
    bankValue.setText (soft ? juce::String (engine.currentMidiBankNumber ()) : bankCombo.getText (),
                       juce::dontSendNotification);
    programValue.setText (juce::String (engine.preset).paddedLeft ('0', soft ? 3 : 2), juce::dontSendNotification);

    const int machine = soft ? engine.selectedSoftMachine () : 0;
    const int base = juce::jmax (1, deviceIdCombo.getSelectedId ());
    channelValue.setText (ModelCatalogue::twoDigits ((base + machine - 1) % 16 + 1), juce::dontSendNotification);
}

void MainComponent::populateBankCombo ()
{
    const auto items = programLists::bankItems (engine.model);
    bankCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size (); ++i)
        bankCombo.addItem (items[i], i + 1);
    bankCombo.setSelectedId (1, juce::dontSendNotification);
}

void MainComponent::populatePresetCombo ()
{
    const auto &database = engine.presetDatabase;
    auto storedName = [&database] (int key)
    {
        auto it = database.find (key);
        return it != database.end () ? it->second.name : juce::String ();
    };

    const auto items = programLists::programItems (catalogue (), storedName);
    presetCombo.clear (juce::dontSendNotification);
    for (int i = 0; i < items.size (); ++i)
        presetCombo.addItem (items[i], i + 1);

    engine.preset = juce::jlimit (0, juce::jmax (0, items.size () - 1), engine.preset);
    presetCombo.setSelectedId (engine.preset + 1, juce::dontSendNotification);
}

void MainComponent::rebuildTabs ()
{
    tabButtons.clear ();
    for (const auto &name : engine.pages)
    {
        auto *button = tabButtons.add (new juce::TextButton (name.toUpperCase ()));
        button->setToggleState (name == engine.page, juce::dontSendNotification);
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (editorStyle::accent));
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button->onClick = [this, name] { selectPage (name); };
        tabBar.addAndMakeVisible (button);
    }
    resized ();
}

int MainComponent::rowValueFor (const ParamDef &def) const
{
    if (def.kind == kindKeyword && def.offset >= 0 && def.offset < 4)
        return engine.keywords[(size_t)def.offset];
    if (auto it = engine.values.find (paramKey (def)); it != engine.values.end ())
        return it->second;
    return def.min + (def.max - def.min) / 2;
}

void MainComponent::rebuildParameters ()
{
    rows.clear ();

    if (isSoftRowModel ())
        engine.definitions = makePCM92_96Parameters (engine.selectedSoftMachine (), algorithmCombo.getSelectedId ());

    for (auto def : programLists::rowsOfPage (engine.definitions, engine.page))
    {
        if (auto tempo = engine.tempoFlags.find (paramKey (def)); tempo != engine.tempoFlags.end ())
            def.tempo = tempo->second;

        auto *row = rows.add (new ParamRow ());
        rowArea.addAndMakeVisible (row);
        row->setDefinition (def, rowValueFor (def), engine.model,
                            [this] (const ParamDef &edited, int value) { sendParameter (edited, value); });
        row->onRowChanged = [this] (ParamRow &r, bool user) { updateParameterGraph (r, user); };
    }

    engine.refreshDisplayContexts ();
    displayContextsChanged ();
    engine.applyCachedHardwareDisplays ();
    resized ();

    std::vector<ParamDef> shownDefinitions;
    for (auto *row : rows)
        shownDefinitions.push_back (row->getDefinition ());
    const int chosen = pcmGraph::rowAfterRebuild ({graphKey, graphKind, graphPage}, shownDefinitions, engine.page);
    if (chosen < 0)
        graph.clear ();
    else
        updateParameterGraph (*rows[chosen], true);
}

void MainComponent::selectPage (const juce::String &newPage)
{
    // newPage may live in the tab button that rebuildTabs is about to delete.
    engine.page = juce::String (newPage);
    if (isSoftRowModel ())
        channelValue.setText (ModelCatalogue::twoDigits (engine.midiChannelForMachine (engine.selectedSoftMachine ())),
                              juce::dontSendNotification);
    rebuildTabs ();
    rebuildParameters ();
    engine.requestVisibleValues ();
    engine.publishMidiSettings (); // the page is part of the saved state
}

void MainComponent::rebuildSoftModelProfile (bool resetPage)
{
    if (!isSoftRowModel ())
        return;

    engine.machineChoice = machineCombo.getSelectedId ();
    engine.softAlgorithmChoice = algorithmCombo.getSelectedId ();
    const int machine = engine.selectedSoftMachine ();
    engine.definitions = makePCM92_96Parameters (machine, engine.softAlgorithmChoice);
    engine.pages = programLists::pagesInOrder (engine.definitions);
    if (resetPage || !engine.pages.contains (engine.page))
        engine.page = engine.pages.isEmpty () ? juce::String () : engine.pages[0];

    algorithmTitle.setText (engine.currentModelName () + " " + algorithmCombo.getText ().toUpperCase (),
                            juce::dontSendNotification);
    channelValue.setText (ModelCatalogue::twoDigits (engine.midiChannelForMachine (machine)),
                          juce::dontSendNotification);
    rebuildTabs ();
    rebuildParameters ();
}
