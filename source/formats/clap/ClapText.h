#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

// Texts handed to a CLAP host go into its fixed-size buffers.
namespace clap_text
{
    // Copies as much of the text as fits, always NUL-terminated, and never cuts a UTF-8 sequence in two.
    inline void copy (char* destination, size_t capacity, const juce::String& text)
    {
        if (destination == nullptr || capacity == 0)
            return;
        const auto* utf8 = text.toRawUTF8();
        const auto whole = std::strlen (utf8);
        auto length = std::min (whole, capacity - 1);
        while (length > 0 && length < whole && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
            --length;
        std::memcpy (destination, utf8, length);
        destination[length] = 0;
    }
}
