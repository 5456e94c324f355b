#pragma once

#include "dsp/Primitives.h"

// Transient shaper followed by one of five driven waveshaper curves.
struct PunchforgeState
{
    double sampleRate = 48000.0;
    float drive = 0.0f;
    float punch = 0.0f;
    float attack = 0.0f;
    float release = 0.0f;
    int shaperIndex = 0;
    float fastEnv[2] {};
    float slowEnv[2] {};
    float prevDriven[2] {};

    // The driven curve chosen by SHAPER, normalised by 1/sqrt(k); unknown indices fall back to "Soft clip".
    static float shape (int shaperIndex, float e, float previous, float k, float sk) noexcept
    {
        switch (shaperIndex)
        {
            case 1:  return juce::jlimit (-1.0f, 1.0f, k * e) / sk;                           // Hard clip
            case 2:  return (tanhf (k * e + 0.35f) - tanhf (0.35f)) / sk;                     // Tube: offset tanh, rest point at 0
            case 3:  return asinf (sinf (k * e)) * 0.63661975f / sk;                          // Fold: triangle of peak 1
            case 4:  return sinf (k * e) / sk;                                                // Sine
            default: return (tanhf ((e + previous) * 0.5f * k) + tanhf (k * e)) * 0.5f / sk; // Soft clip, two-point
        }
    }

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    RecomputedOnChange<float> driveRoot;
    RecomputedOnChange<float, 2> attackCoefficient;
    RecomputedOnChange<float, 2> releaseCoefficient;
};

inline StereoSample PunchforgeState::process (float inL, float inR) noexcept
{
    const float k = drive * 0.09f + 1.0f;
    const float sk = driveRoot.get ({ k }, [k] { return std::sqrt (k); });
    const float fastCoefficient = attackCoefficient.get ({ attack, sampleRate }, [this] {
        return onePoleFromMilliseconds (static_cast<double> (attack), sampleRate);
    });
    const float slowCoefficient = releaseCoefficient.get ({ release, sampleRate }, [this] {
        return onePoleFromMilliseconds (static_cast<double> (release), sampleRate);
    });
    const float punchGain = punch * 0.09f;
    const float wet = drive * 0.01f;

    const float inputs[2] { inL, inR };
    float outputs[2] {};
    for (int channel = 0; channel < 2; ++channel)
    {
        const float x = inputs[channel];

        // Plain one-poles on |x|: the gain rises while the fast envelope is above the slow one.
        onePoleStep (fastEnv[channel], std::abs (x), fastCoefficient);
        onePoleStep (slowEnv[channel], std::abs (x), slowCoefficient);
        const float e = (std::max (fastEnv[channel] - slowEnv[channel], 0.0f) * punchGain + 1.0f) * x;

        const float shaped = shape (shaperIndex, e, prevDriven[channel], k, sk);
        outputs[channel] = e + (shaped - e) * wet;

        // Kept for every curve, so switching to "Soft clip" starts from a fresh previous value.
        prevDriven[channel] = e;
    }

    return { outputs[0], outputs[1] };
}
