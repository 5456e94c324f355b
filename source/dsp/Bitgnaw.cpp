#include "dsp/Bitgnaw.h"

void BitgnawState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample BitgnawState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
