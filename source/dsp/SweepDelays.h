#pragma once

#include "dsp/Primitives.h"
#include "dsp/SweepSine.h"

// SweepSine::delayFromSine and delayFromSines over a chunk of phases, with the same result for every
// sample. The work is split into passes over arrays (approximations, delays at both ends of the tolerance,
// the rare correctly rounded fallback) so that consecutive samples overlap and the arithmetic passes
// vectorise, instead of one sample's chain of dependent steps after another.
namespace SweepDelays
{
    // Out-of-range phases (NaN among them) are approximated at 0 and then take the fallback.
    inline double approximationArgument (double x) noexcept { return SweepSine::inRange (x) ? x : 0.0; }

    template <typename Delay>
    void delaysFromSine (const double* phases, float* delays, int count, Delay&& delay) noexcept
    {
        double sines[maxChunkSize];
        for (int n = 0; n < count; ++n)
            sines[n] = SweepSine::approximate (approximationArgument (phases[n]));

        // Both ends for every sample, combined with & rather than &&, so the pass has no branch and vectorises.
        bool settled[maxChunkSize];
        for (int n = 0; n < count; ++n)
        {
            const float low = delay (sines[n] - SweepSine::tolerance);
            const float high = delay (sines[n] + SweepSine::tolerance);
            delays[n] = low;
            const bool inRange = SweepSine::inRange (phases[n]);
            const bool sameEnds = SweepSine::sameBits (low, high);
            settled[n] = inRange & sameEnds;
        }

        for (int n = 0; n < count; ++n)
            if (! settled[n])
                delays[n] = delay (accurateSin (phases[n]));
    }

    // The delay of sample n is delay (n, first sine, second sine), monotonic in both sines the same way.
    template <typename Delay>
    void delaysFromSines (const double* firstPhases, const double* secondPhases, float* delays, int count,
                          Delay&& delay) noexcept
    {
        double firstSines[maxChunkSize];
        double secondSines[maxChunkSize];
        for (int n = 0; n < count; ++n)
            firstSines[n] = SweepSine::approximate (approximationArgument (firstPhases[n]));
        for (int n = 0; n < count; ++n)
            secondSines[n] = SweepSine::approximate (approximationArgument (secondPhases[n]));

        // Combined with & rather than &&, as above.
        bool settled[maxChunkSize];
        for (int n = 0; n < count; ++n)
        {
            const float low = delay (n, firstSines[n] - SweepSine::tolerance, secondSines[n] - SweepSine::tolerance);
            const float high = delay (n, firstSines[n] + SweepSine::tolerance, secondSines[n] + SweepSine::tolerance);
            delays[n] = low;
            const bool firstInRange = SweepSine::inRange (firstPhases[n]);
            const bool secondInRange = SweepSine::inRange (secondPhases[n]);
            const bool sameEnds = SweepSine::sameBits (low, high);
            settled[n] = firstInRange & secondInRange & sameEnds;
        }

        for (int n = 0; n < count; ++n)
            if (! settled[n])
                delays[n] = delay (n, accurateSin (firstPhases[n]), accurateSin (secondPhases[n]));
    }
}
