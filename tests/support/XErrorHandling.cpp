#include <X11/Xlib.h>
#include <cstdio>

// Inside a host, JUCE leaves X error handling to the host, and these tests are the host. Xlib's default
// handler ends the process at the first error, while a desktop host logs it and carries on: a request
// that names a window the window manager or JUCE has just destroyed (a closing menu or dialog) fails
// with BadWindow now and then, and that is no fault of the plug-in's.
namespace
{
    int logAndContinue (Display*, XErrorEvent* error)
    {
        static int reported = 0;
        if (++reported <= 3)
            std::fprintf (stderr, "X error %d on request %d, ignored as a host does\n", (int) error->error_code, (int) error->request_code);
        return 0;
    }

    const auto previousHandler = XSetErrorHandler (logAndContinue);
}
