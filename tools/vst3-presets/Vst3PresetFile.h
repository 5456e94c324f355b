#pragma once

#include <juce_core/juce_core.h>

// The VST3 preset file (.vstpreset), as the VST3 SDK's PresetFile reads and writes it: the header ("VST3", format
// version 1, the component's class id as 32 ASCII hex digits, the offset of the chunk list), the chunks' data, then
// the chunk list ("List", the entry count, and for each chunk its id, offset and size). All integers are
// little-endian.
namespace vst3_preset_file
{
    // The class id as the SDK writes it into the header: the four 32-bit words of the id, each as eight
    // upper-case hex digits. The same text on every platform.
    juce::String classIdText (juce::uint32 word1, juce::uint32 word2, juce::uint32 word3, juce::uint32 word4);

    // The component state ("Comp"), the controller state ("Cont", present even when empty, as a host saving a
    // preset writes it for a controller that keeps no state of its own) and, when not empty, the meta information
    // ("Info", an XML document).
    juce::MemoryBlock make (const juce::String& classId, const juce::MemoryBlock& componentState,
                            const juce::MemoryBlock& controllerState, const juce::String& metaInfoXml);

    // The meta information document with the attributes a host's preset browser reads: the media type, the
    // preset's name, and the plug-in's name and category.
    juce::String metaInfo (const juce::String& presetName, const juce::String& pluginName, const juce::String& category);

    // One chunk of a preset file, as its chunk list gives it.
    struct Chunk
    {
        juce::String id;
        juce::int64 offset = 0;
        juce::int64 size = 0;
    };

    // The class id and chunk list of a file, or false for a file that is not a VST3 preset.
    bool read (const juce::MemoryBlock& file, juce::String& classId, juce::Array<Chunk>& chunks);

    // The data of the first chunk with this id, or an empty block.
    juce::MemoryBlock chunkData (const juce::MemoryBlock& file, const juce::String& id);
}
