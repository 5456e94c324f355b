#pragma once

#include "ExactMath.h"
#include "FusedMultiplyAdd.h"

#include <cmath>
#include <cstdint>

// sin x as glibc 2.36's sinf rounds it on x86-64 (the variant built for FMA processors), for every float
// input, NaN payloads included. The library works in double and rounds to float once at the end; most
// results are the correctly rounded sine, and the rest follow from its polynomials, whose coefficients
// were fitted against the library's results near float rounding midpoints. Both multiply-add paths below
// were compared with the library over all 2^32 inputs.
//
// The library fuses its polynomial steps into multiply-adds. Where the build targets a processor with
// fused multiply-add they are used directly. Otherwise each step is a rounded multiply and add, which
// lands within a few units of the last place of the fused result; only when that puts the double within
// reach of a float rounding midpoint (about one input in ten million) are the steps redone fused, in
// integer arithmetic, which gives the same bits on every platform whatever its C runtime's fma does.

namespace ExactSineDetail
{
    inline double fused (double a, double b, double c) noexcept { return fusedMultiplyAdd (a, b, c); }

    // sin r ~ r + s1 r^3 + s2 r^5 + s3 r^7 and cos r ~ 1 + c1 r^2 + ... + c4 r^8 on |r| <= pi/4.
    inline constexpr double s1 = -0x1.555545995a75ap-3;
    inline constexpr double s2 = 0x1.1107605237d9bp-7;
    inline constexpr double s3 = -0x1.994eb3799a48dp-13;
    inline constexpr double c1 = -0x1.ffffffd0c6270p-2;
    inline constexpr double c2 = 0x1.55553e106b5e0p-5;
    inline constexpr double c3 = -0x1.6c087e8aabf8dp-10;
    inline constexpr double c4 = 0x1.99343068bf3ebp-16;

    // 2/pi and pi/2 rounded to double. pi/2 is also split so that n * halfPiHigh is exact for n < 128 and
    // x - n * halfPiHigh is exact for float x, which gives x - n * halfPi with one rounding, as the
    // library's fused step does, without a fused operation.
    inline constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
    inline constexpr double halfPi = 0x1.921fb54442d18p0;
    inline constexpr double halfPiHigh = 0x1.921fb54442d00p0;
    inline constexpr double halfPiLow = 0x1.8p-48;

    // pi/2 * 2^-62, to scale the fixed-point remainder of large arguments.
    inline constexpr double halfPiOver2To62 = 0x1.921fb54442d18p-62;

    // Bits of 2/pi: word i is floor (2/pi * 2^(8i + 8)) mod 2^32.
    inline constexpr std::uint32_t twoOverPiBits[24] {
        0x000000a2u, 0x0000a2f9u, 0x00a2f983u, 0xa2f9836eu, 0xf9836e4eu, 0x836e4e44u, 0x6e4e4415u, 0x4e441529u,
        0x441529fcu, 0x1529fc27u, 0x29fc2757u, 0xfc2757d1u, 0x2757d1f5u, 0x57d1f534u, 0xd1f534ddu, 0xf534ddc0u,
        0x34ddc0dbu, 0xddc0db62u, 0xc0db6295u, 0xdb629599u, 0x6295993cu, 0x95993c43u, 0x993c4390u, 0x3c439041u
    };

    inline constexpr std::uint32_t tinyLimitBits = 0x39800000u;   // 2^-12: sin x rounds to x below
    inline constexpr std::uint32_t directLimitBits = 0x3f400000u; // 0.75: no reduction below
    inline constexpr std::uint32_t fastLimitBits = 0x42f00000u;   // 120: one-step reduction below

    // a * b + c rounded twice, as the steps run without fused multiply-add.
    inline double rounded (double a, double b, double c) noexcept { return a * b + c; }

    // The two polynomials with the library's grouping, each step a * b + c made by multiplyAdd (fused or
    // rounded), so both paths share one grouping.
    template <typename MultiplyAdd>
    double sinPolynomial (double r, MultiplyAdd&& multiplyAdd) noexcept
    {
        const double r2 = r * r;
        const double r3 = r * r2;
        const double high = multiplyAdd (r2, s3, s2);
        const double r5 = r3 * r2;
        const double low = multiplyAdd (r3, s1, r);
        return multiplyAdd (r5, high, low);
    }

    template <typename MultiplyAdd>
    double cosPolynomial (double r, MultiplyAdd&& multiplyAdd) noexcept
    {
        const double r2 = r * r;
        const double r4 = r2 * r2;
        const double high = multiplyAdd (r2, c4, c3);
        const double low = multiplyAdd (r2, c1, 1.0);
        const double r6 = r4 * r2;
        const double middle = multiplyAdd (r4, c2, low);
        return multiplyAdd (r6, high, middle);
    }

    // Whether a double lies so close to a float rounding midpoint that the unfused result, which can be
    // a few units of the last place away from the fused one, might round to the other float. A float
    // midpoint has the 29 low significand bits 1000...0 in the double's own binade.
    inline bool nearFloatMidpoint (double value) noexcept
    {
        const std::uint64_t low = ExactMathDetail::bitsOfDouble (value) & 0x1fffffffu;
        const std::uint64_t distance = low >= 0x10000000u ? low - 0x10000000u : 0x10000000u - low;
        return distance <= 64u;
    }

    // sin or cos of r (picked by bit 0 of the quadrant), negated when bit 1 is set, rounded to float.
    inline float polynomialToFloat (double r, std::uint32_t quadrant) noexcept
    {
        const bool cosine = (quadrant & 1u) != 0u;
#if ORVIK_HARDWARE_FMA
        double value = cosine ? cosPolynomial (r, fused) : sinPolynomial (r, fused);
#else
        double value = cosine ? cosPolynomial (r, rounded) : sinPolynomial (r, rounded);
        if (nearFloatMidpoint (value))
            value = cosine ? cosPolynomial (r, fused) : sinPolynomial (r, fused);
#endif
        const float rounded = static_cast<float> (value);
        return (quadrant & 2u) != 0u ? -rounded : rounded;
    }

    // Quadrant n and remainder r = x - n pi/2 for 120 <= x < 2^128: the bits of x times the window of
    // bits of 2/pi that matter at its exponent, as a 64-bit fixed-point value of x * 2/pi mod 4 with 62
    // fraction bits; the nearest quarter turn is taken off and the rest scaled by pi/2.
    inline double reduceLarge (std::uint32_t magnitudeBits, std::uint32_t& quadrant) noexcept
    {
        const std::uint32_t* window = &twoOverPiBits[(magnitudeBits >> 26) & 15u];
        const std::uint32_t shift = (magnitudeBits >> 23) & 7u;
        const std::uint32_t mantissa = ((magnitudeBits & 0x7fffffu) | 0x800000u) << shift;

        const std::uint64_t top = static_cast<std::uint32_t> (mantissa * window[0]);
        const std::uint64_t middle = static_cast<std::uint64_t> (mantissa) * window[4];
        const std::uint64_t bottom = static_cast<std::uint64_t> (mantissa) * window[8];
        std::uint64_t turns = (top << 32) + middle + (bottom >> 32);

        const std::uint64_t n = (turns + (std::uint64_t (1) << 61)) >> 62;
        turns -= n << 62;
        quadrant = static_cast<std::uint32_t> (n);
        return static_cast<double> (static_cast<std::int64_t> (turns)) * halfPiOver2To62;
    }

    // Quadrant and remainder for 0.75 <= x < 120: n = x * 2/pi rounded to the nearest integer, ties to
    // even (adding 1.5 * 2^52 does the rounding), r = x - n pi/2 rounded once.
    inline double reduceFast (double x, std::uint32_t& quadrant) noexcept
    {
        const double roundingShift = 0x1.8p52;
        const double n = (x * twoOverPi + roundingShift) - roundingShift;
        quadrant = static_cast<std::uint32_t> (static_cast<std::int32_t> (n));
#if ORVIK_HARDWARE_FMA
        return fused (-n, halfPi, x);
#else
        return (x - n * halfPiHigh) - n * halfPiLow;
#endif
    }
}

// sin x as glibc 2.36's sinf rounds it, NaN payloads included.
inline float exactSin (float x) noexcept
{
    using namespace ExactSineDetail;

    const std::uint32_t bits = ExactMathDetail::bitsOf (x);
    const std::uint32_t sign = bits & 0x80000000u;
    const std::uint32_t magnitudeBits = bits & 0x7fffffffu;

    if (magnitudeBits < tinyLimitBits)
        return x;
    if (magnitudeBits >= 0x7f800000u)
        // NaN comes back quieted with its sign and payload; an infinity gives the default NaN of x86.
        return magnitudeBits > 0x7f800000u ? x + x : ExactMathDetail::floatOf (0xffc00000u);

    // sin is odd and the library's result is exactly so: work on |x| and put the sign back.
    const double magnitude = static_cast<double> (ExactMathDetail::floatOf (magnitudeBits));
    std::uint32_t quadrant = 0;
    double r = magnitude;
    if (magnitudeBits >= fastLimitBits)
        r = reduceLarge (magnitudeBits, quadrant);
    else if (magnitudeBits >= directLimitBits)
        r = reduceFast (magnitude, quadrant);

    const float unsignedResult = polynomialToFloat (r, quadrant);
    return ExactMathDetail::floatOf (ExactMathDetail::bitsOf (unsignedResult) ^ sign);
}

// exactSin of count values; out may be in. Below 120 (the common range) the work is done without
// branches, every lane computing both polynomials, so that the loop can vectorise; the rare other
// lanes (large, infinite or NaN input, and without fused multiply-add a result near a rounding
// midpoint) are redone one by one.
inline void exactSinBlock (const float* in, float* out, int count) noexcept
{
    using namespace ExactSineDetail;

    constexpr int chunk = 64;
    for (int start = 0; start < count; start += chunk)
    {
        const int length = count - start < chunk ? count - start : chunk;
        float values[chunk];
        std::uint32_t redo[chunk];

        for (int i = 0; i < length; ++i)
        {
            const std::uint32_t bits = ExactMathDetail::bitsOf (in[start + i]);
            const std::uint32_t magnitudeBits = bits & 0x7fffffffu;
            // Clamped to stay in range; lanes from 120 on are redone below.
            const bool large = magnitudeBits >= fastLimitBits;
            const std::uint32_t clampedBits = large ? 0x3f800000u : magnitudeBits;
            const double magnitude = static_cast<double> (ExactMathDetail::floatOf (clampedBits));

            const double roundingShift = 0x1.8p52;
            const double whole = (magnitude * twoOverPi + roundingShift) - roundingShift;
            const double n = clampedBits < directLimitBits ? 0.0 : whole;
#if ORVIK_HARDWARE_FMA
            const double r = fused (-n, halfPi, magnitude);
            const double sine = sinPolynomial (r, fused);
            const double cosine = cosPolynomial (r, fused);
#else
            const double r = (magnitude - n * halfPiHigh) - n * halfPiLow;
            const double sine = sinPolynomial (r, rounded);
            const double cosine = cosPolynomial (r, rounded);
#endif
            const std::uint32_t quadrant = static_cast<std::uint32_t> (static_cast<std::int32_t> (n));
            const double value = (quadrant & 1u) != 0u ? cosine : sine;
            const std::uint32_t flip = ((quadrant & 2u) << 30) ^ (bits & 0x80000000u);
            const float result = ExactMathDetail::floatOf (ExactMathDetail::bitsOf (static_cast<float> (value)) ^ flip);
            const bool tiny = magnitudeBits < tinyLimitBits;
            values[i] = ExactMathDetail::select (ExactMathDetail::maskOf (tiny), in[start + i], result);
#if ORVIK_HARDWARE_FMA
            redo[i] = ExactMathDetail::maskOf (large);
#else
            redo[i] = ExactMathDetail::maskOf (large || (! tiny && nearFloatMidpoint (value)));
#endif
        }

        for (int i = 0; i < length; ++i)
            out[start + i] = redo[i] != 0u ? exactSin (in[start + i]) : values[i];
    }
}
