#pragma once

#include <juce_core/juce_core.h>

// Numbers read from text that comes from outside (state blocks, preset documents, text typed into a
// host's parameter field). They are read with the C library's strtod in the "C" locale and never with
// JUCE's own number parsing, whose exponent arithmetic overflows on a long exponent.

// Only plain decimal numbers are read: an optional sign, digits with at most one point, an optional
// exponent. "inf", "nan" and hexadecimal numbers are not numbers here.

// True when the whole trimmed text is one number, which is then in number; a number too large for a
// double reads as an infinity.
bool readWholeNumber (const juce::String& text, double& number);

// True when the whole trimmed text is one finite number, which is then in number.
bool readWholeFiniteNumber (const juce::String& text, double& number);

// The number at the start of the trimmed text ("12.5 dB" gives 12.5); 0 when the text starts with no
// number; a number too large for a double reads as an infinity.
double readLeadingNumber (const juce::String& text);
