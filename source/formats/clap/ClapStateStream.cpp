/*
 * Moves a whole state block through a host's stream in as many calls as it takes, since one call
 * may transfer only part of it.
 */
#include "ClapStateStream.h"

#include "formats/core/HostStateBlock.h"

namespace clap_state
{
    bool write (const clap_ostream_t* stream, const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        size_t written = 0;
        while (written < block.getSize())
        {
            const auto count = stream->write (stream, bytes + written, block.getSize() - written);
            // Zero counts as a refusal too; otherwise the loop would never advance.
            if (count <= 0 || (uint64_t) count > block.getSize() - written)
                return false;
            written += (size_t) count;
        }
        return true;
    }

    bool readAll (const clap_istream_t* stream, juce::MemoryBlock& block)
    {
        char chunk[4096];
        for (;;)
        {
            const auto count = stream->read (stream, chunk, sizeof (chunk));
            if (count == 0)
                return true;
            // The limit is checked before appending, and counts bytes already in the block, so
            // callers should pass an empty one.
            if (count < 0 || (uint64_t) count > sizeof (chunk) || block.getSize() + (size_t) count > host_state::maximumSize)
                return false;
            block.append (chunk, (size_t) count);
        }
    }
}
