/*
 * Checks the noise module against a model rebuilt from its own random sequence. A juce::Random
 * with the module's seed replays the draws in step with process(), so white noise, dust impulses,
 * the COLOR stage and the gain can be predicted sample by sample instead of statistically. This
 * holds only while both sides consume four draws per sample from the first sample after prepare().
 * The ducking envelope is read directly from the module's state, and the ten textures are told
 * apart by neighbour correlation and rms.
 */
#include "dsp/Noise.h"

#include <gtest/gtest.h>

namespace
{
    // The order matters, not just the names: these values are passed as textureIndex, so vinyl is
    // 0 and air is 9.
    enum Texture { vinyl, tape, cassette, white, pink, dust, radio, brown, blue, air };

    NoiseState preparedNoise (int texture, float level, float tone, float color, float duct, double rate = 48000.0)
    {
        NoiseState noise;
        noise.prepare (rate);
        noise.textureIndex = texture;
        noise.level = level;
        noise.tone = tone;
        noise.color = color;
        noise.duct = duct;
        return noise;
    }

    // The module's draws per sample, replayed from a generator with the same seed: left w, left r, right w, right r.
    struct NoiseDraws
    {
        float whiteL, chanceL, whiteR, chanceR;
    };

    // Call it once per process() call, even when a test checks one channel or skips the sample, or
    // the replay falls out of step. The draws are separate statements because their order is what
    // ties each value to its role.
    NoiseDraws nextDraws (juce::Random& replay)
    {
        NoiseDraws d {};
        d.whiteL = 2.0f * replay.nextFloat() - 1.0f;
        d.chanceL = replay.nextFloat();
        d.whiteR = 2.0f * replay.nextFloat() - 1.0f;
        d.chanceR = replay.nextFloat();
        return d;
    }
}

TEST (Noise, WhiteAtFullLevelAddsTheSeededDrawsInOrder)
{
    // COLOR and DUCT at 0 and LEVEL at 0 dB leave a gain of exactly 1, which permits exact
    // comparison. TONE is set to 37 to show that it does not touch white noise when COLOR is 0.
    auto noise = preparedNoise (white, 0.0f, 37.0f, 0.0f, 0.0f);
    juce::Random replay (51932);
    for (int n = 0; n < 2000; ++n)
    {
        const float inL = 0.001f * static_cast<float> (n % 17), inR = -0.25f;
        const auto out = noise.process (inL, inR);
        const auto draws = nextDraws (replay);
        ASSERT_EQ (out.left, inL + draws.whiteL) << "sample " << n;
        ASSERT_EQ (out.right, inR + draws.whiteR) << "sample " << n;
    }
}

TEST (Noise, DustCracklesWhenTheSecondDrawFallsBelowTheDensity)
{
    // COLOR 0: five impulses a second on average; each adds 2w and decays by 0.55 per sample.
    const double rate = 48000.0;
    auto noise = preparedNoise (dust, 0.0f, 0.0f, 0.0f, 0.0f, rate);
    juce::Random replay (51932);
    float crackleL = 0.0f, crackleR = 0.0f;
    int impulses = 0;
    for (int n = 0; n < 10 * 48000; ++n)
    {
        const auto out = noise.process (0.0f, 0.0f);
        const auto d = nextDraws (replay);
        // The decay comes before the new impulse, so an impulse sounds at full height in its own
        // sample: with w = 0.5 and no earlier crackle the output runs 1.0, 0.55, 0.3025. An
        // impulse that arrives during a decay adds to what is left. The comparison is exact, so
        // the order of the additions counts too.
        crackleL *= 0.55f;
        crackleR *= 0.55f;
        if (5.0 / rate > d.chanceL) { crackleL = d.whiteL + d.whiteL + crackleL; ++impulses; }
        if (5.0 / rate > d.chanceR) { crackleR = d.whiteR + d.whiteR + crackleR; ++impulses; }
        ASSERT_EQ (out.left, crackleL) << "sample " << n;
        ASSERT_EQ (out.right, crackleR) << "sample " << n;
    }
    // Ten seconds at five impulses a second on two channels give 100 expected impulses, with a
    // standard deviation of about 10. The bounds lie four deviations away and guard against a
    // model and module that agree on silence.
    EXPECT_GT (impulses, 60);
    EXPECT_LT (impulses, 140);
}

struct ColorCase
{
    float tone, color;
};

class NoiseColor : public ::testing::TestWithParam<ColorCase> {};

// The COLOR stage blends, by COLOR / 100, the texture emphasised by 1.4 + 0.006 x TONE minus 0.4 x the slow leak.
TEST_P (NoiseColor, EmphasisesTheTextureAndSubtractsTheSlowLeak)
{
    const auto c = GetParam();
    auto noise = preparedNoise (white, 0.0f, c.tone, c.color, 0.0f);
    juce::Random replay (51932);
    double leakSlow = 0.0;
    const double depth = c.color * 0.01, emphasis = 1.4 + 0.006 * c.tone;
    for (int n = 0; n < 20000; ++n)
    {
        const float out = noise.process (0.0f, 0.0f).left;
        const double w = nextDraws (replay).whiteL;
        // The leak takes in the current sample before it is used below. With TONE 0 and COLOR 50,
        // emphasis is 1.4 and depth 0.5, so the expected output is 1.2w - 0.2 x leak.
        leakSlow = w * 0.045 + leakSlow * 0.996;
        ASSERT_NEAR (out, (emphasis * w - 0.4 * leakSlow - w) * depth + w, 1.0e-5) << "sample " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (Noise, NoiseColor,
                          ::testing::Values (ColorCase { 50.0f, 100.0f },
                                             ColorCase { 0.0f, 50.0f },
                                             ColorCase { 100.0f, 25.0f }));

// The expected gains fit 10^(level / 20) / (1 + 0.24 x duct x |input|). For level -20, duct 100
// and input 0.5 that is 0.1 / (1 + 12), or 0.1 / 13; for level 0, duct 50 and input 1 it is 1 /
// 13.
struct NoiseGainCase
{
    float level, duct, input, expectedGain;
};

class NoiseGain : public ::testing::TestWithParam<NoiseGainCase> {};

TEST_P (NoiseGain, ScalesByLevelAndDucksUnderTheSettledInput)
{
    const auto c = GetParam();
    auto noise = preparedNoise (white, c.level, 0.0f, 0.0f, c.duct);
    juce::Random replay (51932);
    for (int n = 0; n < 48000; ++n)
    {
        // The right channel gets the negated input yet is expected to have the same gain, so the
        // envelope must follow the magnitude and not the signed value.
        const auto out = noise.process (c.input, -c.input);
        const auto d = nextDraws (replay);
        // The envelope has settled after a second (release 0.12 s, attack 5 ms).
        if (n >= 47000)
        {
            // The tolerance has a part relative to the gain and a fixed 2e-7 for the rounding left
            // when the input is subtracted again; floats just above 1 are about 1.2e-7 apart.
            ASSERT_NEAR (out.left - c.input, d.whiteL * c.expectedGain, 1.0e-4f * c.expectedGain + 2.0e-7f) << "sample " << n;
            ASSERT_NEAR (out.right + c.input, d.whiteR * c.expectedGain, 1.0e-4f * c.expectedGain + 2.0e-7f) << "sample " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Noise, NoiseGain,
                          ::testing::Values (NoiseGainCase { 0.0f, 100.0f, 0.0f, 1.0f },          // silence: nothing to duck under
                                             NoiseGainCase { -60.0f, 0.0f, 0.5f, 0.001f },
                                             NoiseGainCase { -20.0f, 0.0f, 0.0f, 0.1f },
                                             NoiseGainCase { 0.0f, 100.0f, 1.0f, 1.0f / 25.0f },
                                             NoiseGainCase { 0.0f, 50.0f, 1.0f, 1.0f / 13.0f },
                                             NoiseGainCase { -20.0f, 100.0f, 0.5f, 0.1f / 13.0f }));

TEST (Noise, DuckingEnvelopeAttacksIn5MillisecondsAndReleasesIn120)
{
    auto noise = preparedNoise (white, 0.0f, 0.0f, 0.0f, 100.0f);
    const auto attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * 48000.0)));
    const auto release = static_cast<float> (1.0 - std::exp (-1.0 / (0.12 * 48000.0)));

    // From an envelope of 0, one full-scale sample moves it by attack x (1 - 0), about 0.00416, on
    // both channels whatever the sign. The silent sample that follows takes the release
    // coefficient instead and removes the fraction release, about 0.00017, of that value.
    noise.process (1.0f, -1.0f);
    EXPECT_EQ (noise.duckEnv[0], attack);
    EXPECT_EQ (noise.duckEnv[1], attack);

    noise.process (0.0f, 0.0f);
    EXPECT_EQ (noise.duckEnv[0], attack - attack * release);
}

struct TextureCase
{
    int texture;
    double correlation; // of neighbouring samples
    double rms;
};

class NoiseTexture : public ::testing::TestWithParam<TextureCase> {};

// Each texture's signature at TONE 50 with the fixed seed. Several follow from the filters alone:
// a one-pole low-pass keeps 1 - cf of the previous sample (Tape: cf = 1 - exp(-5250 / 48000)),
// the slow leak keeps 0.996 (Brown), crackles decay by 0.55 (Dust), and white noise has
// no correlation and an rms of 1 / sqrt(3).
TEST_P (NoiseTexture, HasItsOwnCorrelationAndLevel)
{
    const auto c = GetParam();
    auto noise = preparedNoise (c.texture, 0.0f, 50.0f, 0.0f, 0.0f);
    double product = 0.0, energy = 0.0;
    float previous = 0.0f;
    const int settle = 48000, measured = 3 * 48000;
    for (int n = 0; n < settle + measured; ++n)
    {
        const float value = noise.process (0.0f, 0.0f).left;
        if (n >= settle)
        {
            // Sum of neighbour products over sum of squares: near 1 for slowly moving noise, 0 for
            // white, and negative when neighbours tend to have opposite signs, as with Air. Since
            // previous is also updated while settling, the first product already has a valid
            // neighbour.
            product += static_cast<double> (value) * previous;
            energy += static_cast<double> (value) * value;
        }
        previous = value;
    }
    EXPECT_NEAR (product / energy, c.correlation, 0.003);
    EXPECT_NEAR (std::sqrt (energy / measured), c.rms, 0.03 * c.rms);
}

// The values belong to the fixed seed. Dust shows why: at five impulses a second, the three
// measured seconds hold only about 15 on the left channel, so another sequence could shift its rms
// well beyond the 3 % allowed.
INSTANTIATE_TEST_SUITE_P (Noise, NoiseTexture,
                          ::testing::Values (TextureCase { vinyl, 0.828, 0.0334 },
                                             TextureCase { tape, 0.8964, 0.1081 },
                                             TextureCase { cassette, 0.9915, 0.2792 },
                                             TextureCase { white, 0.0, 0.5774 },
                                             TextureCase { pink, 0.9861, 0.5454 },
                                             TextureCase { dust, 0.55, 0.0148 },
                                             TextureCase { radio, 0.9907, 0.5794 },
                                             TextureCase { brown, 0.996, 0.5987 },
                                             TextureCase { blue, 0.2952, 0.6337 },
                                             TextureCase { air, -0.0551, 0.3715 }));
