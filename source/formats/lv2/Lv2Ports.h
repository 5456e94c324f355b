#pragma once

#include "processor/ParameterLayout.h"

#include <juce_core/juce_core.h>

// The LV2 plug-in's ports, in index order: two audio inputs, two audio outputs, one control input for each of the
// 48 parameters in the processor's order, then the host's bypass and free-wheeling. Hosts keep the symbols in their
// projects and automation, so they never change: a test holds the whole list.
namespace lv2_ports
{
    constexpr uint32_t audioInputLeft = 0;
    constexpr uint32_t audioInputRight = 1;
    constexpr uint32_t audioOutputLeft = 2;
    constexpr uint32_t audioOutputRight = 3;
    constexpr uint32_t firstParameter = 4;
    constexpr uint32_t enabled = firstParameter + ParameterIndex::count; // lv2:enabled: 1 processes, 0 bypasses
    constexpr uint32_t freeWheeling = enabled + 1;                       // 1 while the host renders offline
    constexpr uint32_t count = freeWheeling + 1;

    constexpr bool isParameter (uint32_t port) { return port >= firstParameter && port < enabled; }
    constexpr int parameterIndexOf (uint32_t port) { return (int) (port - firstParameter); }

    // A parameter's port symbol: its ID in lower case, each space an underscore ("DUOVOX MIX" is "duovox_mix").
    inline juce::String parameterSymbol (const juce::String& parameterId)
    {
        return parameterId.toLowerCase().replaceCharacter (' ', '_');
    }
}
