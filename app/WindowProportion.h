#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvano::windowProportion
{
// The editor's scale stays within these, whatever size the window is given.
constexpr double minimumScale = 0.5;
constexpr double maximumScale = 2.0;

// Where the editor goes inside a window area: the whole area when its proportion is within a pixel of
// designWidth:designHeight, else the largest rectangle of that proportion, centred. A window manager
// may hand out any size (maximising ignores the aspect hint), and the editor is scaled, never stretched.
// Beyond the scale limits the editor keeps the limit's size: centred in a larger area, at the top left
// of a smaller one (its first controls stay in view).
inline juce::Rectangle<int> contentBounds (juce::Rectangle<int> area, int designWidth, int designHeight)
{
    if (area.isEmpty() || designWidth <= 0 || designHeight <= 0)
        return area;
    const double ratio = (double) designWidth / designHeight;
    juce::Rectangle<int> fitted = area;
    const int heightForWidth = juce::roundToInt (area.getWidth() / ratio);
    if (std::abs (heightForWidth - area.getHeight()) > 1)
    {
        const int width = juce::jmin (area.getWidth(), juce::roundToInt (area.getHeight() * ratio));
        const int height = juce::jmin (area.getHeight(), juce::roundToInt (width / ratio));
        fitted = juce::Rectangle<int> (width, height).withCentre (area.getCentre());
    }

    const int largestWidth = juce::roundToInt (designWidth * maximumScale);
    const int largestHeight = juce::roundToInt (designHeight * maximumScale);
    const int smallestWidth = juce::roundToInt (designWidth * minimumScale);
    const int smallestHeight = juce::roundToInt (designHeight * minimumScale);
    juce::Rectangle<int> size;
    if (fitted.getWidth() > largestWidth || fitted.getHeight() > largestHeight)
        size = { largestWidth, largestHeight };
    else if (fitted.getWidth() < smallestWidth || fitted.getHeight() < smallestHeight)
        size = { smallestWidth, smallestHeight };
    else
        return fitted;
    return size.withPosition (area.getX() + juce::jmax (0, (area.getWidth() - size.getWidth()) / 2),
                              area.getY() + juce::jmax (0, (area.getHeight() - size.getHeight()) / 2));
}

// The editor does not fill a window of that size: off the proportion by more than a pixel, or beyond
// the scale limits.
inline bool isOffProportion (int width, int height, int designWidth, int designHeight)
{
    const auto area = juce::Rectangle<int> (width, height);
    return contentBounds (area, designWidth, designHeight) != area;
}
} // namespace zelvano::windowProportion
