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

StereoSample DrifterState::process (float inL, float inR) noexcept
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
