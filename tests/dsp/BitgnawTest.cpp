#include "dsp/Bitgnaw.h"

#include <gtest/gtest.h>

namespace
{
    BitgnawState preparedBitgnaw (float bits, float rate, float jitter, float mixHp, double sampleRate = 48000.0)
    {
        BitgnawState bitgnaw;
        bitgnaw.prepare (sampleRate);
        bitgnaw.bits = bits;
        bitgnaw.rate = rate;
        bitgnaw.jitter = jitter;
        bitgnaw.mixHp = mixHp;
        return bitgnaw;
    }

    struct HoldStarts
    {
        std::vector<int> left, right;
    };

    // Samples at which each channel took a new hold, seen on ramps that the quantiser cannot merge.
    HoldStarts recordHoldStarts (BitgnawState& bitgnaw, int samples)
    {
        HoldStarts starts;
        StereoSample previous;
        for (int n = 0; n < samples; ++n)
        {
            const float ramp = 0.001f * static_cast<float> (n + 1);
            const auto out = bitgnaw.process (ramp, -ramp);
            if (n == 0 || out.left != previous.left)
                starts.left.push_back (n);
            if (n == 0 || out.right != previous.right)
                starts.right.push_back (n);
            previous = out;
        }
        return starts;
    }
}

struct QuantiseCase
{
    float bits, input;
    double expected;
};

class BitgnawQuantise : public ::testing::TestWithParam<QuantiseCase> {};

TEST_P (BitgnawQuantise, HoldsTheInputOnTwoToTheBitsLevels)
{
    const auto c = GetParam();
    auto bitgnaw = preparedBitgnaw (c.bits, 0.0f, 0.0f, 0.0f);
    const auto out = bitgnaw.process (c.input, c.input);
    EXPECT_NEAR (out.left, c.expected, 1.0e-7);
    EXPECT_EQ (out.right, out.left);
}

// levels = 2^round(BITS) - 1; q = round((v + 1) / 2 x levels) x 2 / levels - 1.
INSTANTIATE_TEST_SUITE_P (Bitgnaw, BitgnawQuantise,
                          ::testing::Values (QuantiseCase { 16.0f, 0.0f, 0.0 },                 // exact zero stays zero
                                             QuantiseCase { 16.0f, 1.0e-9f, 1.0 / 65535.0 },    // the grid alone is off by 1/levels
                                             QuantiseCase { 16.0f, 0.5f, 32767.0 / 65535.0 },
                                             QuantiseCase { 16.0f, 1.0f, 1.0 },
                                             QuantiseCase { 16.0f, 2.5f, 1.0 },
                                             QuantiseCase { 16.0f, -7.0f, -1.0 },
                                             QuantiseCase { 8.0f, 0.1f, 280.0 / 255.0 - 1.0 },
                                             QuantiseCase { 1.0f, 0.3f, 1.0 },
                                             QuantiseCase { 1.0f, -0.01f, -1.0 },
                                             QuantiseCase { 1.4f, 0.3f, 1.0 },                  // BITS rounds to 1
                                             QuantiseCase { 1.5f, 0.2f, 1.0 / 3.0 },            // BITS rounds half up to 2: 4 levels
                                             QuantiseCase { 2.0f, -0.2f, -1.0 / 3.0 }));

TEST (Bitgnaw, SixteenBitsRate0HoldsEverySampleOnTheGrid)
{
    auto bitgnaw = preparedBitgnaw (16.0f, 0.0f, 0.0f, 0.0f);
    juce::Random input (17);
    for (int n = 0; n < 10000; ++n)
    {
        const float x = 2.4f * input.nextFloat() - 1.2f;
        const float out = bitgnaw.process (x, x).left;
        const double step = (static_cast<double> (out) + 1.0) * 65535.0 / 2.0;
        ASSERT_NEAR (out, juce::jlimit (-1.0f, 1.0f, x), 1.0 / 65535.0 + 1.0e-7) << "sample " << n;
        ASSERT_NEAR (step, std::round (step), 1.0e-2) << "sample " << n;
    }
}

struct HoldLengthCase
{
    float rate;
    double sampleRate;
    int holdLength;
};

class BitgnawHold : public ::testing::TestWithParam<HoldLengthCase> {};

TEST_P (BitgnawHold, LastsOnePlusPoint4TimesRateSamplesAt48k)
{
    const auto c = GetParam();
    auto bitgnaw = preparedBitgnaw (16.0f, c.rate, 0.0f, 0.0f, c.sampleRate);
    const auto starts = recordHoldStarts (bitgnaw, 800);
    std::vector<int> expected;
    for (int n = 0; n < 800; n += c.holdLength)
        expected.push_back (n);
    EXPECT_EQ (starts.left, expected);
    EXPECT_EQ (starts.right, expected);
}

INSTANTIATE_TEST_SUITE_P (Bitgnaw, BitgnawHold,
                          ::testing::Values (HoldLengthCase { 0.0f, 48000.0, 1 },
                                             HoldLengthCase { 50.0f, 48000.0, 21 },
                                             HoldLengthCase { 100.0f, 48000.0, 41 },
                                             HoldLengthCase { 100.0f, 96000.0, 81 },
                                             HoldLengthCase { 50.0f, 44100.0, 19 }));

TEST (Bitgnaw, JitterLengthensEachHoldByADrawFromTheSharedGenerator)
{
    // RATE 0 and JITTER 100 at 48 kHz: each hold lasts 1 + floor(20 r). Within a sample the left
    // channel draws first; the first sample after prepare draws for both.
    auto bitgnaw = preparedBitgnaw (16.0f, 0.0f, 100.0f, 0.0f);
    std::vector<int> expectedLeft, expectedRight;
    juce::Random replay (921);
    int countdownLeft = 0, countdownRight = 0;
    const int samples = 900;
    for (int n = 0; n < samples; ++n)
    {
        if (--countdownLeft <= 0) { expectedLeft.push_back (n); countdownLeft = 1 + static_cast<int> (std::floor (20.0 * replay.nextFloat())); }
        if (--countdownRight <= 0) { expectedRight.push_back (n); countdownRight = 1 + static_cast<int> (std::floor (20.0 * replay.nextFloat())); }
    }

    const auto starts = recordHoldStarts (bitgnaw, samples);
    EXPECT_EQ (starts.left, expectedLeft);
    EXPECT_EQ (starts.right, expectedRight);
    EXPECT_NE (starts.left, starts.right);
}

struct HighPassCase
{
    float mixHp;
    float settledFraction; // of a constant held value that remains after the low end is removed
};

class BitgnawHighPass : public ::testing::TestWithParam<HighPassCase> {};

TEST_P (BitgnawHighPass, SubtractsMixHpOfTheLowPassedHold)
{
    const auto c = GetParam();
    auto bitgnaw = preparedBitgnaw (16.0f, 0.0f, 0.0f, c.mixHp);
    const float first = bitgnaw.process (0.5f, 0.5f).left;
    const float held = 32767.0f / 65535.0f;
    const auto corner = static_cast<double> (c.mixHp * 10.0f + 30.0f);
    EXPECT_NEAR (first, held * (1.0 - c.mixHp * 0.01 * (1.0 - std::exp (-corner / 48000.0))), 1.0e-6);

    float out = 0.0f;
    for (int n = 0; n < 2 * 48000; ++n)
        out = bitgnaw.process (0.5f, 0.5f).left;
    EXPECT_NEAR (out, held * c.settledFraction, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Bitgnaw, BitgnawHighPass,
                          ::testing::Values (HighPassCase { 0.0f, 1.0f },
                                             HighPassCase { 50.0f, 0.5f },
                                             HighPassCase { 100.0f, 0.0f }));
