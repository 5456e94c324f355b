#include "HostedPlugin.h"
#include "OrvikFixture.h"

#include "editor/Panel.h"
#include "presets/FactoryPresets.h"

#if defined (ORVIK_LV2_BUNDLE)

// The LV2 bundle's presets as a host sees them: JUCE's LV2 hosting lists a plug-in's LV2 presets as its
// programs and applies one by restoring its state.

using namespace orvik_test;

namespace
{
    juce::StringArray programNames (juce::AudioPluginInstance& instance)
    {
        juce::StringArray names;
        for (int program = 0; program < instance.getNumPrograms(); ++program)
            names.add (instance.getProgramName (program));
        return names;
    }

    // The plug-in's own block inside the host's saved state, the text of its "StateString" property.
    std::unique_ptr<juce::XmlElement> pluginDocument (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto text = hostState.toString()
                              .fromFirstOccurrenceOf (juce::String (ORVIK_LV2_URI) + ":StateString> \"", false, false)
                              .upToFirstOccurrenceOf ("\"", false, false);
        juce::MemoryBlock block;
        if (! block.fromBase64Encoding (text))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    std::unique_ptr<juce::XmlElement> document (Orvik& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

}

TEST (Lv2Presets, TheHostListsInitPresetAndTheFifteenFactoryPresets)
{
    auto instance = hosted_lv2::load();
    ASSERT_NE (instance, nullptr);

    // The host lists them in an order of its own: compare them as sets.
    auto listed = programNames (*instance);
    auto expected = builtInPresetNames();
    listed.sort (false);
    expected.sort (false);
    EXPECT_EQ (listed, expected);
}

// One instance goes through every preset in the menu's order and back to "Init Preset": each must set all
// 48 parameters and the preset name as the editor's preset menu does on a fresh processor, whatever the
// preset before it left.
TEST (Lv2Presets, EachPresetSetsWhatThePresetMenuSets)
{
    auto instance = hosted_lv2::load();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 64);
    const auto programs = programNames (*instance);

    auto sequence = builtInPresetNames();
    sequence.add (initPresetName);

    for (const auto& name : sequence)
    {
        SCOPED_TRACE (name);
        const int program = programs.indexOf (name);
        ASSERT_GE (program, 0);

        Orvik reference;
        {
            Panel panel (reference, juce::File());
            panel.loadPreset (name);
        }

        instance->setCurrentProgram (program);
        // One block carries the plug-in's new values back to the host's parameters.
        juce::AudioBuffer<float> block (2, 64);
        block.clear();
        juce::MidiBuffer midi;
        instance->processBlock (block, midi);

        const auto hostedDocument = pluginDocument (*instance);
        const auto expectedDocument = document (reference);
        ASSERT_NE (hostedDocument, nullptr);
        ASSERT_NE (expectedDocument, nullptr);
        EXPECT_EQ (hostedDocument->getStringAttribute ("preset"), name);
        EXPECT_EQ (hostedDocument->toString(), expectedDocument->toString());

        for (int index = 0; index < ParameterIndex::count; ++index)
        {
            auto& expected = parameter (reference, index);
            auto* hosted = hostedParameterByName (*instance, expected.getName (100));
            ASSERT_NE (hosted, nullptr) << expected.getParameterID();
            EXPECT_NEAR (hosted->getValue(), expected.getValue(), 1.0e-6f) << expected.getParameterID();
        }
    }
    instance->releaseResources();
}

#endif
