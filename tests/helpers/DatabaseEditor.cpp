// A second editor in a process of its own, for the tests of editors that share a database file:
// stores programs one by one, posting a save after each as the engine does, and learns one list.
//
//   zelvano_database_editor <folder> <first key> <count> <algorithm>
//
// Exits 0 once everything it stored is written, 1 on bad arguments, 2 when something was not.
#include "editor/programs/ProgramStore.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 5)
        return 1;
    const juce::File folder (juce::String::fromUTF8 (argv[1]));
    const int firstKey = std::atoi (argv[2]);
    const int count = std::atoi (argv[3]);
    const int algorithm = std::atoi (argv[4]);

    // Long enough for the other process's saves on a loaded machine: this one is about losing
    // nothing, not about the wait.
    zelvano::ProgramStore store (folder, 20000);
    const zelvano::ProgramStore::Target target{ zelvano::modelPCM91, 1, 3 };
    store.load (target);

    zelvano::ParamDef row;
    row.page = "Learnt";
    row.name = "By " + juce::String (firstKey);
    row.max = 255;
    store.learn (algorithm, { row });

    for (int key = firstKey; key < firstKey + count; ++key)
    {
        zelvano::pcm91::EffectDump dump;
        dump.algorithm = key % 15;
        dump.name = "P" + juce::String (key);
        dump.type1[0] = key;
        store.put (key, dump);
        store.post (target);
    }
    store.waitUntilPostedWritten();
    const auto posted = store.takePostedResults();
    for (const auto& result : posted.results)
        if (!result.written)
            std::fprintf (stderr, "%s\n", result.message.toRawUTF8());
    return store.hasUnsavedChanges() ? 2 : 0;
}
