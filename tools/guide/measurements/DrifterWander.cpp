#include "Measurements.h"
#include "MeasuredProcessor.h"
#include "SignalAnalysis.h"

#include <cmath>

// A steady 1 kHz sine through DRIFTER for six seconds; its pitch in 2 ms frames from 50 ms on, when the delay
// line has filled, as a deviation in cents from 1 kHz. The default settings, then WOW and FLUTTER each at 100.
PlotData measureDrifterWander()
{
    constexpr double sampleRate = MeasuredProcessor::sampleRate;
    constexpr double nominal = 1000.0;
    constexpr size_t start = 2400, frameSize = 96;
    std::vector<float> sine ((size_t) (6.05 * sampleRate));
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * nominal * static_cast<double> (n) / sampleRate));

    const std::pair<juce::String, Settings> variants[] {
        { "defaults (WOW 50, FLUTTER 50)", {} },
        { "WOW 100 (FLUTTER 50)", { { "DRIFTER WOW", 100.0f } } },
        { "FLUTTER 100 (WOW 50)", { { "DRIFTER FLUTTER", 100.0f } } },
    };
    PlotPanel panel { "", "", {} };
    for (const auto& [label, variant] : variants)
    {
        auto settings = moduleFullyOn (drifter);
        settings.insert (settings.end(), variant.begin(), variant.end());
        const auto output = measure (settings, sine);
        Curve curve { label, {}, {}, {} };
        const auto frequencies = signal_analysis::toneFrequencyPerFrame (output.left, nominal, sampleRate, start, frameSize);
        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            curve.x.push_back ((static_cast<double> (start) + (static_cast<double> (i) + 0.5) * frameSize) / sampleRate);
            curve.y.push_back (1200.0 * std::log2 (frequencies[i] / nominal));
        }
        panel.curves.push_back (curve);
    }
    return { "RATE 50, RANDOM 50, MIX 100", { panel } };
}
