#pragma once

#include "dsp/math/DelayReadAhead.h"
#include "dsp/math/ExactMath.h"
#include "dsp/Primitives.h"

// Two allpass diffusers feeding a four-line Householder feedback reverb; outputs the reverb only.
struct FoggoState : BlockModule<FoggoState>
{
    using BlockModule::process;

    double sampleRate = 48000.0;
    float size = 0.0f;
    float decay = 0.0f;
    float damp = 0.0f;
    float diff = 0.0f;
    DelayLine loops[4];
    DelayLine diffusers[2];
    float loopLow[4] {};

    // Loop lengths in seconds before the SIZE scale of 0.55 to 1.85: 19.1, 27.7, 33.1 and 43.7 ms.
    static constexpr float loopLengthFactors[4] { 0.0191f, 0.0277f, 0.0331f, 0.0437f };


    void prepare (double newSampleRate);
    // True when no signal state (delay lines among the last recentSamples writes, filters, envelopes)
    // holds NaN or infinity.
    bool signalStateIsFinite (int recentSamples) const noexcept;
    // Silences the signal state; the sweeps, random sequences and counters run on.
    void clearSignalState() noexcept;

    // Processes count samples, at most maxChunkSize, with the knobs held.
    void process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    RecomputedOnChange<std::array<float, 4>, 2> loopGains;
};

inline void FoggoState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    const float g = diff * 0.007f;
    const auto leftDiffuserDelay = static_cast<float> (sampleRate * 0.003);
    const auto rightDiffuserDelay = static_cast<float> (sampleRate * 0.004);
    const float sizeScale = size * 0.013f + 0.55f;
    const float dampCoefficient = 1.0f - damp * 0.0094f;

    float loopSeconds[4] {};
    float loopDelays[4] {};
    for (int k = 0; k < 4; ++k)
    {
        loopSeconds[k] = sizeScale * loopLengthFactors[k];
        loopDelays[k] = static_cast<float> (static_cast<double> (loopSeconds[k]) * sampleRate);
    }

    // -60 dB after DECAY seconds: each pass of a loop of length len loses len / DECAY of that.
    const auto& gains = loopGains.get ({ sizeScale, decay }, [this, &loopSeconds] {
        std::array<float, 4> result {};
        for (int k = 0; k < 4; ++k)
            result[(size_t) k] = exactPowerOfOneThousandth (loopSeconds[k] / decay);
        return result;
    });

    const float loopGain[4] { gains[0], gains[1], gains[2], gains[3] };

    // Every line reaches back at least a few hundred samples at usual rates, so each is read for a run of
    // samples before the run is written; at low rates a run is as long as the shortest reach allows.
    const DelayLine::Reach diffuserReach[2] { diffusers[0].reachOf (leftDiffuserDelay), diffusers[1].reachOf (rightDiffuserDelay) };
    DelayLine::Reach loopReach[4];
    int longestRun = std::min (diffuserReach[0].whole, diffuserReach[1].whole);
    for (int k = 0; k < 4; ++k)
    {
        loopReach[k] = loops[k].reachOf (loopDelays[k]);
        longestRun = std::min (longestRun, loopReach[k].whole);
    }

    const float* inputs[2] { inL, inR };
    float low[4] { loopLow[0], loopLow[1], loopLow[2], loopLow[3] };
    for (int start = 0; start < count;)
    {
        const int run = std::min (longestRun, count - start);

        float diffused[2][maxChunkSize];
        for (int channel = 0; channel < 2; ++channel)
        {
            float stored[maxChunkSize];
            DelayReadAhead::readRun (diffusers[channel], diffuserReach[channel], diffused[channel], run);
            // One allpass diffuser, (z^-D - g) / (1 - g z^-D): read the line, output y - g x, store g a + x.
            for (int n = 0; n < run; ++n)
            {
                const float x = inputs[channel][start + n];
                const float a = diffused[channel][n] - x * g;
                stored[n] = a * g + x;
                diffused[channel][n] = a;
            }
            DelayReadAhead::writeRun (diffusers[channel], stored, run);
        }

        float loopOutputs[4][maxChunkSize];
        float loopInputs[4][maxChunkSize];
        for (int k = 0; k < 4; ++k)
            DelayReadAhead::readRun (loops[k], loopReach[k], loopOutputs[k], run);

        for (int n = 0; n < run; ++n)
        {
            // Every loop is read before any is written, so the matrix mixes one consistent set of outputs.
            for (int k = 0; k < 4; ++k)
                onePoleStep (low[k], loopOutputs[k][n], dampCoefficient);

            // Householder feedback x - (sum x) / 2 keeps the energy; the loop gains alone set the decay.
            const float halfSum = (((low[0] + low[1]) + low[2]) + low[3]) * 0.5f;
            const float feeds[4] { diffused[0][n], diffused[1][n], diffused[0][n], diffused[1][n] };
            for (int k = 0; k < 4; ++k)
                loopInputs[k][n] = loopGain[k] * (low[k] - halfSum) + 0.45f * feeds[k];

            outL[start + n] = low[2] + low[0];
            outR[start + n] = low[3] + low[1];
        }

        for (int k = 0; k < 4; ++k)
            DelayReadAhead::writeRun (loops[k], loopInputs[k], run);
        start += run;
    }

    for (int k = 0; k < 4; ++k)
        loopLow[k] = low[k];
}
