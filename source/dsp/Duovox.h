#pragma once

#include "dsp/Primitives.h"
#include "dsp/SweepSine.h"

// Doubler: two slowly swept delays, rebuilt in mid/side form.
struct DuovoxState : BlockModule<DuovoxState>
{
    using BlockModule::process;

    double sampleRate = 48000.0;
    float width = 0.0f;
    float detune = 0.0f;
    float spread = 0.0f;
    float phase = 0.0f;
    DelayLine lines[2];
    double lfoPhase = 0.0;

    void prepare (double newSampleRate);
    // True when no signal state (delay lines among the last recentSamples writes, filters, envelopes)
    // holds NaN or infinity.
    bool signalStateIsFinite (int recentSamples) const noexcept;
    // Silences the signal state; the sweeps, random sequences and counters run on.
    void clearSignalState() noexcept;

    // Processes count samples, at most maxChunkSize, with the knobs held.
    void process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;
};

inline void DuovoxState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    // Sweep depth in seconds: DETUNE x 0.75 ms either side of a 24 ms centre.
    const double depth = static_cast<double> (detune * 0.00075f);

    // The sweep does not depend on the signal: all its delays are worked out first.
    const auto delayFromSine = [depth, this] (double sine) { return static_cast<float> ((sine * depth + 0.024) * sampleRate); };
    float delays[2][maxChunkSize];
    for (int n = 0; n < count; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            // PHASE offsets the right channel's sweep by up to about half a cycle.
            const double sweepPhase = static_cast<double> (static_cast<float> (channel) * phase) * 0.0314159 + lfoPhase;
            delays[channel][n] = SweepSine::delayFromSine (sweepPhase, delayFromSine);
        }

        lfoPhase = lfoPhase + 0.8 / sampleRate;
        if (lfoPhase > 6.283185)
            lfoPhase = lfoPhase - 6.283185;
    }

    for (int n = 0; n < count; ++n)
    {
        const float wetL = lines[0].read (delays[0][n]);
        lines[0].write (inL[n]);
        const float wetR = lines[1].read (delays[1][n]);
        lines[1].write (inR[n]);

        const float sideWet = (wetL - wetR) * 0.5f * spread * 0.01f;
        const float midWet = (wetL + wetR) * 0.5f;
        const float midDry = (inR[n] + inL[n]) * 0.5f;
        const float sideDry = (inL[n] - inR[n]) * 0.5f * width * 0.01f;
        const float mid = (midWet - midDry) * 0.22f * detune / 30.0f + midDry;

        outL[n] = mid + sideDry + sideWet;
        outR[n] = mid - sideDry - sideWet;
    }
}
