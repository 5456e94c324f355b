/*
 * Holds the fast sine behind the delay sweeps to the library's sin. One test bounds the error of
 * the approximation, the next demands the same float delay as std::sin gives, for one sine and for
 * two, and the last picks arguments that the approximation cannot settle. The delay formula is
 * passed in as a callable, so what must match is the rounded delay, not the sine itself.
 */
#include "dsp/SweepSine.h"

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

    EXPECT_LT (largest, 1.0e-14);
    EXPECT_LT (largest * 50.0, SweepSine::tolerance);
}

TEST (SweepSine, DelaysEqualThoseOfTheLibrarySine)
{
    const double sampleRate = 44100.0;
    // The delay runs from 0.0015 s (66.15 samples) at sine -1 to 0.0465 s (2050.65 samples) at
    // sine 1.
    const auto sweep = [sampleRate] (double sine) { return static_cast<float> ((sine * 0.0225 + 0.024) * sampleRate); };
    const auto wowAndFlutter = [sampleRate] (double flutterSine, double wowSine) {
        return static_cast<float> (((flutterSine + 1.0) * 6e-4 + (wowSine + 1.0) * 5.5e-3 + 1.0e-5) * sampleRate);
    };

    for (double phase = 0.0; phase < 9.5; phase += 3.1e-5)
    {
        ASSERT_EQ (SweepSine::delayFromSine (phase, sweep), sweep (std::sin (phase))) << phase;
        ASSERT_EQ (SweepSine::delayFromSines (phase * 11.0, phase, wowAndFlutter),
                   wowAndFlutter (std::sin (phase * 11.0), std::sin (phase))) << phase;
    }
}

TEST (SweepSine, AnUndecidedRoundingOrAnArgumentOutOfRangeTakesTheAccurateSine)
{
    // A delay that steps exactly at the approximation cannot be decided from it.
    for (double x : { 0.3, 2.0, 5.5, 61.0 })
    {
        const double approximation = SweepSine::approximate (x);
        // The step gives 1 at the approximation itself, so where the accurate sine lies just below
        // it, trusting the approximation would return 1 instead of 0.
        const auto step = [approximation] (double sine) { return sine < approximation ? 0.0f : 1.0f; };
        EXPECT_EQ (SweepSine::delayFromSine (x, step), step (accurateSin (x))) << x;
        EXPECT_EQ (SweepSine::delayFromSine (x, step), step (std::sin (x))) << x;
    }

    const auto identity = [] (double sine) { return static_cast<float> (sine); };
    for (double x : { 2.0e4, -1.0e7, std::numeric_limits<double>::quiet_NaN() })
    {
        const float expected = identity (std::sin (x));
        const float actual = SweepSine::delayFromSine (x, identity);
        // NaN compares unequal to itself, so EXPECT_EQ would fail here even on the right result.
        EXPECT_TRUE (SweepSine::sameBits (actual, expected)) << x;
    }
}
