#pragma once

#include "ClapAbi.h"

#include <juce_data_structures/juce_data_structures.h>

// The CLAP state is the VST3's state block, byte for byte: the processor's own block, then the trailer in which
// JUCE's VST3 wrapper keeps its host bypass. A state saved by either format loads into the other.
namespace clap_state
{
    // The largest state accepted from a host. A real block is a few kilobytes.
    constexpr size_t maximumSize = 1 << 20;

    juce::MemoryBlock trailer (bool bypassed);

    // The length of the processor's block at the start of a whole state, and the bypass its trailer records (false
    // for a block without a trailer, or with one that is not as JUCE writes it).
    size_t processorBlockSize (const void* data, size_t size, bool& bypassed);

    // Writes the whole block; false when the stream refuses a write or reports more than it was given.
    bool write (const clap_ostream_t* stream, const juce::MemoryBlock& block);

    // Reads the stream to its end, up to maximumSize; false for a stream that reports an error or more than it
    // was asked for, or a state too large. A partial read leaves the caller with nothing to apply.
    bool readAll (const clap_istream_t* stream, juce::MemoryBlock& block);
}
