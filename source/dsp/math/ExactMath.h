#pragma once

#include "dsp/math/InstructionSets.h"

#include <cstdint>
#include <cstring>

// Elementary functions that return, for every input, bit for bit what the C library of the reference
// build (glibc 2.36 on x86-64) returns, whatever the platform, compiler or C runtime the plug-in runs on.
// The reference renders were made with that library, and other C runtimes round some results the
// other way. Each function is plain arithmetic in a fixed order; tanh has no branches, so a loop over an
// array of calls vectorises. They rely on the build never contracting a*b+c into a fused operation
// (-ffp-contract=off) and never reassociating (no -ffast-math).
// tools/mathcheck compares each of them with the C library over all 2^32 inputs.

namespace ExactMathDetail
{
    // The copy must compile to a register move even where the build says -fno-builtin.
#if defined(__GNUC__)
    #define ORVIK_EXACT_MATH_COPY __builtin_memcpy
#else
    #define ORVIK_EXACT_MATH_COPY std::memcpy
#endif

    inline std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits;
        ORVIK_EXACT_MATH_COPY (&bits, &value, sizeof bits);
        return bits;
    }

    inline float floatOf (std::uint32_t bits) noexcept
    {
        float value;
        ORVIK_EXACT_MATH_COPY (&value, &bits, sizeof value);
        return value;
    }

    inline double doubleOf (std::uint64_t bits) noexcept
    {
        double value;
        ORVIK_EXACT_MATH_COPY (&value, &bits, sizeof value);
        return value;
    }

    inline std::uint64_t bitsOfDouble (double value) noexcept
    {
        std::uint64_t bits;
        ORVIK_EXACT_MATH_COPY (&bits, &value, sizeof bits);
        return bits;
    }

#undef ORVIK_EXACT_MATH_COPY

    // All ones when condition holds. Choices are made with these masks rather than with ?: so that the
    // compiler computes every case and blends them, which vectorises, instead of branching.
    inline std::uint32_t maskOf (bool condition) noexcept
    {
        return 0u - static_cast<std::uint32_t> (condition);
    }

    inline float select (std::uint32_t mask, float whenSet, float otherwise) noexcept
    {
        return floatOf ((bitsOf (whenSet) & mask) | (bitsOf (otherwise) & ~mask));
    }

    // ln 2 split so that k * ln2High is exact for |k| < 2^7; ln2Low is ln 2 - ln2High rounded toward zero,
    // which is the rounding the reference library's reduction uses.
    inline constexpr std::uint32_t ln2HighBits = 0x3f317180u;
    inline constexpr std::uint32_t ln2LowBits = 0x3717f7d1u;
    inline constexpr std::uint32_t inverseLn2Bits = 0x3fb8aa3bu;

    // Minimax polynomial, rounded to float, for R(z) = 6/r * ((e^r + 1) / (e^r - 1) - 2/r) in z = r^2/2
    // on |r| <= ln 2 / 2: R(z) ~ 1 + q1 z + ... + q5 z^5, absolute error 2^-61.7 before rounding.
    inline constexpr float expm1Q1 = -3.33333350718021392822265625e-2f;
    inline constexpr float expm1Q2 = 1.587301609106361865997314453125e-3f;
    inline constexpr float expm1Q3 = -7.93650760897435247898101806640625e-5f;
    inline constexpr float expm1Q4 = 4.0082186387735418975353240966796875e-6f;
    inline constexpr float expm1Q5 = -2.011036741578209330327808856964111328125e-7f;

    // e^u - 1 for -2 < u <= 0 and 2 <= u <= 44 (the arguments tanh needs), in float arithmetic.
    // u = k ln 2 + r with |r| <= ln 2 / 2 and the rounding error c of r carried separately; then
    // e^r - 1 = r + r^2/2 + r^3/6 * (3 - (R + R r/2)) / (6 - r (3 - R r/2)), scaled back by 2^k in the way
    // that keeps the most bits for each k. (k = 1 and 0 < u < 2 do not occur, so they are not provided for.)
    inline float expm1ForTanh (float u) noexcept
    {
        const float ln2High = floatOf (ln2HighBits);
        const float ln2Low = floatOf (ln2LowBits);
        const float inverseLn2 = floatOf (inverseLn2Bits);

        const std::uint32_t magnitudeBits = bitsOf (u) & 0x7fffffffu;
        // Truncated toward zero after adding one half away from zero: round half away, as (int) does it.
        const float half = floatOf (0x3f000000u | (bitsOf (u) & 0x80000000u));
        const float rounded = static_cast<float> (static_cast<std::int32_t> (inverseLn2 * u + half));
        // No reduction up to ln 2 / 2, a reduction by exactly one ln 2 below 3/2 ln 2 (only negative u
        // lies there).
        const float k = select (maskOf (magnitudeBits <= 0x3eb17218u), 0.0f,
                                select (maskOf (magnitudeBits < 0x3f851592u), -1.0f, rounded));

        const float high = u - k * ln2High;
        const float low = k * ln2Low;
        const float r = high - low;
        const float c = (high - r) - low;

        const float halfR = 0.5f * r;
        const float halfSquare = r * halfR;
        const float rational = 1.0f + halfSquare * (expm1Q1 + halfSquare * (expm1Q2 + halfSquare * (expm1Q3 + halfSquare * (expm1Q4 + halfSquare * expm1Q5))));
        const float t = 3.0f - rational * halfR;
        const float e0 = halfSquare * ((rational - t) / (6.0f - r * t));

        const float withoutReduction = r - (r * e0 - halfSquare);

        const float e = (r * (e0 - c) - c) - halfSquare;
        const float minusOneLn2 = 0.5f * (r - e) - 0.5f;

        const std::int32_t kInt = static_cast<std::int32_t> (k);
        const float scale = floatOf (static_cast<std::uint32_t> (127 + kInt) << 23);
        const float inverseScale = floatOf (static_cast<std::uint32_t> (127 - kInt) << 23);
        // For k <= -2, 1 + (e^r - 1) is scaled and the 1 taken off afterwards, which is then exact or
        // negligible. For k >= 3 the 1 is brought in before scaling, as 1 - 2^-k, so that its bits
        // are not lost.
        const float belowMinusOne = (1.0f - (e - r)) * scale - 1.0f;
        const float aboveOne = ((1.0f - inverseScale) - (e - r)) * scale;

        const float reduced = select (maskOf (kInt == -1), minusOneLn2, aboveOne);
        const float anyK = select (maskOf (kInt < -1), belowMinusOne, reduced);
        return select (maskOf (kInt == 0), withoutReduction, anyK);
    }

    // 2^(i/32) rounded to double.
    inline constexpr double exp2Table[32] {
        0x1.0p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
        0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
        0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
        0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
        0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
        0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
        0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
        0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0
    };

    // Minimax polynomial for 2^r on |r| <= 1/64 with double coefficients and the constant term held at 1,
    // relative error 2^-33.2 (Sollya: fpminimax (2^x, [|1,2,3|], [|D,D,D|], [-1/64;1/64], 1, relative)).
    inline constexpr double exp2C1 = 0x1.62e42ff0c51fcp-1;
    inline constexpr double exp2C2 = 0x1.ebfce50fafedap-3;
    inline constexpr double exp2C3 = 0x1.c6af84c6bb6bdp-5;
}

// tanh x as glibc 2.36's tanhf rounds it, NaN payloads included.
inline float exactTanh (float x) noexcept
{
    using namespace ExactMathDetail;

    const std::uint32_t bits = bitsOf (x);
    const std::uint32_t sign = bits & 0x80000000u;
    const std::uint32_t magnitudeBits = bits & 0x7fffffffu;
    // Below 2^-25 the library returns x itself, and from 22 on 1. The arithmetic runs on a value clamped
    // between the two, so that its scale stays finite and no operation meets a subnormal, which costs
    // a hundred times an ordinary one on some processors.
    const std::uint32_t tiny = maskOf (magnitudeBits < 0x33000000u);
    const std::uint32_t saturated = maskOf (magnitudeBits >= 0x41b00000u);
    const std::uint32_t clampedBits = (0x33000000u & tiny) | (0x41b00000u & saturated) | (magnitudeBits & ~(tiny | saturated));
    const float magnitude = floatOf (clampedBits);

    // Below 1, tanh a = -expm1(-2a) / (expm1(-2a) + 2); from 1 on, 1 - 2 / (expm1(2a) + 2).
    const std::uint32_t belowOne = maskOf (magnitudeBits < 0x3f800000u);
    const float t = expm1ForTanh (select (belowOne, -2.0f, 2.0f) * magnitude);
    const float quotient = select (belowOne, -t, 2.0f) / (t + 2.0f);
    const float unsignedResult = select (belowOne, quotient, 1.0f - quotient);
    const float result = floatOf (bitsOf (select (saturated, 1.0f, unsignedResult)) | sign);

    // The library returns a NaN input quieted, sign and payload kept.
    const float unchanged = select (maskOf (magnitudeBits > 0x7f800000u), x + x, x);
    return select (tiny | maskOf (magnitudeBits > 0x7f800000u), unchanged, result);
}

// The block form is compiled for the baseline, AVX2 and AVX-512F and picked at run time
// (dsp/InstructionSets.h): x86-64's SSE2 gives four lanes, AVX2 eight and AVX-512F sixteen.
namespace ExactMathDetail
{
    using InstructionSets::InstructionSet;

    using TanhBlock = void (*) (const float* in, float* out, int count) noexcept;

    // Values are worked through a local array, so the loop that vectorises never sees out alias in.
    constexpr int tanhBlockStride = 64;

    inline void tanhBlockLoop (const float* in, float* out, int count) noexcept
    {
        for (int start = 0; start < count; start += tanhBlockStride)
        {
            const int length = count - start < tanhBlockStride ? count - start : tanhBlockStride;
            float values[tanhBlockStride];
            for (int n = 0; n < length; ++n)
                values[n] = exactTanh (in[start + n]);
            for (int n = 0; n < length; ++n)
                out[start + n] = values[n];
        }
    }

    ORVIK_KERNEL inline void tanhBlockPortable (const float* in, float* out, int count) noexcept
    {
        tanhBlockLoop (in, out, count);
    }

#if ORVIK_DISPATCH
    ORVIK_KERNEL ORVIK_AVX2 inline void tanhBlockAvx2 (const float* in, float* out, int count) noexcept
    {
        tanhBlockLoop (in, out, count);
    }

    ORVIK_KERNEL ORVIK_AVX512F inline void tanhBlockAvx512f (const float* in, float* out, int count) noexcept
    {
        tanhBlockLoop (in, out, count);
    }
#endif

    // The kernel for an instruction set; the portable one where the build has no other.
    inline TanhBlock tanhBlockFor (InstructionSet set) noexcept
    {
#if ORVIK_DISPATCH
        if (set == InstructionSet::avx512f)
            return tanhBlockAvx512f;
        if (set == InstructionSet::avx2)
            return tanhBlockAvx2;
#else
        static_cast<void> (set);
#endif
        return tanhBlockPortable;
    }

}

// exactTanh of count values; out may be in.
inline void exactTanhBlock (const float* in, float* out, int count) noexcept
{
    static const ExactMathDetail::TanhBlock chosen = ExactMathDetail::tanhBlockFor (InstructionSets::chosen());
    chosen (in, out, count);
}

namespace ExactMathDetail
{
    // 2^t rounded to float, for a double t. t = k/32 + r with |r| <= 1/64, then 2^t = 2^(k/32) * p(r),
    // rounded to float once at the end. The polynomial's error decides the last bit of a few results in
    // ten thousand, the same way as in the library.
    inline float exp2RoundedToFloat (double t) noexcept
    {
        // Beyond +-200 the result is infinity or zero either way; clamping keeps k in range (NaN goes to
        // 200, and the callers return their own NaN).
        const double clamped = t < 200.0 ? (t > -200.0 ? t : -200.0) : 200.0;
        // Adding 1.5 * 2^52 rounds 32t to an integer, ties to even.
        const double roundingShift = 0x1.8p52;
        const double k = (clamped * 32.0 + roundingShift) - roundingShift;
        const double r = clamped - k * (1.0 / 32.0);
        const std::int64_t kInt = static_cast<std::int64_t> (k);
        const std::int64_t whole = (kInt - (kInt & 31)) / 32;
        const double scale = doubleOf (static_cast<std::uint64_t> (1023 + whole) << 52);
        const double s = exp2Table[kInt & 31] * scale;
        const double p = 1.0 + r * (exp2C1 + r * (exp2C2 + r * exp2C3));
        return static_cast<float> (s * p);
    }

    // log2 of the two bases the plug-in raises to a power, as the library's powf computes them inside:
    // they lie a few thousand units of the last place above the correctly rounded values. Each was found
    // by narrowing an interval: every exponent whose result lies near a rounding boundary admits only
    // a range of values, and over all exponents with finite, nonzero results one value remained.
    inline constexpr double log2Of10 = 0x1.a934f0979b22dp+1;
    inline constexpr double log2OfOneThousandth = -0x1.3ee7b44ce944bp+3;
}

// 2^x as glibc 2.36's exp2f rounds it.
inline float exactExp2 (float x) noexcept
{
    const float result = ExactMathDetail::exp2RoundedToFloat (static_cast<double> (x));
    return x != x ? x + x : result;
}

// 10^y as glibc 2.36's powf (10.0f, y) rounds it.
inline float exactPowerOf10 (float y) noexcept
{
    const float result = ExactMathDetail::exp2RoundedToFloat (static_cast<double> (y) * ExactMathDetail::log2Of10);
    return y != y ? y + y : result;
}

// 0.001f^y as glibc 2.36's powf (0.001f, y) rounds it.
inline float exactPowerOfOneThousandth (float y) noexcept
{
    const float result = ExactMathDetail::exp2RoundedToFloat (static_cast<double> (y) * ExactMathDetail::log2OfOneThousandth);
    return y != y ? y + y : result;
}
