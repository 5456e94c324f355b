#pragma once

#include "dsp/math/ExactMath.h"
#include "dsp/Primitives.h"

// Ten generated noise textures added to the input and ducked under its level.
struct NoiseState : BlockModule<NoiseState>
{
    using BlockModule::process;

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

    // One channel's noise sources over a chunk.
    struct ChannelSources
    {
        const float* white;
        const float* toneLow;
        const float* leakFast;
        const float* leakSlow;
        const float* crackle;
    };

    // The chosen texture over a chunk; every texture reads the same, always-running states.
    static void mixTexture (int textureIndex, const ChannelSources& c, float* texture, int count) noexcept
    {
        switch (juce::jlimit (0, 9, textureIndex))
        {
            case 0: // Vinyl
                for (int n = 0; n < count; ++n)
                    texture[n] = c.toneLow[n] * 0.22f + c.crackle[n];
                return;
            case 1: // Tape
                for (int n = 0; n < count; ++n)
                    texture[n] = c.toneLow[n] * 0.8f;
                return;
            case 2: // Cassette
                for (int n = 0; n < count; ++n)
                    texture[n] = c.toneLow[n] - c.leakSlow[n];
                return;
            case 3: // White
                std::copy (c.white, c.white + count, texture);
                return;
            case 4: // Pink
                for (int n = 0; n < count; ++n)
                    texture[n] = c.leakFast[n] * 0.7f + c.leakSlow[n];
                return;
            case 5: // Dust
                std::copy (c.crackle, c.crackle + count, texture);
                return;
            case 6: // Radio
                for (int n = 0; n < count; ++n)
                    texture[n] = (c.toneLow[n] - c.leakSlow[n]) * 3.0f;
                exactTanhBlock (texture, texture, count);
                return;
            case 7: // Brown
                for (int n = 0; n < count; ++n)
                    texture[n] = c.leakSlow[n] + c.leakSlow[n];
                return;
            case 8: // Blue
                for (int n = 0; n < count; ++n)
                    texture[n] = c.white[n] - c.leakFast[n];
                return;
            default: // Air
                for (int n = 0; n < count; ++n)
                    texture[n] = (c.white[n] - c.toneLow[n]) * 0.7f;
                return;
        }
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
    struct DuckCoefficients { float attack, release; };
    RecomputedOnChange<DuckCoefficients> duckCoefficients;
    RecomputedOnChange<float, 2> toneCoefficient;
    RecomputedOnChange<float> noiseGain;
};

inline void NoiseState::process (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
{
    // The corner (500 + 95 x TONE rad/s) is formed in float, the exponential in double.
    const float toneCorner = tone * 95.0f + 500.0f;
    const float toneLowCoefficient = toneCoefficient.get ({ toneCorner, sampleRate }, [this, toneCorner] {
        return onePoleFromCorner (static_cast<double> (toneCorner), sampleRate);
    });
    const double crackleChance = (static_cast<double> (color) * 0.35 + 5.0) / sampleRate;
    const float levelDecibels = level * 0.05f;
    const float gain = noiseGain.get ({ levelDecibels }, [levelDecibels] { return exactPowerOf10 (levelDecibels); });

    // Ducking envelope: 5 ms attack, 120 ms release.
    const auto& duck = duckCoefficients.get ({ sampleRate }, [this] {
        return DuckCoefficients { onePoleFromSeconds (0.005, sampleRate), onePoleFromSeconds (0.12, sampleRate) };
    });

    // The noise does not depend on the signal, so it is made first. Per sample, each channel draws its
    // white sample and its crackle chance before the next channel draws (all the chunk's draws are made
    // first, in that order); the texture mixes the sources afterwards, in a pass of its own.
    float whites[2][maxChunkSize];
    float toneLows[2][maxChunkSize];
    float fastLeaks[2][maxChunkSize];
    float slowLeaks[2][maxChunkSize];
    float crackles[2][maxChunkSize];
    float draws[4 * maxChunkSize];
    InlineDraws (random).nextFloats (draws, 4 * count);

    // The ducking envelopes follow the signal in the same loop: their recurrence and the noise filters'
    // are independent chains, so the processor overlaps them. All states are kept in locals meanwhile.
    const float* inputs[2] { inL, inR };
    float* outputs[2] { outL, outR };
    float duckLevels[2][maxChunkSize];
    float duckLevel[2] { duckEnv[0], duckEnv[1] };
    float low[2] { toneLow[0], toneLow[1] };
    float fast[2] { leakFast[0], leakFast[1] };
    float slow[2] { leakSlow[0], leakSlow[1] };
    float crackling[2] { crackle[0], crackle[1] };
    for (int n = 0; n < count; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            followEnvelope (duckLevel[channel], inputs[channel][n], duck.attack, duck.release);
            duckLevels[channel][n] = duckLevel[channel];

            const float white = 2.0f * draws[4 * n + 2 * channel] - 1.0f;
            onePoleStep (low[channel], white, toneLowCoefficient);
            fast[channel] = white * 0.16f + fast[channel] * 0.975f;
            slow[channel] = white * 0.045f + slow[channel] * 0.996f;
            crackling[channel] = crackling[channel] * 0.55f;

            if (crackleChance > draws[4 * n + 2 * channel + 1])
                crackling[channel] = white + white + crackling[channel];

            whites[channel][n] = white;
            toneLows[channel][n] = low[channel];
            fastLeaks[channel][n] = fast[channel];
            slowLeaks[channel][n] = slow[channel];
            crackles[channel][n] = crackling[channel];
        }
    }
    for (int channel = 0; channel < 2; ++channel)
    {
        duckEnv[channel] = duckLevel[channel];
        toneLow[channel] = low[channel];
        leakFast[channel] = fast[channel];
        leakSlow[channel] = slow[channel];
        crackle[channel] = crackling[channel];
    }

    // The colouring and ducking are plain per-sample arithmetic, which vectorises.
    float textures[2][maxChunkSize];
    for (int channel = 0; channel < 2; ++channel)
        mixTexture (textureIndex, { whites[channel], toneLows[channel], fastLeaks[channel], slowLeaks[channel], crackles[channel] },
                    textures[channel], count);

    const float toneEmphasis = tone * 0.006f + 1.4f;
    const float colorAmount = color * 0.01f;
    const float duckDepth = duct * 0.24f;
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < count; ++n)
        {
            const float x = inputs[channel][n];
            const float s = textures[channel][n];
            const float colored = (toneEmphasis * s - slowLeaks[channel][n] * 0.4f - s) * colorAmount + s;
            outputs[channel][n] = gain * colored / (duckDepth * duckLevels[channel][n] + 1.0f) + x;
        }
}
