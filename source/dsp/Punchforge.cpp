#include "dsp/Punchforge.h"

void PunchforgeState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clearSignalState();
}

void PunchforgeState::forgetCoefficients() noexcept
{
    driveRoot.forget();
    attackCoefficient.forget();
    releaseCoefficient.forget();
}

bool PunchforgeState::signalStateIsFinite (int recentSamples) const noexcept
{
    juce::ignoreUnused (recentSamples);
    return allFinite (fastEnv) && allFinite (slowEnv) && allFinite (prevDriven);
}

void PunchforgeState::clearSignalState() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        fastEnv[channel] = 0.0f;
        slowEnv[channel] = 0.0f;
        prevDriven[channel] = 0.0f;
    }
}
