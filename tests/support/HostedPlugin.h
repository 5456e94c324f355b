#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include "SystemLv2Folders.h"

// A hosted instance's parameter by the name it shows (the plug-in's parameter name), or nullptr.
inline juce::AudioProcessorParameter* hostedParameterByName (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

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

#if defined (ORVIK_LV2_BUNDLE)
// Loads the built "KOBU Orvik.lv2" bundle through JUCE's LV2 hosting, as an LV2 host does.
namespace hosted_lv2
{
    inline juce::File bundle()
    {
        return juce::File (ORVIK_LV2_BUNDLE);
    }

    // One format object for the whole run: it holds the LV2 world with the built bundle alone loaded.
    inline juce::LV2PluginFormat& format()
    {
        // The format loads the standard folders first; hidden, no installed copy (in ~/.lv2 or /usr/lib/lv2)
        // can stand in for the bundle under test.
        static auto* lv2 = [] {
            const orvik_test::HiddenSystemLv2Folders hidden;
            auto* format = new juce::LV2PluginFormat();
            format->searchPathsForPlugins (juce::FileSearchPath (bundle().getParentDirectory().getFullPathName()), true, false);
            return format;
        }();
        return *lv2;
    }

    inline juce::PluginDescription describe()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format().findAllTypesForFile (types, ORVIK_LV2_URI);
        EXPECT_EQ (types.size(), 1) << ORVIK_LV2_URI;
        return types.isEmpty() ? juce::PluginDescription() : *types[0];
    }

    inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        juce::String error;
        auto instance = format().createInstanceFromDescription (describe(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
}
#endif
