#include "Measurements.h"
#include "MeasuredProcessor.h"
#include "SignalAnalysis.h"

#include <algorithm>

// A full-scale impulse on both inputs and ten seconds of the reverberation that follows, at SIZE, DAMP and
// DIFF's defaults. The level is the mean power of both outputs in 20 ms windows, in dB under the loudest
// window of the same decay; each curve carries its reverberation time as measured (the 60 dB fall of the
// backward-integrated energy, from its -5 to -35 dB span).
PlotData measureFoggoDecay()
{
    constexpr double seconds = 10.0;
    constexpr size_t window = 960;
    std::vector<float> impulse ((size_t) (seconds * MeasuredProcessor::sampleRate), 0.0f);
    impulse[0] = 1.0f;

    PlotPanel panel { "", "", {} };
    for (const float decay : { 0.5f, 1.0f, 2.0f, 4.0f, 8.0f })
    {
        auto settings = moduleFullyOn (foggo);
        settings.push_back ({ "FOGGO DECAY", decay });
        const auto output = measure (settings, impulse);

        const auto power = signal_analysis::windowedPower (output.left, output.right, window);
        const double loudest = *std::max_element (power.begin(), power.end());
        Curve curve { "DECAY " + settingText (decay) + " s", {}, {},
                      { { "reverberation time", signal_analysis::reverberationTime (output.left, output.right,
                                                                                    MeasuredProcessor::sampleRate) } } };
        for (size_t i = 0; i < power.size(); ++i)
        {
            curve.x.push_back ((static_cast<double> (i) + 0.5) * window / MeasuredProcessor::sampleRate);
            curve.y.push_back (signal_analysis::powerDb (power[i] / loudest));
        }
        panel.curves.push_back (curve);
    }
    return { "SIZE 50, DAMP 50, DIFF 50, MIX 100", { panel } };
}
