#pragma once

#include "dsp/math/AccurateMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The delay sweeps of DUOVOX and DRIFTER use sin only through a delay that is rounded to float right after.
// That float is taken from a table-and-polynomial sine, much faster than the C library's, whenever every
// value within `tolerance` of it rounds to the same float; otherwise (about once in 10^5 samples) from the
// correctly rounded accurateSin. The approximation stays within 1e-14 of the true sine, far inside the
// tolerance, so the delay is always exactly the one a correctly rounded sin gives, which is the one the
// reference C library's sin gives too (tools/mathcheck and the sweep tests compare them).
namespace SweepSine
{
    constexpr double tolerance = 0x1p-40;
    constexpr double maximumArgument = 1.0e4; // keeps step x (pi / 128, first part) exact

    // sin and cos at the 256 points k x pi / 128 of one turn, made once when the plug-in loads.
    struct Table
    {
        double sine[256];
        double cosine[256];

        Table() noexcept
        {
            for (int k = 0; k < 256; ++k)
            {
                sine[k] = accurateSin (k * 0.02454369260617026);
                cosine[k] = accurateCos (k * 0.02454369260617026);
            }
        }
    };

    inline const Table table;

    // How far from its table point a sine may be taken: up to pi / 256 from the nearest point, more where
    // a chunk's samples share one point.
    constexpr double reach = 0.0625;

    // sin(p + r) from sin p and cos p, within 1e-14 for |r| up to reach: the polynomials' first omitted
    // terms are below r^9 / 9! and r^8 / 8!.
    inline double sineNear (double pointSine, double pointCosine, double r) noexcept
    {
        const double r2 = r * r;
        const double sineR = r + r * r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0)));
        const double cosineR = 1.0 + r2 * (-0.5 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0)));
        return pointSine * cosineR + pointCosine * sineR;
    }

    // A table point k x pi / 128 (pi / 128 split in two parts, the first exact for any k used here) with
    // its sine and cosine.
    struct Point
    {
        double first;
        double second;
        double sine;
        double cosine;

        // x - k pi / 128.
        double remainder (double x) const noexcept { return (x - first) - second; }
    };

    // The table point nearest x, for |x| up to maximumArgument.
    inline Point pointNear (double x) noexcept
    {
        const double steps = x * 40.74366543152521;
        // |k| stays below 4.1e5 in range; a 32-bit conversion is the cheapest.
        const auto k = static_cast<std::int32_t> (steps + (steps < 0.0 ? -0.5 : 0.5));
        const auto kd = static_cast<double> (k);
        const auto index = static_cast<size_t> (k & 255);
        return { kd * 0x1.921fb544p-6, kd * 0x1.0b4611a626331p-40, table.sine[index], table.cosine[index] };
    }

    // sin(x) for |x| up to maximumArgument, from the nearest table point, |r| <= pi / 256.
    inline double approximate (double x) noexcept
    {
        const Point point = pointNear (x);
        return sineNear (point.sine, point.cosine, point.remainder (x));
    }

    inline bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }

    inline bool inRange (double x) noexcept { return std::abs (x) <= maximumArgument; } // false for NaN

    // delay(sin(x)) exactly as with the C library's sin. delay must be monotonic in the sine, as any chain of
    // rounded arithmetic is in which the sine appears once; equal ends then fix the float across the range.
    template <typename Delay>
    float delayFromSine (double x, Delay&& delay) noexcept
    {
        if (inRange (x))
        {
            const double s = approximate (x);
            const float low = delay (s - tolerance);
            if (sameBits (low, delay (s + tolerance)))
                return low;
        }
        return delay (accurateSin (x));
    }

    // The same for a delay of two sines that does not decrease in either of them (or increase in either):
    // its extremes over the square of tolerances lie at two opposite corners.
    template <typename Delay>
    float delayFromSines (double x1, double x2, Delay&& delay) noexcept
    {
        if (inRange (x1) && inRange (x2))
        {
            const double s1 = approximate (x1);
            const double s2 = approximate (x2);
            const float low = delay (s1 - tolerance, s2 - tolerance);
            if (sameBits (low, delay (s1 + tolerance, s2 + tolerance)))
                return low;
        }
        return delay (accurateSin (x1), accurateSin (x2));
    }
}
