#include "Vst3PresetFile.h"

namespace vst3_preset_file
{
    namespace
    {
        constexpr int classIdSize = 32;
        constexpr int headerSize = 4 + 4 + classIdSize + 8;
        constexpr int listOffsetPosition = headerSize - 8;

        void writeId (juce::MemoryOutputStream& out, const char* id)
        {
            out.write (id, 4);
        }
    }

    juce::String classIdText (juce::uint32 word1, juce::uint32 word2, juce::uint32 word3, juce::uint32 word4)
    {
        juce::String text;
        for (const auto word : { word1, word2, word3, word4 })
            text << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase();
        return text;
    }

    juce::MemoryBlock make (const juce::String& classId, const juce::MemoryBlock& componentState,
                            const juce::MemoryBlock& controllerState, const juce::String& metaInfoXml)
    {
        jassert (classId.length() == classIdSize);

        juce::MemoryOutputStream out;
        writeId (out, "VST3");
        out.writeInt (1);
        out.write (classId.toRawUTF8(), classIdSize);
        out.writeInt64 (0); // the chunk list's offset, written once it is known

        juce::Array<Chunk> chunks;
        const auto addChunk = [&] (const char* id, const void* data, size_t size)
        {
            chunks.add ({ id, (juce::int64) out.getPosition(), (juce::int64) size });
            out.write (data, size);
        };
        addChunk ("Comp", componentState.getData(), componentState.getSize());
        addChunk ("Cont", controllerState.getData(), controllerState.getSize());
        if (metaInfoXml.isNotEmpty())
            addChunk ("Info", metaInfoXml.toRawUTF8(), metaInfoXml.getNumBytesAsUTF8());

        const auto listOffset = (juce::int64) out.getPosition();
        writeId (out, "List");
        out.writeInt (chunks.size());
        for (const auto& chunk : chunks)
        {
            out.write (chunk.id.toRawUTF8(), 4);
            out.writeInt64 (chunk.offset);
            out.writeInt64 (chunk.size);
        }

        out.setPosition (listOffsetPosition);
        out.writeInt64 (listOffset);
        out.flush();
        return out.getMemoryBlock();
    }

    juce::String metaInfo (const juce::String& presetName, const juce::String& pluginName, const juce::String& category)
    {
        juce::XmlElement document ("MetaInfo");
        const auto addAttribute = [&document] (const juce::String& id, const juce::String& value)
        {
            auto* attribute = document.createNewChildElement ("Attr");
            attribute->setAttribute ("id", id);
            attribute->setAttribute ("value", value);
            attribute->setAttribute ("type", "string");
            attribute->setAttribute ("flags", "writeProtected");
        };
        addAttribute ("MediaType", "VstPreset");
        addAttribute ("Name", presetName);
        addAttribute ("PlugInName", pluginName);
        addAttribute ("PlugInCategory", category);

        auto format = juce::XmlElement::TextFormat();
        format.newLineChars = "\n";
        return document.toString (format);
    }

    bool read (const juce::MemoryBlock& file, juce::String& classId, juce::Array<Chunk>& chunks)
    {
        chunks.clear();
        juce::MemoryInputStream in (file, false);
        char header[4] = {};
        if (file.getSize() < (size_t) headerSize || in.read (header, 4) != 4 || std::memcmp (header, "VST3", 4) != 0)
            return false;
        in.readInt(); // the format version
        char id[classIdSize] = {};
        in.read (id, classIdSize);
        classId = juce::String::fromUTF8 (id, classIdSize);

        const auto listOffset = in.readInt64();
        char listId[4] = {};
        if (listOffset < headerSize || ! in.setPosition (listOffset) || in.read (listId, 4) != 4
            || std::memcmp (listId, "List", 4) != 0)
            return false;

        const auto count = in.readInt();
        for (int index = 0; index < count && ! in.isExhausted(); ++index)
        {
            char chunkId[4] = {};
            if (in.read (chunkId, 4) != 4)
                return false;
            Chunk chunk { juce::String::fromUTF8 (chunkId, 4) };
            chunk.offset = in.readInt64();
            chunk.size = in.readInt64();
            if (chunk.offset < 0 || chunk.size < 0 || chunk.offset + chunk.size > listOffset)
                return false;
            chunks.add (chunk);
        }
        return chunks.size() == count;
    }

    juce::MemoryBlock chunkData (const juce::MemoryBlock& file, const juce::String& id)
    {
        juce::String classId;
        juce::Array<Chunk> chunks;
        if (read (file, classId, chunks))
            for (const auto& chunk : chunks)
                if (chunk.id == id)
                    return { file.begin() + chunk.offset, (size_t) chunk.size };
        return {};
    }
}
