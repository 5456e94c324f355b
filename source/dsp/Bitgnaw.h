#pragma once

#include "dsp/math/ExactMath.h"
#include "dsp/Primitives.h"

// Sample-and-hold with jitter, bit reduction and a blended high-pass.
struct BitgnawState : BlockModule<BitgnawState>
{
    using BlockModule::process;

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

    // levels + 1 values from -1 to +1 inclusive; exactly 0 stays 0, which the grid alone would miss.
    static float quantise (float x, float levels) noexcept
    {
        const float v = juce::jlimit (-1.0f, 1.0f, x);
        if (v == 0.0f)
            return 0.0f;
        return roundf ((v + 1.0f) * 0.5f * levels) * 2.0f / levels - 1.0f;
    }

    void prepare (double newSampleRate);
    // True when no signal state (delay lines among the last recentSamples writes, filters, envelopes)
    // holds NaN or infinity.
    bool signalStateIsFinite (int recentSamples) const noexcept;
    // Silences the signal state; the sweeps, random sequences and counters run on.
    void clearSignalState() noexcept;

    // Processes count samples, at most maxChunkSize, with the knobs held.
    void process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept;

    // Makes every cached coefficient be computed afresh on the next sample.
    void forgetCoefficients() noexcept;

private:
    RecomputedOnChange<float> levelCount;
    RecomputedOnChange<float, 2> highPassCoefficient;
};

inline void BitgnawState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    const float levels = levelCount.get ({ bits }, [this] { return exactExp2 (roundf (bits)) - 1.0f; });

    // Corner 30 + 10 x MIX HP rad/s, formed in float, exponential in double.
    const float corner = mixHp * 10.0f + 30.0f;
    const float lowPassCoefficient = highPassCoefficient.get ({ corner, sampleRate }, [this, corner] {
        return onePoleFromCorner (static_cast<double> (corner), sampleRate);
    });

    for (int n = 0; n < count; ++n)
    {
        const float inputs[2] { inL[n], inR[n] };
        float outputs[2] {};

        // The left channel finishes (and draws) before the right one, both from the one generator.
        for (int channel = 0; channel < 2; ++channel)
        {
            holdCountdown[channel] = holdCountdown[channel] - 1;
            if (holdCountdown[channel] <= 0)
            {
                held[channel] = quantise (inputs[channel], levels);

                // Hold period in samples at 48 kHz, scaled to the present rate: 1 + floor(period x rate / 48000).
                const float periodAt48k = random.nextFloat() * jitter * 0.2f + rate * 0.4f;
                const auto negativeExtra = static_cast<int> (static_cast<double> (periodAt48k) * sampleRate / -48000.0);
                holdCountdown[channel] = 1 - negativeExtra;
            }

            onePoleStep (hpLow[channel], held[channel], lowPassCoefficient);
            outputs[channel] = held[channel] - hpLow[channel] * mixHp * 0.01f;
        }

        outL[n] = outputs[0];
        outR[n] = outputs[1];
    }
}
