#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "graph/CurveGeometry.h"
#include "graph/ParameterGraph.h"
#include "protocol/Clock.h"

namespace zelvano
{

// The strip above the parameter rows: title and value text, the curves of the chosen parameter, and the
// axis ticks or words. A change to another row cross-fades the plot over 200 ms. Message thread only.
// Never takes the mouse.
class PCMParameterGraph : public juce::Component, public juce::Timer
{
public:
    // clock times the fade (milliseconds); tests hand in a manual clock and call timerCallback themselves.
    explicit PCMParameterGraph (pcmIo::Clock& clock);
    ~PCMParameterGraph() override;

    // Shows a picture. The same row (key and rowKind) just redraws; another row fades in.
    // rowKind is the definition kind: a custom control and a keyword slot share key 0 but are different rows.
    void show (const pcmGraph::State& state, const juce::String& title, const juce::String& valueText, int key,
               int rowKind = 0);
    void show (const pcmGraph::Picture& picture);

    // Empties the view: nothing is drawn until the next show, which then appears without a fade.
    void clear();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Draws the plot area (fading snapshot, grid, curves); used by paint and for the snapshot.
    void drawBlend (juce::Graphics& g) const;

    // For tests and the owner: what is shown and how far the fade is.
    const pcmGraph::Geometry& getGeometry() const noexcept { return geometry; }
    int getKey() const noexcept { return key; }
    float getBlend() const noexcept { return blend; }
    bool hasSnapshot() const noexcept { return previousImage.isValid(); }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getValueText() const noexcept { return valueText; }

    static constexpr double fadeMs = 200.0;

private:
    pcmIo::Clock& clock;

    pcmGraph::Geometry geometry;
    juce::Image previousImage;
    juce::String title;
    juce::String valueText;
    int key = -1;
    int rowKind = 0;
    float blend = 1.0f;
    double fadeStartMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PCMParameterGraph)
};

} // namespace zelvano
