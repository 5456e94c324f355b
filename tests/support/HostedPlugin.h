#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// Loads the built "KOBU Orvik.vst3" bundle through JUCE's VST3 hosting, as a DAW does.
namespace hosted_plugin
{
    inline juce::File bundle()
    {
        return juce::File (ORVIK_VST3_BUNDLE);
    }

    inline juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle().getFullPathName());
        EXPECT_EQ (types.size(), 1) << bundle().getFullPathName();
        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }

    inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
}
