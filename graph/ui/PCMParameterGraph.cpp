/*
 * Draws one row's curves with a header and footer, and cross-fades the plot when a different row
 * is shown. show turns a state into geometry and, for a new row, first renders the current plot
 * into an image; timerCallback then raises blend from 0 to 1 while drawBlend paints that image
 * fading out under the new curves. Geometry, previousImage and blend are therefore one shared
 * state: the snapshot must be taken before the geometry is replaced. paint adds the texts outside
 * drawBlend, so title, value and footer switch at once while the plot fades.
 */
#include "graph/ui/PCMParameterGraph.h"

#include <cmath>

namespace zelvano
{

namespace
{
const juce::Colour curveColour (0xff26d8ff);
const juce::Colour titleColour (0xff91bac4);
const juce::Colour footerColour (0xff547e89);

constexpr int headerRows = 17; // plot starts below the header text
// Used twice: drawBlend keeps this height free below the plot and paint puts the footer labels in
// it.
constexpr int footerRows = 16;
// paint repeats this margin as plain numbers (2 and width - 4) when it places tick labels, so a
// change here must be made there too or labels drift from their grid lines.
constexpr int sideMargin = 2;
} // namespace

// The clock is kept by reference and must outlive the component.
PCMParameterGraph::PCMParameterGraph (pcmIo::Clock& c) : clock (c)
{
    setInterceptsMouseClicks (false, false);
}

PCMParameterGraph::~PCMParameterGraph()
{
    stopTimer();
}

void PCMParameterGraph::show (const pcmGraph::State& state, const juce::String& newTitle,
                              const juce::String& newValueText, int newKey, int newRowKind)
{
    auto next = pcmGraph::geometry (state);
    const bool sameRow = newKey == key && newRowKind == rowKind;

    // A value edit on the row already shown swaps the contents only. previousImage, blend and the
    // timer are left alone, so a fade that is still running carries on instead of restarting with
    // every edit.
    if (sameRow && !geometry.traces.empty())
    {
        geometry = std::move (next);
        title = newTitle;
        valueText = newValueText;
        repaint();
        return;
    }

    // A fade needs a plot to fade from and an image needs a positive size. Otherwise, as on the
    // first show or after clear, the new picture appears at full strength.
    if (getWidth() > 0 && getHeight() > 0 && !geometry.traces.empty())
    {
        // The snapshot is what the plot shows right now, a half-done fade included.
        juce::Image snapshot (juce::Image::ARGB, getWidth(), getHeight(), true);
        {
            juce::Graphics sg (snapshot);
            // Still draws the old geometry at the old blend, so this has to run before either is
            // changed below. At blend 0 the snapshot is then painted at full opacity, which keeps
            // an interrupted fade from jumping.
            drawBlend (sg);
        }
        previousImage = snapshot;
        blend = 0.0f;
        fadeStartMs = clock.nowMs();
        // The timer only triggers redraws; progress is read from the clock, so late ticks make the
        // fade coarser but not longer.
        startTimerHz (60);
    }
    else
    {
        previousImage = {};
        blend = 1.0f;
        stopTimer();
    }

    geometry = std::move (next);
    title = newTitle;
    valueText = newValueText;
    key = newKey;
    rowKind = newRowKind;
    repaint();
}

void PCMParameterGraph::show (const pcmGraph::Picture& p)
{
    show (p.state, p.title, p.valueText, p.key, p.rowKind);
}

// Empty traces make paint return early and also send the next show down its branch without a fade,
// even if it brings the same key again.
void PCMParameterGraph::clear()
{
    stopTimer();
    geometry = {};
    previousImage = {};
    title.clear();
    valueText.clear();
    key = -1;
    rowKind = 0;
    blend = 1.0f;
    repaint();
}

void PCMParameterGraph::timerCallback()
{
    const double t = juce::jlimit (0.0, 1.0, (clock.nowMs() - fadeStartMs) / fadeMs);
    // Smoothstep easing, slow at both ends: 50 ms into the 200 ms fade t is 0.25 and blend 0.156;
    // at 100 ms both are 0.5.
    blend = static_cast<float> (t * t * (3.0 - 2.0 * t));

    if (t >= 1.0)
    {
        previousImage = {};
        stopTimer();
    }

    // Only the repaint is skipped while hidden; blend keeps advancing, so the fade still ends and
    // the timer stops.
    if (isShowing())
        repaint();
}

// The snapshot has the old size and would not line up with the new plot area, so a running fade
// ends here with the new curves at full strength.
void PCMParameterGraph::resized()
{
    previousImage = {};
    blend = 1.0f;
    stopTimer();
}

void PCMParameterGraph::drawBlend (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds();

    if (previousImage.isValid() && blend < 1.0f)
    {
        // Restores the graphics state, so the snapshot's opacity does not carry over to the grid
        // and curves.
        juce::Graphics::ScopedSaveState save (g);
        g.setOpacity (1.0f - blend);
        g.drawImageAt (previousImage, 0, 0);
    }

    const float left = static_cast<float> (bounds.getX() + sideMargin);
    const float top = static_cast<float> (bounds.getY() + headerRows);
    const float plotWidth = static_cast<float> (juce::jmax (0, bounds.getWidth() - 2 * sideMargin));
    const int belowHeader = juce::jmax (0, bounds.getHeight() - headerRows);
    // At a height of 100 the plot runs from y 17 to y 84, 67 pixels high. The clamps keep tiny
    // sizes from going negative, and the check below then draws nothing.
    const float plotHeight = static_cast<float> (juce::jmax (0, belowHeader - footerRows));

    if (plotWidth <= 0.0f || plotHeight <= 0.0f)
        return;

    const float bottom = top + plotHeight;
    // Points are fractions of the plot with y pointing up, so y 0 lands on bottom and y 1 on top.
    auto toScreen = [&] (const pcmGraph::Point& p)
    { return juce::Point<float> (left + p.x * plotWidth, bottom - p.y * plotHeight); };

    g.setColour (curveColour.withAlpha (blend * 0.065f));
    for (float row : { bottom, bottom - plotHeight / 2.0f, bottom - plotHeight })
        g.drawHorizontalLine (juce::roundToInt (row), left, left + plotWidth);
    for (const auto& tick : geometry.ticks)
        g.drawVerticalLine (juce::roundToInt (left + tick.x * plotWidth), top, bottom);

    for (const auto& trace : geometry.traces)
    {
        if (trace.points.empty())
            continue;

        juce::Path line;
        line.startNewSubPath (toScreen (trace.points.front()));
        for (size_t i = 1; i < trace.points.size(); ++i)
            line.lineTo (toScreen (trace.points[i]));

        const float a = trace.alpha * blend;

        if (trace.fill)
        {
            // The fill closes a copy of the curve down to the baseline. The curve itself stays
            // open, so the strokes below do not outline the sides and bottom.
            auto area = line;
            const auto first = toScreen (trace.points.front());
            const auto last = toScreen (trace.points.back());
            area.lineTo (last.x, bottom);
            area.lineTo (first.x, bottom);
            area.closeSubPath();

            const float midX = left + plotWidth / 2.0f;
            g.setGradientFill (juce::ColourGradient (curveColour.withAlpha (a * 0.34f), midX, top,
                                                     curveColour.withAlpha (0.0f), midX, bottom, false));
            g.fillPath (area);
        }

        // Two wide faint strokes make the glow, the thin one the line.
        g.setColour (curveColour.withAlpha (a * 0.045f));
        g.strokePath (line, juce::PathStrokeType (7.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour (curveColour.withAlpha (a * 0.14f));
        g.strokePath (line, juce::PathStrokeType (3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.setColour (curveColour.withAlpha (a * 0.9f));
        g.strokePath (line, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void PCMParameterGraph::paint (juce::Graphics& g)
{
    if (geometry.traces.empty())
        return;

    drawBlend (g);

    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    const int headerHeight = juce::jmin (h, 23);
    // The title takes three fifths and the value the rest: 120 and 80 pixels at a width of 200.
    // Text too long for its box is squeezed first, down to the last argument's horizontal scale.
    const int titleWidth = juce::jmin (w, getWidth() * 3 / 5);

    g.setColour (titleColour);
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawFittedText (title.toUpperCase(), x, y, titleWidth, headerHeight, juce::Justification::centredLeft, 1, 0.7f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawFittedText (valueText, x + titleWidth, y, w - titleWidth, headerHeight, juce::Justification::centredRight, 1,
                      0.55f);

    const int footerHeight = juce::jmin (h, footerRows);
    const int footerTop = y + h - footerHeight;
    g.setColour (footerColour);
    g.setFont (juce::Font (9.0f, juce::Font::plain));

    const auto& ticks = geometry.ticks;

    if (!ticks.empty())
    {
        // The first and last labels are pinned to the plot's edges whatever their x.
        const int width = getWidth();
        g.drawText (ticks.front().label, 2, footerTop, 42, footerHeight, juce::Justification::centredLeft, true);

        for (size_t i = 1; i < ticks.size(); ++i)
        {
            // Inner labels are centred on their grid line in a 50 pixel box: at width 200 a tick
            // at x 0.5 sits at 100, so the box starts at 75. A single tick is drawn by the call
            // above alone and never gets here.
            if (i + 1 == ticks.size())
                g.drawText (ticks[i].label, width - 44, footerTop, 42, footerHeight, juce::Justification::centredRight,
                            true);
            else
                g.drawText (ticks[i].label, juce::roundToInt (ticks[i].x * (float) (width - 4) + 2.0f) - 25, footerTop,
                            50, footerHeight, juce::Justification::centred, true);
        }
    }
    else
    {
        g.drawText (juce::String (geometry.leftWord), x, footerTop, w, footerHeight, juce::Justification::centredLeft,
                    true);
        g.drawText (juce::String (geometry.rightWord), x, footerTop, w, footerHeight, juce::Justification::centredRight,
                    true);
    }
}

} // namespace zelvano
