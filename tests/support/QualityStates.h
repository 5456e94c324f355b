#pragma once

#include "processor/Orvik.h"

#include <gtest/gtest.h>

// The quality setting as the format tests hand it to a host: inside a saved state, as a project carries it.
namespace orvik_test
{
    // A processor's state block with this quality and everything else as a fresh instance has it.
    inline juce::MemoryBlock stateWithQuality (Quality quality)
    {
        Orvik source;
        source.setQuality (quality);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }

    // The quality a saved block records (its "quality" attribute), or an empty text when it records none. A format's
    // trailer after the processor's block is passed over.
    inline juce::String savedQuality (const void* data, size_t size)
    {
        const auto document = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
        return document != nullptr ? document->getStringAttribute ("quality") : juce::String();
    }

    // The latency each setting brings while a host plays and while it renders offline.
    struct QualityLatencyCase
    {
        Quality quality;
        bool renderingOffline;
        int latency;
    };

    inline constexpr QualityLatencyCase qualityLatencyCases[] {
        { Quality::standard, false, 0 },
        { Quality::standard, true, 0 },
        { Quality::hq, false, Orvik::highQualityLatency },
        { Quality::hq, true, Orvik::highQualityLatency },
        { Quality::hqWhenRendering, false, 0 },
        { Quality::hqWhenRendering, true, Orvik::highQualityLatency },
    };

    // The table's latency for a setting and mode.
    inline int latencyOf (Quality quality, bool renderingOffline)
    {
        for (const auto& c : qualityLatencyCases)
            if (c.quality == quality && c.renderingOffline == renderingOffline)
                return c.latency;
        ADD_FAILURE() << "no case for " << qualityName (quality);
        return -1;
    }

    inline std::string describe (const QualityLatencyCase& c)
    {
        return (qualityName (c.quality) + (c.renderingOffline ? ", rendering offline" : ", playing")).toStdString();
    }
}
