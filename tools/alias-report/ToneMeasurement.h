#pragma once

#include "FourierTransform.h"
#include "processor/Orvik.h"

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

// How much a module folds: a 4987 Hz sine at -6 dBFS through one module at MIX 100, everything else off,
// and the strongest component of the output's spectrum that is neither the input nor one of its harmonics.
// Shared by the aliasing report (orvik-alias-report) and the tests that hold HQ to its figures.
namespace tone_measurement
{
    constexpr double testFrequency = 4987.0;
    constexpr float testAmplitude = 0.501187234f; // -6 dBFS
    constexpr int analysisLength = 65536;
    constexpr double harmonicLimitHz = 16000.0; // harmonics compared between the qualities

    using Settings = std::vector<std::pair<const char*, float>>;

    struct ToneFigures
    {
        double strongestNonHarmonicDb = 0.0; // relative to the fundamental
        double strongestNonHarmonicHz = 0.0;
        std::vector<double> harmonicLevelsDb; // harmonics 1, 2, ... below harmonicLimitHz, in dBFS of a full-scale sine
    };

    // The last analysisLength samples under a Blackman window. A bin within 40 bins (30 Hz at 44.1 kHz) of a
    // harmonic or of 0 Hz counts as that harmonic's: the window's leakage there is below -110 dB.
    inline ToneFigures analyse (const std::vector<float>& samples, double sampleRate, double fundamental)
    {
        std::vector<std::complex<double>> data (analysisLength);
        const size_t offset = samples.size() - analysisLength;
        double windowSum = 0.0;
        for (size_t n = 0; n < analysisLength; ++n)
        {
            const double phase = 2.0 * juce::MathConstants<double>::pi * static_cast<double> (n) / (analysisLength - 1);
            const double window = 0.42 - 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
            windowSum += window;
            data[n] = samples[offset + n] * window;
        }
        analysis::FourierTransform (data.size()).run (data);

        const int bins = analysisLength / 2;
        std::vector<double> magnitude ((size_t) bins);
        for (int bin = 0; bin < bins; ++bin)
            magnitude[(size_t) bin] = 2.0 * std::abs (data[(size_t) bin]) / windowSum; // 1 for a full-scale sine

        const double binHz = sampleRate / analysisLength;
        const auto peakNear = [&] (double hz) {
            const int centre = static_cast<int> (std::lround (hz / binHz));
            double peak = 0.0;
            for (int bin = std::max (0, centre - 4); bin <= std::min (bins - 1, centre + 4); ++bin)
                peak = std::max (peak, magnitude[(size_t) bin]);
            return peak;
        };
        const auto decibels = [] (double value) { return 20.0 * std::log10 (std::max (value, 1e-30)); };

        std::vector<bool> harmonic ((size_t) bins, false);
        for (double hz = 0.0; hz < sampleRate / 2 + 40 * binHz; hz += fundamental)
        {
            const int centre = static_cast<int> (std::lround (hz / binHz));
            for (int bin = std::max (0, centre - 40); bin <= std::min (bins - 1, centre + 40); ++bin)
                harmonic[(size_t) bin] = true;
        }

        ToneFigures figures;
        const double fundamentalLevel = peakNear (fundamental);
        int strongest = 0;
        double strongestLevel = 0.0;
        for (int bin = 0; bin < bins; ++bin)
            if (! harmonic[(size_t) bin] && magnitude[(size_t) bin] > strongestLevel)
            {
                strongest = bin;
                strongestLevel = magnitude[(size_t) bin];
            }
        figures.strongestNonHarmonicDb = decibels (strongestLevel) - decibels (fundamentalLevel);
        figures.strongestNonHarmonicHz = strongest * binHz;
        for (double hz = fundamental; hz < harmonicLimitHz; hz += fundamental)
            figures.harmonicLevelsDb.push_back (decibels (peakNear (hz)));
        return figures;
    }

    // The level above which a harmonic of this render is the stage's own and not also a folded tone landing
    // on it: 10 dB above the strongest folded tone, and at least -90 dBFS.
    inline double harmonicFloorDb (const ToneFigures& figures)
    {
        return std::max (-90.0, figures.harmonicLevelsDb.front() + figures.strongestNonHarmonicDb + 10.0);
    }

    // The test tone through one module at MIX 100 with the given settings (knobs by parameter id), every
    // other module off, FX AMOUNT 100; half a second to settle, then the analysis length.
    inline std::vector<float> renderTone (int module, const Settings& settings, double sampleRate, Quality quality)
    {
        Orvik processor;
        const auto set = [&processor] (const juce::String& id, float value) {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };
        for (int other = 0; other < moduleCount; ++other)
            set (juce::String (moduleNames[other]) + " ON", other == module ? 1.0f : 0.0f);
        set (juce::String (moduleNames[module]) + " MIX", 100.0f);
        set ("FX AMOUNT", 100.0f);
        for (const auto& [id, value] : settings)
            set (id, value);
        processor.setQuality (quality);

        constexpr int blockSize = 512;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        const int total = static_cast<int> (sampleRate / 2) + analysisLength;
        std::vector<float> output ((size_t) total);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < total; start += blockSize)
        {
            const int length = std::min (blockSize, total - start);
            block.setSize (2, length, false, false, true);
            for (int n = 0; n < length; ++n)
            {
                const double t = (start + n) / sampleRate;
                const float x = testAmplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * testFrequency * t));
                block.setSample (0, n, x);
                block.setSample (1, n, x);
            }
            processor.processBlock (block, midi);
            std::copy (block.getReadPointer (0), block.getReadPointer (0) + length, output.begin() + start);
        }
        return output;
    }
}
