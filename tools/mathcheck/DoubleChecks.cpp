/*
 * Compares double-precision exp and sine code, and the float coefficients and delays derived from
 * it, with the C library. Each check splits its index range over threads with inParallel, counts
 * mismatches in atomics, prints a few examples under a lock, and then prints a summary and returns
 * a verdict. checkCoefficients walks whole float ranges, while checkSweepSine and checkExp draw
 * random arguments from a seed per chunk. Coefficients and delays are compared as float bits, exp
 * results as doubles.
 */
#include "DoubleChecks.h"

#include "dsp/math/AccurateMath.h"
#include "dsp/math/ExactExp.h"
#include "dsp/math/ExactMath.h"
#include "dsp/math/OnePoleCoefficients.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

// The double exp and sin are not checked over all 2^64 inputs but over every input the plug-in gives them:
// the one-pole coefficients over every float their knobs can form, and the sweeps over random phases.
namespace
{
    using ExactMathDetail::bitsOf;
    using ExactMathDetail::floatOf;

    // The rates hosts commonly run at; the coefficients depend on nothing else but the knobs.
    constexpr double sampleRates[] { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

    // The arithmetic stays in double and is rounded to float once, at the end. For 4400 rad/s at
    // 44100 Hz the exponent is about -0.0998 and the coefficient about 0.095.
    float libraryOnePoleFromCorner (double radiansPerSecond, double sampleRate)
    {
        return static_cast<float> (1.0 - std::exp (-radiansPerSecond / sampleRate));
    }

    // The time constant becomes a number of samples: 0.008 s at 48000 Hz is 384 samples, so the
    // exponent is -1/384 and the coefficient about 0.0026.
    float libraryOnePoleFromSeconds (double seconds, double sampleRate)
    {
        return static_cast<float> (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
    }

    // Takes milliseconds directly instead of converting and calling the seconds form, because an
    // extra division by 1000 would round once more and could change the argument given to exp.
    float libraryOnePoleFromMilliseconds (double milliseconds, double sampleRate)
    {
        return static_cast<float> (1.0 - std::exp (-1000.0 / (milliseconds * sampleRate)));
    }

    using Coefficient = float (*) (double, double);

    // One place the plug-in forms a coefficient: every float from lowest to highest is an argument it
    // can pass (the knobs are smoothed per sample, so any float of the range occurs).
    struct CoefficientSite
    {
        const char* name;
        // Both ends are included. They must be positive and in ascending order, because
        // checkCoefficients subtracts their bit patterns to get the number of floats between them.
        float lowest, highest;
        Coefficient own, library;
    };

    // The ends follow from the knob formulas: 30 + 10 x 100 gives 1030, and 500 + 95 x 100 gives
    // 10000. A fixed corner or time has equal ends and so contributes a single argument.
    const CoefficientSite coefficientSites[] {
        { "BITGNAW high-pass corner, 30 + 10 x MIX HP rad/s", 30.0f, 1030.0f, onePoleFromCorner, libraryOnePoleFromCorner },
        { "NOISE tone corner, 500 + 95 x TONE rad/s", 500.0f, 10000.0f, onePoleFromCorner, libraryOnePoleFromCorner },
        { "TONUS corner, 4400 rad/s", 4400.0f, 4400.0f, onePoleFromCorner, libraryOnePoleFromCorner },
        { "BLAZZER tone corner, 5500 rad/s", 5500.0f, 5500.0f, onePoleFromCorner, libraryOnePoleFromCorner },
        { "NOISE duck attack, 5 ms", 0.005f, 0.005f, onePoleFromSeconds, libraryOnePoleFromSeconds },
        { "BLAZZER envelope attack, 8 ms", 0.008f, 0.008f, onePoleFromSeconds, libraryOnePoleFromSeconds },
        { "NOISE duck and BLAZZER envelope release, 120 ms", 0.12f, 0.12f, onePoleFromSeconds, libraryOnePoleFromSeconds },
        { "PUNCHFORGE ATTACK, 0.1 to 30 ms", 0.1f, 30.0f, onePoleFromMilliseconds, libraryOnePoleFromMilliseconds },
        { "PUNCHFORGE RELEASE, 10 to 300 ms", 10.0f, 300.0f, onePoleFromMilliseconds, libraryOnePoleFromMilliseconds },
    };

    // Runs work (first, last) over [0, total) in chunks on the given number of threads.
    void inParallel (std::uint64_t total, unsigned threads, const std::function<void (std::uint64_t, std::uint64_t)>& work)
    {
        constexpr std::uint64_t chunkSize = 1u << 16;
        // Shared by the workers: each fetch_add claims a chunk no other thread gets. With a total
        // of 100000 the chunks are [0, 65536) and [65536, 100000), and the next claim, 131072,
        // ends a worker's loop. Chunk starts are therefore the same for any number of threads,
        // which the per-chunk seeds rely on.
        std::atomic<std::uint64_t> next { 0 };
        auto worker = [&] {
            for (std::uint64_t begin = next.fetch_add (chunkSize); begin < total; begin = next.fetch_add (chunkSize))
                work (begin, std::min (begin + chunkSize, total));
        };
        std::vector<std::thread> helpers;
        // Counts from 1 because the calling thread works too; with threads at 0 or 1 it does
        // everything itself.
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back (worker);
        worker();
        // The workers use next and the caller's work by reference, so they must be finished before
        // this returns. It also lets callers read their totals straight afterwards.
        for (auto& helper : helpers)
            helper.join();
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

bool checkCoefficients (unsigned threads)
{
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t checked = 0, differing = 0;
    std::mutex printLock;

    for (const auto& site : coefficientSites)
    {
        const std::uint32_t first = bitsOf (site.lowest); // positive floats: the bits grow with the value
        // The + 1 includes the highest value: equal ends give 1, and 10 to 300 ms gives 41287681
        // floats.
        const std::uint64_t count = bitsOf (site.highest) - first + 1;
        std::atomic<std::uint64_t> siteDiffering { 0 };
        for (const double sampleRate : sampleRates)
        {
            inParallel (count, threads, [&] (std::uint64_t begin, std::uint64_t end) {
                for (std::uint64_t i = begin; i < end; ++i)
                {
                    const double argument = static_cast<double> (floatOf (first + static_cast<std::uint32_t> (i)));
                    const float own = site.own (argument, sampleRate);
                    const float library = site.library (argument, sampleRate);
                    if (bitsOf (own) == bitsOf (library))
                        continue;
                    // The counter rises on every mismatch, but only the first four per site are
                    // printed, over all sample rates together.
                    if (siteDiffering++ < 4)
                    {
                        const std::lock_guard<std::mutex> lock (printLock);
                        std::printf ("    %s at %.9g, %g Hz: library %a, own %a\n", site.name, argument, sampleRate,
                                     (double) library, (double) own);
                    }
                }
            });
        }
        checked += count * std::size (sampleRates);
        differing += siteDiffering;
        std::printf ("  %s: %" PRIu64 " arguments x %zu sample rates, %" PRIu64 " differing\n", site.name, count,
                     std::size (sampleRates), siteDiffering.load());
    }

    std::printf ("coefficients: %" PRIu64 " differing of %" PRIu64 " one-pole coefficients (%.1f s on %u threads)\n",
                 differing, checked, secondsSince (start), threads);
    return differing == 0;
}

bool checkSweepSine (std::uint64_t count, unsigned threads)
{
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> differingSines { 0 }, moreThanOneStep { 0 }, differingDelays { 0 }, delaysCompared { 0 };
    std::mutex printLock;

    inParallel (count, threads, [&] (std::uint64_t begin, std::uint64_t end) {
        // Each chunk draws from its own seed, so the arguments do not depend on the threads.
        std::mt19937_64 random (begin);
        // Eleven turns are about 69.1 radians, so an upper end of 70 covers them.
        std::uniform_real_distribution<double> phase (0.0, 70.0); // DRIFTER's flutter reaches 11 turns
        // These draws share the generator with phase and happen only after a mismatch, so the
        // later phases of a chunk depend on where the library's sine differed.
        std::uniform_real_distribution<float> detune (0.0f, 30.0f), depth (0.0f, 100.0f);
        std::uint64_t localDiffering = 0, localSteps = 0, localDelays = 0, localCompared = 0;

        for (std::uint64_t i = begin; i < end; ++i)
        {
            const double x = phase (random);
            const double own = accurateSin (x);
            const double library = std::sin (x);
            if (own == library)
                continue;

            // The library's sin rounds about one result in a thousand the other way. Where the two sines
            // differ, the delays the sweeps make of them must not, at any knob setting or sample rate.
            ++localDiffering;
            // nextafter gives the double next to library on the side of own, so this counts only
            // results more than one representable step apart.
            if (std::abs (own - library) > std::abs (std::nextafter (library, own) - library))
                ++localSteps;
            for (const double sampleRate : sampleRates)
            {
                // Eight settings at ten rates with three delays each make 240 comparisons for
                // every phase whose sines differ.
                for (int setting = 0; setting < 8; ++setting)
                {
                    // Multiplied in float and only then widened; doing it in double would round
                    // differently. The depth stays at or below about 0.0225 s, less than the 0.024
                    // s centre, so the delay remains positive even at a sine of -1.
                    const double duovoxDepth = static_cast<double> (detune (random) * 0.00075f);
                    const double flutter = static_cast<double> (depth (random)) * 6e-06;
                    const double wow = static_cast<double> (depth (random)) * 5.5e-05;
                    const double drift = static_cast<double> (depth (random)) * 5e-05;
                    // The sine of the other sweep is the same on both sides of each comparison, so
                    // a difference can come only from the sine under test.
                    const double other = std::sin (x * 0.37);
                    const auto duovox = [&] (double sine) { return static_cast<float> ((sine * duovoxDepth + 0.024) * sampleRate); };
                    // The sine under test takes the flutter place here and the wow place in
                    // drifterWow, since each weighs it differently. Adding 1.0 keeps both sweep
                    // terms from going negative.
                    const auto drifterFlutter = [&] (double sine) { return static_cast<float> (((sine + 1.0) * flutter + (other + 1.0) * wow + drift) * sampleRate); };
                    const auto drifterWow = [&] (double sine) { return static_cast<float> (((other + 1.0) * flutter + (sine + 1.0) * wow + drift) * sampleRate); };

                    const bool same[] { bitsOf (duovox (own)) == bitsOf (duovox (library)),
                                        bitsOf (drifterFlutter (own)) == bitsOf (drifterFlutter (library)),
                                        bitsOf (drifterWow (own)) == bitsOf (drifterWow (library)) };
                    for (const bool equal : same)
                    {
                        ++localCompared;
                        if (equal)
                            continue;
                        // The limit of four messages is per chunk, as the counter is local, so a
                        // long run can print more.
                        if (localDelays++ < 4)
                        {
                            const std::lock_guard<std::mutex> lock (printLock);
                            std::printf ("    sin (%a): library %a, own %a give other delays at %g Hz\n", x, library, own, sampleRate);
                        }
                    }
                }
            }
        }
        // Added once per chunk, which keeps the shared atomics out of the inner loop.
        differingSines += localDiffering;
        moreThanOneStep += localSteps;
        differingDelays += localDelays;
        delaysCompared += localCompared;
    });

    std::printf ("sweep-sin: %" PRIu64 " random phases in [0, 70): %" PRIu64 " library sines a step of one double away "
                 "(%" PRIu64 " further); of %" PRIu64 " sweep delays made from them, %" PRIu64 " differing (%.1f s on %u threads)\n",
                 count, differingSines.load(), moreThanOneStep.load(), delaysCompared.load(), differingDelays.load(),
                 secondsSince (start), threads);
    // Sines one step apart are tolerated as long as no delay changes; a larger gap fails even if
    // the delays agree.
    return moreThanOneStep == 0 && differingDelays == 0;
}

bool checkExp (std::uint64_t count, unsigned threads)
{
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> differing { 0 };
    std::mutex printLock;

    inParallel (count, threads, [&] (std::uint64_t begin, std::uint64_t end) {
        // Chunk starts are multiples of 65536, so the XOR fills their empty low bits: seeds stay
        // distinct between chunks and differ from those of checkSweepSine.
        std::mt19937_64 random (begin ^ 0x5eedu);
        // Half uniform in value, half uniform in bit pattern (every binade alike, down to the smallest).
        std::uniform_real_distribution<double> uniform (-2.0, 0.0);
        // With the sign bit set, a larger pattern is a more negative double. The range runs from
        // the negative value nearest zero to -2, both included, and leaves out negative zero.
        std::uniform_int_distribution<std::uint64_t> pattern (0x8000000000000001u, 0xc000000000000000u);
        std::uint64_t localDiffering = 0;
        for (std::uint64_t i = begin; i < end; ++i)
        {
            double x;
            if ((i & 1) == 0)
                x = uniform (random);
            else
            {
                const std::uint64_t bits = pattern (random);
                std::memcpy (&x, &bits, sizeof x);
            }
            // Compared as doubles, which is stricter than checkCoefficients, where a small
            // difference can vanish in the rounding to float.
            const double own = exactExp (x), library = std::exp (x);
            if (own == library)
                continue;
            if (localDiffering++ < 4)
            {
                const std::lock_guard<std::mutex> lock (printLock);
                std::printf ("    exp (%a): library %a, own %a\n", x, library, own);
            }
        }
        differing += localDiffering;
    });

    std::printf ("exp: %" PRIu64 " differing of %" PRIu64 " random arguments in [-2, 0) (%.1f s on %u threads)\n",
                 differing.load(), count, secondsSince (start), threads);
    return differing == 0;
}
