#include "dsp/Duovox.h"

#include <gtest/gtest.h>

namespace
{
    DuovoxState preparedDuovox (float width, float detune, float spread, float phase, double rate = 48000.0)
    {
        DuovoxState duovox;
        duovox.prepare (rate);
        duovox.width = width;
        duovox.detune = detune;
        duovox.spread = spread;
        duovox.phase = phase;
        return duovox;
    }

    float bipolarNoise (juce::Random& random) { return 2.0f * random.nextFloat() - 1.0f; }
}

TEST (Duovox, Detune0Width100Spread0IsTransparentUpToRounding)
{
    for (float phase : { 0.0f, 50.0f, 100.0f })
    {
        auto duovox = preparedDuovox (100.0f, 0.0f, 0.0f, phase);
        juce::Random input (7);
        for (int n = 0; n < 5000; ++n)
        {
            const float inL = bipolarNoise (input), inR = bipolarNoise (input);
            const auto out = duovox.process (inL, inR);
            ASSERT_NEAR (out.left, inL, 1.0e-6f) << "sample " << n;
            ASSERT_NEAR (out.right, inR, 1.0e-6f) << "sample " << n;
        }
    }
}

TEST (Duovox, Detune0DelaysTheWetSideBy24Milliseconds)
{
    // WIDTH 0 removes the dry side, so only the delayed side of a left impulse appears: +-0.5 after 1152 samples.
    auto duovox = preparedDuovox (0.0f, 0.0f, 100.0f, 0.0f);
    for (int n = 0; n < 2000; ++n)
    {
        const auto out = duovox.process (n == 0 ? 1.0f : 0.0f, 0.0f);
        const float dryMid = n == 0 ? 0.5f : 0.0f;
        const float wetSide = n == 1152 ? 0.5f : 0.0f;
        ASSERT_NEAR (out.left, dryMid + wetSide, 1.0e-6f) << "sample " << n;
        ASSERT_NEAR (out.right, dryMid - wetSide, 1.0e-6f) << "sample " << n;
    }
}

TEST (Duovox, SweepReachesItsExtremesAQuarterCycleIn)
{
    // 0.8 rad/s: a quarter cycle after prepare the left delay is at its longest (24 + 22.5 ms) and,
    // with PHASE 100 (about pi), the right one at its shortest (24 - 22.5 ms).
    auto duovox = preparedDuovox (0.0f, 30.0f, 100.0f, 100.0f);
    const int quarterCycle = static_cast<int> (1.5707963 / 0.8 * 48000.0);
    for (int n = 0; n < quarterCycle; ++n)
        duovox.process (0.0f, 0.0f);

    int longestArrival = -1, shortestArrival = -1;
    float longestPeak = 0.0f, shortestPeak = 0.0f;
    for (int n = 0; n < 3000; ++n)
    {
        const float in = n == 0 ? 1.0f : 0.0f;
        const auto out = duovox.process (in, in);
        // A mono impulse has no dry side, so L - R is the left wet copy minus the right one.
        const float wetDifference = out.left - out.right;
        if (wetDifference > longestPeak) { longestPeak = wetDifference; longestArrival = n; }
        if (wetDifference < shortestPeak) { shortestPeak = wetDifference; shortestArrival = n; }
    }
    EXPECT_NEAR (longestArrival, 2232, 2);
    EXPECT_NEAR (shortestArrival, 72, 2);
}

struct DuovoxMonoCase
{
    float width, detune, spread, phase;
    bool stereo;
};

class DuovoxMonoInput : public ::testing::TestWithParam<DuovoxMonoCase> {};

TEST_P (DuovoxMonoInput, BecomesStereoOnlyWithDetunePhaseAndSpreadAllAboveZero)
{
    const auto c = GetParam();
    auto duovox = preparedDuovox (c.width, c.detune, c.spread, c.phase);
    juce::Random input (11);
    float largestDifference = 0.0f;
    for (int n = 0; n < 24000; ++n)
    {
        const float in = bipolarNoise (input);
        const auto out = duovox.process (in, in);
        largestDifference = std::max (largestDifference, std::abs (out.left - out.right));
    }
    if (c.stereo)
        EXPECT_GT (largestDifference, 0.01f);
    else
        EXPECT_EQ (largestDifference, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Duovox, DuovoxMonoInput,
                          ::testing::Values (DuovoxMonoCase { 100.0f, 30.0f, 100.0f, 50.0f, true },
                                             DuovoxMonoCase { 0.0f, 10.0f, 20.0f, 100.0f, true },
                                             DuovoxMonoCase { 200.0f, 0.0f, 100.0f, 100.0f, false },
                                             DuovoxMonoCase { 200.0f, 30.0f, 0.0f, 100.0f, false },
                                             DuovoxMonoCase { 50.0f, 30.0f, 100.0f, 0.0f, false }));

TEST (Duovox, Width0Spread0FoldsStereoToMono)
{
    auto duovox = preparedDuovox (0.0f, 30.0f, 0.0f, 70.0f);
    juce::Random input (3);
    for (int n = 0; n < 5000; ++n)
    {
        const auto out = duovox.process (bipolarNoise (input), bipolarNoise (input));
        ASSERT_EQ (out.left, out.right) << "sample " << n;
    }
}

TEST (Duovox, Width200DoublesTheDrySide)
{
    auto duovox = preparedDuovox (200.0f, 0.0f, 0.0f, 0.0f);
    const auto out = duovox.process (0.75f, 0.25f);
    EXPECT_NEAR (out.left, 0.5f + 0.5f, 1.0e-6f);
    EXPECT_NEAR (out.right, 0.5f - 0.5f, 1.0e-6f);
}

TEST (Duovox, Detune30Replaces22PercentOfTheDryMidByTheDelayedMid)
{
    auto duovox = preparedDuovox (100.0f, 30.0f, 0.0f, 0.0f);
    const auto first = duovox.process (1.0f, 1.0f);
    EXPECT_NEAR (first.left, 0.78f, 1.0e-6f);
    EXPECT_NEAR (first.right, 0.78f, 1.0e-6f);

    // The delayed copy arrives about 24 ms later; the slow sweep stretches it by under 2 percent.
    double delayedSum = 0.0;
    int firstDelayed = -1;
    for (int n = 1; n < 3000; ++n)
    {
        const float out = duovox.process (0.0f, 0.0f).left;
        delayedSum += out;
        if (out != 0.0f && firstDelayed < 0)
            firstDelayed = n;
    }
    EXPECT_NEAR (delayedSum, 0.22, 0.005);
    EXPECT_NEAR (firstDelayed, 1173, 3);
}
