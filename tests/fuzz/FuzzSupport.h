#pragma once

#include "processor/Orvik.h"

#include <cmath>
#include <cstdlib>

// libFuzzer calls this once per input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// One processor for the whole run, created after JUCE is initialised. Both live until the process
// ends: destroyed among the static objects at exit, JUCE would shut down after its own registry.
inline Orvik& fuzzedProcessor()
{
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new Orvik();
    juce::ignoreUnused (juceInitialiser);
    return *processor;
}

// Whatever the input did, every parameter must hold a finite value inside its range.
inline void requireSaneParameters (Orvik& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const float raw = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (raw) || raw < range.start || raw > range.end)
            std::abort();
    }
}
