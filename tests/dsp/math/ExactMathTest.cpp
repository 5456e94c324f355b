#include "dsp/math/ExactArcsine.h"
#include "dsp/math/ExactMath.h"
#include "dsp/math/ExactSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#if defined(__GLIBC__)
    #include <gnu/libc-version.h>
#endif

// The whole input range is compared by tools/mathcheck (orvik-mathcheck); these tests keep the values
// where a fault shows first: special values, the edges of every branch, and a broad random sample.

namespace
{
    using ExactMathDetail::bitsOf;
    using ExactMathDetail::floatOf;

    std::string hex (std::uint32_t bits)
    {
        char text[16];
        std::snprintf (text, sizeof text, "0x%08x", static_cast<unsigned> (bits));
        return text;
    }

    // The exact functions reproduce this C library; elsewhere only the recorded results are checked.
    bool libraryIsTheReference()
    {
#if defined(__GLIBC__)
        return std::string (gnu_get_libc_version()) == "2.36";
#else
        return false;
#endif
    }

    float libraryTanh (float x) { return tanhf (x); }
    float libraryExp2 (float x) { return exp2f (x); }
    float libraryPowerOf10 (float y) { return powf (10.0f, y); }
    float libraryPowerOfOneThousandth (float y) { return powf (0.001f, y); }
    float librarySin (float x) { return sinf (x); }
    float libraryArcsin (float x) { return asinf (x); }

    struct RecordedResult
    {
        std::uint32_t input, result;
    };

    // One exact function with what the reference library returned for it, recorded, and where to look.
    struct ExactFunction
    {
        const char* name;
        float (*exact) (float);
        void (*block) (const float*, float*, int); // the block form, where there is one
        float (*library) (float);
        std::vector<RecordedResult> recorded;
        // Bit patterns of |x| where the function changes formula or constant.
        std::vector<std::uint32_t> thresholds;
        // Where the arithmetic happens, for random inputs.
        float lowest, highest;
    };

    void PrintTo (const ExactFunction& function, std::ostream* stream) { *stream << function.name; }

    std::string functionName (const ::testing::TestParamInfo<ExactFunction>& parameter) { return parameter.param.name; }

    // Every input through the scalar and the block form, each compared bit for bit with expected.
    void expectBits (const ExactFunction& function, const std::vector<std::uint32_t>& inputs,
                     const std::vector<std::uint32_t>& expected)
    {
        std::vector<float> values (inputs.size()), blockResults (inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            values[i] = floatOf (inputs[i]);
        if (function.block != nullptr)
            function.block (values.data(), blockResults.data(), static_cast<int> (values.size()));

        int failures = 0;
        for (std::size_t i = 0; i < inputs.size() && failures < 10; ++i)
        {
            const std::uint32_t scalar = bitsOf (function.exact (values[i]));
            const std::uint32_t block = function.block != nullptr ? bitsOf (blockResults[i]) : scalar;
            if (scalar != expected[i] || block != expected[i])
            {
                ++failures;
                ADD_FAILURE() << function.name << " of " << hex (inputs[i]) << " (" << values[i] << "): expected "
                              << hex (expected[i]) << ", the scalar form gives " << hex (scalar) << ", the block form "
                              << hex (block);
            }
        }
    }

    void expectAsLibrary (const ExactFunction& function, const std::vector<std::uint32_t>& inputs)
    {
        std::vector<std::uint32_t> expected (inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i)
            expected[i] = bitsOf (function.library (floatOf (inputs[i])));
        expectBits (function, inputs, expected);
    }

    const ExactFunction exactFunctions[] {
        { "tanh", exactTanh, exactTanhBlock, libraryTanh,
          {
              // glibc 2.36's tanhf on x86-64, recorded.
              { 0x7fc00000u, 0x7fc00000u }, // NaN stays
              { 0xffc00000u, 0xffc00000u }, // negative NaN stays negative
              { 0x7f800001u, 0x7fc00001u }, // signalling NaN is quieted, payload kept
              { 0xff812345u, 0xffc12345u },
              { 0x7fc0beefu, 0x7fc0beefu },
              { 0x7f800000u, 0x3f800000u }, // +inf -> 1
              { 0xff800000u, 0xbf800000u }, // -inf -> -1
              { 0x00000000u, 0x00000000u },
              { 0x80000000u, 0x80000000u }, // -0 stays -0
              { 0x00000001u, 0x00000001u }, // smallest subnormal
              { 0x807fffffu, 0x807fffffu }, // largest subnormal, negative
              { 0x00800000u, 0x00800000u }, // smallest normal
              { 0x7f7fffffu, 0x3f800000u }, // largest float -> 1
              { 0xff7fffffu, 0xbf800000u },
              { 0x32ffffffu, 0x32ffffffu }, // below 2^-25 tanh x is x
              { 0x33000000u, 0x33000000u },
              { 0x33000001u, 0x33000002u }, // just above, the library rounds up by one unit
              { 0xb3000001u, 0xb3000002u },
              { 0x3e317218u, 0x3e2fb0cdu }, // 2x at ln 2 / 2, where the reduction starts
              { 0x3e317219u, 0x3e2fb0cdu },
              { 0x3f051591u, 0x3ef486f8u }, // 2x at 3/2 ln 2, where it stops being by one ln 2
              { 0x3f051592u, 0x3ef486f8u },
              { 0x3f7fffffu, 0x3f42f7d5u }, // the two formulas meet at 1
              { 0x3f800000u, 0x3f42f7d6u },
              { 0xbf800000u, 0xbf42f7d6u },
              { 0x3f800001u, 0x3f42f7d6u },
              { 0x40f98000u, 0x3f7ffffau },
              { 0x41afffffu, 0x3f800000u },
              { 0x41b00000u, 0x3f800000u }, // from 22 on the result is 1 without arithmetic
              { 0xc1b00001u, 0xbf800000u },
              { 0x41100000u, 0x3f7fffffu },
              { 0x3f000000u, 0x3eec9a9fu },
              { 0xbe99999au, 0xbe9526edu },
              // Results that a low part of ln 2 rounded to nearest, instead of toward zero, gets wrong.
              { 0x3ea10f17u, 0x3e9bf2deu },
              { 0x3ea1b626u, 0x3e9c8a5eu },
              { 0x3eaa45fau, 0x3ea44304u },
              // Results that the first polynomial coefficient one unit off gets wrong.
              { 0x3d39fb61u, 0x3d39daafu },
              { 0x3da32570u, 0x3da2cd50u },
              { 0x3dc2562eu, 0x3dc1c165u },
              // Results that the formula for large reductions would get wrong just above 1.
              { 0x3f851af4u, 0x3f4720b2u },
              { 0x3f851afau, 0x3f4720b7u },
          },
          {
              0x00000000u, // zero and the subnormals
              0x00800000u, // the normals
              0x33000000u, // 2^-25: x itself below
              0x3e317218u, // 2x = ln 2 / 2: the reduction starts
              0x3f051592u, // 2x = 3/2 ln 2: reduction by one ln 2 ends
              0x3f800000u, // 1: the two tanh formulas
              0x40f98872u, // 2x = 22.5 ln 2
              0x419ca6b9u, // 2x = 56.5 ln 2
              0x41b00000u, // 22: saturated
              0x7f7fffffu, // the largest float
              0x7f800000u, // infinity
          },
          -23.0f, 23.0f },
        { "exp2", exactExp2, nullptr, libraryExp2,
          {
              // glibc 2.36's exp2f on x86-64, recorded.
              { 0x7fc00000u, 0x7fc00000u },
              { 0xffc00000u, 0xffc00000u },
              { 0x7f800001u, 0x7fc00001u }, // signalling NaN is quieted, payload kept
              { 0xff812345u, 0xffc12345u },
              { 0x7f800000u, 0x7f800000u }, // +inf -> inf
              { 0xff800000u, 0x00000000u }, // -inf -> 0
              { 0x00000000u, 0x3f800000u },
              { 0x80000000u, 0x3f800000u },
              { 0x00000001u, 0x3f800000u },
              { 0x807fffffu, 0x3f800000u },
              { 0x7f7fffffu, 0x7f800000u },
              { 0xff7fffffu, 0x00000000u },
              { 0x3f800000u, 0x40000000u }, // 1 -> 2
              { 0x3f000000u, 0x3fb504f3u },
              { 0x3c800000u, 0x3f8164d2u }, // 1/64: halfway between two table points
              { 0xbc800000u, 0x3f7d3e0cu },
              { 0x3d400000u, 0x3f843a29u },
              { 0x41280000u, 0x44b504f3u },
              { 0x42fe0000u, 0x7f000000u },
              { 0x42ffffffu, 0x7f7fffa7u }, // the largest finite result
              { 0x43000000u, 0x7f800000u }, // 128 overflows
              { 0xc2fc0000u, 0x00800000u }, // -126: the smallest normal
              { 0xc2ff0000u, 0x002d413du }, // a subnormal result, rounded once
              { 0xc3150000u, 0x00000001u },
              { 0xc3158000u, 0x00000001u },
              { 0xc3160000u, 0x00000000u }, // -150: half the smallest subnormal rounds to even, 0
              { 0xc3160001u, 0x00000000u },
              // Results the library does not round to nearest, which a correctly rounded exp2 gets wrong.
              { 0x3c1bf6f0u, 0x3f80d8eeu },
              { 0x3d3403b7u, 0x3f83f593u },
              { 0xbb50dadcu, 0x3f7f6f65u },
              { 0xc2c8bb3au, 0x0d46aeccu },
              // Results that a cubic coefficient off in its fifth digit gets wrong.
              { 0x3c04ea6au, 0x3f80b8c7u },
              { 0x3c1e1c8cu, 0x3f80dbecu },
              { 0x3c3c410bu, 0x3f810604u },
          },
          {
              0x00000000u, // zero and the subnormals
              0x3c800000u, // 1/64: halfway between two table points
              0x42fe0000u, // 127
              0x43000000u, // 128: overflow
              0x42fc0000u, // 126: subnormal results below -126
              0x43150000u, // 149: the smallest subnormal
              0x43160000u, // 150: zero below
              0x43480000u, // 200: clamped beyond
              0x7f800000u, // infinity
          },
          -151.0f, 129.0f },
        { "powerOf10", exactPowerOf10, nullptr, libraryPowerOf10,
          {
              // glibc 2.36's powf (10.0f, y) on x86-64, recorded.
              { 0x7fc00000u, 0x7fc00000u },
              { 0xffc00000u, 0xffc00000u },
              { 0x7f800001u, 0x7fc00001u }, // signalling NaN is quieted, payload kept
              { 0xff812345u, 0xffc12345u },
              { 0x7f800000u, 0x7f800000u },
              { 0xff800000u, 0x00000000u },
              { 0x00000000u, 0x3f800000u },
              { 0x80000000u, 0x3f800000u },
              { 0x00000001u, 0x3f800000u },
              { 0x807fffffu, 0x3f800000u },
              { 0x7f7fffffu, 0x7f800000u },
              { 0xff7fffffu, 0x00000000u },
              { 0x3f800000u, 0x41200000u }, // 1 -> 10
              { 0xbf800000u, 0x3dcccccdu }, // -1 -> 0.1
              { 0x40000000u, 0x42c80000u }, // 2 -> 100
              { 0x3f000000u, 0x404a62c2u },
              { 0xc0400000u, 0x3a83126fu },
              { 0x41700000u, 0x58635fa9u }, // 15 -> 1e15, one unit below the nearest float
              { 0x421a2090u, 0x7f7ff9f2u },
              { 0x421c0000u, 0x7f800000u }, // overflow
              { 0xc217999au, 0x00891598u },
              { 0xc2180000u, 0x006ce3eeu }, // a subnormal result
              { 0xc2340000u, 0x00000001u },
              { 0xc234cccdu, 0x00000000u },
              // Results that log2 10 one unit off in the last place gets wrong.
              { 0x4112aae9u, 0x4eaeffd0u },
              { 0x41a170c1u, 0x61034c1du },
              // Results the library does not round to nearest.
              { 0x41b99232u, 0x660521f9u },
              { 0x41903ae9u, 0x5d6d3fd2u },
              { 0x3aafd4c8u, 0x3f806560u },
          },
          {
              0x00000000u, // zero and the subnormals
              0x3f800000u, // 1
              0x421a209bu, // infinity from here on
              0x4217b819u, // subnormal results from here on, for negative y
              0x42349e36u, // zero from here on, for negative y
              0x7f800000u, // infinity
          },
          -46.0f, 39.0f },
        { "powerOfOneThousandth", exactPowerOfOneThousandth, nullptr, libraryPowerOfOneThousandth,
          {
              // glibc 2.36's powf (0.001f, y) on x86-64, recorded.
              { 0x7fc00000u, 0x7fc00000u },
              { 0xffc00000u, 0xffc00000u },
              { 0x7f800001u, 0x7fc00001u },
              { 0xff812345u, 0xffc12345u },
              { 0x7f800000u, 0x00000000u }, // +inf -> 0
              { 0xff800000u, 0x7f800000u }, // -inf -> inf
              { 0x00000000u, 0x3f800000u },
              { 0x80000000u, 0x3f800000u },
              { 0x00000001u, 0x3f800000u },
              { 0x807fffffu, 0x3f800000u },
              { 0x7f7fffffu, 0x00000000u },
              { 0xff7fffffu, 0x7f800000u },
              { 0x3f800000u, 0x3a83126fu }, // 1 -> 0.001f itself
              { 0xbf800000u, 0x4479ffffu }, // -1 -> 999.999939
              { 0x40000000u, 0x358637beu },
              { 0x3f000000u, 0x3d0186e3u },
              { 0xc0400000u, 0x4e6e6b26u },
              { 0xc14d70a4u, 0x7f791d90u },
              { 0xc14e6666u, 0x7f800000u }, // overflow
              { 0x4149999au, 0x00ac9449u },
              { 0x41700000u, 0x00000001u }, // the smallest subnormal
              { 0x4171999au, 0x00000000u },
              // Results that log2 0.001f one unit off in the last place gets wrong.
              { 0x403b08aeu, 0x30eae824u },
              { 0x4055acc9u, 0x2ed3f126u },
              // Results the library does not round to nearest.
              { 0x3d3cbb88u, 0x3f3a3653u },
              { 0x3a0cf263u, 0x3f7f0d0cu },
              { 0xc02a845eu, 0x4cbbadfeu },
          },
          {
              0x00000000u, // zero and the subnormals
              0x3f800000u, // 1
              0x414d80cfu, // infinity from here on, for negative y
              0x414a4acbu, // subnormal results from here on
              0x4170d2f2u, // zero from here on
              0x7f800000u, // infinity
          },
          -13.0f, 16.0f },
        { "sin", exactSin, exactSinBlock, librarySin,
          {
              // glibc 2.36's sinf on x86-64, recorded.
              { 0x7fc00000u, 0x7fc00000u }, // NaN stays
              { 0xffc00000u, 0xffc00000u },
              { 0x7f800001u, 0x7fc00001u }, // signalling NaN is quieted, payload kept
              { 0x7f800000u, 0xffc00000u }, // both infinities give the negative default NaN
              { 0xff800000u, 0xffc00000u },
              { 0x7f7fffffu, 0xbf0599b3u }, // the largest floats, through the reduction by the bits of 2/pi
              { 0xff7fffffu, 0x3f0599b3u },
              { 0x00000000u, 0x00000000u },
              { 0x80000000u, 0x80000000u }, // -0 stays -0
              { 0x00000001u, 0x00000001u },
              { 0x807fffffu, 0x807fffffu },
              { 0x397fffffu, 0x397fffffu }, // below 2^-12 the result is x
              { 0x39800000u, 0x39800000u },
              { 0x3f3fffffu, 0x3f2e7fe0u }, // the polynomial on x alone below 0.75
              { 0x3f400000u, 0x3f2e7fe1u }, // from 0.75 reduced by pi/2
              { 0x3fc90fdbu, 0x3f800000u },
              { 0x40490fdbu, 0xb3bbbd2eu }, // pi rounded to float
              { 0x42efffffu, 0x3f14a287u },
              { 0x42f00000u, 0x3f14a2efu }, // from 120 reduced by the bits of 2/pi
              { 0x5a000000u, 0xbf595336u },
              // Results the polynomials' own rounding decides: their exact double lies a hair from a float midpoint.
              { 0x3ddd196bu, 0x3ddcab89u },
              { 0x3e227aeeu, 0x3e21cc9du },
              { 0x3e2a134au, 0x3e294b64u },
              { 0x3e6c35efu, 0x3e6a1f16u },
              { 0x42f45935u, 0x3eae8b4du },
              { 0x431420beu, 0xbee94435u },
              { 0x5485e0bbu, 0x3f3a0634u },
          },
          {
              0x00000000u, // zero and the subnormals
              0x00800000u, // the normals
              0x39800000u, // 2^-12: x itself below
              0x3f400000u, // 0.75: reduced by pi/2 from here on
              0x42f00000u, // 120: reduced by the bits of 2/pi from here on
              0x7f800000u, // infinity
          },
          -100.0f, 100.0f },
        { "arcsin", exactArcsin, exactArcsinBlock, libraryArcsin,
          {
              // glibc 2.36's asinf on x86-64, recorded.
              { 0x7fc00000u, 0x7fc00000u }, // NaN stays
              { 0xffc00000u, 0xffc00000u }, // negative NaN stays negative
              { 0x7f800001u, 0x7fc00001u }, // signalling NaN is quieted, payload kept
              { 0xff812345u, 0xffc12345u },
              { 0x7f800000u, 0x7fc00000u }, // +inf -> the positive default NaN
              { 0xff800000u, 0x7fc00000u }, // -inf too
              { 0x3f800001u, 0x7fc00000u }, // just beyond 1
              { 0xbf800001u, 0x7fc00000u }, // just beyond -1, the NaN is still positive
              { 0x7f7fffffu, 0x7fc00000u },
              { 0x00000000u, 0x00000000u },
              { 0x80000000u, 0x80000000u }, // -0 stays -0
              { 0x00000001u, 0x00000001u }, // smallest subnormal
              { 0x807fffffu, 0x807fffffu }, // largest subnormal, negative
              { 0x397fffffu, 0x397fffffu }, // below 2^-12 the result is x
              { 0x39800000u, 0x39800000u },
              { 0x39e8974fu, 0x39e89750u }, // the first result that is not x
              { 0x3effffffu, 0x3f060a91u }, // the polynomial alone below 1/2
              { 0x3f000000u, 0x3f060a92u }, // from 1/2, pi/2 - 2 asin sqrt((1 - x) / 2)
              { 0xbf000000u, 0xbf060a92u },
              { 0x3f799999u, 0x3fac615au }, // below 0.975, sqrt split in two
              { 0x3f79999au, 0x3fac615cu }, // from 0.975 not
              { 0x3f7fffffu, 0x3fc9048au },
              { 0x3f800000u, 0x3fc90fdbu }, // 1 -> pi/2
              { 0xbf800000u, 0xbfc90fdbu },
              // Results the library does not round to nearest.
              { 0x3d00047au, 0x3d0009d1u },
              { 0x3e800002u, 0x3e815f50u },
              { 0x3f200003u, 0x3f2cd570u },
              { 0x3f7a0009u, 0x3fad4b86u },
              // Results that a coefficient one unit off in the last place gets wrong.
              { 0x3ec5a530u, 0x3ecaea69u }, // P0
              { 0x3f1c3e0bu, 0x3f280e33u }, // P1
              { 0x3ee5dc78u, 0x3eee6175u }, // P2
              { 0x3ef16836u, 0x3efb62e5u }, // P3
              { 0x3eb95c89u, 0x3ebdab81u }, // P4
              // Results that a + a z P(z) evaluated as a + (a z) P(z) gets wrong.
              { 0x3aed56c8u, 0x3aed56d1u },
              // Results that cutting sqrt to its top 8 bits, or the split ending at 0.97 or going on to 1, gets wrong.
              { 0x3f20e1f9u, 0x3f2df769u },
              { 0x3f792065u, 0x3fab556cu },
              { 0x3f7a4de0u, 0x3fae02adu },
          },
          {
              0x00000000u, // zero and the subnormals
              0x00800000u, // the normals
              0x39800000u, // 2^-12: x itself below
              0x3f000000u, // 1/2: pi/2 - 2 asin sqrt((1 - x) / 2) from here on
              0x3f79999au, // 0.975: sqrt no longer split
              0x3f800000u, // 1: NaN beyond
              0x7f800000u, // infinity
          },
          -1.0f, 1.0f },
    };
}

class ExactMath : public ::testing::TestWithParam<ExactFunction> {};

TEST_P (ExactMath, GivesTheRecordedResultsOfTheReferenceLibrary)
{
    std::vector<std::uint32_t> inputs, expected;
    for (const auto& recorded : GetParam().recorded)
    {
        inputs.push_back (recorded.input);
        expected.push_back (recorded.result);
    }
    expectBits (GetParam(), inputs, expected);
}

TEST_P (ExactMath, MatchesTheLibraryAroundEveryThreshold)
{
    if (! libraryIsTheReference())
        GTEST_SKIP() << "the C library is not glibc 2.36";

    std::vector<std::uint32_t> inputs;
    for (const std::uint32_t threshold : GetParam().thresholds)
        for (std::uint32_t offset = 0; offset < 17; ++offset)
            for (const std::uint32_t sign : { 0u, 0x80000000u })
                // Below zero wraps into the NaNs of the other sign, which are also worth checking.
                inputs.push_back ((threshold + offset - 8u) ^ sign);
    expectAsLibrary (GetParam(), inputs);
}

TEST_P (ExactMath, MatchesTheLibraryOnRandomInputs)
{
    if (! libraryIsTheReference())
        GTEST_SKIP() << "the C library is not glibc 2.36";

    std::mt19937 random (20240611u);
    std::vector<std::uint32_t> anyBits (2000000), working (2000000), nearZero (1000000);
    for (auto& bits : anyBits)
        bits = static_cast<std::uint32_t> (random());
    std::uniform_real_distribution<float> workingRange (GetParam().lowest, GetParam().highest);
    for (auto& bits : working)
        bits = bitsOf (workingRange (random));
    // Small magnitudes, each binade alike.
    std::uniform_int_distribution<std::uint32_t> smallMagnitude (0x32000000u, 0x3f000000u);
    for (auto& bits : nearZero)
        bits = smallMagnitude (random) | (static_cast<std::uint32_t> (random()) & 0x80000000u);

    expectAsLibrary (GetParam(), anyBits);
    expectAsLibrary (GetParam(), working);
    expectAsLibrary (GetParam(), nearZero);
}

INSTANTIATE_TEST_SUITE_P (Functions, ExactMath, ::testing::ValuesIn (exactFunctions), functionName);

TEST (ExactTanhBlock, MayWriteOverItsInput)
{
    std::vector<float> values;
    for (float x = -30.0f; x <= 30.0f; x += 0.37f)
        values.push_back (x);
    const std::vector<float> inputs = values;

    exactTanhBlock (values.data(), values.data(), static_cast<int> (values.size()));

    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (bitsOf (values[i]), bitsOf (exactTanh (inputs[i]))) << "at " << inputs[i];
}

namespace
{
    using InstructionSets::InstructionSet;

    struct NamedInstructionSet
    {
        const char* name;
        InstructionSet set;
    };

    const NamedInstructionSet wideInstructionSets[] { { "avx2", InstructionSet::avx2 }, { "avx512f", InstructionSet::avx512f } };

    // Special values first, then millions of arbitrary bit patterns (NaNs, infinities, subnormals and huge
    // values among them) and of values where tanh does its arithmetic.
    std::vector<float> pathComparisonInputs()
    {
        std::vector<float> inputs;
        for (const std::uint32_t bits : { 0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu, 0x00800000u, 0x7f800000u,
                                          0xff800000u, 0x7fc00000u, 0xffc00000u, 0x7f800001u, 0xff812345u, 0x7f7fffffu,
                                          0xff7fffffu, 0x33000000u, 0x3f800000u, 0xbf800000u, 0x41b00000u, 0xc1b00000u })
            inputs.push_back (floatOf (bits));

        std::mt19937 random (77u);
        std::uniform_real_distribution<float> working (-23.0f, 23.0f);
        for (int i = 0; i < 3000000; ++i)
            inputs.push_back (floatOf (static_cast<std::uint32_t> (random())));
        for (int i = 0; i < 1000000; ++i)
            inputs.push_back (working (random));
        return inputs;
    }
}

// The wide paths must give the portable path's bits for every input, whatever the length of the block
// (vector tails included) and whether it writes over its input.
TEST (ExactTanhBlock, EveryInstructionSetGivesThePortableBits)
{
    const std::vector<float> inputs = pathComparisonInputs();
    std::vector<float> portable (inputs.size());
    ExactMathDetail::tanhBlockPortable (inputs.data(), portable.data(), static_cast<int> (inputs.size()));

    int compared = 0;
    for (const auto& [name, set] : wideInstructionSets)
    {
        if (! InstructionSets::processorHas (set))
            continue;
        ++compared;
        const auto block = ExactMathDetail::tanhBlockFor (set);

        std::vector<float> wide (inputs.size());
        block (inputs.data(), wide.data(), static_cast<int> (inputs.size()));

        // In place, in blocks of every length from 1 to 40 (so every tail of 4, 8 and 16 lanes occurs).
        std::vector<float> inPlace = inputs;
        for (std::size_t start = 0, length = 1; start < inPlace.size(); start += length, length = length % 40 + 1)
            block (inPlace.data() + start, inPlace.data() + start,
                   static_cast<int> (std::min (length, inPlace.size() - start)));

        int failures = 0;
        for (std::size_t i = 0; i < inputs.size() && failures < 10; ++i)
            if (bitsOf (wide[i]) != bitsOf (portable[i]) || bitsOf (inPlace[i]) != bitsOf (portable[i]))
            {
                ++failures;
                ADD_FAILURE() << name << " path, tanh of " << hex (bitsOf (inputs[i])) << ": portable " << hex (bitsOf (portable[i]))
                              << ", wide " << hex (bitsOf (wide[i])) << ", in place " << hex (bitsOf (inPlace[i]));
            }
    }

    if (compared == 0)
        GTEST_SKIP() << "this processor runs no wider instruction set";
}

TEST (ExactTanhBlock, ThePathInUseGivesThePortableBits)
{
    const std::vector<float> inputs = pathComparisonInputs();
    std::vector<float> portable (inputs.size()), chosen (inputs.size());
    ExactMathDetail::tanhBlockPortable (inputs.data(), portable.data(), static_cast<int> (inputs.size()));
    exactTanhBlock (inputs.data(), chosen.data(), static_cast<int> (inputs.size()));

    for (std::size_t i = 0; i < inputs.size(); ++i)
        ASSERT_EQ (bitsOf (chosen[i]), bitsOf (portable[i])) << "tanh of " << hex (bitsOf (inputs[i]));
}
