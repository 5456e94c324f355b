#pragma once

#include "dsp/math/DelayReadAhead.h"
#include "dsp/Primitives.h"
#include "dsp/math/SweepDelays.h"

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

    // The sweep does not depend on the signal: all its delays are worked out first, its phases first of all.
    const double samplesPerSecond = sampleRate;
    const auto delayFromSine = [depth, samplesPerSecond] (double sine) { return static_cast<float> ((sine * depth + 0.024) * samplesPerSecond); };
    double lfoPhases[maxChunkSize];
    const double lfoStep = 0.8 / sampleRate;
    for (int n = 0; n < count; ++n)
    {
        lfoPhases[n] = lfoPhase;
        lfoPhase = lfoPhase + lfoStep;
        if (lfoPhase > 6.283185)
            lfoPhase = lfoPhase - 6.283185;
    }

    float delays[2][maxChunkSize];
    for (int channel = 0; channel < 2; ++channel)
    {
        // PHASE offsets the right channel's sweep by up to about half a cycle.
        const double offset = static_cast<double> (static_cast<float> (channel) * phase) * 0.0314159;
        double sweepPhases[maxChunkSize];
        for (int n = 0; n < count; ++n)
            sweepPhases[n] = offset + lfoPhases[n];
        SweepDelays::delaysFromSine (sweepPhases, delays[channel], count, delayFromSine);
    }

    // Each line is read for a run of samples before the run is written, as far as the delays reach back.
    float wet[2][maxChunkSize];
    const float* inputs[2] { inL, inR };
    for (int channel = 0; channel < 2; ++channel)
        for (int start = 0; start < count;)
        {
            const int run = DelayReadAhead::readRun (lines[channel], delays[channel] + start, wet[channel] + start, count - start);
            DelayReadAhead::writeRun (lines[channel], inputs[channel] + start, run);
            start += run;
        }

    const float spreadKnob = spread;
    const float widthKnob = width;
    const float detuneKnob = detune;
    for (int n = 0; n < count; ++n)
    {
        const float wetL = wet[0][n];
        const float wetR = wet[1][n];
        const float sideWet = (wetL - wetR) * 0.5f * spreadKnob * 0.01f;
        const float midWet = (wetL + wetR) * 0.5f;
        const float midDry = (inR[n] + inL[n]) * 0.5f;
        const float sideDry = (inL[n] - inR[n]) * 0.5f * widthKnob * 0.01f;
        const float mid = (midWet - midDry) * 0.22f * detuneKnob / 30.0f + midDry;

        outL[n] = mid + sideDry + sideWet;
        outR[n] = mid - sideDry - sideWet;
    }
}
