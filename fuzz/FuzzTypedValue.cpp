// A value typed into a parameter row: the text cleaned, its number read and the raw value found
// through the same words the row writes (the known value rules, the unit word, the row's own
// formatter), for any row of any model.
//
// Input: one byte choosing the model (1 + byte % 7), two bytes choosing a row among every row the
// model's host parameter list walks, one byte choosing the current value, then the typed text.
#include "editor/ui/RowFormatters.h"
#include "fuzz/FuzzSupport.h"
#include "model/AutomationIds.h"
#include "model/PCMInput.h"

#include <cmath>

using namespace zelvano;

using fuzzing::check;

namespace
{
const std::vector<ParamDef>& rowsOf (int model)
{
    static std::map<int, std::vector<ParamDef>> rows;
    auto& list = rows[model];
    if (list.empty())
        for (const auto& batch : pcmAutomation::batchesForModel (model))
            list.insert (list.end(), batch.definitions.begin(), batch.definitions.end());
    return list;
}

// What a row shows for raw r when the unit has sent no text (ParamRow's formatter).
pcmInput::Formatter formatterFor (const ParamDef& def, int model)
{
    auto chosen = rowFormat::choose (def, model);
    if (def.kind != kindSysEx && def.kind != kindSoftRow)
        return [chosen] (int r) { return chosen ? chosen (r) : juce::String (r); };
    return [def, model, chosen] (int r) { return rowFormat::plainValueText (def, model, {}, chosen, r); };
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const fuzzing::PooledNamesReleased released;
    if (size < 4)
        return 0;
    const int model = modelPCM70 + data[0] % 7;
    const auto& rows = rowsOf (model);
    check (!rows.empty());
    const auto& def = rows[(size_t) ((data[1] << 8) | data[2]) % rows.size()];
    const auto* textBytes = reinterpret_cast<const char*> (data + 4);
    if (!juce::CharPointer_UTF8::isValidString (textBytes, (int) size - 4))
        return 0;
    const auto typed = juce::String::fromUTF8 (textBytes, (int) size - 4);

    const auto cleaned = pcmInput::clean (typed);
    check (pcmInput::clean (cleaned) == cleaned);
    if (const auto number = pcmInput::number (typed))
        check (std::isfinite (number->first));

    // The value label's range: at least two values.
    const int min = def.min, max = juce::jmax (def.max, def.min + 1);
    const int current = min + data[3] % (max - min + 1);
    const auto format = formatterFor (def, model);
    if (const auto raw = pcmInput::rawForText (typed, min, max, current, format))
        check (*raw >= min && *raw <= max);

    // The text shown for the current value, typed back, finds a value written the same way.
    const auto shown = format (current);
    const auto back = pcmInput::rawForText (shown, min, max, current, format);
    check (back.has_value() && format (*back) == shown);
    return 0;
}
