#include "dsp/Blazzer.h"

void BlazzerState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clearSignalState();
}

void BlazzerState::forgetCoefficients() noexcept
{
    rateCoefficients.forget();
    tiltCoefficient.forget();
    biasOutput.forget();
    driveRoot.forget();
}

bool BlazzerState::signalStateIsFinite (int recentSamples) const noexcept
{
    juce::ignoreUnused (recentSamples);
    return allFinite (env) && allFinite (tiltLow) && allFinite (earlierInputs[0].points)
        && allFinite (earlierInputs[1].points);
}

void BlazzerState::clearSignalState() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        env[channel] = 0.0f;
        tiltLow[channel] = 0.0f;
        earlierInputs[channel].fill (0.0f);
    }
}

void BlazzerState::runAt (double hostSampleRate, int samplesPerHostSample) noexcept
{
    sampleRate = hostSampleRate * samplesPerHostSample;
    pointSpacing = samplesPerHostSample;
    for (auto& points : earlierInputs)
        points.fill (points.latest());
}
