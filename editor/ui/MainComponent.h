#pragma once

#include "editor/EditorEngine.h"
#include "editor/ui/EditorStyle.h"
#include "editor/ui/ParamRow.h"
#include "editor/ui/PresetRecallCombo.h"
#include "editor/ui/QuietWidgets.h"
#include "editor/ui/ValueLabel.h"
#include "graph/ui/PCMParameterGraph.h"
#include "model/ModelCatalogue.h"
#include "model/ParamDef.h"
#include "presets/UserPresetManager.h"
#include "presets/ui/UserPresetMenu.h"
#include "editor/session/Session.h"

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvano
{

// The editor: one 688 x 720 surface with every widget, scaled as a whole to its own size.
// It is built over a Session (the engine and the user library, owned by the plug-in or the
// application, which outlive it) and mirrors the engine's state into widgets; the engine reports
// back through its Ui interface while the window is open. It reads the engine only through its
// const accessors and changes the session only through its commands. Message thread only.
class MainComponent : public juce::Component, private zelvano::EditorEngine::Ui
{
public:
    using ParamDef = zelvano::ParamDef;
    using DeviceModel = int; // zelvano::DeviceModel numbers, 0 = none
    using ParamRow = zelvano::ParamRow;
    using ValueLabel = zelvano::ValueLabel;

    // The drawing surface of fixed size; MainComponent scales it as a whole.
    class ContentHost : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    // Holds the MIDI setup widgets; lies over the parameter area while shown.
    class SetupPanel : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    // Shows the session's current state at once and becomes its engine's Ui until destroyed; the
    // session must outlive the window.
    explicit MainComponent (zelvano::Session& session);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Any click inside, on a control or not (the editor listens to all of its children).
    void mouseDown (const juce::MouseEvent& e) override;

    // Status line and header indicator (the engine's rule decides what the indicator shows).
    void updateStatus (const juce::String& text) { commands.updateStatus (text); }
    void showSetup (bool show);
    void showUserPresetMenu();
    void selectPage (const juce::String& page) { commands.selectPage (page); }
    // The lists, tabs and rows, filled from the engine's state.
    void populateBankCombo();
    void populatePresetCombo();
    void rebuildTabs();
    void rebuildParameters();
    // Feeds the graph from a row; chosen is true after a click or user edit of that row.
    void updateParameterGraph (ParamRow& row, bool chosen);

    // A row's edit, as the rows send it.
    void sendParameter (const ParamDef& definition, int value) { commands.sendParameter (definition, value); }

    const zelvano::Session& getSession() const noexcept { return session; }
    const zelvano::EditorEngine& getEngine() const noexcept { return engine; }
    zelvano::UserPresetManager* getUserPresets() noexcept { return &session.library(); }
    juce::String currentModelName() const { return engine.currentModelName(); }

    // Fixed design size of the drawing surface.
    static constexpr int designWidth = 688;
    static constexpr int designHeight = 720;

private:
    // EditorEngine::Ui
    void showStatus (const juce::String& text) override;
    void setStateText (const juce::String& text) override;
    void setSyncButtonEnabled (bool enabled) override;
    void setProgress (const juce::String& text, double fraction) override;
    void setAlgorithmTitle (const juce::String& text) override;
    void parameterSetChanged() override;
    void valuesChanged() override;
    void programSelectionChanged() override;
    void midiDevicesChanged() override;
    void valueChanged (int kind, int type, int offset, int value) override;
    void tempoModeChanged (int type, int offset, bool tempo) override;
    void displayTextChanged (int type, int offset, const juce::String& text) override;
    void controlNameChanged (int offset, const juce::String& name) override;
    void displayContextsChanged (const PageContexts& contexts) override;
    void modelConfigured() override;
    void machineSelectionChanged() override;
    void setChannelText (const juce::String& text) override;

    bool isSoftRowModel() const noexcept { return engine.isSoftRowModel(); }
    void fillDeviceIdCombo();
    void showModelWidgets();
    void mirrorEngineSelection();
    void writeHeaderValues();
    // The session's current state into every widget, without changing it (a window opened mid-session).
    void showSessionState();
    void layoutSetupPanel();
    void layoutTabsAndRows();

    void backToControl();

    // Not owned: the session (engine and user library) outlives the window.
    zelvano::Session& session;
    const zelvano::EditorEngine& engine;
    zelvano::SessionCommands& commands;
    zelvano::UserPresetMenu userPresetMenu{ session.library() };
    // Declared before the combos that use it, so it goes after them.
    editorStyle::ComboLookAndFeel comboLookAndFeel;
    zelvano::HoverTooltips tooltips{ *this, 700 }; // tooltips of the value labels and buttons

    // Widgets, in construction order.
    ContentHost contentHost;
    juce::Label productLabel, channelCaption, bankCaption, programCaption;
    juce::Label channelValue, bankValue, programValue;
    juce::Label bankComboCaption, presetComboCaption, modelComboCaption;
    juce::ComboBox bankCombo, modelCombo;
    PresetRecallCombo presetCombo;
    juce::Label firmwareCaption;
    juce::ComboBox firmwareCombo;
    juce::TextButton userPresetsButton{ "User Presets" }, resendButton{ "Resend" }, dumpButton{ "Dump" },
        setupButton{ "Setup" };
    juce::Label algorithmTitle, stateLabel;
    PCMParameterGraph graph;
    juce::Label machineCaption, algorithmCaption;
    juce::ComboBox machineCombo, algorithmCombo;
    juce::Component tabBar, rowArea;
    juce::Label versionLabel;
    SetupPanel setupPanel;
    juce::Label midiInCaption, midiOutCaption, deviceIdCaption;
    juce::ComboBox midiInCombo, midiOutCombo, deviceIdCombo;
    juce::TextButton refreshButton{ "Refresh" }, connectButton{ "Connect" }, backButton{ "Back to Control" },
        syncButton;
    // The text buttons, styled together and released together.
    std::array<juce::TextButton*, 8> textButtons() noexcept
    {
        return { { &userPresetsButton, &resendButton, &dumpButton, &setupButton, &refreshButton, &connectButton,
                   &backButton, &syncButton } };
    }
    double progress = engine.getSyncProgress(); // the bar reads it in place; setProgress writes it
    zelvano::PanelProgressBar progressBar{ progress };
    juce::String progressText; // the bar's text, which the bar keeps private
    juce::Label statusLabel;

    juce::OwnedArray<juce::TextButton> tabButtons;
    juce::OwnedArray<ParamRow> rows;

    int graphKey = -1;
    int graphKind = 0;
    juce::String graphPage;

    // Test access to the widgets.
    friend struct WindowTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace zelvano
