#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvano::windowProportion
{
// Where the editor goes inside a window area: the whole area when its proportion is within a pixel of
// designWidth:designHeight, else the largest rectangle of that proportion, centred. A window manager
// may hand out any size (maximising ignores the aspect hint), and the editor is scaled, never stretched.
inline juce::Rectangle<int> contentBounds (juce::Rectangle<int> area, int designWidth, int designHeight)
{
    if (area.isEmpty() || designWidth <= 0 || designHeight <= 0)
        return area;
    const double ratio = (double) designWidth / designHeight;
    const int heightForWidth = juce::roundToInt (area.getWidth() / ratio);
    if (std::abs (heightForWidth - area.getHeight()) <= 1)
        return area;
    const int width = juce::jmin (area.getWidth(), juce::roundToInt (area.getHeight() * ratio));
    const int height = juce::jmin (area.getHeight(), juce::roundToInt (width / ratio));
    return juce::Rectangle<int> (width, height).withCentre (area.getCentre());
}

// The window's size differs from the proportion by more than a pixel.
inline bool isOffProportion (int width, int height, int designWidth, int designHeight)
{
    const auto area = juce::Rectangle<int> (width, height);
    return contentBounds (area, designWidth, designHeight) != area;
}
} // namespace zelvano::windowProportion
