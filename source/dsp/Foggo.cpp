#include "dsp/Foggo.h"

void FoggoState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample FoggoState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
