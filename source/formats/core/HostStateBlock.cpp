#include "HostStateBlock.h"

#include "HostParameters.h"
#include "presets/PresetDocument.h"
#include "processor/Orvik.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstring>

namespace host_state
{
    namespace
    {
        constexpr char identifier[] = "JUCEPrivateData";
        constexpr size_t identifierSize = sizeof (identifier) - 1;
    }

    juce::MemoryBlock save (Orvik& processor, HostParameters& parameters)
    {
        parameters.deliverHostValuesToListeners (true);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    bool restore (Orvik& processor, HostParameters& parameters, const void* data, size_t size)
    {
        if (data == nullptr || size == 0 || size > maximumSize || containsDocumentTypeDeclaration (data, size))
            return false;
        const auto xml = parseStateBlock (data, (int) size);
        if (xml == nullptr || ! xml->hasTagName ("ORVIK"))
            return false;

        parameters.setRestoringState (true);
        processor.setStateInformation (data, (int) size);
        parameters.setRestoringState (false);
        return true;
    }

    // As JUCE's VST3 wrapper writes it: eight zero bytes, the private data tree, its size, the identifier.
    juce::MemoryBlock trailer (bool bypassed)
    {
        juce::MemoryOutputStream out;
        out.writeInt64 (0);
        juce::ValueTree privateData (identifier);
        privateData.setProperty ("Bypass", juce::var (bypassed), nullptr);
        privateData.writeToStream (out);
        out.writeInt64 ((juce::int64) (out.getDataSize() - sizeof (juce::int64)));
        out << identifier;
        return out.getMemoryBlock();
    }

    size_t processorBlockSize (const void* data, size_t size, bool& bypassed)
    {
        bypassed = false;
        const auto* bytes = static_cast<const char*> (data);
        if (size < identifierSize + 2 * sizeof (juce::int64)
            || std::memcmp (bytes + size - identifierSize, identifier, identifierSize) != 0)
            return size;

        // Only the two trailers JUCE writes are read for their bypass; the private tree is never parsed, so no
        // count in it can make the reader allocate.
        for (const bool value : { false, true })
        {
            const auto expected = trailer (value);
            if (size >= expected.getSize()
                && std::memcmp (bytes + size - expected.getSize(), expected.getData(), expected.getSize()) == 0)
            {
                bypassed = value;
                return size - expected.getSize();
            }
        }

        // Another trailer is cut off where its size says, when that size fits in the block.
        juce::uint64 privateSize = 0;
        std::memcpy (&privateSize, bytes + size - identifierSize - sizeof (juce::int64), sizeof (privateSize));
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);
        const auto fixedPart = identifierSize + 2 * sizeof (juce::int64);
        if (privateSize > size - fixedPart)
            return size;
        return size - fixedPart - (size_t) privateSize;
    }
}
