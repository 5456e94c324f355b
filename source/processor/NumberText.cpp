#include "processor/NumberText.h"

#include <locale.h>
#include <stdlib.h>
#include <cmath>
#include <cstdlib>
#include <string>

#if JUCE_MAC
 #include <xlocale.h>
#endif

namespace
{
    // strtod in the "C" locale: a host that sets a locale with a decimal comma must not make
    // "0.5" unreadable.
    double readNumberInCLocale (const char* text, char** end)
    {
       #if JUCE_WINDOWS
        static const _locale_t cLocale = _create_locale (LC_NUMERIC, "C");
        if (cLocale != nullptr)
            return _strtod_l (text, end, cLocale);
       #elif JUCE_LINUX || JUCE_BSD || JUCE_MAC
        static const locale_t cLocale = newlocale (LC_NUMERIC_MASK, "C", static_cast<locale_t> (nullptr));
        if (cLocale != static_cast<locale_t> (nullptr))
            return strtod_l (text, end, cLocale);
       #endif
        return std::strtod (text, end);
    }

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // The length of the decimal number at the start of text: a sign, digits with at most one point, and an
    // exponent. 0 when there is none. strtod alone would also take "inf", "nan" and hexadecimal numbers,
    // which no document of ours holds.
    size_t decimalNumberLength (const char* text) noexcept
    {
        size_t length = 0;
        if (text[length] == '+' || text[length] == '-')
            ++length;

        size_t digits = 0;
        for (; isDigit (text[length]); ++length)
            ++digits;
        if (text[length] == '.')
            for (++length; isDigit (text[length]); ++length)
                ++digits;
        if (digits == 0)
            return 0;

        if (text[length] == 'e' || text[length] == 'E')
        {
            size_t exponent = length + 1;
            if (text[exponent] == '+' || text[exponent] == '-')
                ++exponent;
            if (isDigit (text[exponent]))
            {
                for (length = exponent; isDigit (text[length]); ++length) {}
            }
        }
        return length;
    }

    // The decimal number at the start of the trimmed text, and whether it is all of the text.
    bool readDecimalNumber (const juce::String& text, double& number, bool& wholeText)
    {
        const auto trimmed = text.trim();
        const std::string characters = trimmed.toStdString();
        const size_t length = decimalNumberLength (characters.c_str());
        if (length == 0)
            return false;

        const std::string numberText = characters.substr (0, length);
        number = readNumberInCLocale (numberText.c_str(), nullptr);
        wholeText = length == characters.size();
        return true;
    }
}

bool readWholeNumber (const juce::String& text, double& number)
{
    bool wholeText = false;
    return readDecimalNumber (text, number, wholeText) && wholeText;
}

bool readWholeFiniteNumber (const juce::String& text, double& number)
{
    return readWholeNumber (text, number) && std::isfinite (number);
}

double readLeadingNumber (const juce::String& text)
{
    double number = 0.0;
    bool wholeText = false;
    return readDecimalNumber (text, number, wholeText) ? number : 0.0;
}
