#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstddef>

// The editor's pictures travel inside the plug-in module, each under its numeric identifier (101 to 113).
struct EmbeddedPictureBytes
{
    const void* data = nullptr;
    size_t size = 0;
};

// The raw PNG bytes of one picture, or no bytes if the module does not carry it.
EmbeddedPictureBytes findEmbeddedPicture (int identifier);

// The decoded picture, or an empty image if it is missing or cannot be decoded.
juce::Image loadEmbeddedPicture (int identifier);
