#include "dsp/Noise.h"

void NoiseState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    random.setSeed (seed);
    clearSignalState();
}

void NoiseState::forgetCoefficients() noexcept
{
    duckCoefficients.forget();
    toneCoefficient.forget();
    noiseGain.forget();
}

bool NoiseState::signalStateIsFinite (int recentSamples) const noexcept
{
    juce::ignoreUnused (recentSamples);
    return allFinite (toneLow) && allFinite (leakFast) && allFinite (leakSlow) && allFinite (duckEnv) && allFinite (crackle);
}

void NoiseState::clearSignalState() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        toneLow[channel] = 0.0f;
        leakFast[channel] = 0.0f;
        leakSlow[channel] = 0.0f;
        duckEnv[channel] = 0.0f;
        crackle[channel] = 0.0f;
    }
}
