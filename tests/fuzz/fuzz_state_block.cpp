#include "FuzzSupport.h"

// Restores arbitrary bytes as a host state block, then saves again.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    processor.setStateInformation (data, (int) size);
    requireSaneParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    if (saved.isEmpty() || processor.activeSlot < 0 || processor.activeSlot > 1)
        std::abort();
    return 0;
}
