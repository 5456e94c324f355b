#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvik_test
{
    // Whether the window manager has taken the window on: framed it in a window of its own.
    bool isManagedByWindowManager (juce::Component& window);

    // Waits until a window on the desktop is as a user finds it before clicking: placed and framed by the
    // window manager, holding the keyboard focus, its application the active one (JUCE closes a popup menu of an
    // application that is not), and settled: no configure event for a moment (JUCE closes the menus of a window
    // whose title bar seems dragged). On a busy machine the window manager takes its time over a new window;
    // the window asks to be activated again now and then, as a user's click would.
    bool waitUntilActive (juce::Component& window);
}
