#pragma once

// A simulated unit of one model behind the editor's ports (tests/sim), answering as that model
// does: the PCM 70 and the PCM 92/96 with their own responders, the others with the unit's own.
#include "tests/sim/SimulatedPCM70.h"
#include "tests/sim/SimulatedPCM92.h"

using namespace zelvano;

namespace fuzzing
{
struct SimulatedModel
{
    SimulatedModel (pcmIo::ManualClock& clock, int model) : unit (clock, model, 0)
    {
        // The PCM 70 plays firmware 3, as a new editor assumes.
        if (model == modelPCM70)
            pcm70 = &sim::PCM70Responder::install (unit, 3);
        else if (model == modelPCM92 || model == modelPCM96)
            pcm92 = &sim::SimulatedPCM92::installOn (unit);
    }

    sim::SimulatedUnit unit;
    sim::PCM70Responder* pcm70 = nullptr; // set on a PCM 70
    sim::SimulatedPCM92* pcm92 = nullptr; // set on a PCM 92/96
};
} // namespace fuzzing
