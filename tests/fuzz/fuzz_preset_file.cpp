#include "FuzzSupport.h"
#include "presets/PresetDocument.h"

// Reads arbitrary bytes as a ".kobuorvik" preset file and as a lenient ".xml" library file.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = fuzzedProcessor();
    static const juce::TemporaryFile document (".kobuorvik");
    if (! document.getFile().replaceWithData (data, size))
        return 0;

    const auto preset = readPresetFile (document.getFile(), processor);
    if (preset.isValid())
    {
        if (preset.getNumChildren() != processor.getParameters().size())
            std::abort();
        replaceParameterState (processor.parameters, preset);
    }
    loadLenientPresetFile (document.getFile(), processor.parameters);
    requireSaneParameters (processor);
    return 0;
}
