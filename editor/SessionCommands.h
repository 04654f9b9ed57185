#pragma once

#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

namespace zelvano
{

// What a front (the window) may ask of the session. Each command runs its whole sequence and
// publishes what it changed; what the session holds is read through the engine's const accessors.
// Message thread.
class SessionCommands
{
public:
    virtual ~SessionCommands() = default;

    virtual void selectModel (int newModel) = 0;
    virtual void selectFirmware (int firmwareNumber) = 0;
    virtual void selectDeviceId (int choice) = 0;
    virtual void selectBank (int bankIndex) = 0;
    virtual void selectProgram (int programIndex) = 0;
    virtual void selectPage (const juce::String& newPage) = 0;
    virtual void selectSoftMachine (int machineId) = 0;
    virtual void selectSoftAlgorithm (int algorithmId) = 0;

    virtual void refreshMidiDevices() = 0;
    virtual void selectInputPort (int index) = 0;
    virtual void selectOutputPort (int index) = 0;
    virtual void connect() = 0;

    // A value the user changed in a row.
    virtual void sendParameter (const ParamDef& definition, int value) = 0;
    virtual void recallPreset() = 0;
    virtual void readHardwareSound() = 0;
    virtual void resendCurrentState() = 0;
    virtual void startFactoryPresetSync() = 0;

    // A status text of the front's own (the session's rule decides the state indicator).
    virtual void updateStatus (const juce::String& text) = 0;
};

} // namespace zelvano
