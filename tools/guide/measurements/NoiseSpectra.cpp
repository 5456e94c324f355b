#include "Measurements.h"
#include "MeasuredProcessor.h"
#include "SignalAnalysis.h"

// Each texture alone, on silence (so nothing is ducked), at LEVEL 0 dB and TONE at its default, as COLOR
// leaves it at its default (50) and as the texture is made (COLOR 0): twelve seconds of both outputs, their
// power spectral density averaged over transforms of 16384 samples and read at 12 frequencies to the octave
// from 20 Hz to 20 kHz.
PlotData measureNoiseSpectra()
{
    constexpr int fftSize = 16384;
    const std::vector<float> silence ((size_t) (12.0 * MeasuredProcessor::sampleRate), 0.0f);
    const auto frequencies = signal_analysis::logSpacedFrequencies (20.0, 20000.0, 12);

    PlotData plot { "LEVEL 0 dB, TONE 50, silent input, MIX 100", {} };
    for (int texture = 0; texture < noiseTextureNames.size(); ++texture)
    {
        PlotPanel panel { noiseTextureNames[texture], "", {} };
        for (const float color : { 50.0f, 0.0f })
        {
            auto settings = moduleFullyOn (noise);
            settings.insert (settings.end(), { { "NOISE LEVEL", 0.0f }, { "NOISE COLOR", color }, { "TEXTURE", (float) texture } });
            const auto output = measure (settings, silence);
            const auto density = signal_analysis::averagePowerDensity ({ &output.left, &output.right }, fftSize,
                                                                       MeasuredProcessor::sampleRate);
            Curve curve { "COLOR " + settingText (color), frequencies, {}, {} };
            for (const double value : signal_analysis::densityAt (density, frequencies, fftSize, MeasuredProcessor::sampleRate))
                curve.y.push_back (signal_analysis::powerDb (value));
            panel.curves.push_back (curve);
        }
        plot.panels.push_back (panel);
    }
    return plot;
}
