/*
 * Checks that delays computed through the fast sine are the very floats an accurate sine would
 * give, for single samples and for chunks. The first test bounds the error of the approximation,
 * on which the others rest; the next two compare delays with std::sin and force the cases that the
 * approximation cannot decide. The last one runs the portable and avx2 chunk passes over the
 * phases of chunkTestPhases and compares each sample with accurateSin. Delay formulas go in as
 * callables, so equality is asked of the rounded delay, not of the sine.
 */
#include "dsp/math/SweepDelays.h"
#include "dsp/math/SweepSine.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The fast path is exact only while the approximation stays well inside the tolerance of the library's sin.
TEST (SweepSine, ApproximationStaysFarInsideTheTolerance)
{
    double largest = 0.0;
    for (double x = 0.0; x < 80.0; x += 7.3e-6) // every phase the sweeps reach, densely
        largest = std::max (largest, std::abs (SweepSine::approximate (x) - std::sin (x)));

    juce::Random random (7);
    for (int i = 0; i < 1000000; ++i)
    {
        const double x = (random.nextDouble() * 2.0 - 1.0) * SweepSine::maximumArgument;
        largest = std::max (largest, std::abs (SweepSine::approximate (x) - std::sin (x)));
    }

    // The chunk passes take a group's table point for samples up to reach away from it.
    for (int i = 0; i < 1000000; ++i)
    {
        const double x = (random.nextDouble() * 2.0 - 1.0) * 80.0;
        // The distance from x to the table point is at most the shift plus the distance from x +
        // shift to that point. Keeping the shift below reach - 0.0123 leaves 0.0123 for the second
        // part, so the remainder can stay within reach.
        const double shift = (random.nextDouble() * 2.0 - 1.0) * (SweepSine::reach - 0.0123);
        const auto point = SweepSine::pointNear (x + shift);
        const double r = point.remainder (x);
        ASSERT_LE (std::abs (r), SweepSine::reach);
        largest = std::max (largest, std::abs (SweepSine::sineNear (point.sine, point.cosine, r) - std::sin (x)));
    }

    EXPECT_LT (largest, 1.0e-14);
    // The largest error now covers sineNear as well as approximate, so the factor of 50 must hold
    // for the chunk passes too.
    EXPECT_LT (largest * 50.0, SweepSine::tolerance);
}

TEST (SweepSine, DelaysEqualThoseOfTheLibrarySine)
{
    const double sampleRate = 44100.0;
    const auto sweep = [sampleRate] (double sine) { return static_cast<float> ((sine * 0.0225 + 0.024) * sampleRate); };
    const auto wowAndFlutter = [sampleRate] (double flutterSine, double wowSine) {
        return static_cast<float> (((flutterSine + 1.0) * 6e-4 + (wowSine + 1.0) * 5.5e-3 + 1.0e-5) * sampleRate);
    };

    std::vector<double> phases, flutterPhases;
    for (double phase = 0.0; phase < 9.5; phase += 3.1e-5)
    {
        ASSERT_EQ (SweepSine::delayFromSine (phase, sweep), sweep (std::sin (phase))) << phase;
        ASSERT_EQ (SweepSine::delayFromSines (phase * 11.0, phase, wowAndFlutter),
                   wowAndFlutter (std::sin (phase * 11.0), std::sin (phase))) << phase;
        // Kept so that the chunk passes below see exactly the doubles that the single-sample calls
        // saw.
        phases.push_back (phase);
        flutterPhases.push_back (phase * 11.0);
    }

    // The same phases in chunks, as the modules run them.
    for (std::size_t start = 0; start < phases.size(); start += maxChunkSize)
    {
        // The last chunk is usually shorter; without the minimum it would read past the end of the
        // phases.
        const int count = static_cast<int> (std::min<std::size_t> (maxChunkSize, phases.size() - start));
        float sweepDelays[maxChunkSize], drifterDelays[maxChunkSize];
        SweepDelays::delaysFromSine (phases.data() + start, sweepDelays, count, sweep);
        // The callable also receives the sample's index in the chunk, which this formula ignores.
        // The flutter phases come first, matching the order of the sines it is given.
        SweepDelays::delaysFromSines (flutterPhases.data() + start, phases.data() + start, drifterDelays, count,
                                      [&] (int, double flutterSine, double wowSine) { return wowAndFlutter (flutterSine, wowSine); });
        for (int n = 0; n < count; ++n)
        {
            const double phase = phases[start + static_cast<std::size_t> (n)];
            ASSERT_EQ (sweepDelays[n], sweep (std::sin (phase))) << phase;
            ASSERT_EQ (drifterDelays[n], wowAndFlutter (std::sin (phase * 11.0), std::sin (phase))) << phase;
        }
    }
}

TEST (SweepSine, AnUndecidedRoundingOrAnArgumentOutOfRangeTakesTheAccurateSine)
{
    // A delay that steps exactly at the approximation cannot be decided from it.
    for (double x : { 0.3, 2.0, 5.5, 61.0 })
    {
        const double approximation = SweepSine::approximate (x);
        // Sines on either side of the approximation give different floats, so only the accurate
        // sine can tell which one is right.
        const auto step = [approximation] (double sine) { return sine < approximation ? 0.0f : 1.0f; };
        EXPECT_EQ (SweepSine::delayFromSine (x, step), step (accurateSin (x))) << x;
        EXPECT_EQ (SweepSine::delayFromSine (x, step), step (std::sin (x))) << x;
    }

    const auto identity = [] (double sine) { return static_cast<float> (sine); };
    for (double x : { 2.0e4, -1.0e7, std::numeric_limits<double>::quiet_NaN() })
    {
        const float expected = identity (std::sin (x));
        const float actual = SweepSine::delayFromSine (x, identity);
        // For the NaN argument both results are NaN, which EXPECT_EQ would treat as different.
        EXPECT_TRUE (SweepSine::sameBits (actual, expected)) << x;
    }
}

namespace
{
    // Phase sequences as the sweeps make them and as they never should: slow and fast sweeps across a wrap,
    // flutter at eleven times a phase, phases near zero crossings (where many delays are undecided),
    // arbitrary phases and the values outside the approximation's range.
    std::vector<double> chunkTestPhases()
    {
        std::vector<double> phases;
        // Each step gives about 600 phases centred on 6.2831, so the wrap falls mid-sequence and a
        // chunk can hold phases from both ends of the cycle. One subtraction is enough: the widest
        // sweep, step 0.02, ends near 12.2831, which wraps to about 6.0.
        for (const double step : { 1.7e-5, 2.4e-3, 0.02 })
            for (double phase = 6.2831 - 300 * step, end = phase + 600 * step; phase < end; phase += step)
                phases.push_back (phase > 6.283185 ? phase - 6.283185 : phase);
        for (int n = 0; n < 600; ++n)
            phases.push_back ((4.0 + n * 2.2e-4) * 11.0);
        // The two pushes alternate, so neighbouring samples lie near 0 and near pi, too far apart
        // to share a table point.
        for (int n = -300; n < 300; ++n)
        {
            phases.push_back (n * 1.0e-7);
            phases.push_back (3.141592653589793 + n * 1.0e-7);
        }
        juce::Random random (5);
        for (int n = 0; n < 600; ++n)
            phases.push_back ((random.nextDouble() * 2.0 - 1.0) * SweepSine::maximumArgument);
        for (const double special : { 0.0, -0.0, SweepSine::maximumArgument, -SweepSine::maximumArgument, 1.0e4 + 1.0e-3, -2.0e4,
                                      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(), 1.0e300 })
            for (int n = 0; n < 3; ++n)
                phases.push_back (special);
        return phases;
    }
}

// Each path of the chunk passes, in chunks of every length, gives each sample the delay that the correctly
// rounded sine gives it.
TEST (SweepDelays, EveryPathGivesEachSampleTheDelayOfTheAccurateSine)
{
    const std::vector<double> phases = chunkTestPhases();
    // Reversal pairs unlike phases: the infinities and NaNs at the end of one list meet the
    // ordinary sweep phases at the start of the other, so a sample can have just one argument out
    // of range.
    const std::vector<double> otherPhases (phases.rbegin(), phases.rend());
    const auto sweep = [] (double sine) { return static_cast<float> ((sine * 0.0225 + 0.024) * 96000.0); };
    const auto sine = [] (double s) { return static_cast<float> (s); };
    // The index adds 0.0441 samples of delay per step, so a path that passed a wrong index would
    // give a different delay.
    const auto wowAndFlutter = [] (int n, double flutterSine, double wowSine) {
        return static_cast<float> (((flutterSine + 1.0) * 6e-4 + (wowSine + 1.0) * 5.5e-3 + n * 1.0e-6) * 44100.0);
    };

    using InstructionSets::InstructionSet;
    for (const auto set : { InstructionSet::portable, InstructionSet::avx2 })
    {
        // Running a path whose instructions the processor lacks would crash the test, so that path
        // is skipped.
        if (! InstructionSets::processorHas (set))
            continue;

        // Lengths count up from 1 to maxChunkSize and then start again at 1, because maxChunkSize
        // % maxChunkSize + 1 is 1. This exercises full vectors as well as leftover samples.
        for (std::size_t start = 0, length = 1; start < phases.size(); start += length, length = length % maxChunkSize + 1)
        {
            const int count = static_cast<int> (std::min (length, phases.size() - start));
            const double* chunk = phases.data() + start;
            const double* otherChunk = otherPhases.data() + start;
            float sweepDelays[maxChunkSize], sineDelays[maxChunkSize], drifterDelays[maxChunkSize];
            SweepDelays::delaysFromSine (set, chunk, sweepDelays, count, sweep);
            SweepDelays::delaysFromSine (set, chunk, sineDelays, count, sine);
            SweepDelays::delaysFromSines (set, chunk, otherChunk, drifterDelays, count, wowAndFlutter);

            for (int n = 0; n < count; ++n)
            {
                const double x = chunk[n];
                // Infinite and NaN phases are among the inputs, hence sameBits rather than
                // ASSERT_EQ.
                ASSERT_TRUE (SweepSine::sameBits (sweepDelays[n], sweep (accurateSin (x)))) << "set " << static_cast<int> (set) << ", sin " << x;
                ASSERT_TRUE (SweepSine::sameBits (sineDelays[n], sine (accurateSin (x)))) << "set " << static_cast<int> (set) << ", sin " << x;
                ASSERT_TRUE (SweepSine::sameBits (drifterDelays[n], wowAndFlutter (n, accurateSin (x), accurateSin (otherChunk[n]))))
                    << "set " << static_cast<int> (set) << ", sin " << x << " and " << otherChunk[n];
            }
        }
    }
}
