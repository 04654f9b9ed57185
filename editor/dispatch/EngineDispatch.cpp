#include "editor/EditorEngine.h"

// The gate, the acceptance rules and the messages read from their head alone
// (failure reply, program changed on the unit) plus the PCM 92/96 channel messages.
// The handlers of parsed replies are in EngineDispatchHandlers.cpp.

namespace zelvano
{

namespace
{
bool mayComeFromAnyDevice (int type)
{
    switch (type)
    {
    case 0x02:
    case 0x0B:
    case 0x15:
    case 0x17:
    case 0x1C:
    case 0x1D:
    case 0x23:
        return true;
    default:
        return false;
    }
}
} // namespace

bool EditorEngine::passesGate (juce::uint64 generation, double now) const
{
    // Stale when a send, raise or reset happened after it arrived, or inside the echo window.
    return generation == duplexGuard.generation.load() && now >= duplexGuard.ignoreUntilMs.load();
}

void EditorEngine::processIncomingMidi (const juce::MidiMessage& message, juce::uint64 generation)
{
    const auto now = clock.nowMs();
    if (!passesGate (generation, now))
        return;

    if (isSoftRowModel() && (message.isController() || message.isProgramChange()))
        handleChannelMessage (message, generation, now);
    else if (model >= modelPCM70 && model <= modelPCM91 && message.isSysEx())
        handleSysEx (message, generation, now);
}

//==============================================================================
void EditorEngine::handleChannelMessage (const juce::MidiMessage& message, juce::uint64 generation, double now)
{
    if (!passesGate (generation, now))
        return;

    const int channel = message.getChannel();
    const int base = juce::jmax (1, deviceIdChoice);
    const int machine = ((channel - base) % 16 + 16) % 16;

    if (message.isController())
    {
        const int controller = message.getControllerNumber();
        const int value = message.getControllerValue();

        if (controller == 32)
        {
            softRows.noteBankSelect (channel, value);
            return;
        }

        if (controller < 48 || controller > 55 || machine < 1 || machine > 4)
            return;

        values[paramKey (machine, controller)] = value;
        saveCurrentSoftPresetSnapshot();
        ui->rowsShowValue (kindSoftRow, machine, controller, value);
        for (const auto& definition : definitions)
            if (definition.kind == kindSoftRow && definition.type == machine && definition.offset == controller)
                publishAutomationValue (definition, value, false);
        settingsChanged();
        updateStatus (currentModelName() + " Machine " + juce::String (machine) + " Soft Row "
                      + juce::String (controller - 47) + " received = " + juce::String (value));
        return;
    }

    if (machine > 4)
        return;

    saveCurrentSoftPresetSnapshot();

    const int bankSelect = softRows.lastBankSelect (channel);
    int bankIndex = -1;
    if (bankSelect >= 72 && bankSelect <= 77)
        bankIndex = bankSelect - 72;
    else if (model == modelPCM96 && bankSelect >= 100 && bankSelect <= 111)
        bankIndex = bankSelect - 94;

    if (bankIndex >= 0)
        bank = bankIndex;

    const int program = message.getProgramChangeNumber();
    preset = program;
    showProgramSelection();

    loadCurrentSoftPresetSnapshot();
    settingsChanged();
    updateStatus (currentModelName() + " preset received: " + juce::String (program));
}

//==============================================================================
void EditorEngine::handleSysEx (const juce::MidiMessage& message, juce::uint64 generation, double now)
{
    if (!passesGate (generation, now))
        return;

    const auto header = pcm91::parseHeader (message);
    if (!header || model < modelPCM70 || model > modelPCM91)
        return;

    if (!acceptsProduct (header->product))
        return;

    const int device = deviceIdChoice - 1;
    const bool anyDevice = header->device == 0x7F;
    if (isPcm70())
    {
        if (header->device != device)
            return;
    }
    else if (header->device != device && !(anyDevice && mayComeFromAnyDevice (header->type)))
    {
        return;
    }

    if (isPcm70())
    {
        handlePCM70SysEx (message, *header, now);
        return;
    }

    if (anyDevice && !isPcm70() && (isSyncing() || isReadingBack() || activityState.specLoad.algorithm >= 0))
        return;

    if (header->type == pcm91::typeFailure)
    {
        handleFailureReply (now);
        return;
    }

    if (header->type == pcm91::typePresetRecall && !isPcm70())
    {
        handleProgramChanged (*header);
        return;
    }

    if (auto value = isPcm70() ? pcm91::parsePCM70ParameterValue (message) : pcm91::parseParameterValue (message))
    {
        handleParameterValue (*value, now);
        return;
    }

    if (header->type == pcm91::typeCustomControlValue)
    {
        handleCustomControl (*header);
        return;
    }

    if (auto display = pcm91::parseParameterDisplay (message))
    {
        handleParameterDisplay (*display);
        return;
    }

    auto dump = isPcm70() ? pcm91::parsePCM70EffectDump (message, firmware()) : pcm91::parseEffectDump (message);
    if (dump)
    {
        handleProgramDump (*dump, *header, now);
        return;
    }

    if (auto spec = pcm91::parseParameterSpec (message))
    {
        handleParameterSpec (*spec, now);
        return;
    }

    if (auto keywordDump = pcm91::parseKeywordDump (message))
    {
        handleKeywordDump (*keywordDump);
        return;
    }

    if (auto controlName = pcm91::parseCustomControlName (message))
        handleCustomControlName (*controlName);
}

void EditorEngine::handleFailureReply (double now)
{
    if (!requests.isAwaiting())
        return;

    const bool wasSpecRequest = requests.awaits (pcm91::typeParameterSpec);
    releaseRequestTracker();
    if (wasSpecRequest)
    {
        // The load ends 350 ms after its last answer; an answer to a request of a load that was
        // dropped meanwhile still runs that end step.
        activityState.begin (Activity::specLoad);
        activityState.specLoad.settleDeadlineMs = now + 350.0;
    }
}

void EditorEngine::handleProgramChanged (const pcm91::Header& header)
{
    if (header.size < 6)
        return;

    const int newBank = header.data[4];
    const int newPreset = header.data[5];
    if (isSyncing() || newBank > factoryBankCount() || newPreset > 49 || (newBank == bank && newPreset == preset))
        return;

    outgoing.clear();
    resetRequestTracker();

    endActivity (Activity::specLoad, ActivityEnd::superseded);
    pendingLocal.clear();

    bank = newBank;
    preset = newPreset;
    showProgramSelection();

    const bool found = applyStoredPreset (newBank, newPreset);

    settingsChanged();
    endActivity (Activity::readBack, ActivityEnd::superseded);

    updateStatus (found ? "Hardware preset received - cached parameters shown; no MIDI sent"
                        : "Hardware preset received - send its current-effect dump to receive uncached parameters");
}

} // namespace zelvano
