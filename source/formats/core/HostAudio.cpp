/*
 * Runs a host's stereo block through the processor on the output buffers. The scratch copy is
 * sized first, then each block's input is taken before its pieces are rendered.
 */
#include "HostAudio.h"

#include "HostParameters.h"
#include "processor/Orvik.h"

#include <cstring>

HostAudio::HostAudio (Orvik& processorToUse, const HostParameters& parametersToUse)
    : processor (processorToUse), parameters (parametersToUse)
{
}

void HostAudio::prepare (int maximumFrames)
{
    // At least one frame, even for a maximum of zero.
    inputCopy.setSize (2, std::max (1, maximumFrames));
}

void HostAudio::takeInput (const float* left, const float* right, float* outLeft, float* outRight, uint32_t frames) noexcept
{
    // Frames past the capacity are not copied: 600 frames with room for 512 copies 512.
    const int length = (int) std::min (frames, capacity());
    const float* const sources[2] { left, right };
    for (int channel = 0; channel < 2; ++channel)
    {
        if (sources[channel] == nullptr)
            inputCopy.clear (channel, 0, length);
        else
            inputCopy.copyFrom (channel, 0, sources[channel], length);
    }
    std::memcpy (outLeft, inputCopy.getReadPointer (0), (size_t) length * sizeof (float));
    std::memcpy (outRight, inputCopy.getReadPointer (1), (size_t) length * sizeof (float));
}

void HostAudio::render (float* outLeft, float* outRight, uint32_t start, uint32_t length) noexcept
{
    if (length == 0)
        return;
    float* const channels[2] { outLeft, outRight };
    // Refers to the host's memory, offset by start, so processing writes straight to the output.
    juce::AudioBuffer<float> piece (channels, 2, (int) start, (int) length);
    if (parameters.bypassed())
        processor.processBlockBypassed (piece, noMidi);
    else
        processor.processBlock (piece, noMidi);
}
