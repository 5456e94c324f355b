/*
 * Asks the X server directly about windows, focus and screen contents, over a connection separate
 * from JUCE's own. Every query goes through sharedDisplay(), and without a display the functions
 * answer false, 0 or an empty result. waitUntilActive() combines the frame and focus queries with
 * a watch for configure events, and repeats them from the message loop until the window has
 * settled. For pictures, a window found by its title is clipped to the screen, read from the root
 * window and copied into a JUCE image.
 */
#include "ActiveWindow.h"
#include "MessagePump.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvik_test
{
    Display* sharedDisplay()
    {
        // Opened on the first call, on the display the environment names. A failure is kept too:
        // the pointer then stays null for the rest of the process.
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
        // Xlib allocates the list of children even though only the parent is of interest here, and
        // leaves it null when there are none.
        if (children != nullptr)
            XFree (children);
        // A window manager that draws title bars puts the window inside a frame of its own, so a
        // parent other than the root shows that it has taken the window over.
        return parent != root;
    }

    bool holdsInputFocus (juce::Component& window)
    {
        auto* display = sharedDisplay();
        auto* peer = window.getPeer();
        if (display == nullptr || peer == nullptr)
            return false;

        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        const auto handle = (::Window) peer->getNativeHandle();

        // The focus may rest on the window or on a window inside it.
        for (int depth = 0; focus != 0 && focus != PointerRoot && depth < 64; ++depth)
        {
            // Climbs from the focused window towards the root. With the focus on a child of the
            // window, the first round compares the child and the second its parent, which matches.
            if (focus == handle)
                return true;

            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, focus, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            // The root was reached without meeting the window, so the focus is in some other
            // window.
            if (focus == root)
                return false;
            focus = parent;
        }
        return false;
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

            // The first call subscribes and can report only what arrives from then on; later calls
            // report what came in since the one before.
            bool configuredSinceLastCall()
            {
                auto* display = sharedDisplay();
                auto* peer = window.getPeer();
                if (display == nullptr || peer == nullptr)
                    return false;

                const auto handle = (::Window) peer->getNativeHandle();
                // A component put on the desktop again can have a new native window, which needs a
                // subscription of its own.
                if (handle != watched)
                {
                    // Each X client has its own event mask for a window, so this leaves JUCE's
                    // selection as it is.
                    XSelectInput (display, handle, StructureNotifyMask);
                    // Waits until the server has handled the subscription; False keeps the events
                    // already queued.
                    XSync (display, False);
                    watched = handle;
                }

                bool configured = false;
                // Empties the whole queue of the shared connection, dropping events of other
                // kinds. The window is compared because events of a previously watched one may
                // still be queued.
                while (XPending (display) > 0)
                {
                    XEvent event;
                    XNextEvent (display, &event);
                    configured = configured || (event.type == ConfigureNotify && event.xconfigure.window == handle);
                }
                return configured;
            }

        private:
            // Held by reference, so the component has to outlive the watch.
            juce::Component& window;
            ::Window watched = 0;
        };
    }

    bool waitUntilActive (juce::Component& window)
    {
        constexpr juce::uint32 requestInterval = 500, quietSpell = 300;
        ConfigureWatch configureWatch (window);
        // Starting 1000 ms in the past makes the first request due at once if the window is
        // inactive, and lets a window that is already active and quiet pass on the first check.
        // The unsigned differences stay right when the counter wraps.
        auto lastRequest = juce::Time::getMillisecondCounter() - 1000;
        auto lastChange = lastRequest;

        return pumpMessagesUntil ([&]
        {
            const auto now = juce::Time::getMillisecondCounter();
            // The first two ask the X server; the third is JUCE's own view, which can lag behind
            // until it has handled its focus event.
            const bool active = isManagedByWindowManager (window) && holdsInputFocus (window)
                             && juce::Process::isForegroundProcess();

            // The watch is asked first so that its queue is emptied on every check; in the other
            // order an inactive window would skip the call and leave old events for later.
            if (configureWatch.configuredSinceLastCall() || ! active)
                lastChange = now;

            // Requests are at least 500 ms apart, which gives the window manager time to act on
            // one. If a request at 1000 makes the window active at about 1100 and no configure
            // event follows, the wait ends at about 1400.
            if (! active && now - lastRequest >= requestInterval)
            {
                window.toFront (true);
                lastRequest = now;
            }

            // Settled: active, and the window manager has done with it (nothing asked of it lately, and no
            // configure event for a while).
            return active && now - lastRequest >= quietSpell && now - lastChange >= quietSpell;
        }, 10000);
    }

    namespace
    {
        ::Window findTitledBelow (Display* display, ::Window parent, const juce::String& name)
        {
            ::Window root = 0, ignoredParent = 0, *children = nullptr;
            unsigned int count = 0;
            // A window may vanish during the search; its branch then counts as holding no match.
            if (XQueryTree (display, parent, &root, &ignoredParent, &children, &count) == 0)
                return 0;

            ::Window found = 0;
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                // JUCE writes its titles as UTF-8 text, which XFetchName leaves out; the property's bytes are the title.
                XTextProperty title {};
                XWindowAttributes attributes {};
                if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
                {
                    // The title must match in full, and the window must be viewable, which in X
                    // means that it and all its ancestors are mapped.
                    if (name == juce::String::fromUTF8 (reinterpret_cast<const char*> (title.value), (int) title.nitems)
                        && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                        found = children[i];
                    XFree (title.value);
                }
                // The window manager's frames hold the titled windows below them, so looking at
                // the root's direct children alone would miss those.
                if (found == 0)
                    found = findTitledBelow (display, children[i], name);
            }
            if (children != nullptr)
                XFree (children);
            return found;
        }

        juce::Image toPicture (XImage* shot, int width, int height)
        {
            // Not cleared, since the loops write every pixel.
            juce::Image picture (juce::Image::RGB, width, height, false);
            juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
            // Keeps the low 24 bits as red, green and blue and sets the alpha to opaque, so
            // 0x00123456 becomes 0xff123456.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) (0xff000000u | (XGetPixel (shot, x, y) & 0xffffffu))));
            return picture;
        }
    }

    juce::Image captureScreenArea (juce::Rectangle<int> area)
    {
        auto* display = sharedDisplay();
        if (display == nullptr || area.isEmpty())
            return {};

        // Reads the root window, so whatever covers the area is in the picture too. X rejects an
        // area that reaches beyond the screen, so callers have to clip it first.
        auto* shot = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return {};

        auto picture = toPicture (shot, area.getWidth(), area.getHeight());
        // Frees the pixel data along with the structure, so the copy has to be made before.
        XDestroyImage (shot);
        return picture;
    }

    unsigned long findWindowTitled (const juce::String& name)
    {
        auto* display = sharedDisplay();
        return display != nullptr ? findTitledBelow (display, DefaultRootWindow (display), name) : 0;
    }

    WindowCapture captureWindow (unsigned long window)
    {
        auto* display = sharedDisplay();
        XWindowAttributes attributes {};
        if (display == nullptr || window == 0 || XGetWindowAttributes (display, (::Window) window, &attributes) == 0
            || attributes.map_state != IsViewable)
            return {};

        int x = 0, y = 0;
        ::Window child = 0;
        // The attributes give a position relative to the parent, often a frame, so the window's
        // own corner is translated to root coordinates.
        XTranslateCoordinates (display, (::Window) window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        const juce::Rectangle<int> onScreen { x, y, attributes.width, attributes.height };
        const auto visible = onScreen.getIntersection ({ DisplayWidth (display, DefaultScreen (display)),
                                                         DisplayHeight (display, DefaultScreen (display)) });

        // The picture has the window's full size and starts out black. A window 300 wide at x =
        // -20 on a wider screen has 280 columns visible, which land at x = 20; the first 20 stay
        // black.
        WindowCapture capture { juce::Image (juce::Image::RGB, attributes.width, attributes.height, true), visible - onScreen.getPosition() };
        const auto part = captureScreenArea (visible);
        juce::Graphics g (capture.picture);
        g.drawImageAt (part, capture.visibleArea.getX(), capture.visibleArea.getY());
        return capture;
    }

    bool desktopSettingsAreServed()
    {
        auto* display = sharedDisplay();
        // The program that serves desktop settings for screen 0 owns this selection; an owner of 0
        // means that none is running.
        return display != nullptr && XGetSelectionOwner (display, XInternAtom (display, "_XSETTINGS_S0", False)) != 0;
    }

    void movePointerTo (juce::Point<int> screenPosition)
    {
        if (auto* display = sharedDisplay())
        {
            // With no source window the move is unconditional, and with the root as destination
            // the position counts from the screen's corner.
            XWarpPointer (display, 0, DefaultRootWindow (display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
            XSync (display, False);
        }
    }

    // Looks only at the root's direct children, which is where windows that bypass the window
    // manager stay, as they get no frame.
    int shownPopupCount()
    {
        auto* display = sharedDisplay();
        if (display == nullptr)
            return 0;

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
            return 0;

        int shown = 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            // override_redirect marks a window the window manager leaves alone, as menus and
            // tooltips are. Unmapped windows and those only one pixel wide or high are not
            // counted.
            if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.override_redirect
                && attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1)
                ++shown;
        }
        if (children != nullptr)
            XFree (children);
        return shown;
    }

    bool anyPopupIsShown()
    {
        return shownPopupCount() > 0;
    }
}
