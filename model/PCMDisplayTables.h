#pragma once

#include <iterator>

// Value tables of the PCM 80 to PCM 91 value text, as the units print them. Read-only.
namespace zelvano::pcmDisplay::tables
{

// Mid reverb time in milliseconds by index 0..63.
inline constexpr int midRtMilliseconds[]{
    242,  291,  329,  363,  395,  425,  454,  483,  512,  541,  570,   600,   629,   660,   691,   723,
    755,  789,  824,  860,  897,  935,  975,  1017, 1061, 1106, 1154,  1203,  1256,  1311,  1369,  1430,
    1495, 1564, 1637, 1715, 1799, 1888, 1984, 2088, 2200, 2321, 2453,  2598,  2757,  2932,  3126,  3344,
    3588, 3864, 4179, 4543, 4967, 5468, 6069, 6802, 7719, 8897, 10468, 12666, 15963, 21456, 32441, 65393,
};
static_assert (std::size (midRtMilliseconds) == 64);

// Crossover frequency in Hz.
inline constexpr int crossover[]{
    30,   60,   90,   120,   151,   181,   212,   243,   273,   336,   398,   461,   525,   589,   654,
    818,  986,  1158, 1333,  1513,  1697,  1886,  2079,  2278,  2481,  2691,  2906,  3127,  3355,  3591,
    3833, 4084, 4343, 4611,  4888,  5177,  5476,  5788,  6113,  6453,  6808,  7181,  7573,  7986,  8423,
    8886, 9379, 9906, 10472, 11084, 11748, 12476, 13281, 14181, 15201, 16379, 17772, 19476, 21674, 24772,
};
static_assert (std::size (crossover) == 60);

// Filter frequency in Hz (PCM 80/81 high and low cuts).
inline constexpr int highCut[]{
    20,    21,    22,    23,    25,    26,    27,    28,    31,    32,   35,   37,   40,    42,    45,    47,
    50,    52,    56,    58,    62,    66,    70,    74,    80,    84,   90,   94,   100,   105,   110,   115,
    125,   130,   140,   150,   160,   170,   180,   190,   200,   210,  225,  235,  250,   265,   285,   300,
    320,   340,   360,   380,   400,   425,   450,   475,   500,   525,  550,  600,  625,   675,   700,   750,
    800,   850,   900,   950,   1000,  1050,  1100,  1200,  1250,  1350, 1400, 1500, 1600,  1700,  1800,  1900,
    2000,  2150,  2250,  2400,  2550,  2700,  2850,  3000,  3200,  3400, 3600, 3800, 4050,  4300,  4550,  4800,
    5000,  5250,  5750,  6000,  6250,  6750,  7000,  7500,  8000,  8500, 9000, 9500, 10000, 10500, 11500, 12000,
    12500, 13500, 14000, 15000, 16000, 17000, 18000, 19000, 20000,
};
static_assert (std::size (highCut) == 121);

// Feedback in percent by index 0..30: (i - 15) x 100 / 15, rounded.
inline constexpr int feedback[]{
    -100, -93, -87, -80, -73, -67, -60, -53, -47, -40, -33, -27, -20, -13, -7,  0,
    7,    13,  20,  27,  33,  40,  47,  53,  60,  67,  73,  80,  87,  93,  100,
};
static_assert (std::size (feedback) == 31);

// PCM 80/81 FX adjust levels in dB for index 1..5; entry 0 is never read (index 0 reads "Off").
inline constexpr int first[]{ 0, -73, -69, -67, -65, -63 };
static_assert (std::size (first) == 6);

// PCM 80/81 bipolar level: dB for the steps 76..79.
inline constexpr int quietKnown[]{ -77, -79, -81, -85 };
static_assert (std::size (quietKnown) == 4);

// Low reverb time ratio by index 0..9.
inline constexpr double lowRtRatio[]{ 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.5, 2.0, 3.0, 4.0 };
static_assert (std::size (lowRtRatio) == 10);

// LFO waveforms by index 0..6.
inline constexpr const char* shapes[]{ "Sine", "Cosine", "Square", "Sawtooth", "Pulse", "Triangle", "Random" };
static_assert (std::size (shapes) == 7);

// Envelope modes by index 0..3.
inline constexpr const char* envelopeModes[]{ "Off", "One Shot", "Retrigger", "Repeat" };
static_assert (std::size (envelopeModes) == 4);

// Switch modes by index 0..2.
inline constexpr const char* switchModes[]{ "Off", "Switch", "Ramp" };
static_assert (std::size (switchModes) == 3);

// 16-step gain in dB by index 0..15; entry 0 is never read (index 0 reads "Off").
inline constexpr double gain[]{ 0.0,  -24.0, -18.0, -14.5, -12.0, -10.1, -8.5, -7.2,
                                -6.0, -5.0,  -4.0,  -3.3,  -2.5,  -1.8,  -1.0, 0.0 };
static_assert (std::size (gain) == 16);

// 81-step level: dB for index 0..4.
inline constexpr int quietGain80[]{ -85, -81, -79, -77, -75 };
static_assert (std::size (quietGain80) == 5);

} // namespace zelvano::pcmDisplay::tables
