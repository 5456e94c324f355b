// Writes "Init Preset" and the factory presets as VST3 preset files, one per preset, for hosts' preset browsers:
//   orvik-vst3-presets <folder>
// Each file's component state is the block the VST3 module gives its host after the preset menu has loaded that
// preset into a fresh instance, so a host that loads the file restores exactly what the menu sets. The folder's
// earlier .vstpreset files are replaced; the output is the same bytes on every run.

#include "Vst3PresetFile.h"

#include "formats/core/HostStateBlock.h"
#include "presets/FactoryPresets.h"
#include "processor/Orvik.h"

#include <cstdio>

namespace
{
    // The component's class id as JUCE's VST3 wrapper declares it (when it does not stand in for a VST2 plug-in):
    // a fixed word, a word naming the component class, then the manufacturer and plug-in codes.
    juce::String componentClassId()
    {
        return vst3_preset_file::classIdText (0xABCDEF01u, 0x9182FAEBu, (juce::uint32) JucePlugin_ManufacturerCode,
                                              (juce::uint32) JucePlugin_PluginCode);
    }

    // What the VST3 module's getState writes, as a preset: the processor's block marked as a preset's (so loading
    // it leaves the project's quality and compare slots), then the wrapper's trailer with the host bypass off.
    // The wrapper's controller keeps no state of its own.
    juce::MemoryBlock componentState (const juce::String& presetName)
    {
        Orvik processor;
        loadFactoryPreset (processor, presetName);
        juce::MemoryBlock state;
        processor.getPresetStateInformation (state);
        state.append (host_state::trailer (false).getData(), host_state::trailer (false).getSize());
        return state;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: orvik-vst3-presets <folder>\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "orvik-vst3-presets: could not create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    // A preset renamed or removed leaves no file of its old name behind.
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    for (const auto& name : builtInPresetNames())
    {
        const auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".vstpreset");
        const auto bytes = vst3_preset_file::make (componentClassId(), componentState (name), {},
                                                   vst3_preset_file::metaInfo (name, JucePlugin_Name, JucePlugin_Vst3Category));
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::fprintf (stderr, "orvik-vst3-presets: could not write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
