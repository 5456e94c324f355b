#pragma once

#include "dsp/Primitives.h"

// Wow, flutter and random drift of one modulated delay shared by both channels.
struct DrifterState
{
    static constexpr juce::int64 seed = 458;

    double sampleRate = 48000.0;
    float wow = 0.0f;
    float flutter = 0.0f;
    float rate = 0.0f;
    float randomAmount = 0.0f;
    DelayLine lines[2];
    juce::Random random { seed };
    double lfoPhase = 0.0;
    float drift = 0.0f;
    float driftTarget = 0.0f;
    int driftCountdown = 0;

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;
};

inline StereoSample DrifterState::process (float inL, float inR) noexcept
{
    // A new drift target every 110 ms; the countdown starts at 0, so the first call draws at once.
    driftCountdown = driftCountdown - 1;
    if (driftCountdown <= 0)
    {
        driftTarget = bipolar (random);
        driftCountdown = static_cast<int> (sampleRate * 0.11);
    }

    // The drift glides towards its target with a time constant of about 83 ms.
    drift = drift + (driftTarget - drift) * static_cast<float> (12.0 / sampleRate);

    lfoPhase = lfoPhase + (static_cast<double> (rate) * 0.015 + 0.15) * 6.283185 / sampleRate;
    if (lfoPhase > 6.283185)
        lfoPhase = lfoPhase - 6.283185;

    // Flutter runs at eleven times the wow frequency; all three terms are non-negative.
    const double delaySeconds = (std::sin (lfoPhase * 11.0) + 1.0) * (static_cast<double> (flutter) * 6e-06)
                              + (std::sin (lfoPhase) + 1.0) * (static_cast<double> (wow) * 5.5e-05)
                              + static_cast<double> (randomAmount) * 2.5e-05 * static_cast<double> (drift + 1.0f);
    const auto delaySamples = static_cast<float> (delaySeconds * sampleRate);

    // Below one sample the output fades from the dry input, so zero depth is exactly transparent.
    const float wetFraction = std::min (delaySamples, 1.0f);

    const float delayedL = lines[0].read (delaySamples);
    lines[0].write (inL);
    const float outL = inL + (delayedL - inL) * wetFraction;

    const float delayedR = lines[1].read (delaySamples);
    lines[1].write (inR);
    const float outR = inR + (delayedR - inR) * wetFraction;

    return { outL, outR };
}
