#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// A preset document is XML with the root "ORVIK" and one "PARAM" element per parameter, carrying
// "id" and "value" (the real value in the parameter's own units). In memory it is a ValueTree of the
// same shape; an invalid ValueTree means "no preset".

constexpr juce::int64 maximumPresetFileSize = 1048576;

// How far a value may lie outside a parameter's range and still count as inside.
constexpr double presetRangeMargin = 0.000001;

// The current settings as a preset tree, every parameter once in the processor's order.
juce::ValueTree createPresetTree (juce::AudioProcessor& processor);

// Writes the tree as XML next to the target and replaces the target only after a complete write.
bool writePresetFile (const juce::File& target, const juce::ValueTree& preset);

// A complete, validated preset from the file in the processor's parameter order, or an invalid tree.
// Changes no parameter.
juce::ValueTree readPresetFile (const juce::File& source, juce::AudioProcessor& processor);

// The lenient reading of a ".xml" library file: false when it does not parse or its root is not "ORVIK";
// otherwise the tree goes unchecked to the parameter tree through replaceParameterState.
bool loadLenientPresetFile (const juce::File& source, juce::AudioProcessorValueTreeState& parameters);

// The parameter tree's replaceState, except that an entry whose value reads as infinite or NaN keeps
// its parameter's current value, so no document or host block can put a non-finite value on the
// audio path. Entries are edited in the given tree, which becomes the parameter tree's state.
void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree state);

// True when the bytes hold a document type declaration. Such documents are never parsed: the XML
// parser would expand their entities, which can recurse without end or name files to read.
bool containsDocumentTypeDeclaration (const void* data, size_t sizeInBytes);

// True when a processing instruction ("<?...?>") stands anywhere after the root element opens.
// JUCE's parser loops for ever on one that is followed by text and the end of the document, and
// no document of ours has one there.
bool containsProcessingInstructionInsideElements (const juce::String& text);

// True when an element of the document carries one attribute name twice, which makes XML malformed. JUCE's parser
// keeps both: a parameter would read the first and a saved state keep the last, so the plug-in would not save the
// state it plays.
bool hasRepeatedAttribute (const juce::XmlElement& root);

// Parses XML from text only, so nothing a document names is ever opened; a document with a document
// type declaration, a processing instruction inside its elements or a repeated attribute gives nullptr.
std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

// The same for raw bytes from a file or a host. Bytes that are not well-formed UTF-8 give nullptr: JUCE's text
// handling walks past the end of a string whose last character is a broken multi-byte sequence, and an overlong
// form would come back out as bytes that are no UTF-8 at all.
std::unique_ptr<juce::XmlElement> parseXmlBytes (const void* data, size_t sizeInBytes);

// The element of a state block made by AudioProcessor::copyXmlToBinary (a marker, the text's length,
// the text), read with the checks of parseXmlBytes; nullptr for anything else.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);
