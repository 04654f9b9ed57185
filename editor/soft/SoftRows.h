#pragma once

#include "editor/SessionState.h"
#include "editor/soft/SoftRowMemory.h"
#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

namespace zelvano
{

// The PCM 92/96 soft rows: the local recall memory (SoftRowMemory) filed under the session's
// program, and the machine profile (rows, pages and heading of the selected machine and
// algorithm). On other models every function changes nothing. Message thread only.
class SoftRows
{
public:
    // What the soft rows tell the session.
    struct Root
    {
        // The machine profile was rebuilt: the machine and algorithm choices, the heading over
        // the graph, the parameter set and the machine's channel may all have changed.
        virtual void softProfileChanged (const juce::String& heading) = 0;
        // A row sharing an edited Soft Row's controller now holds its value: the host hears it
        // (no gesture).
        virtual void softRowSiblingFollows (const ParamDef& sibling, int value) = 0;
        // A change the saved settings must show.
        virtual void settingsChanged() = 0;

    protected:
        ~Root() = default;
    };

    SoftRows (SessionState& sessionState, Root& sessionRoot) noexcept : state (sessionState), root (sessionRoot) {}

    // The soft preset key of the current model, Base MIDI Ch, bank and program.
    int currentPresetKey() const;

    // Files the Soft Row values and machine algorithms under the program they belong to.
    void saveCurrentSnapshot();
    // Replaces them from the current program's memory and rebuilds the profile; true when values
    // were remembered for it.
    bool loadCurrentSnapshot();
    // The Base MIDI Ch choice (deviceIdChoice) changed from previousChoice: the values held are
    // filed under the old channel's program and the new channel's are shown (profile rebuilt).
    void baseChannelChanged (int previousChoice);
    // The Soft Row values now held belong to the current bank and program (after a model switch
    // or a snapshot restore replaced them).
    void adoptCurrentKey() noexcept { memory.adoptCurrent(); }

    // The last Bank Select (controller 32) value per MIDI channel 1..16, -1 = none seen: a
    // program change is read by it.
    void noteBankSelect (int channel, int value) noexcept { memory.noteBankSelect (channel, value); }
    int lastBankSelect (int channel) const noexcept { return memory.lastBankSelect (channel); }

    // Definitions, pages, heading and channel for machineChoice and softAlgorithmChoice; the page
    // goes back to the first when resetPage or when it no longer exists.
    void rebuildProfile (bool resetPage);
    // Its rows alone (definitions, pages, a page of them), told to no one: the model switch builds
    // them too.
    void buildRows();

    // The machine and algorithm combos' commands (1-based ids, clamped); published.
    void selectMachine (int machineId);
    void selectAlgorithm (int algorithmId);

    // Rows on other pages that share an edited Soft Row's controller share its value: the root
    // hears each of them.
    void publishSiblings (const ParamDef& edited, int value);

private:
    friend struct EngineTestAccess;

    // The algorithm combo follows what the selected machine holds.
    void followMachineAlgorithm();

    SessionState& state;
    Root& root;
    SoftRowMemory memory;
};

} // namespace zelvano
