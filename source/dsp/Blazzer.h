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
