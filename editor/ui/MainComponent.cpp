/*
 * Builds the editor window over a running session and handles its painting, its background clicks
 * and the opening and closing of the setup panel. The constructor fills, styles and wires the
 * widgets; their callbacks pass the user's choice to the session's commands, and the engine
 * reports back through its Ui calls. Selections and texts are set here without notification, so
 * showing a state never counts as a user's choice. Construction ends by attaching to the session
 * and showing its current state, and destruction hands the displayed texts back so that a later
 * window can show them again.
 */
#include "editor/ui/MainComponent.h"

#include "model/PCMDisplay.h"
#include "model/ProgramLists.h"
#include "presets/Identifiers.h"

namespace zelvano
{

namespace
{
void styleHeaderValue (juce::Label& label)
{
    editorStyle::styleLabel (label, 16.0f, juce::Colour (editorStyle::accent), true);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::backgroundColourId, juce::Colour (editorStyle::headerValueBackground));
}

void styleCaption (juce::Label& label, float height)
{
    editorStyle::styleLabel (label, height, juce::Colour (editorStyle::captionGrey), true);
}
} // namespace

// Members initialise in declaration order: session, engine and commands come first because the
// default initialisers of userPresetMenu and progress already read session and engine, and graph
// takes its clock from engine.
MainComponent::MainComponent (Session& sessionToShow)
    : session (sessionToShow), engine (sessionToShow.engine()), commands (sessionToShow.commands()),
      graph (engine.getClock()) // the fade runs on the session's clock, so tests step it
{
    // Clicks pass through the graph to the host behind it, so mouseDown() treats a click on the
    // graph like one on the background.
    graph.setInterceptsMouseClicks (false, false);
    // Holds the keyboard when no control does: a click on the background lands here (mouseDown),
    // and the first Tab moves on to the first control.
    setWantsKeyboardFocus (true);
    // The true asks for the events of all nested children as well; without it a click on the host
    // or a label would not reach mouseDown().
    addMouseListener (this, true);

    // Runs resized() at once, while the host has no children yet, so the 6 px shift at the end of
    // resized() takes hold from the next layout pass on. Whatever resized() touches must already
    // be constructed here.
    setSize (designWidth, designHeight);
    // A promise that paint() covers every pixel; its fillAll() keeps it.
    setOpaque (true);
    addAndMakeVisible (contentHost);
    productLabel.setText ("ZELVANO", juce::dontSendNotification);

    const std::pair<juce::Label*, const char*> captions[] = { { &channelCaption, "CH" },
                                                              { &bankCaption, "BANK" },
                                                              { &programCaption, "PROG" },
                                                              { &bankComboCaption, "BANK" },
                                                              { &presetComboCaption, "PRESET" },
                                                              { &modelComboCaption, "MODEL" },
                                                              { &machineCaption, "MACHINE" },
                                                              { &algorithmCaption, "ALGORITHM" },
                                                              { &firmwareCaption, "PCM70 firmware" },
                                                              { &midiInCaption, "Direct MIDI In" },
                                                              { &midiOutCaption, "Direct MIDI Out" },
                                                              { &deviceIdCaption, "Device ID" } };
    for (auto& [label, text] : captions)
        label->setText (text, juce::dontSendNotification);

    // The host does not own these members. They are declared after contentHost and so destroyed
    // before it, each removing itself from its parent. A later entry lies in front of an earlier
    // one.
    for (auto* c : std::initializer_list<juce::Component*>{
             &productLabel,   &channelCaption,   &bankCaption,      &programCaption,     &channelValue,
             &bankValue,      &programValue,     &bankComboCaption, &presetComboCaption, &modelComboCaption,
             &bankCombo,      &presetCombo,      &modelCombo,       &userPresetsButton,  &resendButton,
             &dumpButton,     &setupButton,      &algorithmTitle,   &stateLabel,         &graph,
             &machineCaption, &algorithmCaption, &machineCombo,     &algorithmCombo,     &tabBar,
             &rowArea,        &versionLabel })
        contentHost.addAndMakeVisible (c);

    editorStyle::styleLabel (productLabel, 22.0f, juce::Colours::white, true);
    for (auto* l :
         { &channelCaption, &bankCaption, &programCaption, &bankComboCaption, &presetComboCaption, &modelComboCaption })
    {
        styleCaption (*l, 10.5f);
        l->setJustificationType (juce::Justification::centred);
    }
    for (auto* l : { &channelValue, &bankValue, &programValue })
        styleHeaderValue (*l);
    editorStyle::styleLabel (algorithmTitle, 12.0f, juce::Colour (editorStyle::accent), true);
    algorithmTitle.setJustificationType (juce::Justification::centredLeft);
    editorStyle::styleLabel (stateLabel, 12.0f, juce::Colour (editorStyle::accent), true);
    stateLabel.setJustificationType (juce::Justification::centredRight);
    styleCaption (machineCaption, 10.0f);
    styleCaption (algorithmCaption, 10.0f);
    editorStyle::styleLabel (versionLabel, 10.0f, juce::Colour (editorStyle::versionGrey), false);
    // The cast gives the list a single pointer type; presetCombo is of a derived class, and the
    // braces could not be deduced from mixed types.
    for (auto* c :
         { &bankCombo, static_cast<juce::ComboBox*> (&presetCombo), &modelCombo, &machineCombo, &algorithmCombo })
        editorStyle::styleCombo (*c, comboLookAndFeel);
    for (auto* b : textButtons())
        editorStyle::styleButton (*b, comboLookAndFeel);

    // Item IDs start at 1 because a ComboBox uses 0 for "nothing selected". Here the ID is also
    // the machine number that selectSoftMachine() receives.
    for (int m = 1; m <= 4; ++m)
        machineCombo.addItem ("Machine " + juce::String (m), m);
    const auto algorithms = softRowAlgorithmNames();
    // List index plus one: the first algorithm has ID 1, and that one-based number is what
    // selectSoftAlgorithm() receives.
    for (int i = 0; i < algorithms.size(); ++i)
        algorithmCombo.addItem (algorithms[i], i + 1);
    machineCombo.setSelectedId (1, juce::dontSendNotification);
    algorithmCombo.setSelectedId (1, juce::dontSendNotification);
    // Hidden to begin with. resized() keeps the strip they stand in clear of the tabs only while
    // isSoftRowModel() holds.
    for (auto* c :
         std::initializer_list<juce::Component*>{ &machineCombo, &algorithmCombo, &machineCaption, &algorithmCaption })
        c->setVisible (false);

    // The item ID is the model number itself, so getModel() and selectModel() need no conversion.
    // The loop relies on the numbers from modelPCM70 to modelPCM96 being consecutive.
    for (int m = modelPCM70; m <= modelPCM96; ++m)
        modelCombo.addItem (ModelCatalogue::modelComboCaption (m), m);
    modelCombo.setSelectedId (engine.getModel(), juce::dontSendNotification);

    populateBankCombo();
    populatePresetCombo();

    // The combos ask; the engine's selection is the truth and the combos follow it.
    bankCombo.onChange = [this] { commands.selectBank (juce::jmax (0, bankCombo.getSelectedItemIndex())); };
    modelCombo.onChange = [this] { commands.selectModel (modelCombo.getSelectedId()); };
    machineCombo.onChange = [this] { commands.selectSoftMachine (machineCombo.getSelectedId()); };
    algorithmCombo.onChange = [this] { commands.selectSoftAlgorithm (algorithmCombo.getSelectedId()); };
    // A ComboBox does not report a choice that leaves its selection unchanged, so onChange alone
    // could not bring back the preset already selected; this callback asks for that recall.
    presetCombo.onReselect = [this] { commands.recallPreset(); };
    // The index is zero-based, so the third item selects program 2. With no selection the index is
    // -1, which becomes 0.
    presetCombo.onChange = [this] { commands.selectProgram (juce::jmax (0, presetCombo.getSelectedItemIndex())); };
    userPresetsButton.onClick = [this] { showUserPresetMenu(); };
    resendButton.onClick = [this] { commands.resendCurrentState(); };
    dumpButton.setTooltip ("Hardware Dump: read the current hardware sound into the plugin");
    dumpButton.onClick = [this] { commands.readHardwareSound(); };
    // The button flips its state before onClick runs, so getToggleState() below already gives the
    // new state: true opens the panel, false closes it.
    setupButton.setClickingTogglesState (true);
    setupButton.onClick = [this] { showSetup (setupButton.getToggleState()); };

    // Added without being made visible, and after the other widgets, so it lies over them once
    // shown.
    contentHost.addChildComponent (setupPanel);
    for (auto* c : std::initializer_list<juce::Component*>{ &midiInCaption, &midiOutCaption, &deviceIdCaption,
                                                            &midiInCombo, &midiOutCombo, &deviceIdCombo, &refreshButton,
                                                            &connectButton, &backButton, &syncButton, &progressBar,
                                                            &statusLabel, &firmwareCaption, &firmwareCombo })
        setupPanel.addAndMakeVisible (c);

    editorStyle::styleLabel (firmwareCaption, 12.0f, juce::Colours::white, false);
    editorStyle::styleCombo (firmwareCombo, comboLookAndFeel);
    firmwareCombo.setTooltip ("Select the firmware installed in the PCM70. This does not update the hardware ROM.");
    // The IDs are the firmware numbers 2 and 3, so the selected ID can go to selectFirmware() as
    // it is.
    firmwareCombo.addItem (pcm70::firmwareName (pcm70::firmware2), 2);
    firmwareCombo.addItem (pcm70::firmwareName (pcm70::firmware3), 3);
    firmwareCombo.setSelectedId (engine.getPcm70Firmware(), juce::dontSendNotification);
    firmwareCombo.onChange = [this] { commands.selectFirmware (firmwareCombo.getSelectedId()); };

    for (auto* l : { &midiInCaption, &midiOutCaption, &deviceIdCaption })
        editorStyle::styleLabel (*l, 11.0f, juce::Colours::white, false);
    editorStyle::styleLabel (statusLabel, 12.0f, juce::Colour (editorStyle::accent), true);
    statusLabel.setJustificationType (juce::Justification::topLeft);
    statusLabel.setMinimumHorizontalScale (0.75f);
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (editorStyle::comboBackground));
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (editorStyle::accent));
    // Holds until setProgress() gives the bar a text, which replaces the percentage.
    progressBar.setPercentageDisplay (true);
    for (auto* c : { &midiInCombo, &midiOutCombo, &deviceIdCombo })
        editorStyle::styleCombo (*c, comboLookAndFeel);
    const auto ids = programLists::deviceIdItems (modelPCM91);
    // The ID is one above the device ID: device ID 0 has item ID 1. Code that shows the device ID
    // must subtract one.
    for (int i = 0; i < ids.size(); ++i)
        deviceIdCombo.addItem (ids[i], i + 1);
    deviceIdCombo.setSelectedId (1, juce::dontSendNotification);

    deviceIdCombo.onChange = [this] { commands.selectDeviceId (deviceIdCombo.getSelectedId()); };
    // Ports go by position in the list, so the items must stay in the order of the engine's device
    // list. With nothing selected, -1 is passed on unchanged.
    midiInCombo.onChange = [this] { commands.selectInputPort (midiInCombo.getSelectedItemIndex()); };
    midiOutCombo.onChange = [this] { commands.selectOutputPort (midiOutCombo.getSelectedItemIndex()); };
    refreshButton.onClick = [this] { commands.refreshMidiDevices(); };
    connectButton.onClick = [this] { commands.connect(); };
    syncButton.onClick = [this] { commands.startFactoryPresetSync(); };
    backButton.onClick = [this] { backToControl(); };

    // Attached first: rebuilding the rows asks the engine for their cached display texts.
    session.attachWindow (*this);
    showSessionState();
}

MainComponent::~MainComponent()
{
    // The session, its connection and its tick keep running; it keeps what this window showed.
    session.detachWindow ({ statusLabel.getText(), stateLabel.getText(), algorithmTitle.getText(), progressText });
    // The widgets only point to comboLookAndFeel, and each lets go of it here. A control newly
    // styled with it belongs in one of these lists or in textButtons().
    for (auto* c : { &bankCombo, static_cast<juce::ComboBox*> (&presetCombo), &modelCombo, &machineCombo,
                     &algorithmCombo, &firmwareCombo, &midiInCombo, &midiOutCombo, &deviceIdCombo })
        c->setLookAndFeel (nullptr);
    for (auto* b : textButtons())
        b->setLookAndFeel (nullptr);
    for (auto* b : tabButtons)
        b->setLookAndFeel (nullptr);
}

// The order counts: the widgets are first set up for the model, and only then do the texts kept
// from an earlier window go in, so that the setup cannot overwrite them.
void MainComponent::showSessionState()
{
    // The engine as it stands: nothing is reset or sent, so a window opened mid-session leaves the
    // exchange with the unit alone.
    modelConfigured();
    setChannelText (engine.channelHeaderText());
    midiDevicesChanged();
    // Only disables; with no sync running the button keeps the state it has.
    if (engine.isSyncing())
        setSyncButtonEnabled (false);

    const auto& shown = session.shownTexts();
    // An empty kept title means there is nothing to restore, so the title already shown stays.
    if (shown.algorithmTitle.isNotEmpty())
        algorithmTitle.setText (shown.algorithmTitle, juce::dontSendNotification);
    if (shown.progress.isNotEmpty())
        setProgress (shown.progress, engine.getSyncProgress());
    // This may also set the header indicator by the engine's rule, so the kept state text is used
    // below only if the label is still empty afterwards.
    updateStatus (shown.status);
    if (stateLabel.getText().isEmpty())
        stateLabel.setText (shown.state, juce::dontSendNotification);
}

//==============================================================================
// JUCE has already handed the keyboard on for this click: a click that lands on no control gives it to
// the first control (or leaves it with the control that had it), where the next arrow key would change
// a selection the user never touched. Such a click gives it to the editor itself.
void MainComponent::mouseDown (const juce::MouseEvent& e)
{
    // Climbs from the clicked component, so a click on a combo's inner text label still finds the
    // combo. The walk stops short of the editor, which wants the keyboard itself; counting it
    // would make every click look like one on a control.
    for (auto* c = e.originalComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (c->getWantsKeyboardFocus())
            return; // a control: it keeps what it took
    grabKeyboardFocus();
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void MainComponent::ContentHost::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Colour content (editorStyle::contentBackground);

    g.fillAll (juce::Colours::black);
    g.setColour (content);
    g.fillRect (4.0f, 0.0f, w - 8.0f, h);
    // The outer 4 px on each side fade from black at the edge to the content colour, meeting the
    // plain fill that starts at x = 4 and ends at w - 4.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, content, 4.0f, 0.0f, false));
    g.fillRect (0.0f, 0.0f, 4.0f, h);
    g.setGradientFill (juce::ColourGradient (content, w - 4.0f, 0.0f, juce::Colours::black, w, 0.0f, false));
    g.fillRect (w - 4.0f, 0.0f, 4.0f, h);

    // Frames the title line and the graph, from y 112 to 263. These are final coordinates, unlike
    // those in resized(), which are shifted by 6 px afterwards: the graph set at x 18 ends up at
    // 12. Moving the graph there means moving this panel too.
    const juce::Rectangle<float> panel (6.0f, 112.0f, 676.0f, 151.0f);
    g.setColour (juce::Colour (editorStyle::graphPanel));
    g.fillRoundedRectangle (panel, 5.0f);
    g.setColour (juce::Colour (editorStyle::graphOutline));
    g.drawRoundedRectangle (panel, 5.0f, 2.0f);
}

void MainComponent::SetupPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (editorStyle::setupPanel));
    g.fillRoundedRectangle (bounds, 6.0f);

    // The outline is 2 px thick and centred on its path, so an inset of 1 px keeps it inside the
    // bounds. The size is held at zero or above for a panel that has no size yet.
    auto inner = bounds.reduced (1.0f);
    inner.setSize (juce::jmax (0.0f, inner.getWidth()), juce::jmax (0.0f, inner.getHeight()));
    g.setColour (juce::Colour (editorStyle::accent));
    g.drawRoundedRectangle (inner, 6.0f, 2.0f);
}

//==============================================================================
void MainComponent::showSetup (bool show)
{
    // Leaves the Setup button's toggle state alone, so a caller other than the button has to match
    // the two itself.
    setupPanel.setVisible (show);
    progressBar.panelShown (show);
    if (!show)
        return;

    // Asked for at each opening, not at closing, so the port lists are renewed when the user is
    // about to choose from them.
    commands.refreshMidiDevices();
    setupPanel.toFront (true);
}

void MainComponent::backToControl()
{
    // Without notification, because a notified change would run onClick and so showSetup(); the
    // panel is closed directly below instead.
    setupButton.setToggleState (false, juce::dontSendNotification);
    setupPanel.setVisible (false);
    progressBar.panelShown (false);
}

void MainComponent::showUserPresetMenu()
{
    userPresetMenu.show (userPresetsButton);
}

//==============================================================================

} // namespace zelvano
