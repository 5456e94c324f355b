#include "dsp/Punchforge.h"

#include <gtest/gtest.h>

namespace
{
    enum Shaper { softClip, hardClip, tube, fold, sine };

    PunchforgeState preparedPunchforge (float drive, float punch, float attack, float release, int shaper)
    {
        PunchforgeState punchforge;
        punchforge.prepare (48000.0);
        punchforge.drive = drive;
        punchforge.punch = punch;
        punchforge.attack = attack;
        punchforge.release = release;
        punchforge.shaperIndex = shaper;
        return punchforge;
    }
}

TEST (Punchforge, Drive0Punch0IsExactlyTransparentForEveryShaper)
{
    for (int shaper : { 0, 1, 2, 3, 4, 7, -1 })
    {
        auto punchforge = preparedPunchforge (0.0f, 0.0f, 0.5f, 120.0f, shaper);
        juce::Random input (13);
        for (int n = 0; n < 5000; ++n)
        {
            const float inL = 2.0f * input.nextFloat() - 1.0f, inR = 2.0f * input.nextFloat() - 1.0f;
            const auto out = punchforge.process (inL, inR);
            ASSERT_EQ (out.left, inL) << "shaper " << shaper;
            ASSERT_EQ (out.right, inR) << "shaper " << shaper;
        }
    }
}

struct ShaperCurveCase
{
    int shaper;
    float input;
    double expected; // DRIVE 100: k = 10, fully wet, divided by sqrt(10)
};

class PunchforgeShaper : public ::testing::TestWithParam<ShaperCurveCase> {};

TEST_P (PunchforgeShaper, FirstSampleFollowsTheChosenCurve)
{
    const auto c = GetParam();
    auto punchforge = preparedPunchforge (100.0f, 0.0f, 1.0f, 100.0f, c.shaper);
    const auto out = punchforge.process (c.input, c.input);
    EXPECT_NEAR (out.left, c.expected, 2.0e-6);
    EXPECT_EQ (out.right, out.left);
}

const double rootTen = std::sqrt (10.0);
const double twoOverPi = 2.0 / 3.14159265358979;

// "Soft clip" averages tanh of the mean of this and the previous value (0 after prepare) with tanh of this one.
INSTANTIATE_TEST_SUITE_P (Punchforge, PunchforgeShaper,
                          ::testing::Values (ShaperCurveCase { hardClip, 0.05f, 0.5 / rootTen },
                                             ShaperCurveCase { hardClip, 0.7f, 1.0 / rootTen },
                                             ShaperCurveCase { hardClip, -3.0f, -1.0 / rootTen },
                                             ShaperCurveCase { tube, 0.05f, (std::tanh (0.85) - std::tanh (0.35)) / rootTen },
                                             ShaperCurveCase { tube, -0.2f, (std::tanh (-1.65) - std::tanh (0.35)) / rootTen },
                                             ShaperCurveCase { fold, 0.05f, 0.5 * twoOverPi / rootTen },
                                             ShaperCurveCase { fold, 0.2f, std::asin (std::sin (2.0)) * twoOverPi / rootTen },
                                             ShaperCurveCase { sine, 0.2f, std::sin (2.0) / rootTen },
                                             ShaperCurveCase { softClip, 0.2f, (std::tanh (1.0) + std::tanh (2.0)) * 0.5 / rootTen },
                                             ShaperCurveCase { 5, 0.2f, (std::tanh (1.0) + std::tanh (2.0)) * 0.5 / rootTen },
                                             ShaperCurveCase { -1, 0.2f, (std::tanh (1.0) + std::tanh (2.0)) * 0.5 / rootTen }));

class PunchforgeSilence : public ::testing::TestWithParam<int> {};

TEST_P (PunchforgeSilence, GivesZeroOnceThePreviousValueIsSilentToo)
{
    const int shaper = GetParam();
    auto punchforge = preparedPunchforge (100.0f, 50.0f, 1.0f, 100.0f, shaper);
    punchforge.process (0.5f, 0.5f);
    const float firstSilent = punchforge.process (0.0f, 0.0f).left;
    const float secondSilent = punchforge.process (0.0f, 0.0f).left;

    // Only the two-point "Soft clip" still hears the previous sample.
    if (shaper == softClip)
        EXPECT_NE (firstSilent, 0.0f);
    else
        EXPECT_EQ (firstSilent, 0.0f);
    EXPECT_EQ (secondSilent, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Punchforge, PunchforgeSilence, ::testing::Values (softClip, hardClip, tube, fold, sine));

TEST (Punchforge, SwitchingToSoftClipUsesTheLastTransientShapedSample)
{
    auto punchforge = preparedPunchforge (100.0f, 0.0f, 1.0f, 100.0f, sine);
    punchforge.process (0.3f, 0.3f);
    punchforge.shaperIndex = softClip;
    const auto out = punchforge.process (0.1f, 0.1f);
    EXPECT_NEAR (out.left, (std::tanh (2.0) + std::tanh (1.0)) * 0.5 / rootTen, 2.0e-6);
}

TEST (Punchforge, FirstSampleOfAStepIsBoostedByTheEnvelopeDifference)
{
    // ATTACK 1 ms and RELEASE 100 ms at 48 kHz: the envelopes take 1 - exp(-1/48) and 1 - exp(-1/4800) of the step.
    auto punchforge = preparedPunchforge (0.0f, 100.0f, 1.0f, 100.0f, softClip);
    const auto out = punchforge.process (1.0f, -0.5f);
    const double difference = (1.0 - std::exp (-1.0 / 48.0)) - (1.0 - std::exp (-1.0 / 4800.0));
    EXPECT_NEAR (out.left, 1.0 + 9.0 * difference, 1.0e-5);
    EXPECT_NEAR (out.right, -0.5 * (1.0 + 9.0 * 0.5 * difference), 1.0e-5);
}

struct TransientCase
{
    float attack, release;
    bool onsetBoosted;
};

class PunchforgeTransient : public ::testing::TestWithParam<TransientCase> {};

TEST_P (PunchforgeTransient, BoostsOnsetsOnlyWhenTheAttackIsTheFasterEnvelope)
{
    const auto c = GetParam();
    auto punchforge = preparedPunchforge (0.0f, 100.0f, c.attack, c.release, softClip);

    float largestGain = 0.0f;
    for (int n = 0; n < 2000; ++n)
        largestGain = std::max (largestGain, punchforge.process (0.5f, 0.5f).left / 0.5f);
    if (c.onsetBoosted)
        EXPECT_GT (largestGain, 1.5f);
    else
        EXPECT_EQ (largestGain, 1.0f);

    // On a steady level both envelopes settle on it and the gain returns close to 1 (a slow envelope in
    // float stops a few ulps short of a level that it approaches in steps smaller than half an ulp).
    for (int n = 0; n < 5 * 48000; ++n)
        punchforge.process (0.5f, 0.5f);
    EXPECT_NEAR (punchforge.process (0.5f, 0.5f).left, 0.5f, 0.005f);
}

INSTANTIATE_TEST_SUITE_P (Punchforge, PunchforgeTransient,
                          ::testing::Values (TransientCase { 0.1f, 300.0f, true },
                                             TransientCase { 5.0f, 50.0f, true },
                                             TransientCase { 30.0f, 10.0f, false }));
