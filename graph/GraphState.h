#pragma once

#include "model/ParamDef.h"

namespace zelvano::pcmGraph
{

// Curve kinds. Plain ints because State::kind is an int and unknown numbers draw an empty picture.
struct Kind
{
    enum : int
    {
        plain = 0,
        selector = 1,
        lowPass = 2,
        highPass = 3,
        bandPass = 4,
        notch = 5,
        crossover = 6,
        shelf = 7,
        decay = 8,
        attack = 9,
        release = 10,
        preDelay = 11,
        delayTaps = 12,
        gate = 13,
        envelopeShape = 14,
        design = 15,
        roomSize = 16,
        diffusion = 17,
        density = 18,
        lfo = 19,
        modulation = 20,
        pan = 21,
        width = 22,
        mix = 23,
        level = 24,
        feedback = 25,
        pitch = 26,
        lowRtMultiplier = 27
    };
};

// LFO waveforms (State::waveform).
struct Waveform
{
    enum : int
    {
        sine = 0,
        cosine = 1,
        square = 2,
        sawtooth = 3,
        pulse = 4,
        triangle = 5,
        random = 6,
        rectifiedSine = 7
    };
};

// Everything the curve geometry needs to draw one parameter. Positions are 0..1.
struct State
{
    int kind = Kind::plain;
    double value = 0.0;
    double rate = 0.25;
    double depth = 1.0;
    double pulseWidth = 0.5;
    double centre = 0.5; // band filter centre on the log 20 Hz..20 kHz axis
    double bandwidth = 0.5;
    int waveform = Waveform::sine;
    bool off = false;
    bool high = false;      // acts at the high-frequency end
    bool mirrored = false;  // right channel: drawn mirrored
    bool diffusion = false; // true exactly when kind is diffusion
};

// Curve kind of a parameter from its name and page alone (first matching word rule wins).
// Names may hold any UTF-8 (from the unit or a restored tree); only ASCII letters and digits count.
int classify (const juce::String& name, const juce::String& page, bool isCustomControl);

// LFO group 1..4 of a definition; 3 and 4 are switch groups.
int lfoGroup (const zelvano::ParamDef& def);

} // namespace zelvano::pcmGraph
