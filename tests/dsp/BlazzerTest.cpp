#include "dsp/Blazzer.h"

#include <gtest/gtest.h>

namespace
{
    BlazzerState preparedBlazzer (float heat, float comp, float tone, float sat)
    {
        BlazzerState blazzer;
        blazzer.prepare (48000.0);
        blazzer.heat = heat;
        blazzer.comp = comp;
        blazzer.tone = tone;
        blazzer.sat = sat;
        return blazzer;
    }

    const double envelopeAttack = 1.0 - std::exp (-1.0 / (0.008 * 48000.0));
}

TEST (Blazzer, NeutralSettingsAreExactlyTransparent)
{
    auto blazzer = preparedBlazzer (0.0f, 0.0f, 50.0f, 0.0f);
    juce::Random input (19);
    for (int n = 0; n < 5000; ++n)
    {
        const float inL = 4.0f * input.nextFloat() - 2.0f, inR = 4.0f * input.nextFloat() - 2.0f;
        const auto out = blazzer.process (inL, inR);
        ASSERT_EQ (out.left, inL);
        ASSERT_EQ (out.right, inR);
    }
}

struct CompressionCase
{
    float comp;
    double settledGain; // 1 / sqrt(1 + depth) once the envelope of a constant 1 has settled at 1
};

class BlazzerCompression : public ::testing::TestWithParam<CompressionCase> {};

TEST_P (BlazzerCompression, DividesBySquareRootOfOnePlusDepthTimesEnvelopeSquared)
{
    const auto c = GetParam();
    // HEAT and SAT at 0 keep the saturator out of the mix.
    auto blazzer = preparedBlazzer (0.0f, c.comp, 50.0f, 0.0f);

    // First sample: the envelope has risen by the 8 ms attack coefficient.
    const double depth = c.comp * 0.065;
    const auto first = blazzer.process (1.0f, -1.0f);
    EXPECT_NEAR (first.left, 1.0 / std::sqrt (1.0 + depth * envelopeAttack * envelopeAttack), 1.0e-6);
    EXPECT_NEAR (first.right, -first.left, 1.0e-7);

    StereoSample out;
    for (int n = 0; n < 48000; ++n)
        out = blazzer.process (1.0f, -1.0f);
    EXPECT_NEAR (out.left, c.settledGain, 1.0e-5);
    EXPECT_NEAR (out.right, -c.settledGain, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Blazzer, BlazzerCompression,
                          ::testing::Values (CompressionCase { 100.0f, 1.0 / std::sqrt (7.5) },
                                             CompressionCase { 50.0f, 1.0 / std::sqrt (4.25) },
                                             CompressionCase { 0.0f, 1.0 }));

TEST (Blazzer, EnvelopeReleasesIn120Milliseconds)
{
    auto blazzer = preparedBlazzer (0.0f, 100.0f, 50.0f, 0.0f);
    for (int n = 0; n < 48000; ++n)
        blazzer.process (1.0f, 1.0f);
    const float settled = blazzer.env[0];
    blazzer.process (0.0f, 0.0f);
    const auto release = static_cast<float> (1.0 - std::exp (-1.0 / (0.12 * 48000.0)));
    EXPECT_EQ (blazzer.env[0], settled + (0.0f - settled) * release);
}

struct SaturationCase
{
    float heat, sat, input;
};

class BlazzerSaturation : public ::testing::TestWithParam<SaturationCase> {};

TEST_P (BlazzerSaturation, FirstSampleFollowsTheBiasedTwoPointTanh)
{
    const auto c = GetParam();
    auto blazzer = preparedBlazzer (c.heat, 0.0f, 50.0f, c.sat);

    const double x = c.input;
    const double depth = c.heat * 0.009;
    const double envelope = envelopeAttack * std::abs (x);
    const double xc = x / std::sqrt (envelope * depth * envelope + 1.0);
    const double k = 1.0 + 0.08 * c.sat, bias = 0.0018 * c.heat, amount = std::min ((c.sat + c.heat) * 0.01, 1.0);
    // The previous gain-reduced input is 0 after prepare.
    const double saturated = ((std::tanh (xc * 0.5 * k + bias) - std::tanh (bias)) + (std::tanh (k * xc + bias) - std::tanh (bias)))
                           * 0.5 / std::sqrt (k);
    const double expected = xc + (saturated - xc) * amount;

    EXPECT_NEAR (blazzer.process (c.input, 0.0f).left, expected, 2.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Blazzer, BlazzerSaturation,
                          ::testing::Values (SaturationCase { 0.0f, 100.0f, 0.5f },   // fully wet, k = 9
                                             SaturationCase { 50.0f, 50.0f, -0.7f },  // fully wet, biased
                                             SaturationCase { 30.0f, 20.0f, 0.4f },   // half wet
                                             SaturationCase { 100.0f, 100.0f, 1.5f },
                                             SaturationCase { 0.0f, 10.0f, -0.2f }));

TEST (Blazzer, SilenceGivesExactlyZeroFromTheSecondSilentSample)
{
    auto blazzer = preparedBlazzer (100.0f, 60.0f, 50.0f, 100.0f);
    for (int n = 0; n < 100; ++n)
        blazzer.process (0.5f, -0.5f);

    // The first silent sample still averages with the previous input.
    EXPECT_NE (blazzer.process (0.0f, 0.0f).left, 0.0f);
    for (int n = 0; n < 10; ++n)
    {
        const auto out = blazzer.process (0.0f, 0.0f);
        ASSERT_EQ (out.left, 0.0f);
        ASSERT_EQ (out.right, 0.0f);
    }
}

struct TiltCase
{
    float tone;
    double nyquistGain;
};

class BlazzerTilt : public ::testing::TestWithParam<TiltCase> {};

TEST_P (BlazzerTilt, AddsOrRemovesTheBandAboveTheCorner)
{
    // A one-pole with coefficient c keeps c / (2 - c) of an alternating signal; DC passes unchanged.
    const auto c = GetParam();
    auto high = preparedBlazzer (0.0f, 0.0f, c.tone, 0.0f);
    auto low = preparedBlazzer (0.0f, 0.0f, c.tone, 0.0f);
    StereoSample highOut, lowOut;
    for (int n = 0; n < 4800; ++n)
    {
        const float alternating = (n % 2 == 0) ? 0.5f : -0.5f;
        highOut = high.process (alternating, alternating);
        lowOut = low.process (0.5f, 0.5f);
    }
    EXPECT_NEAR (std::abs (highOut.left) / 0.5, c.nyquistGain, 1.0e-4);
    EXPECT_NEAR (lowOut.left, 0.5, 1.0e-5);
}

namespace
{
    double tiltNyquistGain (double tone)
    {
        const double coefficient = 1.0 - std::exp (-5500.0 / 48000.0);
        return 1.0 + (tone - 50.0) * 0.014 * (1.0 - coefficient / (2.0 - coefficient));
    }
}

INSTANTIATE_TEST_SUITE_P (Blazzer, BlazzerTilt,
                          ::testing::Values (TiltCase { 50.0f, 1.0 },
                                             TiltCase { 100.0f, tiltNyquistGain (100.0) },
                                             TiltCase { 0.0f, tiltNyquistGain (0.0) },
                                             TiltCase { 25.0f, tiltNyquistGain (25.0) }));
