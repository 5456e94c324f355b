#include "Measurements.h"
#include "MeasuredProcessor.h"

// The five curves at DRIVE 100, where the shaped signal alone is heard (the wet fraction is DRIVE / 100) and
// the drive into the curve is greatest, so each curve's character shows across the whole input range. PUNCH 0
// takes the transient stage out. The input is a slow ramp from -1 to +1, preceded by a held -1: the soft clip
// pairs each sample with the previous one, which on this ramp differs by less than a thousandth.
PlotData measurePunchforgeCurves()
{
    constexpr int points = 1001;
    constexpr int hold = 480;
    std::vector<float> ramp ((size_t) (hold + points), -1.0f);
    std::vector<double> input;
    for (int i = 0; i < points; ++i)
    {
        ramp[(size_t) (hold + i)] = -1.0f + 2.0f * static_cast<float> (i) / (points - 1);
        input.push_back (ramp[(size_t) (hold + i)]);
    }

    PlotPanel panel { "", "", {} };
    for (int shaper = 0; shaper < shaperTypeNames.size(); ++shaper)
    {
        auto settings = moduleFullyOn (punchforge);
        settings.insert (settings.end(), { { "PUNCHFORGE DRIVE", 100.0f }, { "PUNCHFORGE PUNCH", 0.0f }, { "SHAPER", (float) shaper } });
        const auto output = measure (settings, ramp);
        panel.curves.push_back ({ shaperTypeNames[shaper], input,
                                  std::vector<double> (output.left.begin() + hold, output.left.end()), {} });
    }
    return { "DRIVE 100, PUNCH 0, MIX 100", { panel } };
}
