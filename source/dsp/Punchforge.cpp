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
    return allFinite (fastEnv) && allFinite (slowEnv) && allFinite (earlierDriven[0].points)
        && allFinite (earlierDriven[1].points);
}

void PunchforgeState::clearSignalState() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        fastEnv[channel] = 0.0f;
        slowEnv[channel] = 0.0f;
        earlierDriven[channel].fill (0.0f);
    }
}

void PunchforgeState::runAt (double hostSampleRate, int samplesPerHostSample) noexcept
{
    sampleRate = hostSampleRate * samplesPerHostSample;
    pointSpacing = samplesPerHostSample;
    for (auto& points : earlierDriven)
        points.fill (points.latest());
}
