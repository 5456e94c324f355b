#pragma once

#include "dsp/math/ExactMath.h"

#include <cmath>

// arcsin x as glibc 2.36's asinf rounds it, for every float input. Plain float arithmetic in a fixed order,
// no fused multiply-add anywhere (the library's own results do not change when it is kept from using FMA),
// so any IEEE single-precision target built with -ffp-contract=off gives the same bits. sqrt is correctly
// rounded on every such target.

namespace ExactMathDetail
{
    // asin a = a + a^3 P(a^2): P is the degree-4 minimax polynomial for the relative error of asin on
    // [0, 1/2] (equioscillating at 4.85e-9), each coefficient rounded to nearest float.
    inline constexpr float arcsinP0 = 0x1.5555c8p-3f;
    inline constexpr float arcsinP1 = 0x1.3301e4p-4f;
    inline constexpr float arcsinP2 = 0x1.747e4ap-5f;
    inline constexpr float arcsinP3 = 0x1.8c283cp-6f;
    inline constexpr float arcsinP4 = 0x1.596d28p-5f;

    // pi/2 and pi/4 rounded to float, and pi/2 minus the first, rounded to float.
    inline constexpr float halfPiHigh = 0x1.921fb6p+0f;
    inline constexpr float halfPiLow = -0x1.777a5cp-25f;
    inline constexpr float quarterPiHigh = 0x1.921fb6p-1f;

    // z P(z), evaluated by Horner's rule.
    inline float arcsinTail (float z) noexcept
    {
        return z * (arcsinP0 + z * (arcsinP1 + z * (arcsinP2 + z * (arcsinP3 + z * arcsinP4))));
    }
}

inline float exactArcsin (float x) noexcept
{
    using namespace ExactMathDetail;

    const std::uint32_t bits = bitsOf (x);
    const std::uint32_t sign = bits & 0x80000000u;
    const std::uint32_t magnitudeBits = bits & 0x7fffffffu;

    // Below 2^-12 the result is x itself. The polynomial runs on a value clamped to at least that, so no
    // operation meets a subnormal; magnitudes above 1 (and NaN) are clamped to 1 for the same reason.
    const std::uint32_t tiny = maskOf (magnitudeBits < 0x39800000u);
    const std::uint32_t outside = maskOf (magnitudeBits > 0x3f800000u);
    const std::uint32_t clampedBits = (0x39800000u & tiny) | (0x3f800000u & outside) | (magnitudeBits & ~(tiny | outside));
    const float a = floatOf (clampedBits);

    // |x| < 1/2: a + a z P(z) with z = a^2.
    const float square = a * a;
    const float nearZero = a + a * arcsinTail (square);

    // |x| >= 1/2: asin a = pi/2 - 2 asin sqrt z with z = (1 - a) / 2, both exact steps, and
    // asin s = s + s z P(z).
    const float z = (1.0f - a) * 0.5f;
    const float s = std::sqrt (z);
    const float tail = arcsinTail (z);

    // From 0.975 on, pi/2 - (2 (s + s z P) - halfPiLow).
    const float nearOne = halfPiHigh - (2.0f * (s + s * tail) - halfPiLow);

    // Below 0.975, s = f + c with f = s cut to its top 12 significand bits, so that 2f and f^2 are exact and
    // c = (z - f^2) / (s + f) carries the rest; then pi/4 - ((2 s z P - (halfPiLow - 2c)) - (pi/4 - 2f)).
    const float f = floatOf (bitsOf (s) & 0xfffff000u);
    const float c = (z - f * f) / (s + f);
    const float rest = 2.0f * s * tail - (halfPiLow - 2.0f * c);
    const float middle = quarterPiHigh - (rest - (quarterPiHigh - 2.0f * f));

    const float upper = select (maskOf (clampedBits < 0x3f79999au), middle, nearOne);
    const float magnitude = select (maskOf (clampedBits < 0x3f000000u), nearZero, upper);
    const float result = floatOf (bitsOf (magnitude) | sign);

    // Beyond +-1, infinities included, the library returns the positive default NaN; a NaN input comes
    // back quieted, sign and payload kept.
    const bool isNaN = magnitudeBits > 0x7f800000u;
    const float invalid = select (maskOf (isNaN), x + x, floatOf (0x7fc00000u));
    return select (tiny, x, select (outside, invalid, result));
}

// exactArcsin of count values; out may be in.
inline void exactArcsinBlock (const float* in, float* out, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        out[n] = exactArcsin (in[n]);
}
