#pragma once

#include "dsp/Primitives.h"

// Two allpass diffusers feeding a four-line Householder feedback reverb; outputs the reverb only.
struct FoggoState
{
    double sampleRate = 48000.0;
    float size = 0.0f;
    float decay = 0.0f;
    float damp = 0.0f;
    float diff = 0.0f;
    DelayLine loops[4];
    DelayLine diffusers[2];
    float loopLow[4] {};

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    RecomputedOnChange<std::array<float, 4>, 2> loopGains;
};
