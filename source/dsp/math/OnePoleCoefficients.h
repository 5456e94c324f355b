#pragma once

#include "dsp/math/ExactExp.h"

// One-pole coefficients: the exponential is taken in double precision and rounded to float once. exactExp
// gives the reference library's exp; tools/mathcheck compares every coefficient the knobs can form.
inline float onePoleFromCorner (double radiansPerSecond, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - exactExp (-radiansPerSecond / sampleRate));
}

inline float onePoleFromSeconds (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - exactExp (-1.0 / (seconds * sampleRate)));
}

inline float onePoleFromMilliseconds (double milliseconds, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - exactExp (-1000.0 / (milliseconds * sampleRate)));
}
