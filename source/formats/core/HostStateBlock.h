#pragma once

#include <juce_core/juce_core.h>

class HostParameters;
class Orvik;

// The state block every format hands its host: the processor's own block, which carries the parameters, the
// compare slots and the preset name. The VST3 and CLAP append the trailer in which JUCE's VST3 wrapper keeps its
// host bypass, so a state saved by either loads into the other; the LV2 keeps its bypass in a port.
namespace host_state
{
    // The largest state accepted from a host. A real block is a few kilobytes.
    constexpr size_t maximumSize = 1 << 20;

    // [message thread] The processor's block, once the parameter tree has heard of every host value.
    juce::MemoryBlock save (Orvik& processor, HostParameters& parameters);

    // [message thread] Restores a processor's block after checking it: a block too large, one with a document type
    // declaration, or one that is not an ORVIK state is refused and changes nothing. The restored values are not
    // passed on as editor changes.
    bool restore (Orvik& processor, HostParameters& parameters, const void* data, size_t size);

    juce::MemoryBlock trailer (bool bypassed);

    // The length of the processor's block at the start of a whole state, and the bypass its trailer records (false
    // for a block without a trailer, or with one that is not as JUCE writes it).
    size_t processorBlockSize (const void* data, size_t size, bool& bypassed);
}
