#include "Measurements.h"
#include "MeasuredProcessor.h"
#include "SignalAnalysis.h"

// Every module off, so the output is the input through the master section alone. The impulse response of
// 4096 samples holds the whole tilt (its filter's time constant is under 0.3 ms), and its transform is read at
// 24 frequencies to the octave from 20 Hz to 20 kHz.
PlotData measureTonusResponse()
{
    std::vector<float> impulse (4096, 0.0f);
    impulse[0] = 1.0f;
    const auto frequencies = signal_analysis::logSpacedFrequencies (20.0, 20000.0, 24);

    PlotPanel panel { "", "", {} };
    for (const float tonus : { -100.0f, -50.0f, 0.0f, 50.0f, 100.0f })
    {
        const auto response = measure ({ { "TONUS", tonus } }, impulse);
        Curve curve { "TONUS " + settingText (tonus), frequencies, {}, {} };
        for (const double frequency : frequencies)
            curve.y.push_back (signal_analysis::amplitudeDb (
                signal_analysis::magnitudeAt (response.left, frequency, MeasuredProcessor::sampleRate)));
        panel.curves.push_back (curve);
    }
    return { "every module off, OUTPUT 0 dB", { panel } };
}
