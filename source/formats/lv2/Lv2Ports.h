#pragma once

#include "processor/ParameterLayout.h"

#include <juce_core/juce_core.h>

// The LV2 plug-in's ports, in index order: two audio inputs, two audio outputs, one control input for each of the
// 48 parameters in the processor's order, then the host's bypass and free-wheeling, and the latency the plug-in
// reports. Hosts keep the symbols in their projects and automation, so they never change: a test holds the whole
// list. A port is only ever added at the end, optional for the host to connect.
namespace lv2_ports
{
    constexpr uint32_t audioInputLeft = 0;
    constexpr uint32_t audioInputRight = 1;
    constexpr uint32_t audioOutputLeft = 2;
    constexpr uint32_t audioOutputRight = 3;
    constexpr uint32_t firstParameter = 4;
    constexpr uint32_t enabled = firstParameter + ParameterIndex::count; // lv2:enabled: 1 processes, 0 bypasses
    constexpr uint32_t freeWheeling = enabled + 1;                       // 1 while the host renders offline
    constexpr uint32_t latency = freeWheeling + 1;                       // output: HQ's latency in samples, or 0
    constexpr uint32_t count = latency + 1;

    // LV2 asks for a higher minor version whenever ports are added. The bundle's minor version is the product's
    // plus this step, which goes up by two for each release that adds ports, so that the minor version keeps the
    // parity of the product's (LV2 reads an odd one as a development build): the latency port made it 2.
    constexpr int minorVersionStep = 2;

    constexpr bool isParameter (uint32_t port) { return port >= firstParameter && port < enabled; }
    constexpr int parameterIndexOf (uint32_t port) { return (int) (port - firstParameter); }

    // A parameter's port symbol: its ID in lower case, each space an underscore ("DUOVOX MIX" is "duovox_mix").
    inline juce::String parameterSymbol (const juce::String& parameterId)
    {
        return parameterId.toLowerCase().replaceCharacter (' ', '_');
    }
}
