// The Standalone's first check. JUCE's application opens its window while it starts and ends with a
// segmentation fault when there is no X display to open it on (the app started over ssh, or from a service).
// Before JUCE starts, this opens the display the way every X client does and, when that fails, says so in one
// line and stops with a failure status.

#if defined(__linux__)

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace
{
    bool canOpenDisplay()
    {
        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0)
            return false;

        // JUCE loads libX11 at run time too; it stays loaded for JUCE's own use.
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        if (openDisplay == nullptr || closeDisplay == nullptr)
            return false;

        void* display = openDisplay (name);
        if (display == nullptr)
            return false;
        closeDisplay (display);
        return true;
    }

    [[maybe_unused]] const bool displayIsThere = []
    {
        if (canOpenDisplay())
            return true;

        const char* name = std::getenv ("DISPLAY");
        if (name == nullptr || *name == 0)
            std::fputs ("no X display: set DISPLAY to a running X server to start KOBU Orvik\n", stderr);
        else
            std::fprintf (stderr, "no X display: cannot open DISPLAY \"%s\"; set DISPLAY to a running X server to start KOBU Orvik\n", name);
        std::_Exit (1);
    }();
}

#endif
