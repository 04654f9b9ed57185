// Host automation into the editor: any parameter id the plug-in registers (or any other text) with
// any value, through the engine's applyAutomationValue, while a project restore holds the values
// and after it replays them. Each input meets a new engine of its model.
//
// Input: one byte choosing the model (1 + byte % 7), then steps: an opcode byte and what it reads
// (a step short of bytes reads zeros).
#include "fuzz/FuzzEngine.h"
#include "model/AutomationIds.h"

using namespace zelvano;

using fuzzing::check;

namespace
{
// The plug-in's parameters, registered once for every model.
const std::vector<AutomationParameter>& hostParameters()
{
    static const auto list = pcmAutomation::createAutomationParameterList();
    return list;
}

// A value the engine took lies in its row's range.
void checkValueInRange (const EditorEngine& engine, const juce::String& id)
{
    for (const auto& def : engine.getDefinitions())
    {
        if (engine.automationIdFor (def) != id)
            continue;
        const int hi = juce::jmax (def.min, def.max);
        if (def.kind == kindKeyword && def.offset >= 0 && def.offset < 4)
        {
            const int value = engine.getKeywords()[(size_t) def.offset];
            check (value >= def.min && value <= hi);
        }
        else if (const auto it = engine.getValues().find (paramKey (def)); it != engine.getValues().end())
        {
            check (it->second >= def.min && it->second <= hi);
        }
        return;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 1)
        return 0;
    fuzzing::Bytes in (data, size);
    {
        fuzzing::FreshEngine fresh (modelPCM70 + in.next() % 7);
        auto& engine = fresh.engine;
        fresh.clock.advance (10000.0);
        const auto& parameters = hostParameters();
        while (!in.atEnd())
        {
            const int op = in.next();
            juce::String id;
            switch (op % 4)
            {
            case 0:
                id = parameters[(size_t) in.next16() % parameters.size()].id;
                break;
            case 1:
                if (!engine.getDefinitions().empty())
                    id = engine.automationIdFor (
                        engine.getDefinitions()[(size_t) in.next16() % engine.getDefinitions().size()]);
                break;
            case 2:
                id = in.text (in.next() % 96);
                break;
            default:
                // A project restore holds what the host sends until the restore completes; then
                // the held values are applied in id order.
                if ((op & 0x80) != 0)
                {
                    // Without ports no restore waits for its program: the door starts one at once.
                    zelvano::EngineTestAccess::activityState (engine).begin (Activity::projectRestore);
                }
                else
                {
                    // Without a send loop nothing leaves the queue; a recall in it would hold the restore.
                    zelvano::EngineTestAccess::outgoing (engine).clear();
                    fresh.clock.advance (2000.0);
                    engine.tick();
                    check (!engine.isProjectRestorePending());
                    check (engine.settings().heldHostValues().empty());
                }
                continue;
            }
            const bool held = engine.isProjectRestorePending();
            engine.applyAutomationValue (id, in.next32());
            if (!held)
                checkValueInRange (engine, id);
            check (!engine.getDefinitions().empty());
        }
    }
    return 0;
}
