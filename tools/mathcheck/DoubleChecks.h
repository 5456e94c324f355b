#pragma once

#include <cstdint>

// The double-precision exp and sin the plug-in uses against the C library's, over the inputs it gives them.
// Each prints its counts and returns true when every result that reaches the signal matches.

// exactExp against exp on count random arguments in [-2, 0), where the coefficients take theirs.
bool checkExp (std::uint64_t count, unsigned threads);

// Every one-pole coefficient any knob setting can form, at the common sample rates.
bool checkCoefficients (unsigned threads);

// count random sweep phases; where the two sines differ, the sweeps' delays made of them at random settings.
bool checkSweepSine (std::uint64_t count, unsigned threads);
