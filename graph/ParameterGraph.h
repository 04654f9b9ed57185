#pragma once

#include <vector>

#include "graph/GraphState.h"
#include "model/ParamDef.h"

// Turning the rows of the shown page into the graph's picture. Window-free; message thread.
namespace zelvano::pcmGraph
{

// One row of the shown page as the graph reads it: its definition, raw value and the text its value label shows.
struct Row
{
    zelvano::ParamDef def;
    int raw = 0;
    juce::String valueText;
};

// What the graph view is handed for one row. key and rowKind together name the row: a custom control and a
// keyword slot can share a key.
struct Picture
{
    State state;
    juce::String title;
    juce::String valueText;
    int key = -1;
    int rowKind = 0;
};

// The row the picture shows: its key, definition kind and page. key -1 means none.
struct Shown
{
    int key = -1;
    int kind = 0;
    juce::String page;
};

// Normalised value of a raw value in the definition's range, 0..1.
double normalisedValue (const zelvano::ParamDef& def, int raw);

// The state for rows[index], read together with its sibling rows on the page (LFO rate/depth/shape, soft-row
// filter type/frequency/bandwidth). An index outside rows gives a default state.
State stateForRow (const std::vector<Row>& rows, int index);

// stateForRow plus the header title and value text. model is the device model number.
Picture pictureForRow (const std::vector<Row>& rows, int index, int model);

// A row was chosen (clicked, edited, picked after a page build) or changed from elsewhere (chosen false).
// Updates shown and returns the pictures to hand to the view in order; none when the change does not
// concern the picture. A changed sibling on the shown page redraws the shown row.
std::vector<Picture> update (Shown& shown, const std::vector<Row>& rows, int index, bool chosen, int model);

// After a page is built: the row to show (the last one matching shown on the same page, else the first),
// or -1 when the page has no rows and the view is to be cleared. shown is left as it is.
int rowAfterRebuild (const Shown& shown, const std::vector<zelvano::ParamDef>& defs, const juce::String& currentPage);

} // namespace zelvano::pcmGraph
