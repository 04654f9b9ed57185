#pragma once

#include "editor/EditorEngine.h"

namespace zelvano
{
// The window-free half of a model switch, for an engine without a window (a window runs
// its own model command through EditorEngine::Ui::switchModel). Ends every activity of
// the previous model, clamps the Device ID choice into the new model's list, builds the
// model's default parameter set and loads its preset database. Message thread.
void switchModelWithoutWindow (EditorEngine &engine, int newModel);
} // namespace zelvano
