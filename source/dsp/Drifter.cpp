#include "dsp/Drifter.h"

void DrifterState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample DrifterState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
