#include "SignalAnalysis.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cmath>

// The analysis behind the guide's plots, on signals whose answers are known.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
}

TEST (GuideSignalAnalysis, ReadsTheVibratoOfAToneInCents)
{
    // 1 kHz swung by ±1 % (about ±17 cents) at 2 Hz.
    std::vector<float> tone ((size_t) (2.0 * sampleRate));
    double phase = 0.0;
    for (size_t n = 0; n < tone.size(); ++n)
    {
        const double frequency = 1000.0 * (1.0 + 0.01 * std::sin (twoPi * 2.0 * static_cast<double> (n) / sampleRate));
        phase += twoPi * frequency / sampleRate;
        tone[n] = 0.5f * static_cast<float> (std::sin (phase));
    }
    const size_t start = 480, frameSize = 96;
    const auto frequencies = signal_analysis::toneFrequencyPerFrame (tone, 1000.0, sampleRate, start, frameSize);
    ASSERT_GT (frequencies.size(), 900u);
    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        // The frame's mean frequency, taken where the swing crosses the frame's middle; the nominal frequency's
        // period of averaging delays the reading by half a period.
        const double middle = (static_cast<double> (start + i * frameSize) + 0.5 * frameSize - 24.0) / sampleRate;
        EXPECT_NEAR (frequencies[i], 1000.0 * (1.0 + 0.01 * std::sin (twoPi * 2.0 * middle)), 0.15) << i; // a quarter cent
    }
}

TEST (GuideSignalAnalysis, ReadsTheReverberationTimeOfAnExponentialDecay)
{
    for (const double seconds : { 0.3, 1.0, 3.0 })
    {
        juce::Random random (7);
        std::vector<float> left ((size_t) (3.0 * seconds * sampleRate)), right (left.size());
        for (size_t n = 0; n < left.size(); ++n)
        {
            const double envelope = std::pow (0.001, static_cast<double> (n) / (seconds * sampleRate));
            left[n] = static_cast<float> (envelope * (2.0 * random.nextDouble() - 1.0));
            right[n] = static_cast<float> (envelope * (2.0 * random.nextDouble() - 1.0));
        }
        EXPECT_NEAR (signal_analysis::reverberationTime (left, right, sampleRate), seconds, 0.02 * seconds);
    }
}

TEST (GuideSignalAnalysis, ReadsTheDensityOfWhiteNoiseAndOfASine)
{
    juce::Random random (3);
    std::vector<float> noise ((size_t) (8.0 * sampleRate)), sine (noise.size());
    for (size_t n = 0; n < noise.size(); ++n)
    {
        noise[n] = 2.0f * random.nextFloat() - 1.0f;
        sine[n] = static_cast<float> (std::sin (twoPi * 3000.0 * static_cast<double> (n) / sampleRate));
    }

    // Uniform noise in [-1, 1) has the power 1/3, spread evenly over 0 to 24 kHz; read where each frequency's
    // band holds several bins.
    constexpr int fftSize = 4096;
    const auto frequencies = signal_analysis::logSpacedFrequencies (1000.0, 16000.0, 3);
    for (const double density : signal_analysis::densityAt (signal_analysis::averagePowerDensity ({ &noise }, fftSize, sampleRate),
                                                            frequencies, fftSize, sampleRate))
        EXPECT_NEAR (signal_analysis::powerDb (density), signal_analysis::powerDb (1.0 / 3.0 / 24000.0), 0.5);

    // A full-scale sine's power, 1/2, sums back from the bins around it.
    const auto sineDensity = signal_analysis::averagePowerDensity ({ &sine }, fftSize, sampleRate);
    double power = 0.0;
    for (int bin = 256 - 4; bin <= 256 + 4; ++bin)
        power += sineDensity[(size_t) bin] * sampleRate / fftSize;
    EXPECT_NEAR (power, 0.5, 0.001);
}
