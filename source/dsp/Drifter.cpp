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

bool DrifterState::signalStateIsFinite (int recentSamples) const noexcept
{
    bool finite = true;
    for (const auto& line : lines)
        finite = finite && line.recentWritesFinite (recentSamples);
    return finite;
}

void DrifterState::clearSignalState() noexcept
{
    for (auto& line : lines)
        line.clear();
}
