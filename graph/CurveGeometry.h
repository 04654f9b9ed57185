#pragma once

#include <string>
#include <vector>

#include "graph/GraphState.h"

namespace zelvano::pcmGraph
{

// A point of the unit square: x left to right, y bottom to top, both 0..1.
struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

// One polyline, drawn in order; fill means the area under it is filled.
struct Trace
{
    std::vector<Point> points;
    float alpha = 1.0f;
    bool fill = false;
};

// A labelled tick of the horizontal axis; label points to static text.
struct Tick
{
    float x = 0.0f;
    const char* label = "";
};

// The picture of one state. Default-constructed it is empty, words included.
struct Geometry
{
    std::vector<Trace> traces;
    std::vector<Tick> ticks;
    std::string leftWord;
    std::string rightWord;
};

// The five ticks of the 20 Hz..20 kHz axis shared by the frequency kinds.
const std::vector<Tick>& frequencyTicks();

// The picture of a state in unit coordinates. Pure: the same state always gives the same picture.
// A kind outside 0..27 gives no traces and the words "MIN" and "MAX".
Geometry geometry (State state);

} // namespace zelvano::pcmGraph
