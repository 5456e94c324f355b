#pragma once

#include "ClapAbi.h"

#include <juce_core/juce_core.h>

// A CLAP host's state streams, read and written whole.
namespace clap_state
{
    // Writes the whole block; false when the stream refuses a write or reports more than it was given.
    bool write (const clap_ostream_t* stream, const juce::MemoryBlock& block);

    // Reads the stream to its end, up to the largest state a host may hand in; false for a stream that reports an
    // error or more than it was asked for, or a state too large. A partial read leaves the caller with nothing to
    // apply.
    bool readAll (const clap_istream_t* stream, juce::MemoryBlock& block);
}
