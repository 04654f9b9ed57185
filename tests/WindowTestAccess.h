/*
 * Gives tests direct reach into a live MainComponent, so they can read what the window shows and
 * operate its controls without searching the component tree. Nearly everything returned is a
 * reference to the window's own widget, so a change made through it changes the window itself. The
 * accessor is built over an open editor and holds nothing else.
 */
#pragma once

#include "editor/ui/MainComponent.h"

using namespace zelvano;

// Reaches the editor's widgets by their member names.
namespace zelvano
{

struct WindowTestAccess
{
    // Not owned: the editor must outlive this accessor and every reference taken from it. A test
    // that closes and reopens the window needs a new accessor for the new editor.
    MainComponent& m;

    juce::Component& contentHost() { return m.contentHost; }
    juce::Label& productLabel() { return m.productLabel; }
    juce::Label& channelValue() { return m.channelValue; }
    juce::Label& bankValue() { return m.bankValue; }
    juce::Label& programValue() { return m.programValue; }
    // Item ids here run one above the engine's number, since JUCE keeps id 0 for "nothing
    // selected": bank 1 is id 2. The preset and device ID combos shift likewise, so preset 3 is id
    // 4.
    juce::ComboBox& bankCombo() { return m.bankCombo; }
    // Unlike the bank combo, the item id is the model constant itself, with no offset.
    juce::ComboBox& modelCombo() { return m.modelCombo; }
    PresetRecallCombo& presetCombo() { return m.presetCombo; }
    juce::ComboBox& machineCombo() { return m.machineCombo; }
    juce::ComboBox& algorithmCombo() { return m.algorithmCombo; }
    juce::ComboBox& firmwareCombo() { return m.firmwareCombo; }
    juce::ComboBox& deviceIdCombo() { return m.deviceIdCombo; }
    juce::ComboBox& midiInCombo() { return m.midiInCombo; }
    juce::ComboBox& midiOutCombo() { return m.midiOutCombo; }
    juce::Label& deviceIdCaption() { return m.deviceIdCaption; }
    juce::Label& algorithmTitle() { return m.algorithmTitle; }
    juce::Label& stateLabel() { return m.stateLabel; }
    juce::Label& statusLabel() { return m.statusLabel; }
    juce::Label& versionLabel() { return m.versionLabel; }
    juce::TextButton& userPresetsButton() { return m.userPresetsButton; }
    juce::TextButton& resendButton() { return m.resendButton; }
    juce::TextButton& dumpButton() { return m.dumpButton; }
    juce::TextButton& connectButton() { return m.connectButton; }
    juce::TextButton& refreshButton() { return m.refreshButton; }
    juce::TextButton& setupButton() { return m.setupButton; }
    juce::TextButton& backButton() { return m.backButton; }
    juce::TextButton& syncButton() { return m.syncButton; }
    juce::ProgressBar& progressBar() { return m.progressBar; }
    // Returned by value, so call it again after stepping a sync.
    double progress() const { return m.progress; } // the value the bar shows
    juce::Component& setupPanel() { return m.setupPanel; }
    juce::Component& tabBar() { return m.tabBar; }
    juce::Component& rowArea() { return m.rowArea; }
    juce::Component& graph() { return m.graph; }
    juce::Label& firmwareCaption() { return m.firmwareCaption; }
    juce::Label& channelCaption() { return m.channelCaption; }
    juce::Label& bankCaption() { return m.bankCaption; }
    juce::Label& programCaption() { return m.programCaption; }
    juce::Label& bankComboCaption() { return m.bankComboCaption; }
    juce::Label& presetComboCaption() { return m.presetComboCaption; }
    juce::Label& modelComboCaption() { return m.modelComboCaption; }
    juce::Label& machineCaption() { return m.machineCaption; }
    juce::Label& algorithmCaption() { return m.algorithmCaption; }
    juce::Label& midiInCaption() { return m.midiInCaption; }
    juce::Label& midiOutCaption() { return m.midiOutCaption; }
    juce::OwnedArray<juce::TextButton>& tabs() { return m.tabButtons; }
    // Changing page rebuilds the rows, so row pointers taken earlier must not be kept across it.
    juce::OwnedArray<zelvano::ParamRow>& rows() { return m.rows; }
    void programSelectionChanged() { m.programSelectionChanged(); }
    void parameterSetChanged() { m.parameterSetChanged(); }
};

} // namespace zelvano
