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

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    RecomputedOnChange<float> driveRoot;
    RecomputedOnChange<float, 2> attackCoefficient;
    RecomputedOnChange<float, 2> releaseCoefficient;
};
