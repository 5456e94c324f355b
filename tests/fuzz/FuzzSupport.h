#pragma once

#include "processor/Orvik.h"

#include <cmath>
#include <cstdlib>

// libFuzzer calls this once per input.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// One processor for the whole run, created after JUCE is initialised.
inline Orvik& fuzzedProcessor()
{
    static juce::ScopedJuceInitialiser_GUI juceInitialiser;
    static Orvik processor;
    return processor;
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
