#pragma once

#include "dsp/math/DelayReadAhead.h"
#include "dsp/Primitives.h"
#include "dsp/math/SweepDelays.h"

#include <algorithm>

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
    // The modulation does not depend on the signal: all its delays are worked out first, its phases and
    // drift first of all.
    double flutterPhases[maxChunkSize];
    double wowPhases[maxChunkSize];
    double driftSeconds[maxChunkSize];
    // The drift's one-pole glide. Below 12 Hz a step would pass its target, and below 6 Hz the drift would grow
    // without end, so there it moves the whole way in one step.
    const float driftGlide = static_cast<float> (std::min (1.0, 12.0 / sampleRate));
    const double lfoStep = (static_cast<double> (rate) * 0.015 + 0.15) * 6.283185 / sampleRate;
    const double driftDepth = static_cast<double> (randomAmount) * 2.5e-05;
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
        drift = drift + (driftTarget - drift) * driftGlide;

        lfoPhase = lfoPhase + lfoStep;
        if (lfoPhase > 6.283185)
            lfoPhase = lfoPhase - 6.283185;

        // Flutter runs at eleven times the wow frequency.
        flutterPhases[n] = lfoPhase * 11.0;
        wowPhases[n] = lfoPhase;
        driftSeconds[n] = driftDepth * static_cast<double> (drift + 1.0f);
    }

    // All three terms are non-negative.
    const double flutterDepth = static_cast<double> (flutter) * 6e-06;
    const double wowDepth = static_cast<double> (wow) * 5.5e-05;
    const double samplesPerSecond = sampleRate;
    const auto delayFromSines = [flutterDepth, wowDepth, samplesPerSecond, &driftSeconds] (int n, double flutterSine, double wowSine) {
        const double delaySeconds = (flutterSine + 1.0) * flutterDepth + (wowSine + 1.0) * wowDepth + driftSeconds[n];
        return static_cast<float> (delaySeconds * samplesPerSecond);
    };

    // With both depths at or above 0 the delay grows with each sine, as the fast path needs.
    float delays[maxChunkSize];
    if (flutter >= 0.0f && wow >= 0.0f)
        SweepDelays::delaysFromSines (flutterPhases, wowPhases, delays, count, delayFromSines);
    else
        for (int n = 0; n < count; ++n)
            delays[n] = delayFromSines (n, accurateSin (flutterPhases[n]), accurateSin (wowPhases[n]));

    // Each line is read for a run of samples before the run is written, as far as the delays reach back.
    float delayed[2][maxChunkSize];
    const float* inputs[2] { inL, inR };
    for (int channel = 0; channel < 2; ++channel)
        for (int start = 0; start < count;)
        {
            const int run = DelayReadAhead::readRun (lines[channel], delays + start, delayed[channel] + start, count - start);
            DelayReadAhead::writeRun (lines[channel], inputs[channel] + start, run);
            start += run;
        }

    for (int n = 0; n < count; ++n)
    {
        // Below one sample the output fades from the dry input, so zero depth is exactly transparent.
        const float wetFraction = std::min (delays[n], 1.0f);
        outL[n] = inL[n] + (delayed[0][n] - inL[n]) * wetFraction;
        outR[n] = inR[n] + (delayed[1][n] - inR[n]) * wetFraction;
    }
}
