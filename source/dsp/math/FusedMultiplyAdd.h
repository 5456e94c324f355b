#pragma once

#include "ExactMath.h"

#include <cmath>
#include <cstdint>

// a x b + c rounded once, to nearest with ties to even, in integer arithmetic: the same bits as a processor's
// fused multiply-add on every platform, without relying on the C runtime's fma (whose software versions are
// not all exact). Slow, for the rare steps that need it on processors without the instruction.
// Exact for every finite input whose exact result is zero or lies in the normal range; a result below it
// is rounded twice. Infinities and NaNs take a x b + c.
namespace FusedMultiplyAddDetail
{
    __extension__ typedef unsigned __int128 Wide; // GCC and Clang; __extension__ keeps -Wpedantic quiet

    using ExactMathDetail::doubleOf;
    inline std::uint64_t bitsOf (double value) noexcept { return ExactMathDetail::bitsOfDouble (value); }

    // A finite double as mantissa x 2^exponent with an integer mantissa below 2^53.
    struct Unpacked
    {
        bool negative;
        std::uint64_t mantissa;
        int exponent;
    };

    inline Unpacked unpack (double value) noexcept
    {
        const std::uint64_t bits = bitsOf (value);
        const int biased = static_cast<int> ((bits >> 52) & 0x7ff);
        const std::uint64_t fraction = bits & ((std::uint64_t { 1 } << 52) - 1);
        if (biased == 0)
            return { (bits >> 63) != 0, fraction, -1074 };
        return { (bits >> 63) != 0, fraction | (std::uint64_t { 1 } << 52), biased - 1075 };
    }

    inline int topBit (Wide value) noexcept
    {
        const auto high = static_cast<std::uint64_t> (value >> 64);
        if (high != 0)
            return 127 - __builtin_clzll (high);
        return 63 - __builtin_clzll (static_cast<std::uint64_t> (value));
    }

    // value x 2^-shift, with every bit shifted out kept as a sticky 1 in the lowest place.
    inline Wide shiftRightSticky (Wide value, int shift) noexcept
    {
        if (shift <= 0)
            return value;
        if (shift >= 127)
            return value != 0 ? 1 : 0;
        const Wide lost = value & ((Wide { 1 } << shift) - 1);
        return (value >> shift) | (lost != 0 ? 1 : 0);
    }

    inline bool isFinite (double value) noexcept
    {
        return ((bitsOf (value) >> 52) & 0x7ff) != 0x7ff;
    }
}

inline double softwareFusedMultiplyAdd (double a, double b, double c) noexcept
{
    using namespace FusedMultiplyAddDetail;

    if (! (isFinite (a) && isFinite (b) && isFinite (c)) || a == 0.0 || b == 0.0)
        return a * b + c;

    const Unpacked x = unpack (a), y = unpack (b), z = unpack (c);
    const bool productNegative = x.negative != y.negative;
    const Wide product = static_cast<Wide> (x.mantissa) * y.mantissa; // below 2^106
    const int productExponent = x.exponent + y.exponent;
    // Both terms as 126-bit fixed-point numbers sharing one exponent: the larger with its top bit at 125
    // (a carry fits above), the smaller shifted right with a sticky bit, which keeps the rounding exact.
    const int productTop = topBit (product) + productExponent;
    const int addendTop = z.mantissa != 0 ? topBit (static_cast<Wide> (z.mantissa)) + z.exponent : productTop - 200;
    const int commonTop = productTop > addendTop ? productTop : addendTop;
    const int scale = commonTop - 125; // the value of the lowest place is 2^scale

    const auto place = [scale] (Wide mantissa, int exponent) {
        const int shift = exponent - scale;
        return shift >= 0 ? mantissa << shift : shiftRightSticky (mantissa, -shift);
    };
    const Wide productPlaced = place (product, productExponent);
    const Wide addendPlaced = z.mantissa != 0 ? place (static_cast<Wide> (z.mantissa), z.exponent) : 0;

    bool negative;
    Wide sum;
    if (productNegative == z.negative)
    {
        negative = productNegative;
        sum = productPlaced + addendPlaced;
    }
    else if (productPlaced >= addendPlaced)
    {
        negative = productNegative;
        sum = productPlaced - addendPlaced;
    }
    else
    {
        negative = z.negative;
        sum = addendPlaced - productPlaced;
    }
    if (sum == 0)
        return 0.0; // an exact cancellation is +0 when rounding to nearest

    // Round to 53 bits, ties to even.
    const int top = topBit (sum);
    const int dropped = top - 52;
    std::uint64_t mantissa;
    int exponent;
    if (dropped > 0)
    {
        const Wide kept = sum >> dropped;
        const Wide rest = sum & ((Wide { 1 } << dropped) - 1);
        const Wide half = Wide { 1 } << (dropped - 1);
        mantissa = static_cast<std::uint64_t> (kept);
        if (rest > half || (rest == half && (mantissa & 1) != 0))
            ++mantissa;
        exponent = scale + dropped;
    }
    else
    {
        mantissa = static_cast<std::uint64_t> (sum) << -dropped;
        exponent = scale + dropped;
    }
    if (mantissa == (std::uint64_t { 1 } << 53))
    {
        mantissa >>= 1;
        ++exponent;
    }

    // mantissa x 2^exponent with 2^52 <= mantissa < 2^53.
    const int biased = exponent + 1075;
    if (biased >= 0x7ff)
        return negative ? -doubleOf (0x7ff0000000000000u) : doubleOf (0x7ff0000000000000u);
    if (biased <= 0)
    {
        // Below the normal range: a second rounding, never met where the plug-in uses it.
        double value = static_cast<double> (mantissa);
        for (int e = exponent; e < 0; ++e)
            value *= 0.5;
        return negative ? -value : value;
    }
    const std::uint64_t bits = (static_cast<std::uint64_t> (negative) << 63) | (static_cast<std::uint64_t> (biased) << 52)
                             | (mantissa & ((std::uint64_t { 1 } << 52) - 1));
    return doubleOf (bits);
}

// Whether the build targets processors with a fused multiply-add instruction (x86-64 built with -mfma,
// ARM64). The exact functions then use it directly; otherwise they reproduce its results.
#ifndef ORVIK_HARDWARE_FMA
    #if defined(__FMA__) || defined(__ARM_FEATURE_FMA) || defined(__aarch64__)
        #define ORVIK_HARDWARE_FMA 1
    #else
        #define ORVIK_HARDWARE_FMA 0
    #endif
#endif

// a x b + c rounded once: the instruction where the build has it, the integer version otherwise.
inline double fusedMultiplyAdd (double a, double b, double c) noexcept
{
#if ORVIK_HARDWARE_FMA && defined(__GNUC__)
    return __builtin_fma (a, b, c);
#elif ORVIK_HARDWARE_FMA
    return std::fma (a, b, c);
#else
    return softwareFusedMultiplyAdd (a, b, c);
#endif
}
