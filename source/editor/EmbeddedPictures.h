#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cstddef>

// The editor's pictures travel inside the plug-in module, each under its numeric identifier (101 to 115).
struct EmbeddedPictureBytes
{
    const void* data = nullptr;
    size_t size = 0;
};

// The raw PNG bytes of one picture, or no bytes if the module does not carry it.
EmbeddedPictureBytes findEmbeddedPicture (int identifier);

// The decoded picture, or an empty image if it is missing or cannot be decoded.
juce::Image loadEmbeddedPicture (int identifier);

// Decoding all the pictures takes a few hundred milliseconds, too long for every editor that opens. They are
// decoded once per process, on a background thread, and shared read-only by every editor; nothing draws into
// them. A processor created by a plug-in format starts the decoding, so that an editor opened a moment later
// finds the pictures ready.
void startDecodingEmbeddedPictures();

// Waits until the decoding thread has ended, if it runs. A processor calls it as it goes, so that no thread of
// the plug-in's is left running when a host unloads the module (on Windows, waiting for one while the module
// unloads could hang the host).
void finishDecodingEmbeddedPictures();

// Whether the shared set is decoded and ready.
bool embeddedPicturesAreDecoded();

// One decoded picture (identifier 101 to 113) of the shared set, or an empty image. Waits until the set is
// decoded, starting the decoding itself if nothing has yet. The denser backgrounds (114 and 115, for scaled
// displays) are decoded by the first call that asks for each, and shared from then on.
juce::Image sharedEmbeddedPicture (int identifier);
