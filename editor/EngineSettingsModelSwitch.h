#pragma once

#include "editor/EditorEngine.h"

namespace zelvano
{
// The model switch of an engine without a window: EditorEngine::resetForModel alone. A window
// runs the same reset from its model command and then rebuilds its widgets. Message thread.
inline void switchModelWithoutWindow (EditorEngine &engine, int newModel)
{
    engine.resetForModel (newModel);
}
} // namespace zelvano
