/*
 * Drives the graph component by hand: the fixture shows pictures, steps a manual clock, calls
 * timerCallback itself and reads the pixels of an image. show redraws in place when key and row
 * kind are unchanged; otherwise it keeps the old picture as a snapshot and fades to the new one
 * over 200 ms. The clock has to be advanced before timerCallback, because the blend follows from
 * the elapsed time. Header and footer text is located by comparing the full paint with the plot
 * alone.
 */
#include <gtest/gtest.h>

#include "editor/ui/GraphRows.h"
#include "graph/ui/PCMParameterGraph.h"

using namespace zelvano;

namespace
{
using pcmGraph::Kind;

pcmGraph::State stateOf (int kind, double value)
{
    pcmGraph::State s;
    s.kind = kind;
    s.value = value;
    return s;
}

// A view at the editor's size, timed by a hand-stepped clock.
struct GraphView : ::testing::Test
{
    // Must stay ahead of view: members are built in this order and destroyed in reverse, so the
    // clock outlives the view that reads it. The start at 5000 would expose a fade that counts
    // from zero instead of from its own start.
    pcmIo::ManualClock clock{ 5000.0 };
    PCMParameterGraph view{ clock };

    GraphView() { view.setSize (664, 119); }

    // The image starts transparent, so alpha above 0 marks what the view drew. With plotOnly the
    // header and footer are left out, but a running fade is still included.
    juce::Image render (bool plotOnly = false)
    {
        juce::Image img (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (img);
        if (plotOnly)
            view.drawBlend (g);
        else
            view.paint (g);
        return img;
    }

    static bool isBlank (const juce::Image& img)
    {
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (img.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
};

TEST_F (GraphView, FirstPictureAppearsWithoutFade)
{
    view.show (stateOf (Kind::decay, 0.3), "Mid RT", "2.0 sec", 261);
    // Blend 1 draws the new picture in full. With no earlier picture there is nothing to fade
    // from, so no snapshot or timer is needed.
    EXPECT_EQ (view.getBlend(), 1.0f);
    EXPECT_FALSE (view.hasSnapshot());
    EXPECT_FALSE (view.isTimerRunning());
    EXPECT_EQ (view.getKey(), 261);
}

TEST_F (GraphView, FadeSteppedByTheClock)
{
    view.show (stateOf (Kind::decay, 0.3), "Mid RT", "2.0 sec", 261);
    view.show (stateOf (Kind::level, 0.8), "Level", "-6 dB", 300);

    EXPECT_EQ (view.getBlend(), 0.0f) << "start";
    EXPECT_TRUE (view.hasSnapshot());
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getKey(), 300);
    EXPECT_EQ (view.getValueText(), "-6 dB") << "header changes at once";

    clock.advance (50.0);
    view.timerCallback();
    // t = 50 / 200 = 0.25, and t * t * (3 - 2 * t) = 0.0625 * 2.5 = 0.15625.
    EXPECT_NEAR (view.getBlend(), 0.15625f, 1e-6f) << "smoothstep at a quarter";

    clock.advance (50.0);
    view.timerCallback();
    EXPECT_NEAR (view.getBlend(), 0.5f, 1e-6f) << "midway";
    EXPECT_TRUE (view.isTimerRunning());

    // This makes 199 ms in total, where the smoothstep is about 0.99993, so the snapshot is still
    // needed.
    clock.advance (99.0);
    view.timerCallback();
    EXPECT_LT (view.getBlend(), 1.0f);
    EXPECT_TRUE (view.hasSnapshot());

    clock.advance (1.0);
    view.timerCallback();
    EXPECT_EQ (view.getBlend(), 1.0f) << "done at 200 ms";
    EXPECT_FALSE (view.hasSnapshot());
    EXPECT_FALSE (view.isTimerRunning());
}

TEST_F (GraphView, NewTargetMidFadeRestartsFromTheHalfFadedPicture)
{
    view.show (stateOf (Kind::decay, 0.3), "Mid RT", "2.0 sec", 261);
    view.show (stateOf (Kind::level, 0.8), "Level", "-6 dB", 300);
    clock.advance (100.0);
    view.timerCallback();
    ASSERT_NEAR (view.getBlend(), 0.5f, 1e-6f);

    const auto halfway = render (true);
    view.show (stateOf (Kind::pan, 0.5), "Pan", "C", 301);
    EXPECT_EQ (view.getBlend(), 0.0f);
    EXPECT_TRUE (view.isTimerRunning());

    // At blend 0 only the snapshot is drawn: it is the half-faded picture.
    const auto snapshot = render (true);
    // An alpha difference of up to 2 leaves room for rounding when the blend is stored and drawn
    // again. Fewer than 50 of the 79016 pixels may differ by more.
    int differing = 0;
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            if (std::abs (snapshot.getPixelAt (x, y).getAlpha() - halfway.getPixelAt (x, y).getAlpha()) > 2)
                ++differing;
    EXPECT_LT (differing, 50);

    // The first fade began at 5000, the second at 5100. At 5200 a fade still timed from the first
    // start would have reached 1.
    clock.advance (100.0);
    view.timerCallback();
    EXPECT_NEAR (view.getBlend(), 0.5f, 1e-6f) << "the new fade counts from its own start";
    clock.advance (100.0);
    view.timerCallback();
    EXPECT_EQ (view.getBlend(), 1.0f);
}

TEST_F (GraphView, SameRowRedrawsWithoutFade)
{
    view.show (stateOf (Kind::level, 0.2), "Level", "-60 dB", 300);
    // Key and row kind are unchanged, so this is a new value of the row on display and not a new
    // row.
    view.show (stateOf (Kind::level, 0.9), "Level", "-8 dB", 300);
    EXPECT_FALSE (view.hasSnapshot());
    EXPECT_EQ (view.getBlend(), 1.0f);
    EXPECT_EQ (view.getValueText(), "-8 dB");
    EXPECT_EQ (view.getGeometry().traces[30].alpha, 1.0f) << "the new value is drawn";
}

TEST_F (GraphView, ControlAndKeywordWithTheSameKeyAreDifferentRows)
{
    view.show (stateOf (Kind::plain, 0.1), "Control 1", "10", 0, zelvano::kindCustomControl);
    // Both rows have key 0, so the view must compare the last argument too, or this would pass for
    // a change of value.
    view.show (stateOf (Kind::selector, 0.2), "KeyWord 1", "Hall", 0, zelvano::kindKeyword);
    EXPECT_TRUE (view.hasSnapshot()) << "another row fades in";
    EXPECT_EQ (view.getBlend(), 0.0f);
}

TEST_F (GraphView, ResizeEndsTheFade)
{
    view.show (stateOf (Kind::decay, 0.3), "Mid RT", "2.0 sec", 261);
    view.show (stateOf (Kind::level, 0.8), "Level", "-6 dB", 300);
    // The snapshot was made for a width of 664 and does not fit 500, so the view goes straight to
    // the finished new picture.
    view.setSize (500, 119);
    EXPECT_EQ (view.getBlend(), 1.0f);
    EXPECT_FALSE (view.hasSnapshot());
    EXPECT_FALSE (view.isTimerRunning());
}

TEST_F (GraphView, ClearDrawsNothingAndNextShowHasNoFade)
{
    view.show (stateOf (Kind::decay, 0.3), "Mid RT", "2.0 sec", 261);
    view.show (stateOf (Kind::level, 0.8), "Level", "-6 dB", 300);
    // Called in mid-fade, so the timer and the snapshot have to go along with the picture.
    // Afterwards even the same key 300 starts from nothing.
    view.clear();
    EXPECT_FALSE (view.isTimerRunning());
    EXPECT_EQ (view.getKey(), -1);
    EXPECT_TRUE (isBlank (render())) << "no header, no footer";

    view.show (stateOf (Kind::level, 0.8), "Level", "-6 dB", 300);
    EXPECT_FALSE (view.hasSnapshot());
    EXPECT_EQ (view.getBlend(), 1.0f);
    EXPECT_FALSE (isBlank (render()));
}

TEST_F (GraphView, EmptyPictureStopsARunningFade)
{
    view.show (stateOf (Kind::decay, 0.3), "Mid RT", "2.0 sec", 261);
    view.show (stateOf (Kind::level, 0.8), "Level", "-6 dB", 300);
    // Kind 99 yields an empty picture. The clock stands still in this test, so the fade begun by
    // the second show cannot run out; show itself has to stop the timer.
    view.show (stateOf (99, 0.0), "Odd", "?", 302);
    view.show (stateOf (Kind::pan, 0.5), "Pan", "C", 303); // from an empty picture: no fade
    EXPECT_FALSE (view.isTimerRunning());
    EXPECT_EQ (view.getBlend(), 1.0f);
}

TEST_F (GraphView, PlotAreaAtTheEditorSize)
{
    // Decay at 0 falls to the floor at once, so most of the plot shows only the grid.
    view.show (stateOf (Kind::decay, 0.0), "Mid RT", "0.3 sec", 261);
    const auto plot = render (true);

    // The plot spans rows 17 to 103, with the middle line at (17 + 103) / 2 = 60.
    for (int row : { 17, 60, 103 })
        EXPECT_GT (plot.getPixelAt (400, row).getAlpha(), 0) << "grid row " << row;
    for (int row : { 30, 59, 61, 90 })
        EXPECT_EQ (plot.getPixelAt (400, row).getAlpha(), 0) << "between grid rows " << row;

    for (int y = 0; y < plot.getHeight(); ++y)
        for (int x = 0; x < plot.getWidth(); ++x)
            if (plot.getPixelAt (x, y).getAlpha() != 0)
            {
                ASSERT_TRUE (y >= 13 && y <= 107) << "plot pixel outside 17..103 at " << x << ", " << y;
            }
}

TEST_F (GraphView, ShortViewHasNoPlot)
{
    // With the insets seen at a height of 119, 17 above and 16 below, the plot would have to run
    // from row 17 to row 14, so no height is left.
    view.setSize (664, 30);
    view.show (stateOf (Kind::lowPass, 0.5), "High Cut", "1 kHz", 5);
    EXPECT_TRUE (isBlank (render (true)));
    EXPECT_FALSE (isBlank (render())) << "header and footer are still drawn";
}

TEST_F (GraphView, DoesNotTakeTheMouse)
{
    // Both start as true, so a false can only have been written by the call.
    bool self = true, children = true;
    view.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

// What the editor does when a row is clicked: read its page's rows, update, show.
TEST_F (GraphView, PageOfParameterRowsFeedsTheView)
{
    juce::OwnedArray<zelvano::ParamRow> rows;
    const char* names[] = { "Mid RT", "Reverb Level (dB)" };
    for (int i = 0; i < 2; ++i)
    {
        zelvano::ParamDef d;
        d.page = "Time";
        d.name = names[i];
        d.offset = i;
        d.max = 63;
        rows.add (new zelvano::ParamRow())->setDefinition (d, 20, zelvano::modelPCM91, nullptr);
    }

    pcmGraph::Shown shown;
    for (const auto& p : pcmGraph::update (shown, graphRowsOf (rows), 1, true, zelvano::modelPCM91))
        view.show (p);

    // The type was left at its default; 257 = 1 * 256 + 1 follows from type 1 and the second row's
    // offset 1.
    EXPECT_EQ (view.getKey(), 257);
    EXPECT_EQ (view.getTitle(), "Reverb Level");
    EXPECT_EQ (view.getValueText(), rows[1]->getValueText());
    EXPECT_FALSE (view.getGeometry().traces.empty());
}

// Columns where paint draws text over the plot (header or footer), between rows y0 and y1, grouped
// into runs; a gap wider than 6 px starts the next run (word spaces are narrower).
std::vector<juce::Range<int>> textRuns (const juce::Image& painted, const juce::Image& plot, int y0, int y1)
{
    // Both images must come from the same view state, or a difference between the plots would
    // count as text.
    std::vector<juce::Range<int>> runs;
    for (int x = 0; x < painted.getWidth(); ++x)
    {
        bool text = false;
        for (int y = y0; y < y1 && !text; ++y)
            text = painted.getPixelAt (x, y) != plot.getPixelAt (x, y);
        if (!text)
            continue;
        // getEnd is one past the last text column. After a run ending at column 10, text at 17
        // leaves six empty columns and extends it, while text at 18 starts a new run.
        if (!runs.empty() && x - runs.back().getEnd() <= 6)
            runs.back().setEnd (x + 1);
        else
            runs.push_back ({ x, x + 1 });
    }
    return runs;
}

TEST_F (GraphView, FooterLabelsSitAtTheirTicksAndTheEndsArePinned)
{
    view.show (stateOf (Kind::lowPass, 0.5), "High Cut", "1 kHz", 9);
    const auto runs = textRuns (render(), render (true), 119 - 16, 119);
    ASSERT_EQ (runs.size(), 5u) << "20 Hz, 100 Hz, 1 kHz, 10 kHz, 20 kHz";

    EXPECT_LE (runs.front().getStart(), 4) << "first label starts at the left edge";
    EXPECT_GE (runs.back().getEnd(), 664 - 5) << "last label ends at the right edge";
    EXPECT_LE (runs.back().getEnd(), 664 - 2);
    // The others are centred on round(x * (width - 4) + 2).
    const int centres[] = { 156, 376, 595 };
    // Skips the first label, which is pinned to the edge and not centred. For 1 kHz, 0.5663 * 660
    // + 2 = 375.8, rounded to 376.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR ((runs[(size_t) i + 1].getStart() + runs[(size_t) i + 1].getEnd()) / 2.0, centres[i], 2.0)
            << "tick " << i + 1;
}

TEST_F (GraphView, WordsAtTheEndsSwapWhenMirrored)
{
    auto plainState = stateOf (Kind::delayTaps, 0.3);
    view.show (plainState, "Dly L", "360 ms", 1);
    const auto left = textRuns (render(), render (true), 119 - 16, 119);

    auto mirrored = plainState;
    mirrored.mirrored = true;
    view.show (mirrored, "Dly R", "360 ms", 2);
    // The new key started a fade; running it out lets both renders below show a settled picture.
    clock.advance (PCMParameterGraph::fadeMs);
    view.timerCallback();
    const auto right = textRuns (render(), render (true), 119 - 16, 119);

    ASSERT_EQ (left.size(), 2u);
    ASSERT_EQ (right.size(), 2u);
    EXPECT_LE (left.front().getStart(), 2);
    EXPECT_GE (left.back().getEnd(), 664 - 3);
    // "DIRECT" is wider than "TIME": mirrored, the wide word moves to the right end.
    EXPECT_GT (left.front().getLength(), left.back().getLength());
    EXPECT_LT (right.front().getLength(), right.back().getLength());
    // Equal width at either end shows that the narrow word moved without being squeezed.
    EXPECT_EQ (right.front().getLength(), left.back().getLength());
}

TEST_F (GraphView, HeaderTitleLeftOfThreeFifthsValueAtTheRight)
{
    // A title far too long for its area is squeezed and cut inside it.
    const auto longTitle = juce::String::repeatedString ("Reverb Level ", 8);
    view.show (stateOf (Kind::level, 0.5), longTitle, "-42.5 dB", 300);
    // These rows reach into the plot, which begins at row 17; pixels equal in both images are not
    // counted as text.
    const auto runs = textRuns (render(), render (true), 0, 23);
    ASSERT_GE (runs.size(), 2u);
    EXPECT_LE (runs.front().getStart(), 2) << "title from the left edge";
    // The title's area ends at 664 * 3 / 5 = 398; the value is right-aligned to the edge.
    EXPECT_GT (runs.front().getEnd(), 370);
    for (const auto& r : runs)
        EXPECT_TRUE (r.getEnd() <= 398 || r.getStart() >= 398) << r.getStart() << ".." << r.getEnd();
    EXPECT_GE (runs.back().getEnd(), 664 - 3);
    EXPECT_GE (runs.back().getStart(), 398);
}

TEST_F (GraphView, GridColumnsAtTheTicks)
{
    // A low-pass at 0 lies on the floor right of the first quarter: above it only the grid is drawn.
    view.show (stateOf (Kind::lowPass, 0.0), "High Cut", "20 Hz", 9);
    const auto plot = render (true);
    // Row 80 lies between the grid rows 60 and 103, so a lit pixel there belongs to a vertical
    // line.
    for (int column : { 156, 376, 595 })
    {
        EXPECT_GT (plot.getPixelAt (column, 80).getAlpha(), 0) << "tick column " << column;
        EXPECT_EQ (plot.getPixelAt (column - 3, 80).getAlpha(), 0) << "beside tick column " << column;
        EXPECT_EQ (plot.getPixelAt (column + 3, 80).getAlpha(), 0) << "beside tick column " << column;
    }
}

// The painted fade: the snapshot is drawn at 1 - blend and the new plot at blend, blend being the
// smoothstep of the time since the change; from 200 ms on only the new plot is left.
TEST_F (GraphView, PaintedFadeFollowsTheSmoothstep)
{
    const auto bar = stateOf (Kind::plain, 0.5);         // a value bar in the middle
    const auto highPass = stateOf (Kind::highPass, 1.0); // only its right end leaves the floor
    const auto lowPass = stateOf (Kind::lowPass, 1.0);   // fills nearly the whole plot
    const double times[] = { 0.0, 25.0, 50.0, 100.0, 150.0, 199.0, 200.0, 260.0 };

    struct Case
    {
        const char* what;
        pcmGraph::State from, to;
        juce::Point<int> pixel; // lit by one of the two pictures only
        bool fadingIn;          // the pixel belongs to the new picture
    };
    const Case cases[] = {
        { "old bar fades out", bar, highPass, { 332, 30 }, false },
        { "new fill fades in", highPass, lowPass, { 200, 40 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        view.clear();
        view.show (c.fadingIn ? c.to : c.from, "Full", "", 1);
        // Measures the pixel in the settled picture, so the expected values need no knowledge of
        // colours. The clear before each show keeps a fade out of the measurement.
        const int full = render (true).getPixelAt (c.pixel.x, c.pixel.y).getAlpha();
        view.clear();
        view.show (c.fadingIn ? c.from : c.to, "Other", "", 1);
        ASSERT_EQ (render (true).getPixelAt (c.pixel.x, c.pixel.y).getAlpha(), 0) << "the other picture keeps off";
        // With a tolerance of 2.5, a faint pixel would match almost any blend.
        ASSERT_GT (full, 40);

        view.clear();
        view.show (c.from, "From", "", 1);
        view.show (c.to, "To", "", 2);
        double elapsed = 0.0;
        for (double ms : times)
        {
            SCOPED_TRACE (ms);
            // The times count from the change, but advance takes a step, so only the difference is
            // added.
            clock.advance (ms - elapsed);
            elapsed = ms;
            view.timerCallback();
            const double t = juce::jmin (1.0, ms / PCMParameterGraph::fadeMs);
            const double b = t * t * (3.0 - 2.0 * t);
            // At 150 ms, t = 0.75 and b = 0.84375: a pixel with full alpha 200 should read about
            // 169 when fading in and 31 when fading out.
            const double expected = full * (c.fadingIn ? b : 1.0 - b);
            EXPECT_NEAR (render (true).getPixelAt (c.pixel.x, c.pixel.y).getAlpha(), expected, 2.5);
            EXPECT_EQ (view.isTimerRunning(), ms < PCMParameterGraph::fadeMs);
            EXPECT_EQ (view.hasSnapshot(), ms < PCMParameterGraph::fadeMs);
        }
    }
}

// Renders one picture per kind on the editor's panel colour into a contact sheet, and one
// view at its editor size, for a look by eye (/tmp/zelvano-graph-*.png).
TEST_F (GraphView, RendersIntoAnImage)
{
    // The 4 * 7 cells hold kinds 0 to 27; kind 27 goes to column 3, row 6, drawn at 998, 716. The
    // view is 4 px smaller than its cell, which leaves a 2 px margin.
    const int cols = 4, rows = 7, w = 332, h = 119;
    juce::Image sheet (juce::Image::ARGB, cols * w, rows * h, true);
    juce::Graphics sg (sheet);
    sg.fillAll (juce::Colour (0xff09090b));

    view.setSize (w - 4, h - 4);
    for (int kind = 0; kind < 28; ++kind)
    {
        auto s = stateOf (kind, 0.62);
        s.rate = 0.4;
        s.waveform = pcmGraph::Waveform::triangle;
        s.mirrored = kind == Kind::delayTaps;
        view.show (s, "Kind " + juce::String (kind), juce::String (0.62, 2), kind);
        // Each kind has its own key and would fade in over the one before; ending the fade keeps
        // the previous kind out of the cell.
        clock.advance (PCMParameterGraph::fadeMs);
        view.timerCallback();
        ASSERT_FALSE (view.hasSnapshot());
        auto img = render();
        // Samples every second pixel in both directions, 164 * 58 = 9512 points.
        int lit = 0;
        for (int y = 0; y < img.getHeight(); y += 2)
            for (int x = 0; x < img.getWidth(); x += 2)
                lit += img.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (lit, 50) << "kind " << kind << " draws something";
        sg.drawImageAt (img, (kind % cols) * w + 2, (kind / cols) * h + 2);
    }

    view.setSize (664, 119);
    view.show (stateOf (Kind::lowPass, 0.93), "High Cut", "12.5 kHz", 9);
    clock.advance (PCMParameterGraph::fadeMs);
    view.timerCallback();
    const auto single = render();

    juce::PNGImageFormat png;
    for (auto [name, image] : { std::pair{ "sheet", sheet }, std::pair{ "view", single } })
    {
        juce::File out = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (juce::String ("zelvano-graph-") + name + ".png");
        // FileOutputStream appends to an existing file, so a PNG left from an earlier run has to
        // go first.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        ASSERT_TRUE (stream.openedOk());
        // The rendered view has a transparent background, so the panel colour is laid under it
        // before saving.
        juce::Image onPanel (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (onPanel);
        g.fillAll (juce::Colour (0xff09090b));
        g.drawImageAt (image, 0, 0);
        EXPECT_TRUE (png.writeImageToStream (onPanel, stream));
    }
}

} // namespace
