#pragma once

#include "dsp/Primitives.h"

// Doubler: two slowly swept delays, rebuilt in mid/side form.
struct DuovoxState
{
    double sampleRate = 48000.0;
    float width = 0.0f;
    float detune = 0.0f;
    float spread = 0.0f;
    float phase = 0.0f;
    DelayLine lines[2];
    double lfoPhase = 0.0;

    void prepare (double newSampleRate);
    StereoSample process (float inL, float inR) noexcept;
};
