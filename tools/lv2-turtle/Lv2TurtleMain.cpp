// Writes the Turtle files of the built LV2 bundle, after JUCE's own manifest step, so that the bundle
// describes the plug-in completely and validly and carries the factory presets.
//   orvik-lv2-turtle <path of the bundle's shared object>

#include "Lv2Turtle.h"

#include "processor/Orvik.h"

#include <cstdio>

namespace
{
    bool write (const juce::File& file, const juce::String& text)
    {
        if (file.replaceWithText (text, false, false, "\n"))
            return true;
        std::fprintf (stderr, "orvik-lv2-turtle: could not write %s\n", file.getFullPathName().toRawUTF8());
        return false;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: orvik-lv2-turtle <path of the bundle's shared object>\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto binary = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto bundle = binary.getParentDirectory();

    const auto presets = makeLv2Presets();
    Orvik processor;
    bool editorIsResizable = false;
    if (processor.hasEditor())
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editorIsResizable = editor->isResizable();
    }
    const auto turtle = makeLv2BundleTurtle (processor, binary.getFileName(), editorIsResizable, presets);

    const bool written = write (bundle.getChildFile ("manifest.ttl"), turtle.manifest)
                      && write (bundle.getChildFile ("dsp.ttl"), turtle.dsp)
                      && write (bundle.getChildFile ("ui.ttl"), turtle.ui)
                      && write (bundle.getChildFile ("presets.ttl"), turtle.presets);
    return written ? 0 : 1;
}
