#pragma once

#include <juce_core/juce_core.h>

namespace zelvano
{

// Device models by number; 0 is none. Stored in settings trees and file names.
enum DeviceModel
{
    modelNone = 0,
    modelPCM70 = 1,
    modelPCM80 = 2,
    modelPCM81 = 3,
    modelPCM90 = 4,
    modelPCM91 = 5,
    modelPCM92 = 6,
    modelPCM96 = 7
};

// Parameter kinds.
enum ParamKind
{
    kindSysEx = 0, // algorithm parameter
    kindCustomControl = 1,
    kindKeyword = 2, // value lives in the editor's four keyword values, never under the key
    kindSoftRow = 3  // PCM 92/96 MIDI controller; type = machine, offset = controller
};

// One parameter definition. Plain value record; rules that read it live elsewhere.
struct ParamDef
{
    juce::String page;
    juce::String name;
    int type = 1;
    int offset = 0;
    int max = 100;
    int kind = 0;
    int min = 0;
    bool hasDisplayRange = false;
    int displayMin = 0;
    int displayMax = 100;
    bool tempo = false;
};

// Key of every per-parameter map: type x 256 + offset.
inline int paramKey (int type, int offset) noexcept
{
    return type * 256 + offset;
}
inline int paramKey (const ParamDef& d) noexcept
{
    return paramKey (d.type, d.offset);
}

// Whether definition addresses this kind, type and offset: custom controls and keyword slots by
// offset alone, the others by type and offset.
inline bool addresses (const ParamDef& definition, int kind, int type, int offset) noexcept
{
    if (definition.kind != kind || definition.offset != offset)
        return false;
    return kind == kindCustomControl || kind == kindKeyword || definition.type == type;
}

// Bounds a stored definition must meet to be taken back.
inline bool isValidStoredDefinition (int kind, int type, int offset, int min, int max) noexcept
{
    return kind >= 0 && kind <= 3 && type >= 0 && type <= 16 && offset >= 0 && offset <= 127 && min >= 0 && min <= max
           && max <= 65535;
}

} // namespace zelvano
