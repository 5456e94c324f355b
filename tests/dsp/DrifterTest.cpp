#include "dsp/Drifter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    DrifterState preparedDrifter (float wow, float flutter, float rate, float randomAmount, double sampleRate = 48000.0)
    {
        DrifterState drifter;
        drifter.prepare (sampleRate);
        drifter.wow = wow;
        drifter.flutter = flutter;
        drifter.rate = rate;
        drifter.randomAmount = randomAmount;
        return drifter;
    }

    // Through a delay, a ramp of slope s comes out lowered by s times the delay in samples; this also
    // holds below one sample, where the output fades towards the one-sample-delayed ramp.
    constexpr float rampSlope = 1.0e-6f;

    std::vector<float> measuredDelays (DrifterState& drifter, int samples)
    {
        std::vector<float> delays;
        delays.reserve (static_cast<size_t> (samples));
        for (int n = 0; n < samples; ++n)
        {
            const float ramp = static_cast<float> (n) * rampSlope;
            const auto out = drifter.process (ramp, ramp);
            EXPECT_EQ (out.left, out.right);
            delays.push_back ((ramp - out.left) / rampSlope);
        }
        return delays;
    }
}

TEST (Drifter, NoDepthIsExactlyTransparentAtAnyRate)
{
    for (float rate : { 0.0f, 37.0f, 100.0f })
    {
        auto drifter = preparedDrifter (0.0f, 0.0f, rate, 0.0f);
        juce::Random input (5);
        for (int n = 0; n < 20000; ++n)
        {
            const float inL = 2.0f * input.nextFloat() - 1.0f, inR = 2.0f * input.nextFloat() - 1.0f;
            const auto out = drifter.process (inL, inR);
            ASSERT_EQ (out.left, inL);
            ASSERT_EQ (out.right, inR);
        }
    }
}

// A host may prepare at any rate; down to 1 Hz the drift, wow and flutter at full depth stay finite and within
// the delay's range.
TEST (Drifter, StaysFiniteAtTheLowestRatesAHostCanGive)
{
    for (double sampleRate : { 1.0, 2.0, 5.0, 11.0, 13.0 })
    {
        auto drifter = preparedDrifter (100.0f, 100.0f, 100.0f, 100.0f, sampleRate);
        juce::Random input (7);
        for (int n = 0; n < 5000; ++n)
        {
            const auto out = drifter.process (2.0f * input.nextFloat() - 1.0f, 2.0f * input.nextFloat() - 1.0f);
            ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right)) << sampleRate << " Hz, sample " << n;
            ASSERT_LE (std::abs (out.left), 1.0f) << sampleRate << " Hz, sample " << n;
        }
    }
}

TEST (Drifter, DrawsADriftTargetOnTheFirstCallAndEvery110Milliseconds)
{
    for (const auto& [sampleRate, period] : { std::pair { 48000.0, 5280 }, std::pair { 44100.0, 4851 } })
    {
        // The draws go on with RANDOM at 0 too.
        auto drifter = preparedDrifter (0.0f, 0.0f, 0.0f, 0.0f, sampleRate);
        juce::Random replay (458);
        float expectedTarget = 0.0f;
        for (int n = 0; n < 3 * period + 1; ++n)
        {
            drifter.process (0.0f, 0.0f);
            if (n % period == 0)
                expectedTarget = 2.0f * replay.nextFloat() - 1.0f;
            ASSERT_EQ (drifter.driftTarget, expectedTarget) << "sample " << n;
            ASSERT_EQ (drifter.driftCountdown, period - n % period) << "sample " << n;
        }
    }
}

struct DrifterDepthCase
{
    float wow, flutter, rate, randomAmount;
    float minLongest, maxLongest; // longest delay seen in 7 s, in samples at 48 kHz
};

class DrifterDepth : public ::testing::TestWithParam<DrifterDepthCase> {};

TEST_P (DrifterDepth, SwingsTheDelayWithinItsRange)
{
    const auto c = GetParam();
    auto drifter = preparedDrifter (c.wow, c.flutter, c.rate, c.randomAmount);
    const auto delays = measuredDelays (drifter, 7 * 48000);
    const auto [shortest, longest] = std::minmax_element (delays.begin(), delays.end());
    EXPECT_GT (*shortest, -0.05f);
    EXPECT_GE (*longest, c.minLongest);
    EXPECT_LE (*longest, c.maxLongest);
}

INSTANTIATE_TEST_SUITE_P (Drifter, DrifterDepth,
                          ::testing::Values (DrifterDepthCase { 100.0f, 0.0f, 0.0f, 0.0f, 527.5f, 528.1f },   // 11 ms
                                             DrifterDepthCase { 50.0f, 0.0f, 100.0f, 0.0f, 263.7f, 264.1f },  // 5.5 ms
                                             DrifterDepthCase { 0.0f, 100.0f, 100.0f, 0.0f, 57.5f, 57.7f },   // 1.2 ms
                                             DrifterDepthCase { 0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 240.1f },   // at most 5 ms
                                             DrifterDepthCase { 100.0f, 100.0f, 100.0f, 100.0f, 700.0f, 825.7f })); // at most 17.2 ms

struct DrifterRateCase
{
    float wow, flutter, rate;
    double halfCycleSample; // where the delay first falls through the middle of its swing
};

class DrifterRate : public ::testing::TestWithParam<DrifterRateCase> {};

TEST_P (DrifterRate, WowRunsAt0Point15Plus0Point015TimesRateHzAndFlutterElevenTimesFaster)
{
    const auto c = GetParam();
    auto drifter = preparedDrifter (c.wow, c.flutter, c.rate, 0.0f);
    const auto delays = measuredDelays (drifter, static_cast<int> (c.halfCycleSample * 1.5));
    const float middle = (c.wow * 5.5e-05f + c.flutter * 6e-06f) * 48000.0f;

    // Start past the first peak, so the first fall through the middle is the half-cycle point.
    const auto peak = std::max_element (delays.begin(), delays.end());
    const auto fall = std::find_if (peak, delays.end(), [middle] (float d) { return d < middle; });
    ASSERT_NE (fall, delays.end());
    EXPECT_NEAR (static_cast<double> (fall - delays.begin()), c.halfCycleSample, 20.0);
}

INSTANTIATE_TEST_SUITE_P (Drifter, DrifterRate,
                          ::testing::Values (DrifterRateCase { 100.0f, 0.0f, 0.0f, 160000.0 },       // 0.15 Hz
                                             DrifterRateCase { 100.0f, 0.0f, 100.0f, 14545.45 },     // 1.65 Hz
                                             DrifterRateCase { 0.0f, 100.0f, 0.0f, 14545.45 },       // 1.65 Hz
                                             DrifterRateCase { 0.0f, 100.0f, 100.0f, 1322.3 }));     // 18.15 Hz
