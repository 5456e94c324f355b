#pragma once

#include <juce_core/juce_core.h>

// A parameter's name within the plug-in's LV2 URI, as JUCE's LV2 client names it: the identifier URL-escaped,
// then each character a Turtle name cannot hold written as '_' ("DUOVOX MIX" is "DUOVOX_20MIX"). Hosts keep
// "<plug-in URI>:<name>" in their projects, so it must never change. A URL-escaped text is ASCII.
inline juce::String lv2ParameterName (const juce::String& parameterId)
{
    const auto escaped = juce::URL::addEscapeChars (parameterId, true);
    juce::String name;
    for (int i = 0; i < escaped.length(); ++i)
    {
        const auto c = escaped[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool allowed = letter || (i > 0 && ((c >= '0' && c <= '9') || c == '-'));
        name += allowed ? c : (juce::juce_wchar) '_';
    }
    return name;
}
