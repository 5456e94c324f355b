#pragma once

#include "dsp/math/ExactMath.h"
#include "dsp/Primitives.h"

// Level-dependent gain reduction, a biased two-point tanh saturator and a tilt.
struct BlazzerState : BlockModule<BlazzerState>
{
    using BlockModule::process;

    double sampleRate = 48000.0;
    float heat = 0.0f;
    float comp = 0.0f;
    float tone = 0.0f;
    float sat = 0.0f;
    float env[2] {};
    float tiltLow[2] {};
    EarlierPoints earlierInputs[2];
    int pointSpacing = 1; // samples per host sample: the two-point curve pairs points a host sample apart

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

    // Runs at samplesPerHostSample times the host's rate from now on (1: the host's own), keeping the
    // envelope and the tilt: they follow the same signal at either rate.
    void runAt (double hostSampleRate, int samplesPerHostSample) noexcept;

    // The TONE tilt over count samples at the host's rate: the end of process at the host's rate, and what
    // follows the way back down when oversampled.
    void applyTilt (float* outL, float* outR, int count) noexcept;
    void finishAtHostRate (float* outL, float* outR, int count) noexcept { applyTilt (outL, outR, count); }

private:
    struct RateCoefficients { float envelopeAttack, envelopeRelease; };
    RecomputedOnChange<RateCoefficients> rateCoefficients;
    RecomputedOnChange<float> tiltCoefficient; // corner 5500 rad/s, about 875 Hz, at the host's rate

    double hostSampleRate() const noexcept { return sampleRate / pointSpacing; }
    RecomputedOnChange<float> biasOutput;
    RecomputedOnChange<float> driveRoot;
};

inline void BlazzerState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    const float depth = comp * 0.065f + heat * 0.009f;
    const float k = sat * 0.08f + 1.0f;
    const float sk = driveRoot.get ({ k }, [k] { return std::sqrt (k); });
    const float bias = heat * 0.0018f;
    const float tb = biasOutput.get ({ bias }, [bias] { return exactTanh (bias); });
    const float amount = std::min ((sat + heat) * 0.01f, 1.0f);

    // Envelope 8 ms attack, 120 ms release.
    const auto& rate = rateCoefficients.get ({ sampleRate }, [this] {
        return RateCoefficients { onePoleFromSeconds (0.008, sampleRate), onePoleFromSeconds (0.12, sampleRate) };
    });

    // Each pass runs both channels side by side. The envelope is the only recurrence before the tanh terms;
    // the gain and the combination of the terms are plain per-sample arithmetic that the compiler vectorises.
    const float* inputs[2] { inL, inR };
    float* outputs[2] { outL, outR };
    float levels[2][maxChunkSize];
    float xc[2][maxChunkSize];
    float t1[2][maxChunkSize];
    float t2[2][maxChunkSize];

    float level[2] { env[0], env[1] };
    for (int n = 0; n < count; ++n)
        for (int channel = 0; channel < 2; ++channel)
        {
            followEnvelope (level[channel], inputs[channel][n], rate.envelopeAttack, rate.envelopeRelease);
            levels[channel][n] = level[channel];
        }
    env[0] = level[0];
    env[1] = level[1];

    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < count; ++n)
        {
            const float gainReduction = std::sqrt (levels[channel][n] * depth * levels[channel][n] + 1.0f);
            xc[channel][n] = (1.0f / gainReduction) * inputs[channel][n];
        }

    // Two-point biased tanh: the arguments first, then the curve over whole arrays, which vectorises.
    for (int channel = 0; channel < 2; ++channel)
    {
        float earlier[maxChunkSize];
        earlierInputs[channel].take (xc[channel], earlier, count, pointSpacing);
        for (int n = 0; n < count; ++n)
            t1[channel][n] = (xc[channel][n] + earlier[n]) * 0.5f * k + bias;
        for (int n = 0; n < count; ++n)
            t2[channel][n] = k * xc[channel][n] + bias;

        exactTanhBlock (t1[channel], t1[channel], count);
        exactTanhBlock (t2[channel], t2[channel], count);
    }

    // Subtracting tanh(bias) keeps silence at exactly 0.
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < count; ++n)
        {
            const float saturated = ((t1[channel][n] - tb) / sk + (t2[channel][n] - tb) / sk) * 0.5f;
            outputs[channel][n] = xc[channel][n] + (saturated - xc[channel][n]) * amount;
        }

    // Oversampled, the tilt, which is linear, runs after the way back down, at the host's rate as in Standard.
    if (pointSpacing == 1)
        applyTilt (outL, outR, count);
}

inline void BlazzerState::applyTilt (float* outL, float* outR, int count) noexcept
{
    const float tilt = tiltCoefficient.get ({ hostSampleRate() }, [this] { return onePoleFromCorner (5500.0, hostSampleRate()); });
    const float toneOffset = tone - 50.0f;
    float* outputs[2] { outL, outR };
    float low[2] { tiltLow[0], tiltLow[1] };
    for (int n = 0; n < count; ++n)
        for (int channel = 0; channel < 2; ++channel)
        {
            const float y = outputs[channel][n];
            onePoleStep (low[channel], y, tilt);
            outputs[channel][n] = y + (y - low[channel]) * toneOffset * 0.014f;
        }
    tiltLow[0] = low[0];
    tiltLow[1] = low[1];
}
