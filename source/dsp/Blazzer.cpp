#include "dsp/Blazzer.h"

void BlazzerState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample BlazzerState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
