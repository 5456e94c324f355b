#include "dsp/Foggo.h"

#include <gtest/gtest.h>

namespace
{
    FoggoState preparedFoggo (float size, float decay, float damp, float diff)
    {
        FoggoState foggo;
        foggo.prepare (48000.0);
        foggo.size = size;
        foggo.decay = decay;
        foggo.damp = damp;
        foggo.diff = diff;
        return foggo;
    }

    std::vector<StereoSample> impulseResponse (FoggoState& foggo, bool rightInput, int samples)
    {
        std::vector<StereoSample> response;
        for (int n = 0; n < samples; ++n)
        {
            const float impulse = n == 0 ? 1.0f : 0.0f;
            response.push_back (rightInput ? foggo.process (0.0f, impulse) : foggo.process (impulse, 0.0f));
        }
        return response;
    }

    int firstNonZero (const std::vector<StereoSample>& response, bool right)
    {
        for (size_t n = 0; n < response.size(); ++n)
            if ((right ? response[n].right : response[n].left) != 0.0f)
                return static_cast<int> (n);
        return -1;
    }
}

struct FoggoArrivalCase
{
    float size, diff;
    bool rightInput;
    int sameSide, otherSide; // first non-zero output sample at 48 kHz
};

class FoggoArrival : public ::testing::TestWithParam<FoggoArrivalCase> {};

// Loop lengths at SIZE 0 are 504.24, 731.28, 873.84 and 1153.68 samples; the diffusers delay
// by 144 (left) and 192 (right) samples, and pass the input straight on when DIFF is above 0.
// The other side hears an impulse only through the matrix, after one more pass of its own loops.
TEST_P (FoggoArrival, ImpulseComesOutAfterTheShortestLoopOfItsSide)
{
    const auto c = GetParam();
    auto foggo = preparedFoggo (c.size, 1.0f, 0.0f, c.diff);
    const auto response = impulseResponse (foggo, c.rightInput, 6000);
    EXPECT_EQ (firstNonZero (response, c.rightInput), c.sameSide);
    EXPECT_EQ (firstNonZero (response, ! c.rightInput), c.otherSide);
}

INSTANTIATE_TEST_SUITE_P (Foggo, FoggoArrival,
                          ::testing::Values (FoggoArrivalCase { 0.0f, 50.0f, false, 504, 504 + 731 },
                                             FoggoArrivalCase { 0.0f, 0.0f, false, 144 + 504, 144 + 504 + 731 },
                                             FoggoArrivalCase { 0.0f, 50.0f, true, 731, 731 + 504 },
                                             FoggoArrivalCase { 0.0f, 0.0f, true, 192 + 731, 192 + 731 + 504 },
                                             FoggoArrivalCase { 100.0f, 50.0f, false, 1696, 1696 + 2459 }));

struct FoggoLoopGainCase
{
    float size, decay;
    bool rightInput;
    int firstPass;       // diffuser delay plus the whole samples of the side's shortest or longest loop
    float expectedGain;  // 0.001 ^ (loop seconds / DECAY)
};

class FoggoLoopGain : public ::testing::TestWithParam<FoggoLoopGainCase> {};

// With DIFF 0 and DAMP 0 an impulse passes its loop once, then comes back through the Householder
// mix, which feeds the loop half of its own output (the other loops are still silent): the second
// pass carries half the loop gain. Linear interpolation spreads each pass over a few samples but
// keeps its sum.
TEST_P (FoggoLoopGain, EachPassLosesSixtyDecibelsTimesLoopLengthOverDecay)
{
    const auto c = GetParam();
    auto foggo = preparedFoggo (c.size, c.decay, 0.0f, 0.0f);
    const int diffuserDelay = c.rightInput ? 192 : 144;
    const auto response = impulseResponse (foggo, c.rightInput, 2 * c.firstPass + 100);

    const auto sumAround = [&] (int start)
    {
        double sum = 0.0;
        for (int n = start - 2; n <= start + 4; ++n)
            sum += c.rightInput ? response[static_cast<size_t> (n)].right : response[static_cast<size_t> (n)].left;
        return sum;
    };
    const double firstPass = sumAround (c.firstPass);
    const double secondPass = sumAround (2 * c.firstPass - diffuserDelay);
    ASSERT_NEAR (firstPass, 0.45, 1.0e-6);
    EXPECT_NEAR (secondPass / firstPass * 2.0, c.expectedGain, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Foggo, FoggoLoopGain,
                          ::testing::Values (FoggoLoopGainCase { 100.0f, 8.0f, true, 192 + 3880, 0.93257f },   // longest loop, 80.8 ms
                                             FoggoLoopGainCase { 100.0f, 0.1f, true, 192 + 3880, 0.0037553f },
                                             FoggoLoopGainCase { 0.0f, 1.0f, false, 144 + 504, 0.93000f },
                                             FoggoLoopGainCase { 50.0f, 2.5f, false, 144 + 1100, 0.93863f }));

TEST (Foggo, SilenceAfterASignalDecaysBySixtyDecibelsInDecaySeconds)
{
    // A low tone, so that the interpolation's own high-frequency loss does not count.
    auto foggo = preparedFoggo (60.0f, 1.0f, 0.0f, 40.0f);
    std::vector<float> left;
    for (int n = 0; n < 3 * 48000; ++n)
    {
        const float tone = n < 4800 ? std::sin (static_cast<float> (n) * 0.02f) : 0.0f;
        left.push_back (foggo.process (tone, -tone).left);
    }
    const auto energy = [&] (double fromSeconds)
    {
        double sum = 0.0;
        for (int n = static_cast<int> (fromSeconds * 48000.0); n < static_cast<int> ((fromSeconds + 0.5) * 48000.0); ++n)
            sum += static_cast<double> (left[static_cast<size_t> (n)]) * left[static_cast<size_t> (n)];
        return sum;
    };
    const double decibelsLost = 10.0 * std::log10 (energy (0.5) / energy (1.5));
    EXPECT_NEAR (decibelsLost, 60.0, 3.0);
}

TEST (Foggo, Damp100SmoothsTheLoops)
{
    auto undamped = preparedFoggo (0.0f, 2.0f, 0.0f, 0.0f);
    auto damped = preparedFoggo (0.0f, 2.0f, 100.0f, 0.0f);
    const auto a = impulseResponse (undamped, false, 48000);
    const auto b = impulseResponse (damped, false, 48000);

    // At 100 the loop filter coefficient is 0.06: the damped response moves far less from sample to sample.
    double roughnessUndamped = 0.0, roughnessDamped = 0.0;
    for (size_t n = 1; n < a.size(); ++n)
    {
        roughnessUndamped += std::abs (a[n].left - a[n - 1].left);
        roughnessDamped += std::abs (b[n].left - b[n - 1].left);
    }
    EXPECT_LT (roughnessDamped, 0.1 * roughnessUndamped);
}
