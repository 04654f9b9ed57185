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

// A read-back's dump of the program playing (number 50) is the program just recalled and goes
// under the selected bank and program; 50 itself is no program's key (it would be P1.0's). A dump
// that names register program p is that register's, whatever was selected.
void EditorEngine::storePCM70ReadBack (pcm91::EffectDump dump)
{
    if (dump.preset == currentProgramNumber)
    {
        dump.bank = state.bank;
        dump.preset = state.preset;
    }
    else
    {
        dump.bank = pcm70RegisterBank;
    }

    if (dump.preset < 0 || dump.preset > 49)
        return;

    state.bank = dump.bank;
    state.preset = dump.preset;
    databaseSaves.store().put (state.bank * 50 + state.preset, dump);
    postFactoryDatabaseSave (currentDatabaseTarget());
    showProgramSelection();
}

} // namespace zelvano
