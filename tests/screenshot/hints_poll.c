// Watches a top-level window's WM_NORMAL_HINTS from the moment it is mapped: finds the viewable window
// of that title as fast as the server answers, then reads its hints in a tight loop until the stop file
// appears (or the time limit passes), counting every read that lacks the size limits or the aspect.
//   hints_poll <title> <stop file> <seconds> <min w> <min h> <max w> <max h> <aspect w> <aspect h>
// Exits 0 when every read had them, 1 when one did not, 2 when no such window was mapped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int ignoreErrors (Display* d, XErrorEvent* e)
{
    (void) d;
    (void) e;
    return 0;
}

static double nowSeconds (void)
{
    struct timespec t;
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec + (double) t.tv_nsec / 1e9;
}

static int isViewableWithTitle (Display* d, Window w, const char* title)
{
    XWindowAttributes a;
    if (XGetWindowAttributes (d, w, &a) == 0 || a.map_state != IsViewable)
        return 0;
    // JUCE writes WM_NAME as UTF8_STRING, which XFetchName does not return: read the bytes.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* name = NULL;
    if (XGetWindowProperty (d, w, XA_WM_NAME, 0, 256, False, AnyPropertyType, &type, &format, &count, &after, &name)
            != Success
        || name == NULL)
        return 0;
    const int same = format == 8 && count == strlen (title) && memcmp (name, title, count) == 0;
    XFree (name);
    return same;
}

static Window findWindow (Display* d, Window under, const char* title)
{
    if (isViewableWithTitle (d, under, title))
        return under;
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    if (XQueryTree (d, under, &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindow (d, children[i], title);
    if (children != NULL)
        XFree (children);
    return found;
}

int main (int argc, char** argv)
{
    if (argc != 10)
    {
        fprintf (
            stderr,
            "usage: hints_poll <title> <stop file> <seconds> <min w> <min h> <max w> <max h> <aspect w> <aspect h>\n");
        return 2;
    }
    const char* title = argv[1];
    const char* stopFile = argv[2];
    const double limit = atof (argv[3]);
    const int minW = atoi (argv[4]), minH = atoi (argv[5]), maxW = atoi (argv[6]), maxH = atoi (argv[7]);
    const int aspectW = atoi (argv[8]), aspectH = atoi (argv[9]);

    Display* d = XOpenDisplay (NULL);
    if (d == NULL)
    {
        fprintf (stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler (ignoreErrors);
    const double start = nowSeconds();

    Window window = 0;
    while (window == 0 && nowSeconds() - start < limit)
        window = findWindow (d, DefaultRootWindow (d), title);
    if (window == 0)
    {
        fprintf (stderr, "no window \"%s\" was mapped\n", title);
        return 2;
    }
    const double mapped = nowSeconds();

    long reads = 0, missing = 0;
    double firstMissing = -1.0, lastMissing = -1.0;
    while (access (stopFile, F_OK) != 0 && nowSeconds() - start < limit)
    {
        XSizeHints hints;
        long supplied = 0;
        memset (&hints, 0, sizeof hints);
        const Status got = XGetWMNormalHints (d, window, &hints, &supplied);
        ++reads;
        const long wanted = PMinSize | PMaxSize | PAspect;
        const int complete = got != 0 && (hints.flags & wanted) == wanted && hints.min_width == minW
                             && hints.min_height == minH && hints.max_width == maxW && hints.max_height == maxH
                             && hints.min_aspect.x == aspectW && hints.min_aspect.y == aspectH
                             && hints.max_aspect.x == aspectW && hints.max_aspect.y == aspectH;
        if (!complete)
        {
            const double at = (nowSeconds() - mapped) * 1000.0;
            if (firstMissing < 0.0)
                firstMissing = at;
            lastMissing = at;
            ++missing;
        }
    }
    printf ("window 0x%lx: %ld reads of WM_NORMAL_HINTS over %.0f ms from the map, %ld without the limits",
            (unsigned long) window, reads, (nowSeconds() - mapped) * 1000.0, missing);
    if (missing > 0)
        printf (" (first at %.1f ms, last at %.1f ms)", firstMissing, lastMissing);
    printf ("\n");
    XCloseDisplay (d);
    return missing > 0 ? 1 : 0;
}
