#include "app/X11SizeHints.h"

// JUCE's own switch for its X11 declarations: its symbol table, through which it writes the hints.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace zelvano
{
namespace
{
// The limits go into hints that may carry other fields; the position and size fields stay.
void mergeLimits (XSizeHints& hints, const X11SizeHints::Limits& limits)
{
    hints.flags &= ~(PMinSize | PMaxSize | PBaseSize | PAspect);
    hints.flags |= PMinSize | PMaxSize | PBaseSize;
    hints.min_width = limits.minWidth;
    hints.min_height = limits.minHeight;
    hints.max_width = limits.maxWidth;
    hints.max_height = limits.maxHeight;
    // Without a base size some window managers take the minimum as base and apply the aspect to the rest.
    hints.base_width = 0;
    hints.base_height = 0;
    if (limits.aspectWidth > 0 && limits.aspectHeight > 0)
    {
        hints.flags |= PAspect;
        hints.min_aspect.x = hints.max_aspect.x = limits.aspectWidth;
        hints.min_aspect.y = hints.max_aspect.y = limits.aspectHeight;
    }
}

// JUCE writes WM_NORMAL_HINTS on its own (position and size only) shortly after mapping and at the
// first interactive resize; answering each write from our connection leaves the limits missing until
// the message loop reaches it, and a window manager reading them then sees none. So JUCE's own writes
// to a watched window carry the limits: its symbol table's entry for XSetWMNormalHints is routed
// through here while a window is watched. Message thread only (JUCE writes the hints there).
struct JuceHintsWrites
{
    juce::X11Symbols::XSetWMNormalHints original = nullptr;
    std::map<::Window, X11SizeHints::Limits> watched;

    static JuceHintsWrites& get()
    {
        static JuceHintsWrites writes;
        return writes;
    }

    static void write (::Display* display, ::Window window, XSizeHints* hints)
    {
        auto& self = get();
        auto it = self.watched.find (window);
        if (hints == nullptr || it == self.watched.end())
            return self.original (display, window, hints);
        XSizeHints merged = *hints;
        mergeLimits (merged, it->second);
        self.original (display, window, &merged);
    }

    // JUCE fills its table when it first opens the display: only then can the entry be replaced.
    void watch (::Window window, const X11SizeHints::Limits& limits)
    {
        auto* symbols = juce::X11Symbols::getInstanceWithoutCreating();
        if (symbols == nullptr || window == 0)
            return;
        if (symbols->xSetWMNormalHints != &JuceHintsWrites::write)
        {
            original = symbols->xSetWMNormalHints;
            symbols->xSetWMNormalHints = &JuceHintsWrites::write;
        }
        watched[window] = limits;
    }

    void forget (::Window window)
    {
        watched.erase (window);
        auto* symbols = juce::X11Symbols::getInstanceWithoutCreating();
        if (watched.empty() && symbols != nullptr && symbols->xSetWMNormalHints == &JuceHintsWrites::write)
            symbols->xSetWMNormalHints = original;
    }
};
} // namespace

struct X11SizeHints::Impl
{
    Display* display = nullptr;
    ::Window window = 0;
    Limits limits;
    Atom netWmState = 0, maxVert = 0, maxHorz = 0, fullScreen = 0;

    bool hintsMatch() const
    {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints (display, window, &hints, &supplied) == 0)
            return false;
        const long wanted = PMinSize | PMaxSize | PBaseSize | (limits.aspectWidth > 0 ? PAspect : 0);
        if ((hints.flags & wanted) != wanted)
            return false;
        if (hints.min_width != limits.minWidth || hints.min_height != limits.minHeight
            || hints.max_width != limits.maxWidth || hints.max_height != limits.maxHeight || hints.base_width != 0
            || hints.base_height != 0)
            return false;
        return limits.aspectWidth <= 0
               || (hints.min_aspect.x == limits.aspectWidth && hints.min_aspect.y == limits.aspectHeight
                   && hints.max_aspect.x == limits.aspectWidth && hints.max_aspect.y == limits.aspectHeight);
    }

    // Keeps the position and size fields another client wrote; replaces only the limits.
    void write()
    {
        if (display == nullptr || window == 0 || hintsMatch())
            return;
        XSizeHints hints{};
        long supplied = 0;
        XGetWMNormalHints (display, window, &hints, &supplied);
        mergeLimits (hints, limits);
        XSetWMNormalHints (display, window, &hints);
        XFlush (display);
    }
};

X11SizeHints::X11SizeHints() : impl (std::make_unique<Impl>())
{
    impl->display = XOpenDisplay (nullptr);
    if (impl->display == nullptr)
        return;
    impl->netWmState = XInternAtom (impl->display, "_NET_WM_STATE", False);
    impl->maxVert = XInternAtom (impl->display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    impl->maxHorz = XInternAtom (impl->display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    impl->fullScreen = XInternAtom (impl->display, "_NET_WM_STATE_FULLSCREEN", False);
}

X11SizeHints::~X11SizeHints()
{
    if (impl->window != 0)
        JuceHintsWrites::get().forget (impl->window);
    if (impl->display != nullptr)
        XCloseDisplay (impl->display);
}

int X11SizeHints::connectionFd() const
{
    return impl->display != nullptr ? ConnectionNumber (impl->display) : -1;
}

void X11SizeHints::watch (unsigned long window, const Limits& limits)
{
    if (impl->display == nullptr)
        return;
    if (window != impl->window)
    {
        if (impl->window != 0)
            JuceHintsWrites::get().forget (impl->window);
        impl->window = (::Window) window;
        if (impl->window != 0)
            XSelectInput (impl->display, impl->window, PropertyChangeMask);
    }
    impl->limits = limits;
    JuceHintsWrites::get().watch (impl->window, limits);
    impl->write();
    processEvents();
}

void X11SizeHints::processEvents()
{
    if (impl->display == nullptr)
        return;
    // Our own round trips may read events into Xlib's queue, where the descriptor no longer shows them:
    // drain until nothing is queued, writing again after each batch that touched the hints.
    for (;;)
    {
        bool hintsTouched = false;
        while (XPending (impl->display) > 0)
        {
            XEvent event;
            XNextEvent (impl->display, &event);
            if (event.type == PropertyNotify && event.xproperty.window == impl->window
                && event.xproperty.atom == XA_WM_NORMAL_HINTS)
                hintsTouched = true;
        }
        if (!hintsTouched)
            return;
        impl->write();
    }
}

bool X11SizeHints::isMaximised() const
{
    if (impl->display == nullptr || impl->window == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (impl->display, impl->window, impl->netWmState, 0, 64, False, XA_ATOM, &type, &format,
                            &count, &after, &data)
            != Success
        || data == nullptr)
        return false;
    bool vert = false, horz = false, full = false;
    const auto* atoms = reinterpret_cast<const Atom*> (data);
    for (unsigned long i = 0; i < count; ++i)
    {
        vert = vert || atoms[i] == impl->maxVert;
        horz = horz || atoms[i] == impl->maxHorz;
        full = full || atoms[i] == impl->fullScreen;
    }
    XFree (data);
    return full || (vert && horz);
}

} // namespace zelvano
