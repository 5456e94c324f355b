#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvik_test
{
    // Whether the window manager has taken the window on: framed it in a window of its own.
    bool isManagedByWindowManager (juce::Component& window);

    // Whether the X server has the keyboard focus on the window (or inside it), asked on the test's own connection.
    // JUCE reads X events only when its connection's socket has data; a question on JUCE's connection (its peer's
    // isFocused) reads the events that came before the answer into Xlib's queue, where they wait unseen. A test
    // asking that while waiting kept JUCE from taking in its window's FocusIn now and then: the window had the
    // focus, JUCE did not count its application active, and the next menu closed at once.
    bool holdsInputFocus (juce::Component& window);

    // Waits until a window on the desktop is as a user finds it before clicking: placed and framed by the
    // window manager, holding the keyboard focus, its application the active one (JUCE closes a popup menu of an
    // application that is not), and settled: no configure event for a moment (JUCE closes the menus of a window
    // whose title bar seems dragged). On a busy machine the window manager takes its time over a new window;
    // the window asks to be activated again now and then, as a user's click would.
    bool waitUntilActive (juce::Component& window);

    // What the X display shows in an area of the screen, in its own pixels.
    juce::Image captureScreenArea (juce::Rectangle<int> area);

    // The first window on the display, of any program, whose title is name and which is shown; 0 while there is none.
    unsigned long findWindowTitled (const juce::String& name);

    // What a window of another program shows, in the display's pixels: a picture of the window's size, black
    // where the window lies beyond the display's edges, and the part the display shows.
    struct WindowCapture
    {
        juce::Image picture;
        juce::Rectangle<int> visibleArea;
    };
    WindowCapture captureWindow (unsigned long window);

    // Whether a settings daemon serves the XSETTINGS of the display's first screen (the desktop's scale among them).
    bool desktopSettingsAreServed();

    // Puts the pointer at a point of the screen, as a hand moving the mouse there would.
    void movePointerTo (juce::Point<int> screenPosition);

    // How many windows that the window manager leaves alone (popup menus, a plug-in host's embedding window) are
    // shown on the display, and whether there is any.
    int shownPopupCount();
    bool anyPopupIsShown();
}
