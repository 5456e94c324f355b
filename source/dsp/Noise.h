#pragma once

#include "dsp/Primitives.h"

// Ten generated noise textures added to the input and ducked under its level.
struct NoiseState
{
    static constexpr juce::int64 seed = 51932;

    double sampleRate = 48000.0;
    float level = 0.0f;
    float tone = 0.0f;
    float color = 0.0f;
    float duct = 0.0f;
    juce::Random random { seed };
    float toneLow[2] {};
    float leakFast[2] {};
    float leakSlow[2] {};
    float duckEnv[2] {};
    float crackle[2] {};
    int textureIndex = 0;

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    struct DuckCoefficients { float attack, release; };
    RecomputedOnChange<DuckCoefficients> duckCoefficients;
    RecomputedOnChange<float, 2> toneCoefficient;
    RecomputedOnChange<float> noiseGain;
};
