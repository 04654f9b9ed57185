#include "graph/CurveGeometry.h"
#include "graph/GraphTables.h"

namespace zelvano::pcmGraph
{
namespace detail
{

const double lowRtRatios[10] = { 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.5, 2.0, 3.0, 4.0 };

// sine, rectified sine, triangle, random
const int softRowWaves[4] = { Waveform::sine, Waveform::rectifiedSine, Waveform::triangle, Waveform::random };

} // namespace detail

const std::vector<Tick>& frequencyTicks()
{
    // Logarithmic axis from 20 Hz to 20 kHz.
    static const std::vector<Tick> ticks {
        { 0.0f, "20 Hz" },
        { 0.233f, "100 Hz" },
        { 0.566f, "1 kHz" },
        { 0.899f, "10 kHz" },
        { 1.0f, "20 kHz" },
    };
    return ticks;
}

} // namespace pcmGraph
