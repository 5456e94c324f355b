/*
 * Produces the data for two plots that lay the processed output of one sine cycle over its input,
 * one for bit depth and one for rate. Each panel holds the other control at a fixed setting and
 * runs a separate measurement for each value of its own knob. The curves in a panel share one time
 * axis in milliseconds, so sample n of the input and of each output belong together.
 */
#include "Measurements.h"
#include "MeasuredProcessor.h"

#include <cmath>

namespace
{
    constexpr double sampleRate = MeasuredProcessor::sampleRate;

    // One cycle of a sine of amplitude 0.9, from the first sample after prepare, through BITGNAW with JITTER 0
    // and MIX HP 0 (no random hold lengths, no high-pass), so the steps show as they are made.
    PlotPanel reduction (const juce::String& title, const juce::String& shared, double frequency,
                     const Settings& sharedSettings, const char* knob, std::initializer_list<float> values)
    {
        // At 48 kHz this gives 960 samples for 50 Hz and 192 for 250 Hz, both whole cycles without
        // rounding.
        const auto length = static_cast<size_t> (std::lround (sampleRate / frequency));
        std::vector<float> sine (length);
        std::vector<double> timeMs (length), input (length);
        for (size_t n = 0; n < length; ++n)
        {
            sine[n] = 0.9f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * static_cast<double> (n) / sampleRate));
            timeMs[n] = 1000.0 * static_cast<double> (n) / sampleRate;
            // Copies the rounded float sample, so the plot shows exactly what is fed in.
            input[n] = sine[n];
        }

        PlotPanel panel { title, shared, { { "input", timeMs, input, {} } } };
        for (const float value : values)
        {
            // Built afresh for each value, so no setting carries over from the curve before.
            auto settings = moduleFullyOn (bitgnaw);
            settings.insert (settings.end(), { { "BITGNAW JITTER", 0.0f }, { "BITGNAW MIX HP", 0.0f } });
            settings.insert (settings.end(), sharedSettings.begin(), sharedSettings.end());
            settings.push_back ({ juce::String ("BITGNAW ") + knob, value });
            const auto output = measure (settings, sine);
            panel.curves.push_back ({ juce::String (knob) + " " + settingText (value), timeMs,
                                      std::vector<double> (output.left.begin(), output.left.end()), {} });
        }
        return panel;
    }
}

PlotData measureBitgnawReduction()
{
    // The text "RATE 0" and the setting beside it are separate arguments, so change both together
    // or the panel's label will be wrong.
    return { "JITTER 0, MIX HP 0, MIX 100",
             { reduction ("Bit reduction: a 50 Hz sine", "RATE 0", 50.0, { { "BITGNAW RATE", 0.0f } }, "BITS", { 2.0f, 3.0f, 4.0f }),
               reduction ("Rate reduction: a 250 Hz sine", "BITS 16", 250.0, { { "BITGNAW BITS", 16.0f } }, "RATE", { 25.0f, 50.0f, 100.0f }) } };
}
