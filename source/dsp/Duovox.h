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

inline StereoSample DuovoxState::process (float inL, float inR) noexcept
{
    // Sweep depth in seconds: DETUNE x 0.75 ms either side of a 24 ms centre.
    const double depth = static_cast<double> (detune * 0.00075f);

    const float inputs[2] { inL, inR };
    float wet[2] {};
    for (int channel = 0; channel < 2; ++channel)
    {
        // PHASE offsets the right channel's sweep by up to about half a cycle.
        const double sweepPhase = static_cast<double> (static_cast<float> (channel) * phase) * 0.0314159 + lfoPhase;
        const auto delaySamples = static_cast<float> ((std::sin (sweepPhase) * depth + 0.024) * sampleRate);
        wet[channel] = lines[channel].read (delaySamples);
        lines[channel].write (inputs[channel]);
    }

    lfoPhase = lfoPhase + 0.8 / sampleRate;
    if (lfoPhase > 6.283185)
        lfoPhase = lfoPhase - 6.283185;

    const float sideWet = (wet[0] - wet[1]) * 0.5f * spread * 0.01f;
    const float midWet = (wet[0] + wet[1]) * 0.5f;
    const float midDry = (inR + inL) * 0.5f;
    const float sideDry = (inL - inR) * 0.5f * width * 0.01f;
    const float mid = (midWet - midDry) * 0.22f * detune / 30.0f + midDry;

    return { mid + sideDry + sideWet, mid - sideDry - sideWet };
}
