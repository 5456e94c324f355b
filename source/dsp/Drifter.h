#pragma once

#include "dsp/Primitives.h"
#include "dsp/SweepSine.h"

// Wow, flutter and random drift of one modulated delay shared by both channels.
struct DrifterState : BlockModule<DrifterState>
{
    using BlockModule::process;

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
    // True when no signal state (delay lines among the last recentSamples writes, filters, envelopes)
    // holds NaN or infinity.
    bool signalStateIsFinite (int recentSamples) const noexcept;
    // Silences the signal state; the sweeps, random sequences and counters run on.
    void clearSignalState() noexcept;

    // Processes count samples, at most maxChunkSize, with the knobs held.
    void process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;
};

inline void DrifterState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    // The modulation does not depend on the signal: all its delays are worked out first.
    float delays[maxChunkSize];
    for (int n = 0; n < count; ++n)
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
        const double driftSeconds = static_cast<double> (randomAmount) * 2.5e-05 * static_cast<double> (drift + 1.0f);
        const auto delayFromSines = [this, driftSeconds] (double flutterSine, double wowSine) {
            const double delaySeconds = (flutterSine + 1.0) * (static_cast<double> (flutter) * 6e-06)
                                      + (wowSine + 1.0) * (static_cast<double> (wow) * 5.5e-05)
                                      + driftSeconds;
            return static_cast<float> (delaySeconds * sampleRate);
        };

        // With both depths at or above 0 the delay grows with each sine, as the fast path needs.
        delays[n] = flutter >= 0.0f && wow >= 0.0f ? SweepSine::delayFromSines (lfoPhase * 11.0, lfoPhase, delayFromSines)
                                                   : delayFromSines (accurateSin (lfoPhase * 11.0), accurateSin (lfoPhase));
    }

    for (int n = 0; n < count; ++n)
    {
        // Below one sample the output fades from the dry input, so zero depth is exactly transparent.
        const float wetFraction = std::min (delays[n], 1.0f);

        const float delayedL = lines[0].read (delays[n]);
        lines[0].write (inL[n]);
        outL[n] = inL[n] + (delayedL - inL[n]) * wetFraction;

        const float delayedR = lines[1].read (delays[n]);
        lines[1].write (inR[n]);
        outR[n] = inR[n] + (delayedR - inR[n]) * wetFraction;
    }
}
