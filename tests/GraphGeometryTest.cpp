/*
 * Checks the pictures that pcmGraph::geometry makes from a State: traces of points in a unit
 * square, a word for each side and, for the frequency kinds, ticks. Most tests build a State with
 * stateOf, change a field or two and compare coordinates, trace counts or alpha values with fixed
 * numbers. Those numbers include a final contrast step, y = (y - 0.5) * 1.28 + 0.5, so expected
 * heights are given after it. Larger y means higher in the picture. Curves have 513 points, which
 * puts index 256 in the middle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "graph/CurveGeometry.h"

using namespace zelvano;

namespace
{
using pcmGraph::Kind;

// Fields other than kind and value keep their defaults, so a test that depends on rate, depth,
// centre or the off flag has to set it afterwards.
pcmGraph::State stateOf (int kind, double value)
{
    pcmGraph::State s;
    s.kind = kind;
    s.value = value;
    return s;
}

TEST (GraphGeometry, EveryKindStaysInsideTheUnitSquare)
{
    // 0 to 27 covers the 28 kinds of the words table below. A new kind needs this bound raised,
    // and the 28 in UnknownKindIsEmpty as well.
    for (int kind = 0; kind <= 27; ++kind)
    {
        // -0.5 and 2.0 lie outside the normal range on purpose: geometry must limit them itself.
        // They also go into rate, centre and bandwidth.
        for (double v : { -0.5, 0.0, 0.01, 0.37, 0.5, 1.0, 2.0 })
        {
            for (bool mirrored : { false, true })
            {
                auto s = stateOf (kind, v);
                s.mirrored = mirrored;
                s.rate = v;
                s.depth = 1.5; // clamped by the waveform
                s.centre = v;
                s.bandwidth = v;
                const auto g = pcmGraph::geometry (s);

                ASSERT_FALSE (g.traces.empty()) << kind;
                for (const auto& t : g.traces)
                {
                    ASSERT_FALSE (t.points.empty());
                    // Either a straight line with two ends or a curve of 512 steps, which has 513
                    // points.
                    EXPECT_TRUE (t.points.size() == 2 || t.points.size() == 513) << kind;
                    EXPECT_GE (t.alpha, 0.0f);
                    EXPECT_LE (t.alpha, 1.0f);
                    for (const auto& p : t.points)
                    {
                        // Written as one positive condition so that NaN fails too, since
                        // comparisons with NaN are false. ASSERT stops at the first bad point and
                        // avoids thousands of messages.
                        ASSERT_TRUE (p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f)
                            << "kind " << kind << " v " << v << " at " << p.x << ", " << p.y;
                    }
                }
            }
        }
    }
}

TEST (GraphGeometry, WordsAndTicksPerKind)
{
    const struct
    {
        int kind;
        const char* left;
        const char* right;
        bool ticks;
    } cases[] = {
        { Kind::plain, "MIN", "MAX", false },
        { Kind::selector, "SELECT", "MAX", false },
        { Kind::lowPass, "LOW", "HIGH", true },
        { Kind::highPass, "LOW", "HIGH", true },
        { Kind::bandPass, "LOW", "HIGH", true },
        { Kind::notch, "LOW", "HIGH", true },
        { Kind::crossover, "LOW", "HIGH", true },
        { Kind::shelf, "LOW", "HIGH", true },
        { Kind::decay, "START", "TIME", false },
        { Kind::attack, "START", "TIME", false },
        { Kind::release, "START", "TIME", false },
        { Kind::preDelay, "DIRECT", "TIME", false },
        { Kind::delayTaps, "DIRECT", "TIME", false },
        { Kind::gate, "OPEN", "TIME", false },
        { Kind::envelopeShape, "ONSET", "TAIL", false },
        { Kind::design, "EARLY", "TAIL", false },
        { Kind::roomSize, "SMALL", "LARGE", false },
        { Kind::diffusion, "REFLECTIONS", "TAIL", false },
        { Kind::density, "REFLECTIONS", "TAIL", false },
        { Kind::lfo, "CYCLE", "TIME", false },
        { Kind::modulation, "CYCLE", "TIME", false },
        { Kind::pan, "L", "R", false },
        { Kind::width, "L", "R", false },
        { Kind::mix, "DRY", "WET", false },
        { Kind::level, "LOW", "HIGH", false },
        { Kind::feedback, "DIRECT", "TIME", false },
        { Kind::pitch, "CYCLE", "TIME", false },
        { Kind::lowRtMultiplier, "LOW", "HIGH", false },
    };

    for (const auto& c : cases)
    {
        const auto g = pcmGraph::geometry (stateOf (c.kind, 0.4));
        EXPECT_EQ (g.leftWord, c.left) << c.kind;
        EXPECT_EQ (g.rightWord, c.right) << c.kind;
        // ASSERT matters here: the loop below indexes five ticks of the same low-pass state
        // without checking the size again.
        ASSERT_EQ (g.ticks.size(), c.ticks ? 5u : 0u) << c.kind;
    }

    const auto g = pcmGraph::geometry (stateOf (Kind::lowPass, 0.4));
    // The axis is logarithmic over the three decades from 20 Hz to 20 kHz. 100 Hz sits at log10
    // (100 / 20) / 3 = 0.233, and each further decade adds 0.333, giving 0.566 and 0.899.
    const float xs[] = { 0.0f, 0.233f, 0.566f, 0.899f, 1.0f };
    const char* labels[] = { "20 Hz", "100 Hz", "1 kHz", "10 kHz", "20 kHz" };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_FLOAT_EQ (g.ticks[i].x, xs[i]);
        EXPECT_STREQ (g.ticks[i].label, labels[i]);
    }
}

// Mirroring maps x to 1 - x and keeps both y and the point order, so a point at 0.25 is found at
// 0.75 under the same index and the trace runs from right to left.
TEST (GraphGeometry, MirroringReversesTracesAndWordsButNotTicks)
{
    for (int kind : { Kind::lowPass, Kind::shelf, Kind::delayTaps, Kind::mix, Kind::lfo })
    {
        auto s = stateOf (kind, 0.3);
        const auto plain = pcmGraph::geometry (s);
        s.mirrored = true;
        const auto mirrored = pcmGraph::geometry (s);

        ASSERT_EQ (plain.traces.size(), mirrored.traces.size());
        for (size_t t = 0; t < plain.traces.size(); ++t)
        {
            ASSERT_EQ (plain.traces[t].points.size(), mirrored.traces[t].points.size());
            for (size_t i = 0; i < plain.traces[t].points.size(); ++i)
            {
                EXPECT_FLOAT_EQ (mirrored.traces[t].points[i].x, 1.0f - plain.traces[t].points[i].x);
                EXPECT_FLOAT_EQ (mirrored.traces[t].points[i].y, plain.traces[t].points[i].y);
            }
        }
        EXPECT_EQ (mirrored.leftWord, plain.rightWord);
        EXPECT_EQ (mirrored.rightWord, plain.leftWord);
        ASSERT_EQ (mirrored.ticks.size(), plain.ticks.size());
        for (size_t i = 0; i < plain.ticks.size(); ++i)
            EXPECT_EQ (mirrored.ticks[i].x, plain.ticks[i].x);
    }
}

TEST (GraphGeometry, LowPassOffIsFlatAfterContrast)
{
    auto s = stateOf (Kind::lowPass, 0.7);
    s.off = true;
    const auto g = pcmGraph::geometry (s);
    ASSERT_EQ (g.traces.size(), 1u);
    EXPECT_TRUE (g.traces[0].fill);
    // A flat line at 0.88 before contrast: (0.88 - 0.5) * 1.28 + 0.5 = 0.9864. The value 0.7 has
    // no influence while off is set.
    for (const auto& p : g.traces[0].points)
        EXPECT_NEAR (p.y, 0.9864f, 1e-6f);
    EXPECT_EQ (g.ticks.size(), 5u);
}

TEST (GraphGeometry, LowPassFallsAtItsValue)
{
    const auto g = pcmGraph::geometry (stateOf (Kind::lowPass, 0.5));
    const auto& pts = g.traces[0].points;
    // With value 0.5 the cut-off lies at the middle point. The height there is 0.48 before
    // contrast and 0.4744 after it.
    EXPECT_NEAR (pts[256].y, (0.48 - 0.5) * 1.28 + 0.5, 1e-6) << "half way down at the cut-off";
    EXPECT_GT (pts[0].y, pts[512].y);

    const auto h = pcmGraph::geometry (stateOf (Kind::highPass, 0.5));
    EXPECT_LT (h.traces[0].points[0].y, h.traces[0].points[512].y);
}

TEST (GraphGeometry, LevelBars)
{
    const auto g = pcmGraph::geometry (stateOf (Kind::level, 0.5));
    ASSERT_EQ (g.traces.size(), 36u);
    // Half of the 36 bars are lit at 0.5, indices 0 to 17. The others stay in the picture, dimmed
    // to 0.07.
    for (size_t i = 0; i < 36; ++i)
        EXPECT_FLOAT_EQ (g.traces[i].alpha, i <= 17 ? 1.0f : 0.07f) << i;

    // At full value every bar would be lit, so this shows that off overrides the value.
    auto s = stateOf (Kind::level, 1.0);
    s.off = true;
    const auto dimmed = pcmGraph::geometry (s);
    for (const auto& t : dimmed.traces)
        EXPECT_FLOAT_EQ (t.alpha, 0.07f);
}

// Picks out the vertical two-point lines and returns their x in trace order. It doesn't sort, so
// the order check in the diffusion test really tests geometry.
std::vector<float> barPositions (const pcmGraph::Geometry& g)
{
    std::vector<float> xs;
    for (const auto& t : g.traces)
        if (t.points.size() == 2 && t.points[0].x == t.points[1].x)
            xs.push_back (t.points[0].x);
    return xs;
}

TEST (GraphGeometry, DiffusionFillsTheWidestGap)
{
    EXPECT_EQ (pcmGraph::geometry (stateOf (Kind::diffusion, 0.0)).traces.size(), 3u);

    const auto four = barPositions (pcmGraph::geometry (stateOf (Kind::diffusion, 0.01)));
    ASSERT_EQ (four.size(), 4u);
    // A new bar goes into the widest gap, and a tie goes to the left one. It's inserted in place,
    // hence index 1 and not the end of the list.
    EXPECT_NEAR (four[1], 0.2675f, 1e-6f) << "the first of two equal gaps";

    const auto all = barPositions (pcmGraph::geometry (stateOf (Kind::diffusion, 1.0)));
    // 99 more than the three traces at value 0.
    ASSERT_EQ (all.size(), 102u);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT (all[i - 1], all[i]) << "positions stay in order";
}

TEST (GraphGeometry, DensitySpikes)
{
    EXPECT_EQ (pcmGraph::geometry (stateOf (Kind::density, 0.0)).traces.size(), 4u);
    EXPECT_EQ (pcmGraph::geometry (stateOf (Kind::density, 1.0)).traces.size(), 32u);
}

TEST (GraphGeometry, DelayTapsAndFeedback)
{
    EXPECT_EQ (pcmGraph::geometry (stateOf (Kind::delayTaps, 0.0)).traces.size(), 12u);

    const auto wide = barPositions (pcmGraph::geometry (stateOf (Kind::delayTaps, 1.0)));
    // The taps are 0.215 apart, from 0.035 up to 0.895. A sixth would land at 1.11, outside the
    // square.
    const float expected[] = { 0.035f, 0.25f, 0.465f, 0.68f, 0.895f };
    ASSERT_EQ (wide.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR (wide[i], expected[i], 1e-6f);

    // More feedback keeps later taps taller.
    const auto low = pcmGraph::geometry (stateOf (Kind::feedback, 0.0));
    const auto high = pcmGraph::geometry (stateOf (Kind::feedback, 1.0));
    // Feedback must not change the number of traces, otherwise index 3 would compare two different
    // taps.
    ASSERT_EQ (low.traces.size(), high.traces.size());
    EXPECT_LT (low.traces[3].points[1].y, high.traces[3].points[1].y);
}

TEST (GraphGeometry, BandPassIgnoresTheValue)
{
    const auto a = pcmGraph::geometry (stateOf (Kind::bandPass, 0.0));
    // Centre and bandwidth are left at their defaults in both states, so the value is the one
    // difference, and it must not show.
    const auto b = pcmGraph::geometry (stateOf (Kind::bandPass, 0.9));
    ASSERT_EQ (a.traces.size(), 1u);
    for (size_t i = 0; i < a.traces[0].points.size(); ++i)
        EXPECT_EQ (a.traces[0].points[i].y, b.traces[0].points[i].y);
    EXPECT_GT (a.traces[0].points[256].y, a.traces[0].points[0].y) << "peak at the centre";

    const auto n = pcmGraph::geometry (stateOf (Kind::notch, 0.0));
    EXPECT_LT (n.traces[0].points[256].y, n.traces[0].points[0].y) << "dip at the centre";
}

TEST (GraphGeometry, WidthIsFlatAtTheEndsAndMiddle)
{
    for (double v : { 0.0, 0.5, 1.0 })
    {
        const auto g = pcmGraph::geometry (stateOf (Kind::width, v));
        ASSERT_EQ (g.traces.size(), 3u);
        for (const auto& t : g.traces)
            for (const auto& p : t.points)
                EXPECT_NEAR (p.y, 0.5f, 1e-6f) << v;
    }
}

TEST (GraphGeometry, PulseWidthIsLimited)
{
    // Returns a copy of the points because the geometry is a temporary. The wave is the last
    // trace, hence back().
    auto pulse = [] (double width)
    {
        auto s = stateOf (Kind::lfo, 0.0);
        s.waveform = pcmGraph::Waveform::pulse;
        s.pulseWidth = width;
        return pcmGraph::geometry (s).traces.back().points;
    };

    const auto narrowest = pulse (0.01);
    const auto zero = pulse (0.0);
    const auto widest = pulse (0.99);
    const auto one = pulse (1.0);
    for (size_t i = 0; i < zero.size(); ++i)
    {
        // Widths beyond the limits give exactly the same points as 0.01 and 0.99, so 0 and 1 still
        // draw a pulse and not a flat line.
        EXPECT_EQ (zero[i].y, narrowest[i].y);
        EXPECT_EQ (one[i].y, widest[i].y);
    }
    EXPECT_GT (zero[0].y, 0.5f) << "even the narrowest pulse starts high";
}

TEST (GraphGeometry, LfoAmplitudeAndCycles)
{
    auto s = stateOf (Kind::lfo, 0.0);
    s.rate = 0.0; // 0.75 cycles
    s.depth = 1.0;
    // Kept in a variable because sine refers to points inside it.
    const auto sineGeometry = pcmGraph::geometry (s);
    const auto& sine = sineGeometry.traces.back().points;
    // Point 40 comes to about 0.723. The full swing, 0.485 * 1.28 = 0.62 above the centre, would
    // leave the square and be clamped, so a point near the crest would not fit this formula.
    EXPECT_NEAR (sine[40].y, 0.5 + 0.485 * std::sin (2.0 * M_PI * 0.75 * 40 / 512.0) * 1.28, 1e-5);

    s.off = true;
    const auto flat = pcmGraph::geometry (s);
    for (const auto& p : flat.traces.back().points)
        EXPECT_FLOAT_EQ (p.y, 0.5f);

    // A random wave holds one value per cycle.
    auto r = stateOf (Kind::lfo, 0.0);
    r.waveform = pcmGraph::Waveform::random;
    r.rate = 1.0;  // 5.5 cycles
    r.depth = 0.5; // no level reaches the clamp
    std::set<float> levels;
    const auto random = pcmGraph::geometry (r);
    for (const auto& p : random.traces.back().points)
        levels.insert (p.y);
    // 5.5 cycles begin six times, the last one cut in half, so there are six levels. The set
    // compares floats exactly, which means a level must not drift within its cycle.
    EXPECT_EQ (levels.size(), 6u);
}

TEST (GraphGeometry, RoomBoxGrowsWithSize)
{
    const auto small = pcmGraph::geometry (stateOf (Kind::roomSize, 0.0));
    const auto large = pcmGraph::geometry (stateOf (Kind::roomSize, 1.0));
    ASSERT_EQ (small.traces.size(), 10u);
    EXPECT_FLOAT_EQ (small.traces[0].alpha, 1.0f);
    EXPECT_FLOAT_EQ (small.traces[4].alpha, 0.4f);
    // The difference is signed, so the first trace must also run from left to right.
    auto frontWidth = [] (const pcmGraph::Geometry& g) { return g.traces[0].points[1].x - g.traces[0].points[0].x; };
    EXPECT_NEAR (frontWidth (small), 0.2f, 1e-6f);
    EXPECT_NEAR (frontWidth (large), 0.92f, 1e-6f);
}

TEST (GraphGeometry, UnknownKindIsEmpty)
{
    // 28 is the first number past the last kind. Such kinds get no traces or ticks but still the
    // words MIN and MAX, unlike a default Geometry, whose words are empty.
    for (int kind : { -1, 28, 1000 })
    {
        const auto g = pcmGraph::geometry (stateOf (kind, 0.5));
        EXPECT_TRUE (g.traces.empty());
        EXPECT_TRUE (g.ticks.empty());
        EXPECT_EQ (g.leftWord, "MIN");
        EXPECT_EQ (g.rightWord, "MAX");
    }

    const pcmGraph::Geometry empty;
    EXPECT_TRUE (empty.leftWord.empty() && empty.rightWord.empty());
}

// Compares with exact equality: a picture that drew on state kept from an earlier call would fail
// here.
TEST (GraphGeometry, SameStateSamePicture)
{
    auto s = stateOf (Kind::design, 0.42);
    const auto a = pcmGraph::geometry (s);
    const auto b = pcmGraph::geometry (s);
    ASSERT_EQ (a.traces.size(), b.traces.size());
    for (size_t t = 0; t < a.traces.size(); ++t)
        for (size_t i = 0; i < a.traces[t].points.size(); ++i)
            EXPECT_EQ (a.traces[t].points[i].y, b.traces[t].points[i].y);
}

} // namespace
