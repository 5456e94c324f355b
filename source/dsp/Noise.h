#pragma once

#include "dsp/ExactMath.h"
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

    struct ChannelSources
    {
        float white;
        float toneLow;
        float leakFast;
        float leakSlow;
        float crackle;
    };

    // Only the chosen texture is evaluated; every texture reads the same, always-running states.
    static float textureValue (int textureIndex, const ChannelSources& c) noexcept
    {
        switch (juce::jlimit (0, 9, textureIndex))
        {
            case 0:  return c.toneLow * 0.22f + c.crackle;               // Vinyl
            case 1:  return c.toneLow * 0.8f;                            // Tape
            case 2:  return c.toneLow - c.leakSlow;                      // Cassette
            case 3:  return c.white;                                     // White
            case 4:  return c.leakFast * 0.7f + c.leakSlow;              // Pink
            case 5:  return c.crackle;                                   // Dust
            case 6:  return exactTanh ((c.toneLow - c.leakSlow) * 3.0f); // Radio
            case 7:  return c.leakSlow + c.leakSlow;                     // Brown
            case 8:  return c.white - c.leakFast;                        // Blue
            default: return (c.white - c.toneLow) * 0.7f;                // Air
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
    // white sample and its crackle chance before the next channel draws.
    float textures[2][maxChunkSize];
    float slowLeaks[2][maxChunkSize];
    InlineDraws draws (random);
    for (int n = 0; n < count; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const float white = draws.bipolar();
            onePoleStep (toneLow[channel], white, toneLowCoefficient);
            leakFast[channel] = white * 0.16f + leakFast[channel] * 0.975f;
            leakSlow[channel] = white * 0.045f + leakSlow[channel] * 0.996f;
            crackle[channel] = crackle[channel] * 0.55f;

            if (crackleChance > draws.nextFloat())
                crackle[channel] = white + white + crackle[channel];

            textures[channel][n] = textureValue (textureIndex, ChannelSources { white, toneLow[channel], leakFast[channel], leakSlow[channel], crackle[channel] });
            slowLeaks[channel][n] = leakSlow[channel];
        }
    }

    // The ducking follows the signal; both channels run side by side, their envelopes held in locals.
    const float* inputs[2] { inL, inR };
    float* outputs[2] { outL, outR };
    float duckLevel[2] { duckEnv[0], duckEnv[1] };
    for (int n = 0; n < count; ++n)
        for (int channel = 0; channel < 2; ++channel)
        {
            const float x = inputs[channel][n];
            const float s = textures[channel][n];
            followEnvelope (duckLevel[channel], x, duck.attack, duck.release);

            const float colored = ((tone * 0.006f + 1.4f) * s - slowLeaks[channel][n] * 0.4f - s) * (color * 0.01f) + s;
            outputs[channel][n] = gain * colored / (duct * 0.24f * duckLevel[channel] + 1.0f) + x;
        }
    duckEnv[0] = duckLevel[0];
    duckEnv[1] = duckLevel[1];
}
