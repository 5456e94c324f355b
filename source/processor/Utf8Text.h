#pragma once

#include <cstddef>

// Whether bytes from outside (a host's text, a state block, a preset file) are well-formed UTF-8 up to their first
// NUL or their end: no stray continuation byte, no sequence cut short, no overlong form, no surrogate, nothing past
// U+10FFFF. JUCE's own check looks only at the shape of each sequence, and its string code reads as many bytes as
// a lead byte announces, so anything it is handed must pass this first.
bool isWellFormedUtf8 (const char* text, size_t sizeInBytes);
