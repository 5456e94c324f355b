#include "dsp/Foggo.h"

void FoggoState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& loop : loops)
        loop.prepare (sampleRate);
    for (auto& diffuser : diffusers)
        diffuser.prepare (sampleRate);
    for (auto& low : loopLow)
        low = 0.0f;
}

void FoggoState::forgetCoefficients() noexcept
{
    loopGains.forget();
}

bool FoggoState::signalStateIsFinite (int recentSamples) const noexcept
{
    bool finite = allFinite (loopLow);
    for (const auto& loop : loops)
        finite = finite && loop.recentWritesFinite (recentSamples);
    for (const auto& diffuser : diffusers)
        finite = finite && diffuser.recentWritesFinite (recentSamples);
    return finite;
}

void FoggoState::clearSignalState() noexcept
{
    for (auto& loop : loops)
        loop.clear();
    for (auto& diffuser : diffusers)
        diffuser.clear();
    for (auto& low : loopLow)
        low = 0.0f;
}
