#pragma once

#include "model/ModelCatalogue.h"

// Raw name arrays behind the accessors of ModelCatalogue.h.
namespace zelvano::algorithmNames
{
extern const char* const pcm80[10];
extern const char* const pcm90[15];
extern const char* const softRow[11];
extern const char* const keywords[50];
extern const SoftRowBank softRowBanks[18];
} // namespace zelvano::algorithmNames
