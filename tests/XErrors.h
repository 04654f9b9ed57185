#pragma once

#include <dlfcn.h>

namespace zelvano::testSupport
{
// JUCE installs its X error handler only inside a JUCE application, so in a test binary Xlib's
// default handler would end the process on the first harmless error: Xvfb without a window
// manager lacks the atoms JUCE sets on every new window, and windows of tests running beside each
// other on one display go away while JUCE walks the window tree. Installed once, before any window.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace zelvano::testSupport
