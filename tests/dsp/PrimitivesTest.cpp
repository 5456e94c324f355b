#include "dsp/Primitives.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Writes 1, 2, 3, ... so that a read's value tells how many samples back it looked.
    DelayLine countingLine (int samplesWritten)
    {
        DelayLine line;
        line.prepare (48000.0);
        for (int n = 1; n <= samplesWritten; ++n)
            line.write (static_cast<float> (n));
        return line;
    }
}

struct DelayLineLengthCase
{
    double sampleRate;
    int length;
};

class DelayLineLength : public ::testing::TestWithParam<DelayLineLengthCase> {};

TEST_P (DelayLineLength, Is160MillisecondsPlusEightSamples)
{
    DelayLine line;
    line.prepare (GetParam().sampleRate);
    EXPECT_EQ (line.length(), GetParam().length);
    EXPECT_EQ (line.writePos, 0);
}

INSTANTIATE_TEST_SUITE_P (DelayLine, DelayLineLength,
                          ::testing::Values (DelayLineLengthCase { 44100.0, 7064 },
                                             DelayLineLengthCase { 48000.0, 7688 },
                                             DelayLineLengthCase { 96000.0, 15368 },
                                             DelayLineLengthCase { 192000.0, 30728 }));

struct DelayReadCase
{
    float delay;
    float expected; // the last value written is 100
};

class DelayLineRead : public ::testing::TestWithParam<DelayReadCase> {};

TEST_P (DelayLineRead, InterpolatesBetweenPastInputs)
{
    const auto line = countingLine (100);
    EXPECT_FLOAT_EQ (line.read (GetParam().delay), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (DelayLine, DelayLineRead,
                          ::testing::Values (DelayReadCase { 0.0f, 100.0f },   // clamped to one sample
                                             DelayReadCase { 0.3f, 100.0f },
                                             DelayReadCase { -5.0f, 100.0f },
                                             DelayReadCase { 1.0f, 100.0f },
                                             DelayReadCase { 1.5f, 99.5f },
                                             DelayReadCase { 2.0f, 99.0f },
                                             DelayReadCase { 2.25f, 98.75f },
                                             DelayReadCase { 99.0f, 2.0f }));

TEST (DelayLine, ReadsBeyondTheEndClampToNMinus3SamplesBack)
{
    // Wrap the line more than once so the clamp is checked across the circular boundary.
    const int length = countingLine (0).length();
    const int written = 2 * length + 123;
    const auto line = countingLine (written);

    const auto nMinus3Back = static_cast<float> (written - (length - 3) + 1);
    EXPECT_EQ (line.read (static_cast<float> (length - 3)), nMinus3Back);
    EXPECT_EQ (line.read (static_cast<float> (length - 2)), nMinus3Back);
    EXPECT_EQ (line.read (1.0e9f), nMinus3Back);
    EXPECT_EQ (line.read (static_cast<float> (length - 4)), nMinus3Back + 1.0f);
}

TEST (DelayLine, PrepareClearsEarlierContentsAtAnyRate)
{
    for (double rate : { 48000.0, 96000.0, 44100.0 })
    {
        auto line = countingLine (20000);
        line.prepare (rate);
        EXPECT_EQ (line.writePos, 0);
        for (float delay : { 1.0f, 7.5f, 500.0f, 1.0e9f })
            EXPECT_EQ (line.read (delay), 0.0f) << "rate " << rate << " delay " << delay;
        for (float value : line.buffer)
            ASSERT_EQ (value, 0.0f);
    }
}

TEST (EnvelopeFollower, RisesWithTheAttackTimeAndFallsWithTheRelease)
{
    const double rate = 48000.0;
    const auto attack = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * rate)));
    const auto release = static_cast<float> (1.0 - std::exp (-1.0 / (0.12 * rate)));

    float level = 0.0f;
    followEnvelope (level, -1.0f, onePoleFromSeconds (0.005, rate), onePoleFromSeconds (0.12, rate));
    EXPECT_EQ (level, attack);

    const float risen = level;
    followEnvelope (level, 0.0f, onePoleFromSeconds (0.005, rate), onePoleFromSeconds (0.12, rate));
    EXPECT_EQ (level, risen + (0.0f - risen) * release);
}

TEST (InlineDraws, GiveTheGeneratorsOwnSequenceAndHandBackItsSeed)
{
    for (juce::int64 seed : { 0LL, 1LL, 458LL, 51932LL, 0xffffffffffffLL, -7LL })
    {
        juce::Random generator (seed), copy (seed);
        {
            InlineDraws draws (copy);
            for (int n = 0; n < 10000; ++n)
                ASSERT_EQ (draws.nextFloat(), generator.nextFloat()) << seed << " " << n;
            ASSERT_EQ (draws.bipolar(), 2.0f * generator.nextFloat() - 1.0f);
        }
        EXPECT_EQ (copy.getSeed(), generator.getSeed());
        EXPECT_EQ (copy.nextFloat(), generator.nextFloat());
    }
}

// The interleaved block of draws must be the same sequence, whatever its length against the four lanes.
TEST (InlineDraws, BlocksOfDrawsContinueTheSameSequence)
{
    for (juce::int64 seed : { 0LL, 458LL, 0xffffffffffffLL, -7LL })
    {
        juce::Random generator (seed), copy (seed);
        for (int count : { 0, 1, 3, 4, 5, 7, 8, 13, 64, 512 })
        {
            std::vector<float> block (static_cast<size_t> (count));
            InlineDraws (copy).nextFloats (block.data(), count);
            for (int n = 0; n < count; ++n)
                ASSERT_EQ (block[static_cast<size_t> (n)], generator.nextFloat()) << seed << " " << count << " " << n;
            ASSERT_EQ (copy.getSeed(), generator.getSeed()) << seed << " " << count;
        }
    }
}
