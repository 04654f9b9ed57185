#include "editor/EditorEngine.h"

// Stand-ins for operations that land in their own files (read-back, factory sync,
// preset database, parameter reads and specification load).
// Each is removed from here when its real body arrives.

namespace zelvano
{

} // namespace zelvano
