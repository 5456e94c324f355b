// Prints, as a Markdown table, the strongest folded (non-harmonic) component of a 4987 Hz sine at -6 dBFS
// through each module, in Standard and in HQ, at 44.1, 48 and 96 kHz, and how far HQ's harmonics below
// 16 kHz lie from Standard's. Usage: orvik-alias-report
#include "ToneMeasurement.h"

#include <cstdio>

namespace
{
    struct Case
    {
        const char* name;
        int module;
        tone_measurement::Settings settings;
    };

    // The largest difference between the two qualities' harmonics that stand clear of Standard's folded tones.
    double largestHarmonicDifference (const tone_measurement::ToneFigures& standard, const tone_measurement::ToneFigures& hq)
    {
        double largest = 0.0;
        const double floorDb = tone_measurement::harmonicFloorDb (standard);
        for (size_t h = 0; h < standard.harmonicLevelsDb.size(); ++h)
            if (standard.harmonicLevelsDb[h] > floorDb)
                largest = std::max (largest, std::abs (hq.harmonicLevelsDb[h] - standard.harmonicLevelsDb[h]));
        return largest;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const std::vector<Case> cases {
        { "DUOVOX, defaults", ModuleIndex::duovox, {} },
        { "DRIFTER, defaults", ModuleIndex::drifter, {} },
        { "FOGGO, defaults", ModuleIndex::foggo, {} },
        { "PUNCHFORGE, defaults (Soft clip)", ModuleIndex::punchforge, {} },
        { "PUNCHFORGE, DRIVE 100", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f } } },
        { "PUNCHFORGE, Hard clip", ModuleIndex::punchforge, { { "SHAPER", 1.0f } } },
        { "PUNCHFORGE, Fold", ModuleIndex::punchforge, { { "SHAPER", 3.0f } } },
        { "PUNCHFORGE, DRIVE 100, Hard clip", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f }, { "SHAPER", 1.0f } } },
        { "PUNCHFORGE, DRIVE 100, Tube", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f }, { "SHAPER", 2.0f } } },
        { "PUNCHFORGE, DRIVE 100, Fold", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f }, { "SHAPER", 3.0f } } },
        { "PUNCHFORGE, DRIVE 100, Sine", ModuleIndex::punchforge, { { "PUNCHFORGE DRIVE", 100.0f }, { "SHAPER", 4.0f } } },
        { "BITGNAW, defaults", ModuleIndex::bitgnaw, {} },
        { "BLAZZER, defaults", ModuleIndex::blazzer, {} },
        { "BLAZZER, HEAT 100, SAT 100", ModuleIndex::blazzer, { { "BLAZZER HEAT", 100.0f }, { "BLAZZER SAT", 100.0f } } },
    };

    std::printf ("| module, setting | rate | Standard | HQ | harmonics below 16 kHz, largest difference |\n");
    std::printf ("|---|---|---|---|---|\n");
    for (const auto& testCase : cases)
        for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        {
            const auto measure = [&] (Quality quality) {
                return tone_measurement::analyse (tone_measurement::renderTone (testCase.module, testCase.settings, sampleRate, quality),
                                                  sampleRate, tone_measurement::testFrequency);
            };
            const auto standard = measure (Quality::standard);
            const auto hq = measure (Quality::hq);
            std::printf ("| %s | %.1f kHz | %.1f dB (%.0f Hz) | %.1f dB (%.0f Hz) | %.2f dB |\n", testCase.name, sampleRate / 1000.0,
                         standard.strongestNonHarmonicDb, standard.strongestNonHarmonicHz, hq.strongestNonHarmonicDb,
                         hq.strongestNonHarmonicHz, largestHarmonicDifference (standard, hq));
            std::fflush (stdout);
        }
    return 0;
}
