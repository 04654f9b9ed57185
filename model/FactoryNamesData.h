#pragma once

// Raw factory name arrays behind the accessors of ModelCatalogue.h.
namespace zelvano::factoryNames
{
extern const char* const pcm70Firmware2[70];
extern const char* const pcm70Firmware3[70];
extern const char* const pcm91[450];
extern const char* const pcm80[200];
extern const char* const pcm81Own[100]; // the PCM 81's banks P4 and P5
} // namespace zelvano::factoryNames
