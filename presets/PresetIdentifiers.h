#pragma once

#include "editor/Identifiers.h"

// The library's tree names live in the editor's one identifiers header; this keeps the short form
// that library code and its callers use.
namespace pcmPresets
{
namespace ids = zelvano::ids;
}
