#pragma once

#include "editor/EditorEngine.h"

#include <vector>

// The per-model parameter builders the window installs on a model switch, behind one seam.
namespace parameterSets
{
// Installs the PCM 70 set of a program type: definitions, pages (current page kept when present,
// "Controls" when there is none), algorithm = programType. Tabs and rows are the caller's.
void setPCM70ProgramType (zelvano::EditorEngine& engine, int programType);

// The PCM 92/96 soft rows of a machine (1..4) and algorithm (1..11).
std::vector<zelvano::ParamDef> softRowParameters (int machine, int algorithm);
} // namespace parameterSets
