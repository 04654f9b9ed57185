#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

// Synthetic mouse events for driving widgets without a pointer.
namespace windowTest
{
inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p (x, y);
    return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), p,
                             juce::Time::getCurrentTime(), 1, false);
}

inline juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}
// Xvfb without a window manager lacks the window-manager atoms that JUCE looks up "if they exist"
// and then hands to the server as 0, which ends the process. Interning them once (on a connection
// kept open, so the server keeps them) lets tests put real windows and menus on the desktop.
inline void prepareDesktop()
{
    static const bool done = []
    {
        void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;
        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        using Flush = int (*) (void*);
        auto openDisplay = (OpenDisplay) dlsym (x11, "XOpenDisplay");
        auto internAtom = (InternAtom) dlsym (x11, "XInternAtom");
        auto flush = (Flush) dlsym (x11, "XFlush");
        if (openDisplay == nullptr || internAtom == nullptr || flush == nullptr)
            return false;
        // Held in a static, so the leak checker sees the open connection as reachable.
        static void* display = openDisplay (nullptr);
        if (display == nullptr)
            return false;
        for (auto* name : { "WM_PROTOCOLS",
                            "WM_TAKE_FOCUS",
                            "WM_DELETE_WINDOW",
                            "_NET_WM_PING",
                            "WM_CHANGE_STATE",
                            "WM_STATE",
                            "_NET_WM_WINDOW_TYPE",
                            "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_STATE_FULLSCREEN",
                            "_NET_FRAME_EXTENTS",
                            "_NET_WORKAREA",
                            "_MOTIF_WM_HINTS",
                            "_NET_WM_ALLOWED_ACTIONS",
                            "_NET_WM_WINDOW_TYPE_COMBO",
                            "_NET_WM_WINDOW_TYPE_NORMAL",
                            "_NET_WM_ACTION_MOVE",
                            "_NET_WM_ACTION_RESIZE",
                            "_NET_WM_ACTION_CLOSE",
                            "_NET_WM_ACTION_MINIMIZE",
                            "_NET_WM_ACTION_MAXIMIZE_HORZ",
                            "_NET_WM_ACTION_MAXIMIZE_VERT",
                            "_NET_WM_STATE_SKIP_TASKBAR",
                            "_NET_WM_STATE_ABOVE",
                            "_NET_WM_PID",
                            "_NET_WM_ICON",
                            "_NET_WM_NAME",
                            "UTF8_STRING",
                            "_NET_ACTIVE_WINDOW" })
            internAtom (display, name, 0);
        flush (display);
        return true; // the connection stays open for the life of the test process
    }();
    juce::ignoreUnused (done);
}
} // namespace windowTest
