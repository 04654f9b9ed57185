#pragma once

#include "editor/programs/PresetDatabase.h"
#include "protocol/PCM91SysEx.h"

#include <optional>
#include <vector>

namespace zelvano
{

// Where a factory sync is in its walk over the factory programs: the program it reads, its tries,
// the programs it gave up on and the file it fills. What the sync sends and shows is the engine's.
class FactorySyncWalk
{
public:
    // A new walk from the first program, filling target.
    void start (const PresetDatabase::Target& fileToFill)
    {
        current = 0;
        retries = 0;
        fraction = 0.0;
        skippedKeys.clear();
        target = fileToFill;
        lastPcm70Dump.reset();
    }

    // The program read now, as a key of the preset database (bank x 50 + program).
    int index() const noexcept { return current; }
    bool reads (int bank, int program) const noexcept { return bank == current / 50 && program == current % 50; }
    const PresetDatabase::Target& fileToFill() const noexcept { return target; }

    // Another try at the current program while fewer than triesPerProgram were made.
    bool nextTry (int triesPerProgram) noexcept
    {
        if (retries + 1 >= triesPerProgram)
            return false;
        ++retries;
        return true;
    }
    // Gives up on the current program: a copy stored earlier stays.
    void skip() { skippedKeys.push_back (current); }
    int skippedCount() const noexcept { return (int) skippedKeys.size(); }

    // On to the next of count programs; true when a periodic save is due (every tenth program,
    // the last save being the end's).
    bool advance (int count) noexcept
    {
        ++current;
        retries = 0;
        fraction = count < 1 ? 0.0 : juce::jlimit (0.0, 1.0, (double) current / (double) count);
        return current % 10 == 0 && current < count;
    }
    bool isDone (int count) const noexcept { return current >= count; }

    // The progress bar's fraction (0..1).
    double progress() const noexcept { return fraction; }
    void showProgram (int count) noexcept { fraction = (double) (current + 1) / (double) count; }
    void complete() noexcept { fraction = 1.0; }
    void resetProgress() noexcept { fraction = 0.0; }

    // The PCM 70 answers every request with its current program: the same sound twice means it
    // did not change program.
    bool repeatsLastPcm70Dump (const pcm91::EffectDump& dump) const;
    void keepPcm70Dump (const pcm91::EffectDump& dump) { lastPcm70Dump = dump; }

private:
    int current = 0;
    int retries = 0;
    double fraction = 0.0;
    std::vector<int> skippedKeys;
    PresetDatabase::Target target;
    std::optional<pcm91::EffectDump> lastPcm70Dump;
};

} // namespace zelvano
