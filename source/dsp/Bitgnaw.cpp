#include "dsp/Bitgnaw.h"

void BitgnawState::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clearSignalState();
    for (auto& countdown : holdCountdown)
        countdown = 0;
    random.setSeed (seed);
}

void BitgnawState::forgetCoefficients() noexcept
{
    levelCount.forget();
    highPassCoefficient.forget();
}

bool BitgnawState::signalStateIsFinite (int recentSamples) const noexcept
{
    juce::ignoreUnused (recentSamples);
    return allFinite (held) && allFinite (hpLow);
}

void BitgnawState::clearSignalState() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        held[channel] = 0.0f;
        hpLow[channel] = 0.0f;
    }
}
