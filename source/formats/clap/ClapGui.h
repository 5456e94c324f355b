#pragma once

#include "ClapAbi.h"
#include "formats/core/EditorHolder.h"

class Orvik;

// The editor in a CLAP host's window: made on the host's request, embedded into the host's native window
// (X11 on Linux, Win32 on Windows), scaled by the host and zoomed by the producer. [main thread]
class ClapGui
{
public:
   #if JUCE_WINDOWS
    static constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
   #else
    static constexpr const char* windowApi = CLAP_WINDOW_API_X11;
   #endif

    static bool isOurWindowApi (const char* api);

    // hostGui may be nullptr: the host then never hears of a size the zoom chooses.
    ClapGui (const clap_host_t* host, const clap_host_gui_t* hostGui);

    bool create (Orvik& processor);
    void destroy();
    bool exists() const { return window != nullptr; }

    // As the VST3's content scale: the editor's own scale factor.
    bool setScale (double scale);
    bool size (uint32_t* width, uint32_t* height) const;
    bool attach (const clap_window_t* parent);
    bool show (bool visible);

private:
    // The editor's zoom changes its size: the host is asked to follow.
    void editorSizeChanged();

    const clap_host_t* const host;
    const clap_host_gui_t* const hostGui;
    std::unique_ptr<EditorHolder> window;
    double scale = 1.0;
    bool scalingForHost = false;
};
