/*
 * Pairs float math functions with the C library results they are compared to, in one table handed
 * out by checkedFunctions(). Each row holds a one-value library function and an array function of
 * ours with the signature of CheckedFunction::own. Functions that take one value reach that
 * signature through a scalar wrapper and eachScalar, while the block functions go into the table
 * directly.
 */
#include "CheckedFunctions.h"

#include "dsp/math/ExactArcsine.h"
#include "dsp/math/ExactMath.h"
#include "dsp/math/ExactSine.h"

#include <cmath>

namespace
{
    // Not inlined, so that each input goes through the scalar code as a single call would.
    [[gnu::noinline]] float scalarTanh (float x) { return exactTanh (x); }
    [[gnu::noinline]] float scalarExp2 (float x) { return exactExp2 (x); }
    [[gnu::noinline]] float scalarPowerOf10 (float y) { return exactPowerOf10 (y); }
    [[gnu::noinline]] float scalarPowerOfOneThousandth (float y) { return exactPowerOfOneThousandth (y); }
    [[gnu::noinline]] float scalarSin (float x) { return exactSin (x); }
    [[gnu::noinline]] float scalarArcsin (float x) { return exactArcsin (x); }

    // The function is a template argument, not a parameter, so eachScalar<scalarTanh> has the
    // plain (in, out, count) signature the table needs. A count of zero writes nothing.
    template <float (*function) (float)>
    void eachScalar (const float* in, float* out, int count)
    {
        for (int n = 0; n < count; ++n)
            out[n] = function (in[n]);
    }

    float libraryTanh (float x) { return tanhf (x); }
    float libraryExp2 (float x) { return exp2f (x); }
    // Fixing the base leaves a function of the exponent alone, which is the one-argument shape
    // CheckedFunction::library requires.
    float libraryPowerOf10 (float y) { return powf (10.0f, y); }
    float libraryPowerOfOneThousandth (float y) { return powf (0.001f, y); }
    float librarySin (float x) { return sinf (x); }
    float libraryArcsin (float x) { return asinf (x); }
}

const std::vector<CheckedFunction>& checkedFunctions()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<CheckedFunction> functions {
        { "tanh", "exactTanh, one call per input, against tanhf", libraryTanh, eachScalar<scalarTanh> },
        { "tanh-block", "exactTanhBlock against tanhf", libraryTanh, exactTanhBlock },
        { "exp2", "exactExp2, one call per input, against exp2f", libraryExp2, eachScalar<scalarExp2> },
        { "pow10", "exactPowerOf10 against powf (10.0f, y)", libraryPowerOf10, eachScalar<scalarPowerOf10> },
        { "pow0.001", "exactPowerOfOneThousandth against powf (0.001f, y)", libraryPowerOfOneThousandth,
          eachScalar<scalarPowerOfOneThousandth> },
        { "sin", "exactSin, one call per input, against sinf", librarySin, eachScalar<scalarSin> },
        { "sin-block", "exactSinBlock against sinf", librarySin, exactSinBlock },
        { "asin", "exactArcsin, one call per input, against asinf", libraryArcsin, eachScalar<scalarArcsin> },
        { "asin-block", "exactArcsinBlock against asinf", libraryArcsin, exactArcsinBlock },
    };
    return functions;
}
