#include "dsp/Noise.h"

void NoiseState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample NoiseState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
