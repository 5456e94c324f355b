#include "processor/Utf8Text.h"

bool isWellFormedUtf8 (const char* text, size_t sizeInBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;
    while (i < sizeInBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The length a lead byte announces, and the range its second byte must lie in (RFC 3629's table).
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0; // below: an overlong form
            else if (lead == 0xed)
                high = 0x9f; // above: a surrogate
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            if (lead == 0xf0)
                low = 0x90; // below: an overlong form
            else if (lead == 0xf4)
                high = 0x8f; // above: past U+10FFFF
        }
        else
            return false; // a continuation byte, an overlong two-byte lead or a byte no UTF-8 holds

        if (sizeInBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}
