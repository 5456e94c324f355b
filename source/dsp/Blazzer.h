#pragma once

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
    float prevIn[2] {};

    void prepare (double newSampleRate);
    // Processes count samples, at most maxChunkSize, with the knobs held.
    void process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    struct RateCoefficients { float envelopeAttack, envelopeRelease, tilt; };
    RecomputedOnChange<RateCoefficients> rateCoefficients;
    RecomputedOnChange<float> biasOutput;
    RecomputedOnChange<float> driveRoot;
};

inline void BlazzerState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    const float depth = comp * 0.065f + heat * 0.009f;
    const float k = sat * 0.08f + 1.0f;
    const float sk = driveRoot.get ({ k }, [k] { return std::sqrt (k); });
    const float bias = heat * 0.0018f;
    const float tb = biasOutput.get ({ bias }, [bias] { return tanhf (bias); });
    const float amount = std::min ((sat + heat) * 0.01f, 1.0f);

    // Envelope 8 ms attack, 120 ms release; tilt corner 5500 rad/s, about 875 Hz.
    const auto& rate = rateCoefficients.get ({ sampleRate }, [this] {
        return RateCoefficients { onePoleFromSeconds (0.008, sampleRate), onePoleFromSeconds (0.12, sampleRate),
                                  onePoleFromCorner (5500.0, sampleRate) };
    });

    const float* inputs[2] { inL, inR };
    float* outputs[2] { outL, outR };
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* x = inputs[channel];
        float* out = outputs[channel];
        float xc[maxChunkSize];
        float saturated[maxChunkSize];

        for (int n = 0; n < count; ++n)
        {
            followEnvelope (env[channel], x[n], rate.envelopeAttack, rate.envelopeRelease);
            const float gainReduction = std::sqrt (env[channel] * depth * env[channel] + 1.0f);
            xc[n] = (1.0f / gainReduction) * x[n];
        }

        // Two-point biased tanh; subtracting tanhf(bias) keeps silence at exactly 0. The terms depend on the
        // compressed input only, so the calls of successive samples run side by side.
        float previous = prevIn[channel];
        for (int n = 0; n < count; ++n)
        {
            const float t1 = tanhf ((xc[n] + previous) * 0.5f * k + bias);
            const float t2 = tanhf (k * xc[n] + bias);
            previous = xc[n];
            saturated[n] = ((t1 - tb) / sk + (t2 - tb) / sk) * 0.5f;
        }
        prevIn[channel] = previous;

        for (int n = 0; n < count; ++n)
        {
            const float y = xc[n] + (saturated[n] - xc[n]) * amount;
            onePoleStep (tiltLow[channel], y, rate.tilt);
            out[n] = y + (y - tiltLow[channel]) * (tone - 50.0f) * 0.014f;
        }
    }
}
