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
