#include "ClapEmbeddingWindow.h"

#include <X11/Xlib.h>

#include <chrono>
#include <set>
#include <thread>

namespace clap_test_host
{
    EmbeddingWindow::EmbeddingWindow (Plugin& pluginToHost, uint32_t width, uint32_t height)
        : plugin (pluginToHost), display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        parent = XCreateWindow (display, DefaultRootWindow (display), 0, 0, width, height, 0, CopyFromParent, InputOutput,
                                nullptr, CWOverrideRedirect, &attributes);
        XMapWindow (display, parent);
        XSync (display, False);
    }

    EmbeddingWindow::~EmbeddingWindow()
    {
        if (display == nullptr)
            return;
        if (parent != 0)
            XDestroyWindow (display, parent);
        XCloseDisplay (display);
    }

    bool EmbeddingWindow::embedEditor() const
    {
        clap_window_t embedding { CLAP_WINDOW_API_X11, {} };
        embedding.x11 = parent;
        return plugin.gui().set_parent (plugin.plugin, &embedding) && plugin.gui().show (plugin.plugin);
    }

    void EmbeddingWindow::runEventLoop() const
    {
        const auto& timer = plugin.extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
        const auto& fds = plugin.extension<clap_plugin_posix_fd_support_t> (CLAP_EXT_POSIX_FD_SUPPORT);
        for (int round = 0; round < 20; ++round)
        {
            XSync (display, False);
            for (const auto fd : std::set<int> (plugin.host.fds))
                fds.on_fd (plugin.plugin, fd, CLAP_POSIX_FD_READ);
            timer.on_timer (plugin.plugin, plugin.host.timers.begin()->first);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    std::vector<unsigned long> EmbeddingWindow::children() const
    {
        Window root = 0, parentOfParent = 0, *list = nullptr;
        unsigned int count = 0;
        XQueryTree (display, parent, &root, &parentOfParent, &list, &count);
        std::vector<unsigned long> found (list, list + count);
        if (list != nullptr)
            XFree (list);
        return found;
    }

    std::pair<int, int> EmbeddingWindow::embeddedSize() const
    {
        const auto inside = children();
        XWindowAttributes attributes {};
        if (inside.empty() || XGetWindowAttributes (display, inside.front(), &attributes) == 0)
            return { 0, 0 };
        return { attributes.width, attributes.height };
    }

    void EmbeddingWindow::sendMouse (Mouse what, int x, int y) const
    {
        const auto target = children().at (0);
        XEvent event {};
        if (what == Mouse::drag)
        {
            event.xmotion = { MotionNotify, 0, True, display, target, DefaultRootWindow (display), None, CurrentTime,
                              x, y, x, y, Button1Mask, NotifyNormal, True };
            XSendEvent (display, target, False, PointerMotionMask | ButtonMotionMask, &event);
        }
        else
        {
            const int type = what == Mouse::press ? ButtonPress : ButtonRelease;
            const unsigned int held = what == Mouse::press ? 0 : Button1Mask;
            event.xbutton = { type, 0, True, display, target, DefaultRootWindow (display), None, CurrentTime,
                              x, y, x, y, held, Button1, True };
            XSendEvent (display, target, False, what == Mouse::press ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XFlush (display);
    }
}
