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

    inline juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block;
    }

    // The hosted state wraps the plug-in's own block as the base64 text of its "IComponent" child.
    inline juce::MemoryBlock componentBlock (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock block;
        if (auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = head->getChildByName ("IComponent"))
                block.fromBase64Encoding (component->getAllSubText());
        return block;
    }

    // The plug-in's own state, as it would save it into the host's project.
    inline std::unique_ptr<juce::XmlElement> pluginState (const juce::MemoryBlock& hostState)
    {
        const auto component = componentBlock (hostState);
        return juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    }
}
