#include <gtest/gtest.h> // before X11's macros (None, Status) exist

// JUCE's own switch for its X11 declarations: the display it writes through and its symbol table.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowTestShell.h"

// The application window's size hints as a window manager reads them, read here from a display
// connection of the test's own with no message loop running: nothing can answer a write after it
// happened, so what JUCE writes is what a window manager would see at that moment.

using namespace zelvano;

namespace
{
struct Hints
{
    bool read = false;
    long flags = 0;
    int minW = 0, minH = 0, maxW = 0, maxH = 0, aspectW = 0, aspectH = 0;
};

Hints readHints (::Window window)
{
    // JUCE's requests first reach the server, then they are read from elsewhere.
    XSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
    Hints result;
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return result;
    XSizeHints hints{};
    long supplied = 0;
    result.read = XGetWMNormalHints (display, window, &hints, &supplied) != 0;
    result.flags = hints.flags;
    result.minW = hints.min_width;
    result.minH = hints.min_height;
    result.maxW = hints.max_width;
    result.maxH = hints.max_height;
    result.aspectW = hints.min_aspect.x;
    result.aspectH = hints.min_aspect.y;
    XCloseDisplay (display);
    return result;
}

void expectLimits (const Hints& h)
{
    ASSERT_TRUE (h.read);
    EXPECT_EQ (h.flags & (PMinSize | PMaxSize | PAspect), PMinSize | PMaxSize | PAspect);
    EXPECT_EQ (h.minW, 344);
    EXPECT_EQ (h.minH, 360);
    EXPECT_EQ (h.maxW, 1376);
    EXPECT_EQ (h.maxH, 1440);
    EXPECT_EQ (h.aspectW, 688);
    EXPECT_EQ (h.aspectH, 720);
}
} // namespace

TEST (WindowSizeHints, EveryWriteOfJuceCarriesTheLimits)
{
    windowTest::ShellWindow shell;
    auto* peer = shell.window->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    {
        SCOPED_TRACE ("built");
        expectLimits (readHints (window));
    }

    // What JUCE writes shortly after mapping: the position and size alone.
    auto* symbols = juce::X11Symbols::getInstance();
    XSizeHints positionOnly{};
    positionOnly.flags = USPosition | USSize;
    positionOnly.x = 10;
    positionOnly.y = 20;
    positionOnly.width = 688;
    positionOnly.height = 720;
    symbols->xSetWMNormalHints (juce::XWindowSystem::getInstance()->getDisplay(), window, &positionOnly);
    {
        SCOPED_TRACE ("position and size written");
        const auto h = readHints (window);
        expectLimits (h);
        EXPECT_EQ (h.flags & (USPosition | USSize), USPosition | USSize) << "JUCE's own fields stay";
    }

    // A move and resize through the peer: JUCE writes its constraints, then the position and size.
    peer->setBounds ({ 40, 50, 1032, 1080 }, false);
    {
        SCOPED_TRACE ("peer moved and resized");
        expectLimits (readHints (window));
    }

    // Another window's hints stay what JUCE writes.
    XSizeHints other{};
    other.flags = PMinSize;
    other.min_width = 5;
    other.min_height = 6;
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto root = DefaultRootWindow (display);
    const auto plain = XCreateSimpleWindow (display, root, 0, 0, 10, 10, 0, 0, 0);
    symbols->xSetWMNormalHints (display, plain, &other);
    const auto h = readHints (plain);
    EXPECT_EQ (h.flags & (PMinSize | PMaxSize | PAspect), PMinSize);
    EXPECT_EQ (h.minW, 5);
    XDestroyWindow (display, plain);
    XSync (display, False);
}
