#pragma once

#include "model/PCM80Parameters.h"
#include "model/ParamDef.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace zelvano::pcm90Maps
{

// One built-in PCM 90/91 parameter of algorithms 1..14 (parameter block 1, minimum 0).
struct Entry
{
    int algorithm;
    int offset;
    const char* hardwarePage; // the unit's own page name
    const char* name;
    int maximum;
};

constexpr int parameterCount = 901;

// Algorithm by algorithm (1 first), offsets ascending within each; row order = display order.
extern const Entry parameters[parameterCount];

} // namespace zelvano::pcm90Maps

namespace zelvano
{

namespace randomHallTable
{
extern const FixedRow rows[63]; // the RANDOM HALL list, in display order
}

// Parameter lists known per algorithm number.
using AlgorithmDefinitions = std::map<int, std::vector<ParamDef>>;

// The RANDOM HALL (algorithm 0) list: 63 rows, the last nine on "Custom". No state; any thread.
std::vector<ParamDef> makeRandomHallParameters();

// One algorithm's list: algorithm 0 the RANDOM HALL list; otherwise its table rows (page from the page
// rules) followed by the nine "Custom" rows. An algorithm without table rows gives the "Custom" rows alone.
// The built-in lists (0..14) are made once, on the first call; any thread.
std::vector<ParamDef> makePCM90AlgorithmParameters (int algorithm);

// Editor page of a parameter from the unit's page for it (a specification's row text) and its name.
// No state; any thread.
juce::String pageForParameterForModel (int model, const juce::String& hardwarePage, const juce::String& name);

// The fixed 23-page order of the PCM 90 and PCM 91.
const juce::StringArray& pcm90PageOrder();

// The rows of kind other than 0 of a model's fixed list, which stay after the unit's own parameter
// list replaces the fixed rows: PCM 90/91 the "Custom" rows of RANDOM HALL, PCM 80/81 "ADJUST",
// nothing on other models.
std::vector<ParamDef> nonAlgorithmRowsForModel (int model);

// The kind-0 rows of a list, in order.
std::vector<ParamDef> algorithmRowsOf (const std::vector<ParamDef>& definitions);

// PCM 90/91 only: stores the kind-0 rows of every built-in algorithm (PCM 90: 0..4, PCM 91: 0..14),
// replacing those numbers' lists. Other models leave the map untouched.
void seedPCM90AlgorithmDefinitions (int model, AlgorithmDefinitions& algorithmDefinitions);

// Rebuilds the page list (tabs) from the definitions and settles the current page: order of first
// appearance (PCM 90/91: the fixed order first, then the others), "Controls" when there is none, the
// current page kept when the list holds it, else the first page.
void refreshPagesFromParameters (int model, const std::vector<ParamDef>& definitions, juce::StringArray& pages,
                                 juce::String& page);

} // namespace zelvano
