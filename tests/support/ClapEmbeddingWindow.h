#pragma once

#include "ClapHost.h"

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace clap_test_host
{
    // What a host does for an embedded editor on Linux: a top-level X window to embed into, placed at the
    // screen's origin and left alone by the window manager, and the plug-in's timer and descriptors run as the
    // host's event loop would run them.
    class EmbeddingWindow
    {
    public:
        EmbeddingWindow (Plugin& pluginToHost, uint32_t width, uint32_t height);
        ~EmbeddingWindow();

        bool isOpen() const { return parent != 0; }

        // What a host does once the editor is created: hands it this window (set_parent) and shows it.
        bool embedEditor() const;

        // A tenth of a second of the host's event loop.
        void runEventLoop() const;

        // The windows inside the host's: the plug-in's own, once it is embedded.
        std::vector<unsigned long> children() const;

        // The size the X server gives the plug-in's window.
        std::pair<int, int> embeddedSize() const;

        // The left button at a point of the editor, sent straight to its window as the X server delivers a user's
        // (so windows that other tests open on the same display cannot take it).
        enum class Mouse { press, drag, release };
        void sendMouse (Mouse what, int x, int y) const;

    private:
        Plugin& plugin;
        _XDisplay* display = nullptr;
        unsigned long parent = 0;
    };
}
