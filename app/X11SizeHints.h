#pragma once

#include <memory>

namespace zelvano
{

// Keeps a top-level X11 window's WM_NORMAL_HINTS (minimum, maximum, fixed aspect, zero base size) at
// what the window asks for. JUCE 7.0.5 writes that property itself after mapping and on moves and
// resizes (limits less the frame, no aspect, often only the position and size): its writes to a
// watched window carry the limits (its symbol table's entry is routed through us), and a write by
// any other client is answered with ours through a display connection of our own. Message thread only.
class X11SizeHints final
{
public:
    struct Limits
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0; // physical pixels, frame excluded
        int aspectWidth = 0, aspectHeight = 0;                        // 0: no fixed aspect
        bool operator== (const Limits& o) const
        {
            return minWidth == o.minWidth && minHeight == o.minHeight && maxWidth == o.maxWidth
                   && maxHeight == o.maxHeight && aspectWidth == o.aspectWidth && aspectHeight == o.aspectHeight;
        }
    };

    X11SizeHints();
    ~X11SizeHints();

    // -1 without a display (then nothing else does anything).
    int connectionFd() const;

    // Watches that window (0: none) and writes the limits now.
    void watch (unsigned long window, const Limits& limits);

    // Reads the events of the connection and writes the limits again where another client replaced them.
    void processEvents();

    // The window manager has the window maximised (both ways) or full screen.
    bool isMaximised() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace zelvano
