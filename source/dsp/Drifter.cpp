#include "dsp/Drifter.h"

void DrifterState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        line.prepare (sampleRate);
    random.setSeed (seed);
    lfoPhase = 0.0;
    drift = 0.0f;
    driftTarget = 0.0f;
    driftCountdown = 0;
}
