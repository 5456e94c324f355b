#pragma once

#include <cmath>
#include <cstdint>

// sin and cos in double, evaluated in double-double arithmetic (about 100 bits) and rounded once, so they
// return the correctly rounded value except in cases closer to a rounding midpoint than 2^-90 or so. They
// replace the C library's double sin, whose last bit differs between C runtimes, where the sweeps need it.
// The sweeps round their delays to float right after, and every delay made of it equals the one made of the
// reference library's sin (glibc 2.36, itself correctly rounded but for about one result in a thousand,
// which then lies one step of a double away, far from any midpoint of floats): tools/mathcheck and the
// sweep tests compare them. Plain arithmetic in a fixed order, exact on any IEEE double platform without
// fused operations.
namespace AccurateMathDetail
{
    struct DoubleDouble
    {
        double high, low;
    };

    // a + b exactly, as the rounded sum and its error.
    inline DoubleDouble twoSum (double a, double b) noexcept
    {
        const double sum = a + b;
        const double bPart = sum - a;
        return { sum, (a - (sum - bPart)) + (b - bPart) };
    }

    // a + b exactly where |a| >= |b| or a is zero.
    inline DoubleDouble fastTwoSum (double a, double b) noexcept
    {
        const double sum = a + b;
        return { sum, b - (sum - a) };
    }

    // a x b exactly (Dekker), with each factor split into two halves of 26 bits.
    inline DoubleDouble twoProduct (double a, double b) noexcept
    {
        constexpr double splitter = 134217729.0; // 2^27 + 1
        const double aScaled = a * splitter;
        const double aHigh = aScaled - (aScaled - a);
        const double aLow = a - aHigh;
        const double bScaled = b * splitter;
        const double bHigh = bScaled - (bScaled - b);
        const double bLow = b - bHigh;
        const double product = a * b;
        return { product, ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow };
    }

    inline DoubleDouble add (DoubleDouble a, DoubleDouble b) noexcept
    {
        const DoubleDouble sum = twoSum (a.high, b.high);
        const DoubleDouble lows = twoSum (a.low, b.low);
        const DoubleDouble first = fastTwoSum (sum.high, sum.low + lows.high);
        return fastTwoSum (first.high, first.low + lows.low);
    }

    inline DoubleDouble multiply (DoubleDouble a, DoubleDouble b) noexcept
    {
        const DoubleDouble product = twoProduct (a.high, b.high);
        return fastTwoSum (product.high, product.low + (a.high * b.low + a.low * b.high));
    }

    // coefficient + z x sum.
    inline DoubleDouble hornerStep (DoubleDouble z, DoubleDouble sum, DoubleDouble coefficient) noexcept
    {
        return add (coefficient, multiply (z, sum));
    }

    // 1/n! for n = 0 to 15 as double-doubles, then as doubles for the higher terms, whose rounding is far below
    // the result's last place.
    inline constexpr DoubleDouble inverseFactorial[16] {
        { 1.0, 0.0 }, { 1.0, 0.0 }, { 0.5, 0.0 },
        { 0x1.5555555555555p-3, 0x1.5555555555555p-57 }, { 0x1.5555555555555p-5, 0x1.5555555555555p-59 },
        { 0x1.1111111111111p-7, 0x1.1111111111111p-63 }, { 0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65 },
        { 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73 }, { 0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76 },
        { 0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73 }, { 0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76 },
        { 0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80 }, { 0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83 },
        { 0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87 }, { 0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92 },
        { 0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97 }
    };

    inline constexpr double inverseFactorialTail[15] { // n = 16 to 30
        0x1.ae7f3e733b81fp-45, 0x1.952c77030ad4ap-49, 0x1.6827863b97d97p-53, 0x1.2f49b46814157p-57,
        0x1.e542ba4020225p-62, 0x1.71b8ef6dcf572p-66, 0x1.0ce396db7f853p-70, 0x1.761b41316381ap-75,
        0x1.f2cf01972f578p-80, 0x1.3f3ccdd165fa9p-84, 0x1.88e85fc6a4e5ap-89, 0x1.d1ab1c2dccea3p-94,
        0x1.0a18a2635085dp-98, 0x1.259f98b4358adp-103, 0x1.3932c5047d60ep-108
    };

    // The sum over n = first, first + step, ... up to last of power^((n - first) / step) / n!: plain double
    // for n >= 16, double-double below.
    inline DoubleDouble series (DoubleDouble power, int first, int step, int last) noexcept
    {
        int n = first;
        while (n + step <= last)
            n += step;

        double tail = 0.0;
        for (; n >= 16; n -= step)
            tail = inverseFactorialTail[n - 16] + power.high * tail;

        DoubleDouble sum { tail, 0.0 };
        for (; n >= first; n -= step)
            sum = hornerStep (power, sum, inverseFactorial[n]);
        return sum;
    }

    // pi/2 as four parts; the first two have 33 bits, so k x part is exact for |k| < 2^20.
    inline constexpr double halfPi1 = 0x1.921fb54400000p+0;
    inline constexpr double halfPi2 = 0x1.0b4611a600000p-34;
    inline constexpr double halfPi3 = 0x1.3198a2e037073p-69;
    inline constexpr double halfPi4 = 0x1.129024e088a68p-123;
    inline constexpr double twoOverPi = 0x1.45f306dc9c883p-1;

    inline double nearestInteger (double x) noexcept
    {
        constexpr double shift = 0x1.8p52; // adding it rounds |x| < 2^51 to an integer, ties to even
        return (x + shift) - shift;
    }

    // x - k (part1 + part2 + part3 + part4) as a double-double, k an integer small enough that k x part1
    // and k x part2 are exact; x - k x part1 is then exact too, as the two lie within a factor of two.
    inline DoubleDouble reduce (double x, double k, double part1, double part2, double part3, double part4) noexcept
    {
        const double first = x - k * part1;
        const DoubleDouble second = twoSum (first, -(k * part2));
        const DoubleDouble third = twoProduct (k, part3);
        const DoubleDouble sum = add (second, { -third.high, -third.low });
        return add (sum, { -(k * part4), 0.0 });
    }
}

namespace AccurateMathDetail
{
    // sin (x + shift x pi/2). Beyond the argument reduction's range, |x| < 1.6e6, it takes the C library's
    // sin or cos: the plug-in's phases wrap at one turn and never go there.
    inline double sineShifted (double x, std::int64_t shift) noexcept
    {
        if (! (x > -1.6e6 && x < 1.6e6))
            return shift == 0 ? std::sin (x) : std::cos (x);
        if (shift == 0 && x > -0x1p-26 && x < 0x1p-26)
            return x; // sin x - x is below a quarter of x's last place

        const double k = nearestInteger (x * twoOverPi);
        const DoubleDouble r = reduce (x, k, halfPi1, halfPi2, halfPi3, halfPi4);
        const DoubleDouble square = multiply (r, r);
        const DoubleDouble minusSquare { -square.high, -square.low };
        const auto quadrant = (static_cast<std::int64_t> (k) + shift) & 3;

        DoubleDouble value;
        if ((quadrant & 1) == 0)
            value = multiply (r, series (minusSquare, 1, 2, 29)); // r (1 - r^2/3! + r^4/5! ...)
        else
            value = series (minusSquare, 0, 2, 30);                // 1 - r^2/2! + r^4/4! ...

        const double rounded = value.high + value.low;
        return quadrant >= 2 ? -rounded : rounded;
    }
}

inline double accurateSin (double x) noexcept
{
    return AccurateMathDetail::sineShifted (x, 0);
}

inline double accurateCos (double x) noexcept
{
    return AccurateMathDetail::sineShifted (x, 1);
}
