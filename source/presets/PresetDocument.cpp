#include "presets/PresetDocument.h"

#include "processor/NumberText.h"
#include "processor/Utf8Text.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

namespace
{
    std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor)
    {
        std::vector<juce::RangedAudioParameter*> result;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                result.push_back (ranged);
        return result;
    }

    juce::ValueTree firstChildWithId (const juce::ValueTree& document, const juce::String& id)
    {
        for (const auto& child : document)
            if (child.hasProperty ("id") && child["id"].toString() == id)
                return child;
        return {};
    }

    bool liesInRange (double value, const juce::NormalisableRange<float>& range)
    {
        return value >= static_cast<double> (range.start) - presetRangeMargin
            && value <= static_cast<double> (range.end) + presetRangeMargin;
    }

    // The document's values moved into a fresh tree in parameter order, or an invalid tree at the
    // first entry that is missing, not a whole finite number, not a "PARAM" or out of range.
    juce::ValueTree validatedPresetTree (const juce::ValueTree& document, juce::AudioProcessor& processor)
    {
        auto preset = createPresetTree (processor);
        if (document.getNumChildren() != preset.getNumChildren())
            return {};

        const auto parameters = rangedParameters (processor);
        for (int index = 0; index < preset.getNumChildren(); ++index)
        {
            auto entry = preset.getChild (index);
            const auto found = firstChildWithId (document, entry["id"].toString());
            if (! found.isValid())
                return {};

            double value = 0.0;
            if (! readWholeFiniteNumber (found["value"].toString(), value))
                return {};

            if (! found.hasType ("PARAM"))
                return {};

            if (! liesInRange (value, parameters[(size_t) index]->getNormalisableRange()))
                return {};

            entry.setProperty ("value", value, nullptr);
        }
        return preset;
    }

    // At most maximumBytes + 1 bytes, so a file that grew after its size was checked is still caught.
    bool readFileBytes (const juce::File& source, juce::MemoryBlock& bytes, juce::int64 maximumBytes)
    {
        juce::FileInputStream in (source);
        if (! in.openedOk())
            return false;
        in.readIntoMemoryBlock (bytes, (ssize_t) maximumBytes + 1);
        return bytes.getSize() > 0 && (juce::int64) bytes.getSize() <= maximumBytes;
    }
}

juce::ValueTree createPresetTree (juce::AudioProcessor& processor)
{
    juce::ValueTree preset ("ORVIK");
    for (auto* parameter : rangedParameters (processor))
    {
        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", parameter->getParameterID(), nullptr);
        entry.setProperty ("value", static_cast<double> (parameter->convertFrom0to1 (parameter->getValue())), nullptr);
        preset.appendChild (entry, nullptr);
    }
    return preset;
}

bool writePresetFile (const juce::File& target, const juce::ValueTree& preset)
{
    juce::TemporaryFile temporary (target);

    const auto xml = preset.createXml();
    if (xml == nullptr)
        return false;

    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;

        xml->writeTo (out, juce::XmlElement::TextFormat());
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

juce::ValueTree readPresetFile (const juce::File& source, juce::AudioProcessor& processor)
{
    const auto size = source.getSize();
    if (size < 1 || size > maximumPresetFileSize)
        return {};

    juce::MemoryBlock bytes;
    if (! readFileBytes (source, bytes, maximumPresetFileSize))
        return {};

    const auto xml = parseXmlBytes (bytes.getData(), bytes.getSize());
    if (xml == nullptr || ! xml->hasTagName ("ORVIK"))
        return {};

    return validatedPresetTree (juce::ValueTree::fromXml (*xml), processor);
}

bool loadLenientPresetFile (const juce::File& source, juce::AudioProcessorValueTreeState& parameters)
{
    juce::MemoryBlock bytes;
    if (! source.loadFileAsData (bytes))
        return false;

    const auto xml = parseXmlBytes (bytes.getData(), bytes.getSize());
    if (xml == nullptr || ! xml->hasTagName ("ORVIK"))
        return false;

    replaceParameterState (parameters, juce::ValueTree::fromXml (*xml));
    return true;
}

void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree state)
{
    // The parameter tree reads every child that carries a known "id", whatever its type, as a float. Each
    // value is read here and handed over as a number, so the tree never parses the text itself.
    for (auto entry : state)
    {
        auto* parameter = parameters.getParameter (entry["id"].toString());
        if (parameter == nullptr || ! entry.hasProperty ("value"))
            continue;

        double value = 0.0;
        if (! readWholeFiniteNumber (entry["value"].toString(), value) || ! std::isfinite (static_cast<float> (value)))
            value = parameter->convertFrom0to1 (parameter->getValue());
        entry.setProperty ("value", value, nullptr);
    }

    parameters.replaceState (state);
}

bool containsDocumentTypeDeclaration (const void* data, size_t sizeInBytes)
{
    static constexpr char declaration[] = "<!DOCTYPE";
    const auto* begin = static_cast<const char*> (data);
    const auto* end = begin + sizeInBytes;
    const auto sameLetter = [] (char a, char b)
    {
        return std::toupper (static_cast<unsigned char> (a)) == static_cast<unsigned char> (b);
    };
    return std::search (begin, end, declaration, declaration + sizeof (declaration) - 1, sameLetter) != end;
}

bool containsProcessingInstructionInsideElements (const juce::String& text)
{
    // The first "<" that opens neither a declaration ("<?") nor a comment ("<!") opens the root element.
    for (auto position = text.indexOfChar ('<'); position >= 0; position = text.indexOfChar (position + 1, '<'))
    {
        const auto next = text[position + 1];
        if (next != '?' && next != '!')
            return text.indexOf (position, "<?") >= 0;
    }
    return false;
}

bool hasRepeatedAttribute (const juce::XmlElement& root)
{
    // Walked with a list rather than by recursion, however deep the document.
    std::vector<const juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        const int count = element->getNumAttributes();
        for (int i = 1; i < count; ++i)
            for (int j = 0; j < i; ++j)
                if (element->getAttributeName (i) == element->getAttributeName (j))
                    return true;
        for (const auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
{
    if (containsDocumentTypeDeclaration (text.toRawUTF8(), text.getNumBytesAsUTF8())
        || containsProcessingInstructionInsideElements (text))
        return nullptr;

    auto xml = juce::XmlDocument::parse (text);
    return xml != nullptr && ! hasRepeatedAttribute (*xml) ? std::move (xml) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t sizeInBytes)
{
    const auto* text = static_cast<const char*> (data);
    if (data == nullptr || sizeInBytes > (size_t) std::numeric_limits<int>::max()
        || ! isWellFormedUtf8 (text, sizeInBytes))
        return nullptr;

    return parseXmlText (juce::String::fromUTF8 (text, (int) sizeInBytes));
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 stateBlockMarker = 0x21324356; // "VC2!", as copyXmlToBinary writes it
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != stateBlockMarker)
        return nullptr;

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return nullptr;

    return parseXmlBytes (juce::addBytesToPointer (data, headerSize), (size_t) juce::jmin (sizeInBytes - headerSize, textLength));
}
