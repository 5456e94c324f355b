#include "dsp/Duovox.h"

void DuovoxState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& line : lines)
        line.prepare (sampleRate);
    lfoPhase = 0.0;
}

bool DuovoxState::signalStateIsFinite (int recentSamples) const noexcept
{
    bool finite = true;
    for (const auto& line : lines)
        finite = finite && line.recentWritesFinite (recentSamples);
    return finite;
}

void DuovoxState::clearSignalState() noexcept
{
    for (auto& line : lines)
        line.clear();
}
