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

// On the model given, past its first tick, with no ports and a clock that moves only when told.
class FreshEngine
{
public:
    explicit FreshEngine (int model) : engine (noPorts(), clock, engineDatabaseFolder(), engineLogFolder())
    {
        zelvano::EngineTestAccess::firstTickDone (engine) = true;
        engine.resetForModel (model);
    }

    pcmIo::ManualClock clock;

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
