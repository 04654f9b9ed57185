#pragma once

#include "editor/EditorEngine.h"

namespace zelvano
{
// The window-free reset of a model switch alone (EditorEngine::resetForModel): no Ui calls, no
// request for the unit's program, no status. The full switch is EditorEngine::configureModel.
// Message thread.
inline void switchModelWithoutWindow (EditorEngine& engine, int newModel)
{
    engine.resetForModel (newModel);
}
} // namespace zelvano
