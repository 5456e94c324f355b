#pragma once

#include "dsp/math/InstructionSets.h"
#include "dsp/Primitives.h"
#include "dsp/math/SweepSine.h"

#include <cstring>

// SweepSine::delayFromSine and delayFromSines over a chunk of phases, with the same result for every
// sample. The work is split into passes over arrays (approximations, delays at both ends of the tolerance,
// the rare correctly rounded fallback) so that consecutive samples overlap and the arithmetic passes
// vectorise, instead of one sample's chain of dependent steps after another.
namespace SweepDelays
{
    using InstructionSets::InstructionSet;

    // Out-of-range phases (NaN among them) are approximated at 0 and then take the fallback.
    inline double approximationArgument (double x) noexcept { return SweepSine::inRange (x) ? x : 0.0; }

    // Sweep phases move little from one sample to the next, so each group of samples shares the table point
    // nearest its middle phase: the passes then have no table lookup per sample and vectorise. A sample
    // farther than SweepSine::reach from its group's point (a phase wrap, a very fast sweep, NaN) takes
    // its own nearest point.
    constexpr int groupSize = 8;

    inline void approximateSines (const double* phases, double* sines, int count) noexcept
    {
        // Each sample's remainder from its group's point, and the point's sine and cosine.
        double remainders[maxChunkSize];
        double pointSines[maxChunkSize];
        double pointCosines[maxChunkSize];
        for (int start = 0; start < count; start += groupSize)
        {
            const int end = std::min (start + groupSize, count);
            const auto point = SweepSine::pointNear (approximationArgument (phases[(start + end) / 2]));
            for (int n = start; n < end; ++n)
            {
                remainders[n] = point.remainder (phases[n]);
                pointSines[n] = point.sine;
                pointCosines[n] = point.cosine;
            }
        }

        for (int n = 0; n < count; ++n)
            sines[n] = SweepSine::sineNear (pointSines[n], pointCosines[n], remainders[n]);

        // Counted in integers as wide as the remainders, so the check vectorises with them.
        std::int64_t farSamples = 0;
        for (int n = 0; n < count; ++n)
            farSamples += std::abs (remainders[n]) <= SweepSine::reach ? 0 : 1;
        if (farSamples > 0)
            for (int n = 0; n < count; ++n)
                if (! (std::abs (remainders[n]) <= SweepSine::reach))
                    sines[n] = SweepSine::approximate (approximationArgument (phases[n]));
    }

    // True when any sample is unsettled; memchr scans many flags at once.
    inline bool anyUnsettled (const bool* settled, int count) noexcept
    {
        return std::memchr (settled, 0, static_cast<size_t> (count)) != nullptr;
    }

    template <typename Delay>
    void delaysFromSineLoop (const double* phases, float* delays, int count, Delay&& delay) noexcept
    {
        double sines[maxChunkSize];
        approximateSines (phases, sines, count);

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

        if (anyUnsettled (settled, count))
            for (int n = 0; n < count; ++n)
                if (! settled[n])
                    delays[n] = delay (accurateSin (phases[n]));
    }

    // The delay of sample n is delay (n, first sine, second sine), monotonic in both sines the same way.
    template <typename Delay>
    void delaysFromSinesLoop (const double* firstPhases, const double* secondPhases, float* delays, int count,
                              Delay&& delay) noexcept
    {
        double firstSines[maxChunkSize];
        double secondSines[maxChunkSize];
        approximateSines (firstPhases, firstSines, count);
        approximateSines (secondPhases, secondSines, count);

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

        if (anyUnsettled (settled, count))
            for (int n = 0; n < count; ++n)
                if (! settled[n])
                    delays[n] = delay (n, accurateSin (firstPhases[n]), accurateSin (secondPhases[n]));
    }

    // The passes compiled for the baseline and for AVX2 (also taken on AVX-512 processors: the 512-bit build
    // measured slower on these short chunks).
    template <typename Delay>
    ORVIK_KERNEL void delaysFromSinePortable (const double* phases, float* delays, int count, Delay&& delay) noexcept
    {
        delaysFromSineLoop (phases, delays, count, delay);
    }

    template <typename Delay>
    ORVIK_KERNEL void delaysFromSinesPortable (const double* firstPhases, const double* secondPhases, float* delays,
                                               int count, Delay&& delay) noexcept
    {
        delaysFromSinesLoop (firstPhases, secondPhases, delays, count, delay);
    }

#if ORVIK_DISPATCH
    template <typename Delay>
    ORVIK_KERNEL ORVIK_AVX2 void delaysFromSineAvx2 (const double* phases, float* delays, int count, Delay&& delay) noexcept
    {
        delaysFromSineLoop (phases, delays, count, delay);
    }

    template <typename Delay>
    ORVIK_KERNEL ORVIK_AVX2 void delaysFromSinesAvx2 (const double* firstPhases, const double* secondPhases, float* delays,
                                                      int count, Delay&& delay) noexcept
    {
        delaysFromSinesLoop (firstPhases, secondPhases, delays, count, delay);
    }
#endif

    // The delays on one instruction set's path; every path gives the same bits.
    template <typename Delay>
    void delaysFromSine (InstructionSet set, const double* phases, float* delays, int count, Delay&& delay) noexcept
    {
#if ORVIK_DISPATCH
        if (set != InstructionSet::portable)
            return delaysFromSineAvx2 (phases, delays, count, delay);
#else
        static_cast<void> (set);
#endif
        delaysFromSinePortable (phases, delays, count, delay);
    }

    template <typename Delay>
    void delaysFromSines (InstructionSet set, const double* firstPhases, const double* secondPhases, float* delays,
                          int count, Delay&& delay) noexcept
    {
#if ORVIK_DISPATCH
        if (set != InstructionSet::portable)
            return delaysFromSinesAvx2 (firstPhases, secondPhases, delays, count, delay);
#else
        static_cast<void> (set);
#endif
        delaysFromSinesPortable (firstPhases, secondPhases, delays, count, delay);
    }

    // The delays on the path this processor runs.
    template <typename Delay>
    void delaysFromSine (const double* phases, float* delays, int count, Delay&& delay) noexcept
    {
        delaysFromSine (InstructionSets::chosen(), phases, delays, count, delay);
    }

    template <typename Delay>
    void delaysFromSines (const double* firstPhases, const double* secondPhases, float* delays, int count,
                          Delay&& delay) noexcept
    {
        delaysFromSines (InstructionSets::chosen(), firstPhases, secondPhases, delays, count, delay);
    }
}
