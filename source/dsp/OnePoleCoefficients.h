#pragma once

#include "dsp/AccurateMath.h"

// One-pole coefficients: the exponential is taken in double precision and rounded to float once.
inline float onePoleFromCorner (double radiansPerSecond, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - accurateExp (-radiansPerSecond / sampleRate));
}

inline float onePoleFromSeconds (double seconds, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - accurateExp (-1.0 / (seconds * sampleRate)));
}

inline float onePoleFromMilliseconds (double milliseconds, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - accurateExp (-1000.0 / (milliseconds * sampleRate)));
}
