// What the PCM 70 sends and how its program dumps are filed. The unit speaks a message set of its
// own (commands in the high nibble of data[2], its MIDI channel in the low nibble) and names a
// dump's program only by its program number: 50 for the program it is playing, 0..49 for a
// register program.

#include "editor/EditorEngine.h"

#include "editor/EngineTiming.h"

namespace zelvano
{
using namespace engineTiming;

namespace
{
constexpr int currentProgramNumber = 50;
} // namespace

// Only the parameter message and the program dump come from the unit; a 0x3n message is one the
// editor sends (or an echo of it) and is never taken as a failure reply, keyword dump or name.
// The channel has already been matched by the caller.
void EditorEngine::handlePCM70SysEx (const juce::MidiMessage& message, const pcm91::Header& header, double now)
{
    if (auto value = pcm91::parsePCM70ParameterValue (message))
    {
        handleParameterValue (*value, now);
        return;
    }

    if (auto dump = pcm91::parsePCM70EffectDump (message, firmware()))
        handleProgramDump (*dump, header, now);
}

// A read-back's dump of the program playing (number 50) is the program just recalled and goes
// under the selected bank and program; 50 itself is no program's key (it would be P1.0's). A dump
// that names register program p is that register's, whatever was selected.
void EditorEngine::storePCM70ReadBack (pcm91::EffectDump dump)
{
    if (dump.preset == currentProgramNumber)
    {
        dump.bank = bank;
        dump.preset = preset;
    }
    else
    {
        dump.bank = pcm70RegisterBank;
    }

    if (dump.preset < 0 || dump.preset > 49)
        return;

    bank = dump.bank;
    preset = dump.preset;
    programStore.put (bank * 50 + preset, dump);
    postFactoryDatabaseSave (currentDatabaseTarget());
    showProgramSelection();
}

} // namespace zelvano
