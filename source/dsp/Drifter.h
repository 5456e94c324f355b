#pragma once

#include "dsp/Primitives.h"

// Wow, flutter and random drift of one modulated delay shared by both channels.
struct DrifterState
{
    static constexpr juce::int64 seed = 458;

    double sampleRate = 48000.0;
    float wow = 0.0f;
    float flutter = 0.0f;
    float rate = 0.0f;
    float randomAmount = 0.0f;
    DelayLine lines[2];
    juce::Random random { seed };
    double lfoPhase = 0.0;
    float drift = 0.0f;
    float driftTarget = 0.0f;
    int driftCountdown = 0;

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;
};
