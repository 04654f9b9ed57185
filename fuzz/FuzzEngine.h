#pragma once

// An editor engine made for one input, so that every input starts from the same state and a crash
// reproduces from its input alone.
#include "editor/EditorEngine.h"
#include "fuzz/FuzzSupport.h"
#include "tests/EngineTestAccess.h"

using namespace zelvano;

namespace fuzzing
{
// What an engine writes (preset databases, the connection log) goes to these folders, emptied
// after each input so that no input reads what an earlier one saved.
inline juce::File engineDatabaseFolder()
{
    return scratchFolder().getChildFile ("db");
}
inline juce::File engineLogFolder()
{
    return scratchFolder().getChildFile ("log");
}

inline void emptyFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        entry.getFile().deleteRecursively();
}

// On the model given, past its first tick, with no ports (or the ones given) and a clock that
// moves only when told (its own, or the one given).
class FreshEngine
{
public:
    explicit FreshEngine (int model) : FreshEngine (model, noPorts(), ownClock) {}
    FreshEngine (int model, pcmIo::PortSystem& ports, pcmIo::ManualClock& sharedClock)
        : clock (sharedClock), engine (ports, clock, engineDatabaseFolder(), engineLogFolder())
    {
        zelvano::EngineTestAccess::firstTickDone (engine) = true;
        engine.resetForModel (model);
    }

private:
    pcmIo::ManualClock ownClock;

public:
    pcmIo::ManualClock& clock;

private:
    struct EmptiedAfterwards
    {
        ~EmptiedAfterwards()
        {
            emptyFolder (engineDatabaseFolder());
            emptyFolder (engineLogFolder());
        }
    };
    EmptiedAfterwards emptied; // declared before the engine: runs once its writer has finished

public:
    zelvano::EditorEngine engine;
};
} // namespace fuzzing
