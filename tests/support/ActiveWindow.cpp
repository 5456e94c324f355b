#include "ActiveWindow.h"
#include "MessagePump.h"

#include <X11/Xlib.h>

namespace orvik_test
{
    Display* sharedDisplay()
    {
        static Display* const display = XOpenDisplay (nullptr);
        return display;
    }

    bool isManagedByWindowManager (juce::Component& window)
    {
        auto* display = sharedDisplay();
        auto* peer = window.getPeer();
        if (display == nullptr || peer == nullptr)
            return false;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, (::Window) peer->getNativeHandle(), &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        return parent != root;
    }

    namespace
    {
        // Whether a configure event reached the window since the last call. JUCE takes every configure event of a
        // window with a title bar for a drag of that bar and closes the open menus; the test's own connection
        // sees the same events (the window manager's moves, restacks and its synthetic notices).
        class ConfigureWatch
        {
        public:
            explicit ConfigureWatch (juce::Component& windowToWatch) : window (windowToWatch) {}

            bool configuredSinceLastCall()
            {
                auto* display = sharedDisplay();
                auto* peer = window.getPeer();
                if (display == nullptr || peer == nullptr)
                    return false;

                const auto handle = (::Window) peer->getNativeHandle();
                if (handle != watched)
                {
                    XSelectInput (display, handle, StructureNotifyMask);
                    XSync (display, False);
                    watched = handle;
                }

                bool configured = false;
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    configured = configured || (event.type == ConfigureNotify && event.xconfigure.window == handle);
                }
                return configured;
            }

        private:
            juce::Component& window;
            ::Window watched = 0;
        };
    }

    bool waitUntilActive (juce::Component& window)
    {
        constexpr juce::uint32 requestInterval = 500, quietSpell = 300;
        ConfigureWatch configureWatch (window);
        auto lastRequest = juce::Time::getMillisecondCounter() - 1000;
        auto lastChange = lastRequest;

        return pumpMessagesUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            const bool active = isManagedByWindowManager (window) && window.getPeer()->isFocused()
                             && juce::Process::isForegroundProcess();

            if (configureWatch.configuredSinceLastCall() || ! active)
                lastChange = now;

            if (! active && now - lastRequest >= requestInterval)
            {
                // Now and then JUCE 7.0.5 does not take in that the window manager focused a new window of its: the
                // window has the X focus, yet JUCE does not count its application active (and would close a menu
                // at once). Taking the focus away and asking for it again, as a click elsewhere and back would,
                // brings JUCE in step.
                auto* display = sharedDisplay();
                if (display != nullptr && isManagedByWindowManager (window) && window.getPeer()->isFocused()
                    && ! juce::Process::isForegroundProcess())
                {
                    XSetInputFocus (display, PointerRoot, RevertToPointerRoot, CurrentTime);
                    XSync (display, False);
                }

                window.toFront (true);
                lastRequest = now;
            }

            // Settled: active, and the window manager has done with it (nothing asked of it lately, and no
            // configure event for a while).
            return active && now - lastRequest >= quietSpell && now - lastChange >= quietSpell;
        }, 10000);
    }
}
