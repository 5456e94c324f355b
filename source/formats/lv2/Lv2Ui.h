#pragma once

#include <lv2/ui/ui.h>

// The editor as an LV2 UI: embedded into the host's X11 window (ui:parent), sized through ui:resize, scaled by the
// host's ui:scaleFactor, with JUCE's messages run by the host's idle calls.
//
// The editor works on the plug-in's own processor, which the host hands over through instance-access, so the scope,
// the activity icons, the compare slots and the preset name are the running instance's. Instance-access rather than
// an atom port: hosts and renderers that know only audio and control ports (lv2apply, small pedal-board hosts) can
// then run the plug-in. A host that offers no instance-access gets an editor on a processor of its own: every
// control works, through the ports, without the live displays.
//
// Host to editor: port_event moves the controls. Editor to host: each change goes through the host's
// write_function, and each gesture is wrapped in ui:touch begin and end.
namespace orvik_lv2
{
    const LV2UI_Descriptor& uiDescriptor();
}
