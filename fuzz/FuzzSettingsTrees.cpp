// The settings and snapshot tree readers over any tree a project or file may hold: the stored
// number readers, the PARAMETER_STATE reader and the engine's snapshot and settings restores.
// Input: one byte choosing the model a new engine starts on, then XML text of a tree.
#include "presets/Identifiers.h"
#include "editor/settings/SettingsTrees.h"
#include "fuzz/FuzzEngine.h"
#include "presets/PresetFiles.h"

using namespace zelvano;

using fuzzing::check;
namespace trees = zelvano::settingsTrees;

namespace
{
void readEveryProperty (const juce::ValueTree& tree, int depth)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        trees::readInt (tree, name, 0);
        trees::readBool (tree, name, false);
    }
    if (depth < 8)
        for (const auto& child : tree)
            readEveryProperty (child, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1 || !juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + 1), (int) size - 1))
        return 0;
    auto xml =
        pcmPresets::parseXmlText (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) size - 1));
    if (xml == nullptr)
        return 0;
    const auto tree = juce::ValueTree::fromXml (*xml);
    readEveryProperty (tree, 0);

    if (auto content = trees::readSnapshot (tree))
    {
        check (!content->definitions.empty());
        std::map<int, int> definitionsPerKey;
        for (const auto& definition : content->definitions)
            ++definitionsPerKey[zelvano::paramKey (definition)];
        // A value lies in the range of the one definition of its key.
        for (const auto& definition : content->definitions)
        {
            const auto value = content->values.find (zelvano::paramKey (definition));
            if (value != content->values.end() && definitionsPerKey[value->first] == 1)
                check (value->second >= definition.min && value->second <= definition.max);
        }
    }
    trees::snapshotCarriesValues (tree);

    fuzzing::FreshEngine fresh (zelvano::modelPCM70 + data[0] % 7);
    fresh.clock.advance (10000.0);
    auto& engine = fresh.engine;
    engine.restoreParameterSnapshot (tree);
    engine.restoreMidiSettings (tree);
    return 0;
}
