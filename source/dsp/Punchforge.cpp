#include "dsp/Punchforge.h"

void PunchforgeState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

StereoSample PunchforgeState::process (float inL, float inR) noexcept
{
    return { inL, inR };
}
