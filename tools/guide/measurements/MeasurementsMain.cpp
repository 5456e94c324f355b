// Writes the data of the user guide's plots, one JSON file per plot, into the folder given on the command
// line; plots.py draws them. Usage: orvik-guide-measurements OUTPUT_FOLDER
#include "Measurements.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <exception>

namespace
{
    int fail (const juce::String& message)
    {
        std::fprintf (stderr, "orvik-guide-measurements: %s\n", message.toRawUTF8());
        return 1;
    }
}

int main (int argc, char* argv[])
{
    if (argc != 2)
        return fail ("usage: orvik-guide-measurements OUTPUT_FOLDER");

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
        return fail ("cannot create folder: " + folder.getFullPathName());

    const std::pair<const char*, PlotData (*)()> plots[] {
        { "punchforge-curves", measurePunchforgeCurves },
        { "blazzer-heat", measureBlazzerHeat },
        { "tonus-response", measureTonusResponse },
        { "foggo-decay", measureFoggoDecay },
        { "bitgnaw-reduction", measureBitgnawReduction },
        { "noise-spectra", measureNoiseSpectra },
        { "drifter-wander", measureDrifterWander },
    };
    for (const auto& [name, measurePlot] : plots)
    {
        const auto file = folder.getChildFile (juce::String (name) + ".json");
        try
        {
            if (! file.replaceWithText (toJson (measurePlot()), false, false, "\n"))
                return fail ("cannot write " + file.getFullPathName());
        }
        catch (const std::exception& error)
        {
            return fail (juce::String (name) + ": " + error.what());
        }
    }
    return 0;
}
