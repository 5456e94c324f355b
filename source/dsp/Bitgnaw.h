#pragma once

#include "dsp/Primitives.h"

// Sample-and-hold with jitter, bit reduction and a blended high-pass.
struct BitgnawState
{
    static constexpr juce::int64 seed = 921;

    double sampleRate = 48000.0;
    float bits = 0.0f;
    float rate = 0.0f;
    float jitter = 0.0f;
    float mixHp = 0.0f;
    float held[2] {};
    float hpLow[2] {};
    int holdCountdown[2] {};
    juce::Random random { seed };

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    RecomputedOnChange<float> levelCount;
    RecomputedOnChange<float, 2> highPassCoefficient;
};
