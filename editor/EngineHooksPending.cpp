#include "editor/EditorEngine.h"

// Stand-ins for operations that land in their own files (read-back, factory sync,
// preset database, parameter reads and specification load, soft-row presets).
// Each is removed from here when its real body arrives.

namespace zelvano
{

//==============================================================================
// Soft-row presets
void EditorEngine::saveCurrentSoftPresetSnapshot() {}

bool EditorEngine::loadCurrentSoftPresetSnapshot()
{
    return false;
}

} // namespace zelvano
