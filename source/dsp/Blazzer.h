#pragma once

#include "dsp/Primitives.h"

// Level-dependent gain reduction, a biased two-point tanh saturator and a tilt.
struct BlazzerState
{
    double sampleRate = 48000.0;
    float heat = 0.0f;
    float comp = 0.0f;
    float tone = 0.0f;
    float sat = 0.0f;
    float env[2] {};
    float tiltLow[2] {};
    float prevIn[2] {};

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    struct RateCoefficients { float envelopeAttack, envelopeRelease, tilt; };
    RecomputedOnChange<RateCoefficients> rateCoefficients;
    RecomputedOnChange<float> biasOutput;
    RecomputedOnChange<float> driveRoot;
};

inline StereoSample BlazzerState::process (float inL, float inR) noexcept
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

    const float inputs[2] { inL, inR };
    float outputs[2] {};
    for (int channel = 0; channel < 2; ++channel)
    {
        const float x = inputs[channel];

        followEnvelope (env[channel], x, rate.envelopeAttack, rate.envelopeRelease);
        const float gainReduction = std::sqrt (env[channel] * depth * env[channel] + 1.0f);
        const float xc = (1.0f / gainReduction) * x;

        // Two-point biased tanh; subtracting tanhf(bias) keeps silence at exactly 0.
        const float t1 = tanhf ((xc + prevIn[channel]) * 0.5f * k + bias);
        const float t2 = tanhf (k * xc + bias);
        prevIn[channel] = xc;
        const float saturated = ((t1 - tb) / sk + (t2 - tb) / sk) * 0.5f;

        const float y = xc + (saturated - xc) * amount;
        onePoleStep (tiltLow[channel], y, rate.tilt);
        outputs[channel] = y + (y - tiltLow[channel]) * (tone - 50.0f) * 0.014f;
    }

    return { outputs[0], outputs[1] };
}
