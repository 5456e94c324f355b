#include "HostedPlugin.h"
#include "OrvikFixture.h"

#include "Vst3PresetFile.h"
#include "presets/FactoryPresets.h"

#if defined (ORVIK_VST3_PRESETS_DIR)

// The VST3 preset files the build writes for hosts' preset browsers, loaded as a host loads a .vstpreset: through
// JUCE's VST3 hosting of the built bundle, into a fresh instance.

using namespace orvik_test;

namespace
{
    // "05: Glass Halo" is kept in "05 Glass Halo.vstpreset": a colon is not allowed in a Windows file name.
    juce::String expectedFileName (const juce::String& presetName)
    {
        return presetName.replace (": ", " ") + ".vstpreset";
    }

    juce::File presetFolder()
    {
        return juce::File (ORVIK_VST3_PRESETS_DIR);
    }

    juce::MemoryBlock readFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }

    juce::StringArray presetFileNames (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    std::unique_ptr<juce::XmlElement> document (Orvik& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // Every parameter of the hosted instance away from its default, so that a file must set each one itself.
    void moveEveryParameterAwayFromItsDefault (juce::AudioPluginInstance& instance)
    {
        for (auto* parameter : instance.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    }

    struct ScratchFolder
    {
        ~ScratchFolder() { folder.deleteRecursively(); }
        const juce::File folder = juce::File::createTempFile ("vst3-presets");
    };

    juce::String metaAttribute (const juce::MemoryBlock& file, const juce::String& id)
    {
        const auto info = vst3_preset_file::chunkData (file, "Info");
        if (const auto xml = juce::parseXML (info.toString()))
            for (auto* attribute : xml->getChildWithTagNameIterator ("Attr"))
                if (attribute->getStringAttribute ("id") == id)
                    return attribute->getStringAttribute ("value");
        return "(none)";
    }
}

// Sixteen files, one for each preset of the editor's menu, named after it; each says in its meta information
// which preset and plug-in it is for; a fresh run of the writer gives the same bytes and leaves no file of an
// earlier name.
TEST (Vst3PresetFiles, OneFilePerMenuPresetNamedAfterItAndTheSameBytesOnEveryRun)
{
    juce::StringArray expected;
    for (const auto& name : builtInPresetNames())
        expected.add (expectedFileName (name));
    expected.sort (false);
    ASSERT_EQ (expected.size(), 16);
    EXPECT_EQ (presetFileNames (presetFolder()), expected);

    for (const auto& name : builtInPresetNames())
    {
        SCOPED_TRACE (name);
        const auto file = readFile (presetFolder().getChildFile (expectedFileName (name)));
        juce::String classId;
        juce::Array<vst3_preset_file::Chunk> chunks;
        ASSERT_TRUE (vst3_preset_file::read (file, classId, chunks));
        EXPECT_TRUE (classId.containsOnly ("0123456789ABCDEF") && classId.length() == 32) << classId;
        juce::StringArray ids;
        for (const auto& chunk : chunks)
            ids.add (chunk.id);
        EXPECT_EQ (ids.joinIntoString (" "), "Comp Cont Info");
        EXPECT_EQ (metaAttribute (file, "MediaType"), "VstPreset");
        EXPECT_EQ (metaAttribute (file, "Name"), name);
        EXPECT_EQ (metaAttribute (file, "PlugInName"), "KOBU Orvik");
        EXPECT_EQ (metaAttribute (file, "PlugInCategory"), "Fx");
    }

    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    ASSERT_TRUE (folder.getChildFile ("Renamed Long Ago.vstpreset").create().wasOk());
    juce::ChildProcess writer;
    ASSERT_TRUE (writer.start (juce::StringArray { ORVIK_VST3_PRESETS_WRITER, folder.getFullPathName() }));
    writer.waitForProcessToFinish (-1);
    ASSERT_EQ (writer.getExitCode(), 0u) << writer.readAllProcessOutput();
    EXPECT_EQ (presetFileNames (folder), expected);
    for (const auto& name : expected)
        EXPECT_TRUE (readFile (folder.getChildFile (name)) == readFile (presetFolder().getChildFile (name))) << name;
}

// Each file, loaded as a host loads a VST3 preset into a freshly loaded instance of the built bundle, sets all 48
// parameters and the preset name as the editor's preset menu sets them on a fresh processor, and the instance
// then saves the state the menu leaves.
TEST (Vst3PresetFiles, EachFileLoadsIntoAHostedInstanceAsThePresetMenuSetsIt)
{
    for (const auto& name : builtInPresetNames())
    {
        SCOPED_TRACE (name);
        const auto file = readFile (presetFolder().getChildFile (expectedFileName (name)));

        Orvik reference;
        ASSERT_TRUE (loadFactoryPreset (reference, name));

        auto instance = hosted_plugin::load();
        ASSERT_NE (instance, nullptr);
        moveEveryParameterAwayFromItsDefault (*instance);
        // The call a host built on JUCE makes for a .vstpreset (JUCE 7 marks it deprecated for its visitor, which
        // it calls).
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        ASSERT_TRUE (juce::VST3PluginFormat::setStateFromVSTPresetFile (instance.get(), file));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        for (int index = 0; index < ParameterIndex::count; ++index)
        {
            auto& expected = parameter (reference, index);
            auto* hosted = hostedParameterByName (*instance, expected.getName (100));
            ASSERT_NE (hosted, nullptr) << expected.getParameterID();
            EXPECT_NEAR (hosted->getValue(), expected.getValue(), 1.0e-6f) << expected.getParameterID();
        }
        // The wrapper's own bypass, which the state's trailer carries, is off again.
        ASSERT_NE (instance->getBypassParameter(), nullptr);
        EXPECT_EQ (instance->getBypassParameter()->getValue(), 0.0f);

        const auto hostState = hosted_plugin::saveState (*instance);
        const auto hostedDocument = hosted_plugin::pluginState (hostState);
        const auto expectedDocument = document (reference);
        ASSERT_NE (hostedDocument, nullptr);
        ASSERT_NE (expectedDocument, nullptr);
        EXPECT_EQ (hostedDocument->getStringAttribute ("preset"), name);
        EXPECT_EQ (hostedDocument->toString(), expectedDocument->toString());

        // The file holds a preset, not a project: loaded into a project in HQ with a compare slot filled, it sets
        // the menu's parameters and name and leaves the quality and the slot.
        const auto component = vst3_preset_file::chunkData (file, "Comp");
        const auto fileDocument = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
        ASSERT_NE (fileDocument, nullptr);
        EXPECT_EQ (fileDocument->getStringAttribute ("content"), "preset");
        EXPECT_FALSE (fileDocument->hasAttribute ("quality"));
        Orvik project;
        project.setQuality (Quality::hq);
        project.compareSlots[1] = juce::ValueTree ("SLOT");
        project.setStateInformation (component.getData(), (int) component.getSize());
        EXPECT_EQ (project.getQuality(), Quality::hq);
        EXPECT_TRUE (project.compareSlots[1].hasType ("SLOT"));
        EXPECT_EQ (project.currentPresetName, name);
        for (int index = 0; index < ParameterIndex::count; ++index)
            EXPECT_EQ (parameter (project, index).getValue(), parameter (reference, index).getValue()) << index;
    }
}

#endif
