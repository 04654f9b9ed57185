#include "protocol/PCM70Spec.h"

#include "protocol/PCM70Firmware.h"

namespace zelvano::pcm70Display
{

const SpecTable* specTable (int programType, int firmware) noexcept
{
    static const SpecTable* const firmware2[] = { &fw2type4, &fw2type5,  &fw2type6,  &fw2type7,  &fw2type8,
                                                  &fw2type9, &fw2type10, &fw2type11, &fw2type12, &fw2type13 };
    static const SpecTable* const firmware3[] = { &fw3type4,  &fw3type5,  &fw3type6,  &fw3type7,  &fw3type8, &fw3type9,
                                                  &fw3type10, &fw3type11, &fw3type12, &fw3type13, &fw3type14 };
    // Only the two real firmwares have tables; the editor reads a stored firmware through
    // pcm70::firmwareFrom before it gets here.
    if (firmware == pcm70::firmware2 && programType >= 4 && programType <= 13)
        return firmware2[programType - 4];
    if (firmware == pcm70::firmware3 && programType >= 4 && programType <= 14)
        return firmware3[programType - 4];
    return nullptr;
}

const Spec* spec (int programType, int number, int firmware) noexcept
{
    if (const auto* table = specTable (programType, firmware))
        for (const auto& record : *table)
            if (record.number == number)
                return &record;
    return nullptr;
}

} // namespace zelvano::pcm70Display
