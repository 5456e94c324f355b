#include "Measurements.h"
#include "MeasuredProcessor.h"
#include "SignalAnalysis.h"

#include <cmath>

namespace
{
    constexpr double sampleRate = MeasuredProcessor::sampleRate;
    const float heats[] { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f };

    // HEAT alone: COMP and SAT at 0 leave HEAT 0 exactly transparent, and TONE 50 is neutral.
    Settings heatSettings (float heat)
    {
        auto settings = moduleFullyOn (blazzer);
        settings.insert (settings.end(), { { "BLAZZER HEAT", heat }, { "BLAZZER COMP", 0.0f }, { "BLAZZER SAT", 0.0f },
                                           { "BLAZZER TONE", 50.0f } });
        return settings;
    }

    // A 1 kHz sine stepping up 1 dB every 100 ms from -30 to +6 dBFS (peak), each step long enough for the
    // gain reduction's envelope (8 ms attack) to settle. The output level is its RMS over the step's last
    // 20 ms, in dB against a full-scale sine's, so a level that passes unchanged reads the same in and out.
    Curve levelCurve (float heat)
    {
        constexpr int lowestDb = -30, highestDb = 6;
        constexpr size_t stepLength = 4800, measured = 960;
        std::vector<float> input;
        for (int levelDb = lowestDb; levelDb <= highestDb; ++levelDb)
        {
            const double amplitude = std::pow (10.0, levelDb / 20.0);
            for (size_t n = 0; n < stepLength; ++n)
                input.push_back (static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0
                                                                            * static_cast<double> (input.size()) / sampleRate)));
        }
        const auto output = measure (heatSettings (heat), input);

        Curve curve { "HEAT " + settingText (heat), {}, {}, {} };
        for (int levelDb = lowestDb; levelDb <= highestDb; ++levelDb)
        {
            const size_t stepEnd = (size_t) (levelDb - lowestDb + 1) * stepLength;
            curve.x.push_back (levelDb);
            curve.y.push_back (signal_analysis::amplitudeDb (signal_analysis::rms (output.left, stepEnd - measured, measured)
                                                             * std::sqrt (2.0)));
        }
        return curve;
    }

    // Held input values from 0 out to ±1.5, each for 50 ms so that the envelope follows it, one sweep each way;
    // the output is the last sample of each hold.
    Curve staticCurve (float heat)
    {
        constexpr int steps = 60;
        constexpr float stepSize = 0.025f;
        constexpr size_t holdLength = 2400;
        Curve curve { "HEAT " + settingText (heat), {}, {}, {} };
        for (const float direction : { -1.0f, 1.0f })
        {
            std::vector<float> input;
            for (int step = 0; step <= steps; ++step)
                input.insert (input.end(), holdLength, direction * stepSize * static_cast<float> (step));
            const auto output = measure (heatSettings (heat), input);
            std::vector<double> x, y;
            for (int step = 0; step <= steps; ++step)
            {
                const size_t last = (size_t) (step + 1) * holdLength - 1;
                x.push_back (input[last]);
                y.push_back (output.left[last]);
            }
            if (direction < 0.0f)
            {
                curve.x.insert (curve.x.end(), x.rbegin(), x.rend() - 1);
                curve.y.insert (curve.y.end(), y.rbegin(), y.rend() - 1);
            }
            else
            {
                curve.x.insert (curve.x.end(), x.begin(), x.end());
                curve.y.insert (curve.y.end(), y.begin(), y.end());
            }
        }
        return curve;
    }
}

PlotData measureBlazzerHeat()
{
    PlotPanel levels { "Level of a 1 kHz sine", "", {} };
    PlotPanel curves { "Held input values: the curve's shape", "", {} };
    for (const float heat : heats)
    {
        levels.curves.push_back (levelCurve (heat));
        curves.curves.push_back (staticCurve (heat));
    }
    return { "COMP 0, SAT 0, TONE 50, MIX 100", { levels, curves } };
}
