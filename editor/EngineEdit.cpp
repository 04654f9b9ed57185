// The road of one edit from a row or the host: the value is held and published, the unit's texts
// it makes stale are dropped, and the value goes to the front of the queue with its read-backs.

#include "editor/EditorEngine.h"
#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
// Requests wait this long after a local edit, and an unconfirmed edit lives this long.
constexpr double localEditHoldMs = 600.0;
constexpr double pendingLocalLifetimeMs = 15000.0;
} // namespace

void EditorEngine::beginLocalMidiEdit()
{
    const auto now = clock.nowMs();
    raiseDuplexGuard (now + echoWindowMs);

    resetRequestTracker();
    events.forgetDisplayRequest();
    link.tracker().holdRequestsUntil (now + localEditHoldMs);

    link.queue().removeRequests();

    endReads (ActivityEnd::localEdit);
    endActivity (Activity::factorySync, ActivityEnd::localEdit);
}

void EditorEngine::sendParameter (const ParamDef& definition, int value)
{
    const int key = paramKey (definition);

    if (UnitEvents::changesOtherDisplays (definition.name) || definition.kind == kindCustomControl)
    {
        events.clearDisplayCache();
        if (!settingsPublisher.isReplayingHeldHostValues())
            events.askDisplayRefresh();
    }
    else
    {
        events.displayTexts().erase (key);
    }

    // Held here once: the publishing, the Soft Row memory and the sending below all read it.
    if (definition.kind == kindKeyword && definition.offset >= 0 && definition.offset <= 3)
        state.keywords[(size_t) definition.offset] = value;
    else
        state.values[key] = value;

    publishAutomationValue (definition, value, true);
    if (definition.kind == kindSoftRow)
        softRows.publishSiblings (definition, value);
    if (!settingsPublisher.isReplayingHeldHostValues())
        settingsChanged();
    refreshDisplayContexts();

    if (link.tracker().hasGivenUp())
        resetRequestTracker (true);

    if (isProjectRestorePending())
    {
        settingsPublisher.holdHostValue (definition, value);
        return;
    }

    if (settingsPublisher.isReplayingHeldHostValues())
        return;

    if (!isOutputOpen())
    {
        updateStatus ("Value changed locally - select MIDI output in Setup");
        return;
    }

    beginLocalMidiEdit();

    const auto now = clock.nowMs();
    const auto product = state.currentProductCode();
    const auto device = state.deviceByte();

    switch (definition.kind)
    {
    case kindCustomControl:
    {
        const bool singleControl = product == pcm91::productPCM80 || product == pcm91::productPCM81;
        link.queue().removeCustomControlValues (definition.offset, singleControl);
        link.queue().prepend (OutgoingMessage::customControl (product, device, definition.offset, value));
        break;
    }

    case kindKeyword:
        link.queue().removeKeywordDumps();
        link.queue().prepend (OutgoingMessage::keywordDump (product, device, state.keywords));
        break;

    case kindSoftRow:
    {
        softRows.saveCurrentSnapshot();
        const int channel = state.midiChannelForMachine (juce::jlimit (1, 4, definition.type));
        link.queue().removeControllers (channel, definition.offset);
        link.queue().prepend (OutgoingMessage::controller (channel, juce::jlimit (0, 127, definition.offset),
                                                           juce::jlimit (0, 127, value)));
        updateStatus (state.currentModelName() + " Machine " + juce::String (definition.type) + " " + definition.name
                      + " = " + juce::String (value));
        break;
    }

    default:
    {
        link.localEdits().sent (key, value, now + pendingLocalLifetimeMs);

        if (state.isPcm70())
        {
            link.queue().removePcm70Values (definition.offset);
            link.queue().prepend (OutgoingMessage::pcm70Value (device, definition.offset, value));
            break;
        }

        link.queue().removeParameterTraffic (definition.type, definition.offset);

        auto tempo = state.tempoFlags.find (key);
        const bool tempoMode = tempo != state.tempoFlags.end() ? tempo->second : definition.tempo;
        const std::array<juce::uint8, 5> address{ { (juce::uint8) definition.type, (juce::uint8) definition.offset, 0,
                                                    0, 0 } };
        link.queue().prepend (OutgoingMessage::request (product, device, pcm91::typeParameterDisplay, address));
        link.queue().prepend (OutgoingMessage::request (product, device, pcm91::typeParameterValue, address));
        link.queue().prepend (
            OutgoingMessage::parameterValue (product, device, definition.type, definition.offset, value, tempoMode));
        break;
    }
    }
}

} // namespace zelvano
