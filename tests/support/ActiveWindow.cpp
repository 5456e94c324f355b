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

    bool waitUntilActive (juce::Component& window)
    {
        auto lastRequest = juce::Time::getMillisecondCounter() - 1000;
        return pumpMessagesUntil ([&]
        {
            if (juce::Time::getMillisecondCounter() - lastRequest >= 500)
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
                lastRequest = juce::Time::getMillisecondCounter();
            }
            return isManagedByWindowManager (window) && window.getPeer()->isFocused() && juce::Process::isForegroundProcess();
        }, 10000);
    }
}
