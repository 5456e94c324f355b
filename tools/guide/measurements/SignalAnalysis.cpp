#include "SignalAnalysis.h"

#include "FourierTransform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <stdexcept>

namespace signal_analysis
{
    namespace
    {
        constexpr double pi = juce::MathConstants<double>::pi;
    }

    double amplitudeDb (double amplitude)
    {
        return 20.0 * std::log10 (std::max (std::abs (amplitude), 1.0e-15));
    }

    double powerDb (double power)
    {
        return 10.0 * std::log10 (std::max (power, 1.0e-30));
    }

    std::vector<double> logSpacedFrequencies (double lowest, double highest, int perOctave)
    {
        std::vector<double> frequencies;
        for (int step = 0;; ++step)
        {
            const double frequency = lowest * std::exp2 (step / static_cast<double> (perOctave));
            if (frequency > highest * 1.0001)
                break;
            frequencies.push_back (frequency);
        }
        return frequencies;
    }

    double magnitudeAt (const std::vector<float>& impulseResponse, double frequency, double sampleRate)
    {
        std::complex<double> sum;
        const double step = -2.0 * pi * frequency / sampleRate;
        for (size_t n = 0; n < impulseResponse.size(); ++n)
            sum += static_cast<double> (impulseResponse[n]) * std::polar (1.0, step * static_cast<double> (n));
        return std::abs (sum);
    }

    double rms (const std::vector<float>& samples, size_t start, size_t count)
    {
        double sum = 0.0;
        for (size_t n = start; n < start + count; ++n)
            sum += static_cast<double> (samples[n]) * samples[n];
        return std::sqrt (sum / static_cast<double> (count));
    }

    std::vector<double> averagePowerDensity (const std::vector<const std::vector<float>*>& signals, int fftSize, double sampleRate)
    {
        const auto size = static_cast<size_t> (fftSize);
        const analysis::FourierTransform transform (size);
        std::vector<double> window (size);
        for (size_t n = 0; n < size; ++n)
            window[n] = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (n) / static_cast<double> (size));
        const double windowPower = std::inner_product (window.begin(), window.end(), window.begin(), 0.0);

        std::vector<double> density (size / 2 + 1, 0.0);
        int segments = 0;
        std::vector<std::complex<double>> data (size);
        for (const auto* signal : signals)
            for (size_t start = 0; start + size <= signal->size(); start += size / 2)
            {
                for (size_t n = 0; n < size; ++n)
                    data[n] = (*signal)[start + n] * window[n];
                transform.run (data);
                for (size_t bin = 0; bin < density.size(); ++bin)
                    density[bin] += std::norm (data[bin]);
                ++segments;
            }
        if (segments == 0)
            throw std::invalid_argument ("the signal is shorter than one transform");

        // One-sided: every bin but 0 Hz and half the rate holds the power of its negative twin too.
        for (size_t bin = 0; bin < density.size(); ++bin)
            density[bin] *= (bin == 0 || bin == size / 2 ? 1.0 : 2.0) / (segments * sampleRate * windowPower);
        return density;
    }

    std::vector<double> densityAt (const std::vector<double>& density, const std::vector<double>& frequencies,
                                   int fftSize, double sampleRate)
    {
        const double binHz = sampleRate / fftSize;
        const auto lastBin = static_cast<int> (density.size()) - 1;
        std::vector<double> result;
        for (const double frequency : frequencies)
        {
            const auto lowest = std::max (1, static_cast<int> (std::ceil (frequency * std::exp2 (-1.0 / 48.0) / binHz)));
            const auto highest = std::min (lastBin, static_cast<int> (std::floor (frequency * std::exp2 (1.0 / 48.0) / binHz)));
            double sum = 0.0;
            for (int bin = lowest; bin <= highest; ++bin)
                sum += density[(size_t) bin];
            result.push_back (highest >= lowest ? sum / (highest - lowest + 1)
                                                : density[(size_t) std::clamp ((int) std::lround (frequency / binHz), 1, lastBin)]);
        }
        return result;
    }

    std::vector<double> windowedPower (const std::vector<float>& left, const std::vector<float>& right, size_t windowSize)
    {
        std::vector<double> power;
        for (size_t start = 0; start + windowSize <= left.size(); start += windowSize)
        {
            double sum = 0.0;
            for (size_t n = start; n < start + windowSize; ++n)
                sum += 0.5 * (static_cast<double> (left[n]) * left[n] + static_cast<double> (right[n]) * right[n]);
            power.push_back (sum / static_cast<double> (windowSize));
        }
        return power;
    }

    double reverberationTime (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
    {
        std::vector<double> remaining (left.size() + 1, 0.0);
        for (size_t n = left.size(); n-- > 0;)
            remaining[n] = remaining[n + 1] + static_cast<double> (left[n]) * left[n] + static_cast<double> (right[n]) * right[n];
        if (remaining[0] <= 0.0)
            throw std::runtime_error ("the decay holds no energy");

        const auto timeAtDb = [&] (double levelDb) {
            const double threshold = remaining[0] * std::pow (10.0, levelDb / 10.0);
            const auto n = static_cast<size_t> (std::find_if (remaining.begin(), remaining.end(),
                                                              [threshold] (double e) { return e < threshold; })
                                                - remaining.begin());
            if (n >= left.size())
                throw std::runtime_error ("the decay is too short to fall by 35 dB");
            return static_cast<double> (n) / sampleRate;
        };
        return 60.0 * (timeAtDb (-35.0) - timeAtDb (-5.0)) / 30.0;
    }

    std::vector<double> toneFrequencyPerFrame (const std::vector<float>& samples, double nominal, double sampleRate,
                                               size_t start, size_t frameSize)
    {
        const auto period = static_cast<size_t> (std::lround (sampleRate / nominal));
        if (start < period)
            throw std::invalid_argument ("the first frame must start one period into the signal");

        // The mixed-down signal averaged over the period ending at sample n; its image at twice the nominal
        // frequency completes whole cycles in a period and cancels.
        const auto mixedDown = [&] (size_t n) {
            std::complex<double> sum;
            for (size_t m = n + 1 - period; m <= n; ++m)
                sum += static_cast<double> (samples[m]) * std::polar (1.0, -2.0 * pi * nominal * static_cast<double> (m) / sampleRate);
            return sum;
        };

        std::vector<double> frequencies;
        for (size_t frameStart = start; frameStart + frameSize < samples.size(); frameStart += frameSize)
        {
            // The phase advance over the frame, unwrapped sample by sample, on top of the nominal frequency.
            double advance = 0.0;
            auto previous = mixedDown (frameStart);
            for (size_t n = frameStart + 1; n <= frameStart + frameSize; ++n)
            {
                const auto present = previous - static_cast<double> (samples[n - period])
                                                    * std::polar (1.0, -2.0 * pi * nominal * static_cast<double> (n - period) / sampleRate)
                                     + static_cast<double> (samples[n]) * std::polar (1.0, -2.0 * pi * nominal * static_cast<double> (n) / sampleRate);
                advance += std::arg (present * std::conj (previous));
                previous = present;
            }
            frequencies.push_back (nominal + advance * sampleRate / (2.0 * pi * static_cast<double> (frameSize)));
        }
        return frequencies;
    }
}
