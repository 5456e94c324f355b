#include "processor/Quality.h"

namespace
{
    constexpr const char* stateTexts[qualityCount] { "standard", "hq", "hq-when-rendering" };
    constexpr const char* names[qualityCount] { "Standard", "HQ", "HQ when rendering" };
}

juce::String qualityName (Quality quality)
{
    return names[static_cast<int> (quality)];
}

juce::String qualityStateText (Quality quality)
{
    return stateTexts[static_cast<int> (quality)];
}

std::optional<Quality> qualityFromStateText (const juce::String& text)
{
    for (int index = 0; index < qualityCount; ++index)
        if (text == stateTexts[index])
            return static_cast<Quality> (index);
    return std::nullopt;
}
