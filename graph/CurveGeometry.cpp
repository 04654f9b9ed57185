/*
 * Turns one State into polylines, axis ticks and two end words inside the unit square. geometry
 * clamps the value and calls build, which picks a drawing function by kind; those functions append
 * to the Geometry through Builder, which clamps each coordinate. A last pass over the finished
 * traces stretches heights about the middle and mirrors them if asked, so the heights written in
 * the drawing functions are not yet the final ones.
 */
#include "graph/CurveGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace zelvano::pcmGraph
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr int curveSteps = 512; // a sampled curve has curveSteps + 1 points

// NaN counts as 0 so that a bad state cannot put points outside the unit square.
double clamp01 (double v)
{
    // std::clamp would hand NaN back, as both of its comparisons are false, hence the separate
    // test.
    return std::isnan (v) ? 0.0 : std::clamp (v, 0.0, 1.0);
}

float unit (double v)
{
    return static_cast<float> (clamp01 (v));
}

// Appends to a Geometry it does not own, which must outlive it. Traces are stored in call order,
// and each curve, segment or bar adds one.
class Builder
{
public:
    explicit Builder (Geometry& g) : geo (g) {}

    // A curve sampled at x = i / 512.
    void curve (const std::function<double (double)>& f, float alpha, bool fill)
    {
        Trace t;
        t.alpha = alpha;
        t.fill = fill;
        t.points.reserve (curveSteps + 1);

        // The inclusive bound puts points at both x = 0 and x = 1, so a curve spans the full
        // width.
        for (int i = 0; i <= curveSteps; ++i)
        {
            const double x = static_cast<double> (i) / curveSteps;
            t.points.push_back ({ static_cast<float> (x), unit (f (x)) });
        }

        geo.traces.push_back (std::move (t));
    }

    void segment (double x1, double y1, double x2, double y2, float alpha)
    {
        Trace t;
        t.alpha = alpha;
        t.points = { { unit (x1), unit (y1) }, { unit (x2), unit (y2) } };
        geo.traces.push_back (std::move (t));
    }

    void bar (double x, double y1, double y2, float alpha) { segment (x, y1, x, y2, alpha); }

    void words (const char* left, const char* right)
    {
        geo.leftWord = left;
        geo.rightWord = right;
    }

    void frequencyAxis() { geo.ticks = frequencyTicks(); }

private:
    Geometry& geo;
};

// A centre line with 13 faint marks at k / 12 and one strong bar at v.
void plainScale (Builder& b, double v, bool selector)
{
    b.words (selector ? "SELECT" : "MIN", "MAX");
    b.segment (0, 0.5, 1, 0.5, 0.25f);
    for (int k = 0; k <= 12; ++k)
        b.bar (k / 12.0, 0.43, 0.57, 0.25f);
    b.bar (v, 0.15, 0.85, 1.0f);
}

void passFilter (Builder& b, double v, bool highPass, bool off)
{
    b.words ("LOW", "HIGH");
    b.frequencyAxis();
    // The sign decides which side stays high: positive falls to the right, negative rises. With
    // either sign the edge passes 0.08 + 0.8 / 2 = 0.48 at x = v. When off, the line is flat at
    // 0.88, the height of the passed side.
    const double dir = highPass ? -16.0 : 16.0;
    b.curve ([=] (double x) { return off ? 0.88 : 0.08 + 0.8 / (1.0 + std::exp (dir * (x - v))); }, 1.0f, true);
}

void bandFilter (Builder& b, const State& s, bool notch)
{
    b.words ("LOW", "HIGH");
    b.frequencyAxis();
    const double centre = clamp01 (s.centre);
    // The added 0.03 keeps the divisor above zero at zero bandwidth. The shape comes from centre
    // and bandwidth; State::value plays no part here.
    const double spread = 0.43 * clamp01 (s.bandwidth) + 0.03;
    b.curve (
        [=] (double x)
        {
            const double a = (x - centre) / spread;
            const double g = std::exp (-a * a);
            return notch ? 0.07 + 0.84 * (1.0 - g) : 0.07 + 0.84 * g;
        },
        1.0f, true);
}

// Two straight lines with opposite slopes meet at height 0.5 where x = v. Each reaches the top or
// bottom about 0.21 away from v (0.5 / 2.35) and is held flat there by the clamp.
void crossover (Builder& b, double v)
{
    b.words ("LOW", "HIGH");
    b.frequencyAxis();
    b.curve ([=] (double x) { return 0.5 + 2.35 * (v - x); }, 1.0f, true);
    b.curve ([=] (double x) { return 0.5 + 2.35 * (x - v); }, 0.45f, true);
    b.bar (v, 0, 1, 0.25f);
}

void shelf (Builder& b, double v, bool lowRt, bool high)
{
    b.words ("LOW", "HIGH");
    if (!lowRt)
        b.frequencyAxis();
    b.segment (0, 0.5, 1, 0.5, 0.18f);
    // v = 0.5 leaves the line flat; above it the shelf lifts, below it the shelf cuts. At v = 1
    // the plateau nears 0.5 + 0.5 * 0.86 = 0.93, or 0.87 for a low-RT multiplier.
    const double gain = lowRt ? 0.74 : 0.86;
    b.curve (
        [=] (double x)
        {
            // s is negative on the side that is moved: right of 0.58 for a high shelf, left of
            // 0.42 for a low one.
            const double s = high ? 0.58 - x : x - 0.42;
            return 0.5 + (v - 0.5) * gain / (1.0 + std::exp (20.0 * s));
        },
        1.0f, true);
}

// Draws the six time shapes; v must already be 0..1. The constant added to each time keeps it
// above zero at v = 0, so the divisions by it are defined.
void envelope (Builder& b, int kind, double v)
{
    switch (kind)
    {
    case Kind::decay:
    {
        b.words ("START", "TIME");
        // At v = 0.5 the line falls from 0.96 to zero at t = 0.54, then runs along a floor of
        // 0.015.
        const double t = 0.12 + 0.84 * v;
        b.curve ([=] (double x) { return x < t ? 0.96 * (1.0 - x / t) : 0.015; }, 1.0f, true);
        break;
    }
    case Kind::attack:
    {
        b.words ("START", "TIME");
        const double t = 0.04 + 0.85 * v;
        // Just before t the rise has reached 0.88 * (1 - exp(-3)), about 0.836, so it joins the
        // 0.84 plateau without a visible step.
        b.curve ([=] (double x) { return x < t ? 0.88 * (1.0 - std::exp (-3.0 * x / t)) : 0.84; }, 1.0f, true);
        break;
    }
    case Kind::release:
        b.words ("START", "TIME");
        b.curve ([=] (double x) { return 0.94 * std::exp (-6.0 * x / (0.09 + 0.91 * v)); }, 1.0f, true);
        break;
    case Kind::preDelay:
    {
        b.words ("DIRECT", "TIME");
        b.bar (0, 0, 0.9, 0.35f);
        // The faint bar at x = 0 is the direct sound; the onset moves from 0.04 to 0.76 and the
        // gap between them is the delay.
        const double t = 0.04 + 0.72 * v;
        b.curve ([=] (double x) { return x < t ? 0.015 : 0.92 * std::exp (-10.0 * (x - t)); }, 1.0f, true);
        break;
    }
    case Kind::gate:
    {
        b.words ("OPEN", "TIME");
        const double t = 0.07 + 0.87 * v;
        b.curve ([=] (double x) { return x < t ? 0.88 * std::exp (-1.6 * x) : 0.01; }, 1.0f, true);
        break;
    }
    case Kind::envelopeShape:
    {
        b.words ("ONSET", "TAIL");
        const double t = 0.03 + 0.44 * v;
        // The rise is a straight line at v = 0 and a square curve at v = 1. Both branches give 0.9
        // at x = t, so they meet.
        b.curve ([=] (double x) { return x < t ? 0.9 * std::pow (x / t, v + 1.0) : 0.9 * std::exp (-7.0 * (x - t)); },
                 1.0f, true);
        break;
    }
    default:
        break;
    }
}

// Bar k stands at 0.035 + k * spacing with a height of 0.88 * base^k. base must be 0..1 for the
// taps to die away.
void taps (Builder& b, double spacing, double base)
{
    b.words ("DIRECT", "TIME");
    for (int k = 0; k < 12; ++k)
    {
        const double x = 0.035 + k * spacing;
        // Without this stop the clamp would pile the later taps up on the right edge. With a
        // spacing of 0.215 five taps fit, the last at 0.895.
        if (x > 0.99)
            break;
        b.bar (x, 0.04, 0.88 * std::pow (base, k), static_cast<float> (1.0 - 0.045 * k));
    }
}

// A larger v spreads the early bars, slows their fall, and starts the tail later with a gentler
// slope: t goes from 0.2 to 0.44 and fall from 6.2 down to 2.2.
void design (Builder& b, double v)
{
    b.words ("EARLY", "TAIL");
    for (int k = 0; k < 14; ++k)
    {
        const double x = 0.025 + k * (0.028 + 0.025 * v);
        if (x > 0.72)
            break;
        b.bar (x, 0.05, 0.2 + 0.7 * std::exp (-k * (0.08 + 0.12 * (1.0 - v))), static_cast<float> (1.0 - 0.035 * k));
    }
    const double t = 0.2 + 0.24 * v;
    const double fall = 2.2 + 4.0 * (1.0 - v);
    b.curve ([=] (double x) { return x < t ? 0.04 : 0.88 * std::exp (-fall * (x - t)); }, 0.55f, true);
}

void roomBox (Builder& b, double v)
{
    b.words ("SMALL", "LARGE");
    // These are half sizes measured from the centre, so the widest box spans 0.04 to 0.96.
    const double w = 0.1 + 0.36 * v, h = 0.2 + 0.24 * v;
    const double wb = 0.55 * w, hb = 0.55 * h;

    b.segment (0.5 - w, 0.5 - h, 0.5 + w, 0.5 - h, 1.0f);
    b.segment (0.5 + w, 0.5 - h, 0.5 + w, 0.5 + h, 1.0f);
    b.segment (0.5 + w, 0.5 + h, 0.5 - w, 0.5 + h, 1.0f);
    b.segment (0.5 - w, 0.5 + h, 0.5 - w, 0.5 - h, 1.0f);

    // Four faint lines run from the front corners to a rectangle at 0.55 scale; the last two are
    // its horizontal edges.
    b.segment (0.5 - w, 0.5 - h, 0.5 - wb, 0.5 - hb, 0.4f);
    b.segment (0.5 - w, 0.5 + h, 0.5 - wb, 0.5 + hb, 0.4f);
    b.segment (0.5 + w, 0.5 - h, 0.5 + wb, 0.5 - hb, 0.4f);
    b.segment (0.5 + w, 0.5 + h, 0.5 + wb, 0.5 + hb, 0.4f);
    b.segment (0.5 - wb, 0.5 - hb, 0.5 + wb, 0.5 - hb, 0.4f);
    b.segment (0.5 - wb, 0.5 + hb, 0.5 + wb, 0.5 + hb, 0.4f);
}

// Reflections fill the gaps evenly: each new one halves the widest gap (the first of equal gaps).
std::vector<double> diffusionPositions (double v)
{
    std::vector<double> xs{ 0.04, 0.495, 0.95 };
    // v = 1 adds 99 reflections to the three fixed ones, 102 in all. The first two land at 0.2675
    // and 0.7225.
    const auto n = static_cast<size_t> (std::lround (99.0 * v));

    while (xs.size() < n + 3)
    {
        size_t best = 0;
        double widest = -1.0;

        for (size_t i = 0; i + 1 < xs.size(); ++i)
        {
            // Gaps equal up to rounding count as equal, so the first one wins.
            const double gap = xs[i + 1] - xs[i];
            if (gap > widest + 1e-9)
            {
                widest = gap;
                best = i;
            }
        }

        // Inserting between the two neighbours keeps xs ascending, which the gap measurement
        // relies on.
        xs.insert (xs.begin() + static_cast<std::ptrdiff_t> (best + 1), (xs[best] + xs[best + 1]) * 0.5);
    }

    return xs;
}

void diffusion (Builder& b, double v)
{
    b.words ("REFLECTIONS", "TAIL");
    for (double x : diffusionPositions (v))
        b.bar (x, 0.04, 0.85 * std::exp (-2.0 * x), 1.0f);
}

void density (Builder& b, double v)
{
    b.words ("REFLECTIONS", "TAIL");
    // 4 spikes at v = 0, 18 at 0.5 and 32 at 1. Each is a full sampled curve of 513 points, so
    // this count sets the cost of the picture.
    const int count = static_cast<int> (28.0 * v) + 4;
    for (int i = 0; i < count; ++i)
    {
        const double c = 0.04 + 0.91 * i / count;
        b.curve (
            [=] (double x)
            {
                // A spike must stay wide against the sampling step of 1 / 512, about 0.002, or its
                // peak could fall between two samples.
                const double a = (x - c) / 0.004;
                return 0.85 * std::exp (-2.0 * c) * std::exp (-a * a);
            },
            0.5f, true);
    }
}

// Returns -1..1. phase is the fraction of the current cycle, and p the running cycle position,
// which only the random wave reads. An unknown waveform number draws a sine.
double waveSample (int waveform, double phase, double p, double pulseWidth)
{
    switch (waveform)
    {
    case Waveform::cosine:
        return std::cos (2.0 * pi * phase);
    case Waveform::square:
        return phase < 0.5 ? 1.0 : -1.0;
    case Waveform::sawtooth:
        return 2.0 * phase - 1.0;
    case Waveform::pulse:
        // The limits keep both levels present in every cycle, even at a width of 0 or 1.
        return phase < std::clamp (pulseWidth, 0.01, 0.99) ? 1.0 : -1.0;
    case Waveform::triangle:
        return 1.0 - 4.0 * std::abs (phase - 0.5);
    case Waveform::random:
        // The level is computed from the cycle number, not drawn from a generator, so the same
        // state repeats the same picture.
        return std::sin (78.233 * std::floor (p) + 2.17); // held for each cycle
    case Waveform::rectifiedSine:
        return 2.0 * std::abs (std::sin (2.0 * pi * phase)) - 1.0;
    default:
        return std::sin (2.0 * pi * phase);
    }
}

void wave (Builder& b, const State& s, double v)
{
    b.words ("CYCLE", "TIME");
    b.segment (0, 0.5, 1, 0.5, 0.2f);

    const bool lfo = s.kind == Kind::lfo;
    // Only the lfo kind uses depth, rate, waveform and pulse width. Modulation and pitch draw a
    // sine of fixed height whose speed follows v. Off gives a flat line at the middle.
    const double amp = s.off ? 0.0 : (lfo ? 0.485 * clamp01 (s.depth) : 0.41225);
    // 0.75 to 5.5 cycles; the square root spreads the slow end, so a rate of 0.25 already gives
    // 3.125.
    const double cycles = 0.75 + 4.75 * std::sqrt (lfo ? clamp01 (s.rate) : v);
    const int waveform = lfo ? s.waveform : Waveform::sine;
    const double pw = s.pulseWidth;

    b.curve (
        [=] (double x)
        {
            const double p = cycles * x;
            return 0.5 + amp * waveSample (waveform, p - std::floor (p), p, pw);
        },
        1.0f, false);
}

void pan (Builder& b, double v)
{
    b.words ("L", "R");
    b.segment (0.5, 0, 0.5, 1, 0.2f);
    b.curve (
        [=] (double x)
        {
            const double a = (x - v) / 0.075;
            return 0.87 * std::exp (-a * a);
        },
        1.0f, true);
}

void width (Builder& b, double v)
{
    b.words ("L", "R");
    const float alphas[] = { 1.0f, 0.7f, 0.4f };
    for (int a = 0; a < 3; ++a)
    {
        const double amp = 0.17 + 0.1 * a;
        // sin(2 pi v) scales all three traces: flat at v = 0, 0.5 and 1, tallest at 0.25, and
        // upside down at 0.75.
        b.curve ([=] (double x) { return 0.5 + amp * std::sin (2.0 * pi * x) * std::sin (2.0 * pi * v); }, alphas[a],
                 false);
    }
}

void mix (Builder& b, double v)
{
    b.words ("DRY", "WET");
    // The dry bar shrinks from 0.9 to 0.12 and so never quite vanishes, while the wet bars have no
    // height at v = 0.
    b.bar (0.08, 0.1, 0.12 + 0.78 * (1.0 - v), 0.45f);
    for (int k = 0; k < 8; ++k)
        b.bar (0.3 + 0.09 * k, 0.1, 0.1 + 0.8 * v * std::exp (-0.24 * k), 1.0f);
}

void level (Builder& b, double v, bool off)
{
    b.words ("LOW", "HIGH");
    for (int i = 0; i < 36; ++i)
    {
        const double step = i / 35.0;
        // A bar is lit once v reaches its step, so v = 0 lights the first bar alone and v = 0.5
        // lights 18. Off dims them all.
        b.bar (0.02 + 0.027 * i, 0.08, 0.14 + 0.78 * step, off || v < step ? 0.07f : 1.0f);
    }
}

void build (Builder& b, const State& s, double v)
{
    switch (s.kind)
    {
    case Kind::plain:
    case Kind::selector:
        plainScale (b, v, s.kind == Kind::selector);
        break;
    case Kind::lowPass:
    case Kind::highPass:
        passFilter (b, v, s.kind == Kind::highPass, s.off);
        break;
    case Kind::bandPass:
    case Kind::notch:
        bandFilter (b, s, s.kind == Kind::notch);
        break;
    case Kind::crossover:
        crossover (b, v);
        break;
    case Kind::shelf:
    case Kind::lowRtMultiplier:
        shelf (b, v, s.kind == Kind::lowRtMultiplier, s.high);
        break;
    case Kind::decay:
    case Kind::attack:
    case Kind::release:
    case Kind::preDelay:
    case Kind::gate:
    case Kind::envelopeShape:
        envelope (b, s.kind, v);
        break;
    case Kind::delayTaps:
        // Delay varies the spacing with a fixed fall; feedback below fixes the spacing and varies
        // the fall, from 0.08 to 0.99 per tap.
        taps (b, 0.025 + 0.19 * v, 0.64);
        break;
    case Kind::feedback:
        taps (b, 0.085, 0.08 + 0.91 * v);
        break;
    case Kind::design:
        design (b, v);
        break;
    case Kind::roomSize:
        roomBox (b, v);
        break;
    case Kind::diffusion:
        diffusion (b, v);
        break;
    case Kind::density:
        density (b, v);
        break;
    case Kind::lfo:
    case Kind::modulation:
    case Kind::pitch:
        wave (b, s, v);
        break;
    case Kind::pan:
        pan (b, v);
        break;
    case Kind::width:
        width (b, v);
        break;
    case Kind::mix:
        mix (b, v);
        break;
    case Kind::level:
        level (b, v, s.off);
        break;
    default:
        break;
    }
}
} // namespace

Geometry geometry (State state)
{
    Geometry g;
    // Set before drawing, so a kind that build does not know keeps these words.
    g.leftWord = "MIN";
    g.rightWord = "MAX";

    Builder b (g);
    build (b, state, clamp01 (state.value));

    // Contrast lifts the curves off the middle; mirroring is for right-channel parameters.
    for (auto& t : g.traces)
    {
        for (auto& p : t.points)
        {
            // 0.5 stays put and 0.7 becomes 0.756; 0.9 would become 1.012, so it is clamped again
            // to 1.
            p.y = unit ((static_cast<double> (p.y) - 0.5) * 1.28 + 0.5);
            if (state.mirrored)
                p.x = 1.0f - p.x;
        }
    }

    // The end words must follow the flipped points, or L and R would name the wrong sides.
    if (state.mirrored)
        std::swap (g.leftWord, g.rightWord);

    return g;
}

} // namespace zelvano::pcmGraph
