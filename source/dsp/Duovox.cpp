#include "dsp/Duovox.h"

void DuovoxState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample DuovoxState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
